// The focus cell and the selected rows and cells: setting them, extending
// them by the mouse mode, and their notifications.
#include "controls/grid/GridCtrl.h"

#include <QFocusEvent>

#include <algorithm>

GridCellId CGridCtrl::SetFocusCell(int row, int column) {
    const GridCellId previous = m_focus;
    const GridCellId next{row, column};
    if (next == previous)
        return previous;
    m_focus = next;
    if (IsValid(previous)) {
        SendGridNotify(GRIDN_FOCUSCHANGING, previous.row, previous.column, row, column);
        SetItemState(previous.row, previous.column, GetItemState(previous.row, previous.column) & ~GRID_STATE_FOCUSED);
        for (int fixed = 0; fixed < m_fixedRows && previous.column != column; ++fixed)
            InvalidateCell(fixed, previous.column);
        for (int fixed = 0; fixed < m_fixedColumns && previous.row != row; ++fixed)
            InvalidateCell(previous.row, fixed);
    }
    if (IsValid(next)) {
        SetItemState(row, column, GetItemState(row, column) | GRID_STATE_FOCUSED);
        RedrawCell(row, column);
        for (int fixed = 0; fixed < m_fixedRows && previous.column != column; ++fixed)
            RedrawCell(fixed, column);
        for (int fixed = 0; fixed < m_fixedColumns && previous.row != row; ++fixed)
            RedrawCell(row, fixed);
        SendGridNotify(GRIDN_FOCUSCHANGED, row, column, previous.row, previous.column);
    }
    return previous;
}

int CGridCtrl::GetNextSelectedRow(int after) const {
    const auto next = m_selectedRows.upper_bound(after);
    return next == m_selectedRows.end() ? -1 : *next;
}

bool CGridCtrl::IsCellSelected(int row, int column) const {
    return m_selectedCells.count({row, column}) != 0;
}

void CGridCtrl::SetSelectedRows(int first, int last, bool redrawNow) {
    if (!m_enableSelection)
        return;
    std::set<int> rows = m_singleRowSelection ? std::set<int>() : m_savedSelectedRows;
    int lastShown = GetRowCount() - 1;
    while (lastShown >= 0 && m_rowRecords[lastShown].size <= 0)
        --lastShown;
    for (int row = std::max(first, m_fixedRows); row <= std::min(last, lastShown); ++row)
        rows.insert(row);
    if (rows == m_selectedRows)
        return;
    std::set<int> changed;
    for (int row : rows)
        if (!m_selectedRows.count(row))
            changed.insert(row);
    for (int row : m_selectedRows)
        if (!rows.count(row))
            changed.insert(row);
    m_selectedRows.swap(rows);
    for (int row : changed) {
        if (redrawNow)
            for (int column = 0; column < GetColumnCount(); ++column)
                RedrawCell(row, column);
        else
            RedrawRow(row);
    }
    SendGridNotify(GRIDN_SELCHANGED, -1, -1, -1, -1);
}

void CGridCtrl::SetSelectedRange(int minRow, int minColumn, int maxRow, int maxColumn, bool redrawNow) {
    if (!m_enableSelection)
        return;
    const bool none = minRow < 0 || minColumn < 0 || maxRow < 0 || maxColumn < 0;
    const auto inside = [&](int row, int column) {
        return !none && row >= minRow && row <= maxRow && column >= minColumn && column <= maxColumn;
    };
    bool changed = false;
    const auto select = [&](int row, int column, bool on) {
        const std::uint32_t state = GetItemState(row, column);
        if (bool(state & GRID_STATE_SELECTED) == on || !IsValid(row, column))
            return;
        SetItemState(row, column, on ? state | GRID_STATE_SELECTED : state & ~GRID_STATE_SELECTED);
        if (redrawNow)
            RedrawCell(row, column);
        changed = true;
    };
    const std::set<std::pair<int, int>> selected = m_selectedCells;
    for (const auto& cell : selected)
        if (!inside(cell.first, cell.second))
            select(cell.first, cell.second, false);
    if (!m_singleRowSelection)
        for (const auto& cell : m_savedSelectedCells)
            select(cell.first, cell.second, true);
    for (int row = std::max(minRow, 0); !none && row <= std::min(maxRow, GetRowCount() - 1); ++row)
        for (int column = std::max(minColumn, 0); column <= std::min(maxColumn, GetColumnCount() - 1); ++column)
            select(row, column, true);
    if (changed)
        SendGridNotify(GRIDN_SELCHANGED, -1, -1, -1, -1);
}

std::pair<int, int> CGridCtrl::GetSelectedRowRange() const {
    if (m_selectedRows.empty())
        return {-1, -1};
    return {*m_selectedRows.begin(), *m_selectedRows.rbegin()};
}

