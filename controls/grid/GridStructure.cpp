// Rows and columns of the grid: counts, inserting, deleting, swapping and
// sorting rows, and the row data.
#include "controls/grid/GridCtrl.h"

#include <algorithm>

namespace {

// Moves the rows of a selection through map; a row mapped to -1 leaves it.
template <class Map>
void RemapRows(std::set<int>& rows, std::set<std::pair<int, int>>& cells, Map map) {
    std::set<int> newRows;
    for (int row : rows)
        if (map(row) >= 0)
            newRows.insert(map(row));
    std::set<std::pair<int, int>> newCells;
    for (const auto& cell : cells)
        if (map(cell.first) >= 0)
            newCells.insert({map(cell.first), cell.second});
    rows.swap(newRows);
    cells.swap(newCells);
}

} // namespace

void CGridCtrl::Redraw() {
    if (!m_redraw)
        return;
    ResetScrollBars();
    viewport()->update();
}

CGridCtrl::CellRow CGridCtrl::MakeRowCells(int row) {
    CellRow cells;
    cells.reserve(m_columnRecords.size());
    for (int column = 0; column < GetColumnCount(); ++column)
        InitCell(cells.emplace_back(), row, column);
    return cells;
}

void CGridCtrl::DestroyRowCells(int row) {
    CellRow& cells = m_cells[row];
    for (int column = 0; column < static_cast<int>(cells.size()); ++column)
        DestroyCell(cells[column], row, column);
}

void CGridCtrl::RemoveRows(int from) {
    for (int row = from; row < GetRowCount(); ++row) {
        SendGridNotify(GRIDN_DELETEROW, row, -1);
        OnRowDeleting(row);
        DestroyRowCells(row);
    }
    m_cells.erase(m_cells.begin() + from, m_cells.end());
    m_rowRecords.erase(m_rowRecords.begin() + from, m_rowRecords.end());
}

void CGridCtrl::ShiftRowsInSelection(int from, int by) {
    const auto map = [from, by](int row) { return row >= from ? row + by : row; };
    RemapRows(m_selectedRows, m_selectedCells, map);
    RemapRows(m_savedSelectedRows, m_savedSelectedCells, map);
}

bool CGridCtrl::SetRowCount(int rows) {
    if (!m_newRow || rows < 0)
        return SetTotalRowCount(rows);
    // n real rows and the new row. Growing turns the new row into a real
    // one (it may just have been edited); shrinking makes a fresh new row.
    if (rows + 1 < GetRowCount() && !SetTotalRowCount(rows))
        return false;
    return SetTotalRowCount(rows + 1);
}

bool CGridCtrl::SetTotalRowCount(int rows) {
    if (rows < 0)
        return false;
    if (rows == GetRowCount())
        return true;
    m_fixedRows = std::min(m_fixedRows, rows);
    if (m_focus.row >= rows)
        SetFocusCell(-1, -1);
    if (rows < GetRowCount()) {
        RemoveRows(rows);
        // Rows that are gone leave the selection too.
        const auto map = [rows](int row) { return row < rows ? row : -1; };
        RemapRows(m_selectedRows, m_selectedCells, map);
        RemapRows(m_savedSelectedRows, m_savedSelectedCells, map);
    } else {
        while (GetRowCount() < rows) {
            const int row = GetRowCount();
            CellRow cells = MakeRowCells(row);
            GRID_ROW record;
            record.size = m_defaultRowHeight;
            m_rowRecords.push_back(std::move(record));
            m_cells.push_back(std::move(cells));
        }
    }
    Redraw();
    return true;
}

bool CGridCtrl::SetColumnCount(int columns) {
    if (columns < 0)
        return false;
    const int old = GetColumnCount();
    if (columns == old)
        return true;
    m_fixedColumns = std::min(m_fixedColumns, columns);
    if (m_focus.column >= columns)
        SetFocusCell(-1, -1);
    if (m_fitMode == GRID_FIT_FILL_COLUMN && m_fillColumn >= columns)
        m_fitMode = GRID_FIT_NONE;
    for (int row = 0; row < GetRowCount() && columns < old; ++row)
        for (int column = columns; column < old; ++column)
            DestroyCell(m_cells[row][column], row, column);
    GRID_COLUMN added;
    added.size = m_defaultColumnWidth;
    m_columnRecords.resize(columns, added);
    for (int row = 0; row < GetRowCount(); ++row) {
        CellRow& cells = m_cells[row];
        if (columns < old) {
            cells.erase(cells.begin() + columns, cells.end());
            continue;
        }
        cells.reserve(static_cast<std::size_t>(columns));
        for (int column = old; column < columns; ++column)
            InitCell(cells.emplace_back(), row, column);
    }
    ApplyColumnFit();
    Redraw();
    return true;
}

