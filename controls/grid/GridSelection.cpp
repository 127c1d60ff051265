// The focus cell, the selected rows and cells, the modified marks and the
// in-place editor's focus, as the structure and the painting need them.
#include "controls/grid/GridCtrl.h"

#include <QApplication>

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

bool CGridCtrl::EditorHasFocus() const {
    const QWidget* focus = QApplication::focusWidget();
    return focus && focus != this && focus != viewport() && isAncestorOf(focus);
}

void CGridCtrl::EndEditing() {
    if (!EditorHasFocus())
        return;
    // Losing the focus makes an editor report its end; then it goes.
    QWidget* editor = QApplication::focusWidget();
    editor->clearFocus();
    editor->deleteLater();
}

void CGridCtrl::SetModified(bool modified, int row, int column) {
    const auto clearAll = [this] {
        for (int r = 0; r < GetRowCount(); ++r)
            for (int c = 0; c < GetColumnCount(); ++c)
                if (GetItemState(r, c) & GRID_STATE_MODIFIED)
                    SetItemState(r, c, GetItemState(r, c) & ~GRID_STATE_MODIFIED);
    };
    if (row <= 0 || column <= 0) {
        m_modified = modified;
        if (!modified)
            clearAll();
        return;
    }
    if (!IsValid(row, column))
        return;
    const std::uint32_t state = GetItemState(row, column);
    if (modified) {
        SetItemState(row, column, state | GRID_STATE_MODIFIED);
        m_modified = true;
    } else {
        SetItemState(row, column, state & ~GRID_STATE_MODIFIED);
        if (!m_modified)
            clearAll();
    }
}

void CGridCtrl::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    InvalidateCell(m_focus.row, m_focus.column);
}

void CGridCtrl::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    InvalidateCell(m_focus.row, m_focus.column);
}