GridCellRange CGridCtrl::GetSelectedCellRange() const {
    GridCellRange range{GetRowCount(), GetColumnCount(), -1, -1};
    for (const auto& cell : m_selectedCells) {
        range.minRow = std::min(range.minRow, cell.first);
        range.maxRow = std::max(range.maxRow, cell.first);
        range.minColumn = std::min(range.minColumn, cell.second);
        range.maxColumn = std::max(range.maxColumn, cell.second);
    }
    return range;
}

void CGridCtrl::SelectAllCells() {
    const std::size_t all = static_cast<std::size_t>(std::max(0, GetRowCount() - m_fixedRows)) *
                            static_cast<std::size_t>(std::max(0, GetColumnCount() - m_fixedColumns));
    const bool allSelected = m_selectedCells.size() == all &&
                             std::all_of(m_selectedCells.begin(), m_selectedCells.end(), [this](const auto& cell) {
                                 return cell.first >= m_fixedRows && cell.second >= m_fixedColumns;
                             });
    if (!allSelected)
        SetSelectedRange(m_fixedRows, m_fixedColumns, GetRowCount() - 1, GetColumnCount() - 1);
}

void CGridCtrl::SelectRow(int row, bool single) {
    if (row == m_focus.row)
        return;
    SetFocusCell(row, -1);
    SelectRows(GridCellId{row, -1}, single);
}

GridCellId CGridCtrl::AnchorFor(const GridCellId& cell) const {
    // Without an anchor (nothing clicked or reached yet) the cell is its own.
    return IsValid(m_anchor) ? m_anchor : cell;
}

void CGridCtrl::SelectRows(const GridCellId& cell, bool single) {
    if (!m_enableSelection || cell.row < m_fixedRows || cell.row >= GetRowCount())
        return;
    int first = cell.row;
    int last = cell.row;
    if (!m_singleRowSelection && !single) {
        const int anchor = AnchorFor(cell).row;
        first = std::min(anchor, cell.row);
        last = std::max(anchor, cell.row);
    }
    const bool exactly = !m_selectedRows.empty() && *m_selectedRows.begin() == first &&
                         *m_selectedRows.rbegin() == last &&
                         static_cast<int>(m_selectedRows.size()) == last - first + 1;
    if (!exactly) {
        const int before = GetNextSelectedRow(-1);
        SendGridNotify(GRIDN_ROWSELCHANGING, cell.row, -1, before, -1);
        SetSelectedRows(first, last);
        SendGridNotify(GRIDN_ROWSELCHANGED, cell.row, -1, before, -1);
    }
    if (!m_listMode) {
        const GridCellRange selected = GetSelectedCellRange();
        const bool same =
                selected.minRow == first && selected.maxRow == last && selected.minColumn == m_fixedColumns &&
                selected.maxColumn == GetColumnCount() - 1 &&
                static_cast<int>(m_selectedCells.size()) == (last - first + 1) * (GetColumnCount() - m_fixedColumns);
        if (!same)
            SetSelectedRange(first, m_fixedColumns, last, GetColumnCount() - 1);
    }
}

void CGridCtrl::DeselectRow(int row) {
    if (!m_enableSelection)
        return;
    SendGridNotify(GRIDN_ROWSELCHANGING, row, -1, -1, -1);
    m_selectedRows.erase(row);
    RedrawRow(row);
    SendGridNotify(GRIDN_ROWSELCHANGED, row, -1, -1, -1);
    SendGridNotify(GRIDN_SELCHANGED, -1, -1, -1, -1);
    if (m_focus.row == row)
        SetFocusCell(-1, -1);
}

void CGridCtrl::OnSelecting(const GridCellId& cell) {
    if (!m_enableSelection)
        return;
    const GridCellId anchor = AnchorFor(cell);
    switch (m_mouseMode) {
    case GRID_MOUSE_SELECT_ALL:
        SelectAllCells();
        break;
    case GRID_MOUSE_SELECT_COLUMNS:
        SetSelectedRange(m_fixedRows, std::min(anchor.column, cell.column), GetRowCount() - 1,
                         std::max(anchor.column, cell.column));
        break;
    case GRID_MOUSE_SELECT_ROWS:
        SelectRows(cell);
        break;
    case GRID_MOUSE_SELECT_CELLS:
        SetSelectedRange(std::min(anchor.row, cell.row), std::min(anchor.column, cell.column),
                         std::max(anchor.row, cell.row), std::max(anchor.column, cell.column));
        break;
    default:
        break;
    }
}

void CGridCtrl::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    m_focusFromClick = event->reason() == Qt::MouseFocusReason && !m_inMousePress;
    InvalidateCell(m_focus.row, m_focus.column);
}

void CGridCtrl::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    m_focusFromClick = false;
    InvalidateCell(m_focus.row, m_focus.column);
}