bool CGridCtrl::SetFixedRowCount(int rows) {
    if (rows < 0 || (rows > GetRowCount() && !SetRowCount(rows)))
        return false;
    if (m_focus.row >= 0 && m_focus.row < rows)
        SetFocusCell(-1, -1);
    m_fixedRows = rows;
    if (m_redraw)
        viewport()->update();
    return true;
}

bool CGridCtrl::SetFixedColumnCount(int columns) {
    if (columns < 0 || (columns > GetColumnCount() && !SetColumnCount(columns)))
        return false;
    if (m_focus.column >= 0 && m_focus.column < columns)
        SetFocusCell(-1, -1);
    m_fixedColumns = columns;
    if (m_redraw)
        viewport()->update();
    return true;
}

int CGridCtrl::InsertRow(const QString* text, int before) {
    // Rows go before the new row, never after it.
    if (before > GetRowCount(false))
        return -1;
    if (before < 0 && m_newRow)
        before = GetRowCount(false);
    if (GetColumnCount() == 0)
        SetColumnCount(1);
    if (before < 0)
        before = GetRowCount();
    CellRow cells = MakeRowCells(before);
    GRID_ROW record;
    record.size = m_defaultRowHeight;
    m_rowRecords.insert(m_rowRecords.begin() + before, std::move(record));
    m_cells.insert(m_cells.begin() + before, std::move(cells));
    SetItemText(before, 0, text);
    // The rows from `before` on moved down, the focus row with them.
    if (m_focus.row >= before)
        ++m_focus.row;
    ShiftRowsInSelection(before, 1);
    Redraw();
    return before;
}

void CGridCtrl::ReserveRows(int rows) {
    if (rows <= 0)
        return;
    m_rowRecords.reserve(static_cast<std::size_t>(rows));
    m_cells.reserve(static_cast<std::size_t>(rows));
}

bool CGridCtrl::DeleteRow(int row) {
    if (row < 0 || row >= GetRowCount() || IsNewRow(row))
        return false;
    EndEditing();
    SendGridNotify(GRIDN_DELETEROW, row, -1);
    OnRowDeleting(row);
    DestroyRowCells(row);
    m_cells.erase(m_cells.begin() + row);
    m_rowRecords.erase(m_rowRecords.begin() + row);
    if (row < m_fixedRows)
        --m_fixedRows;
    if (m_focus.row == row)
        m_focus = GridCellId(); // silently: the focus cell is gone
    else if (m_focus.row > row)
        --m_focus.row;
    const auto map = [row](int r) { return r == row ? -1 : r > row ? r - 1 : r; };
    RemapRows(m_selectedRows, m_selectedCells, map);
    RemapRows(m_savedSelectedRows, m_savedSelectedCells, map);
    Redraw();
    return true;
}

bool CGridCtrl::DeleteNonFixedRows() {
    EndEditing();
    m_savedSelectedCells.clear();
    m_savedSelectedRows.clear();
    SetSelectedRange(-1, -1, -1, -1);
    SetSelectedRows(-1, -1);
    SetFocusCell(-1, -1);
    const bool redraw = SetRedraw(false);
    for (int row = GetRowCount(false) - 1; row >= m_fixedRows; --row)
        DeleteRow(row);
    SetScrollPos(SB_VERT, 0);
    SetRedraw(redraw, true);
    return true;
}

void CGridCtrl::SwapRows(int row1, int row2) {
    if (row1 < 0 || row2 < 0 || row1 >= GetRowCount() || row2 >= GetRowCount() || row1 == row2)
        return;
    std::swap(m_cells[row1], m_cells[row2]);
    std::swap(m_rowRecords[row1], m_rowRecords[row2]);
    if (m_focus.row == row1)
        m_focus.row = row2;
    else if (m_focus.row == row2)
        m_focus.row = row1;
    const auto map = [row1, row2](int r) { return r == row1 ? row2 : r == row2 ? row1 : r; };
    RemapRows(m_selectedRows, m_selectedCells, map);
    RemapRows(m_savedSelectedRows, m_savedSelectedCells, map);
    if (m_redraw)
        viewport()->update();
}

void CGridCtrl::SortItems(const CompareRows& compare, bool ascending, std::intptr_t data) {
    const int first = m_fixedRows;
    const int end = GetRowCount(false);
    const int count = end - first;
    for (int gap = count / 2; gap > 0; gap /= 2)
        for (int i = first; i + gap < end; ++i)
            for (int j = i; j >= first; j -= gap) {
                const int order = compare(j, j + gap, data);
                if (ascending ? order <= 0 : order >= 0)
                    break;
                SwapRows(j, j + gap);
            }
}

void CGridCtrl::SetRowData(int row, Variant data) {
    if (row >= 0 && row < GetRowCount())
        m_rowRecords[row].data = std::move(data);
}

Variant CGridCtrl::GetRowData(int row) const {
    return row >= 0 && row < GetRowCount() ? m_rowRecords[row].data.Get() : Variant();
}
