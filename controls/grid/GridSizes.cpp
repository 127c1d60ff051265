// Row heights and column widths: setting them, their sums, fitting them to
// the content and fitting the columns to the window's width.
#include "controls/grid/GridCtrl.h"

#include <algorithm>

bool CGridCtrl::SetRowHeight(int row, int height) {
    if (row < 0 || row >= GetRowCount() || height < 0)
        return false;
    m_rowRecords[row].size = height;
    Redraw();
    return true;
}

bool CGridCtrl::SetColumnWidth(int column, int width) {
    if (column < 0 || column >= GetColumnCount() || width < 0)
        return false;
    m_columnRecords[column].size = width;
    Redraw();
    return true;
}

int CGridCtrl::GetRowHeight(int row) const {
    return row >= 0 && row < GetRowCount() ? m_rowRecords[row].size : -1;
}

int CGridCtrl::GetColumnWidth(int column) const {
    return column >= 0 && column < GetColumnCount() ? m_columnRecords[column].size : -1;
}

int CGridCtrl::GetColumnWeight(int column) const {
    return column >= 0 && column < GetColumnCount() ? m_columnRecords[column].weight : 0;
}

int CGridCtrl::FixedExtent(int bar) const {
    int extent = 0;
    for (int i = 0; i < AxisFixed(bar); ++i)
        extent += AxisSize(bar, i);
    return extent;
}

int CGridCtrl::GetFixedRowHeight() const {
    return FixedExtent(SB_VERT);
}

int CGridCtrl::GetFixedColumnWidth() const {
    return FixedExtent(SB_HORZ);
}

int CGridCtrl::GetVirtualHeight() const {
    int height = 0;
    for (const GRID_ROW& row : m_rowRecords)
        height += row.size;
    return height;
}

int CGridCtrl::GetVirtualWidth() const {
    int width = 0;
    for (const GRID_COLUMN& column : m_columnRecords)
        width += column.size;
    return width;
}

bool CGridCtrl::AutoSizeColumn(int column, int minimum) {
    if (column < 0 || column >= GetColumnCount())
        return false;
    int widest = 0;
    for (int row = 0; row < GetRowCount(); ++row)
        widest = std::max(widest, GetCellExtent(row, column).width());
    m_columnRecords[column].size = std::max(minimum, widest) + 2;
    ResetScrollBars();
    return true;
}

void CGridCtrl::AutoSizeColumns() {
    for (int column = 0; column < GetColumnCount(); ++column)
        AutoSizeColumn(column, 0);
}

bool CGridCtrl::AutoSizeRow(int row, int minimum) {
    if (row < 0 || row >= GetRowCount())
        return false;
    int tallest = 0;
    for (int column = 0; column < GetColumnCount(); ++column)
        tallest = std::max(tallest, GetCellExtent(row, column).height());
    m_rowRecords[row].size = std::max(minimum, tallest) + 2;
    ResetScrollBars();
    return true;
}

bool CGridCtrl::SetFillColumn(int column) {
    if (column < 0)
        column = GetColumnCount() - 1;
    if (column < 0 || column >= GetColumnCount())
        return false;
    m_fitMode = GRID_FIT_FILL_COLUMN;
    m_fillColumn = column;
    ApplyColumnFit();
    ResetScrollBars();
    if (m_redraw)
        viewport()->update();
    return true;
}

bool CGridCtrl::FitColumnsToWidth() {
    for (int column = m_fixedColumns; column < GetColumnCount(); ++column)
        m_columnRecords[column].weight = m_columnRecords[column].size;
    m_fitMode = GRID_FIT_PROPORTIONAL;
    ApplyColumnFit();
    ResetScrollBars();
    if (m_redraw)
        viewport()->update();
    return true;
}

void CGridCtrl::ApplyColumnFit() {
    if (m_fitMode == GRID_FIT_NONE)
        return;
    long long available = viewport()->width() - GetFixedColumnWidth();
    if (m_fitMode == GRID_FIT_FILL_COLUMN) {
        for (int column = m_fixedColumns; column < GetColumnCount(); ++column)
            if (column != m_fillColumn)
                available -= m_columnRecords[column].size;
        if (available > 0 && m_fillColumn >= 0 && m_fillColumn < GetColumnCount())
            m_columnRecords[m_fillColumn].size = static_cast<int>(available);
    } else {
        available = std::max(0LL, available);
        long long weights = 0;
        for (int column = m_fixedColumns; column < GetColumnCount(); ++column)
            weights += m_columnRecords[column].weight;
        for (int column = m_fixedColumns; column < GetColumnCount(); ++column) {
            GRID_COLUMN& record = m_columnRecords[column];
            // With no weight left, the first such column takes what remains.
            const long long width = weights > 0 ? available * record.weight / weights : available;
            record.size = static_cast<int>(width);
            available -= width;
            weights -= record.weight;
        }
    }
    ResetScrollBars();
}
