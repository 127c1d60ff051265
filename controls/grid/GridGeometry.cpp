// Where the grid's cells lie in the window: origins and rectangles, the cell
// under a point, the top-left scrolled cell, what is visible, bringing a
// cell into view, and the size a cell's content needs.
#include "controls/grid/GridCtrl.h"

#include <QFontMetrics>

#include <algorithm>

namespace {
// How close past a zero-width column a point still hits it (it can be dragged open).
constexpr int kResizeTolerance = 3;
} // namespace

int CGridCtrl::TopLeftRow() const {
    const int position = GetScrollPos(SB_VERT);
    int row = m_fixedRows;
    for (int sum = 0; row < GetRowCount() && sum < position; ++row)
        sum += m_rowRecords[row].size;
    while (row < GetRowCount() - 1 && m_rowRecords[row].size == 0)
        ++row;
    return row;
}

int CGridCtrl::TopLeftColumn() const {
    const int position = GetScrollPos(SB_HORZ);
    int column = m_fixedColumns;
    for (int sum = 0; column < GetColumnCount() && sum < position; ++column)
        sum += m_columnRecords[column].size;
    while (column < GetColumnCount() - 1 && m_columnRecords[column].size == 0)
        ++column;
    return column;
}

int CGridCtrl::RowTop(int row, int topLeftRow) const {
    int y = 0;
    const int first = row < m_fixedRows ? 0 : topLeftRow;
    if (row >= m_fixedRows)
        y = GetFixedRowHeight();
    for (int r = first; r < row; ++r)
        y += m_rowRecords[r].size;
    return y;
}

int CGridCtrl::ColumnLeft(int column, int topLeftColumn) const {
    int x = 0;
    const int first = column < m_fixedColumns ? 0 : topLeftColumn;
    if (column >= m_fixedColumns)
        x = GetFixedColumnWidth();
    for (int c = first; c < column; ++c)
        x += m_columnRecords[c].size;
    return x;
}

GridCellId CGridCtrl::GetTopLeftNonFixedCell() const {
    return GridCellId{TopLeftRow(), TopLeftColumn()};
}

bool CGridCtrl::GetCellOrigin(int row, int column, QPoint& origin) const {
    if (!IsValid(row, column))
        return false;
    const GridCellId topLeft = GetTopLeftNonFixedCell();
    if ((row >= m_fixedRows && row < topLeft.row) || (column >= m_fixedColumns && column < topLeft.column))
        return false;
    origin = QPoint(ColumnLeft(column, topLeft.column), RowTop(row, topLeft.row));
    return true;
}

bool CGridCtrl::GetCellRect(int row, int column, QRect& rect) const {
    QPoint origin;
    if (!GetCellOrigin(row, column, origin))
        return false;
    rect = QRect(origin, QSize(m_columnRecords[column].size, m_rowRecords[row].size));
    return true;
}

bool CGridCtrl::GetTextRect(int row, int column, QRect& rect) const {
    if (!GetCellRect(row, column, rect))
        return false;
    const CGridCell* cell = GetCell(row, column);
    if (cell && cell->image >= 0 && m_images)
        rect.setLeft(rect.left() + m_images->imageSize.width() + m_margin);
    return true;
}

GridCellId CGridCtrl::GetCellFromPt(const QPoint& point, bool allowFixed) const {
    const GridCellId topLeft = GetTopLeftNonFixedCell();
    // Walks one axis: the fixed part from 0, the rest from the top-left.
    const auto hit = [allowFixed](int at, int fixedCount, int fixedSize, int first, int count, auto sizeOf) {
        if (at < fixedSize) {
            if (!allowFixed)
                return -1;
            int start = 0;
            for (int i = 0; i < fixedCount; start += sizeOf(i), ++i)
                if (at < start + sizeOf(i))
                    return i;
            return -1;
        }
        int start = fixedSize;
        for (int i = first; i < count; start += sizeOf(i), ++i) {
            if (sizeOf(i) == 0 && at >= start && at < start + kResizeTolerance)
                return i;
            if (at < start + sizeOf(i))
                return i;
        }
        return -1;
    };
    const int column = hit(point.x(), m_fixedColumns, GetFixedColumnWidth(), topLeft.column, GetColumnCount(),
                           [this](int c) { return m_columnRecords[c].size; });
    const int row = hit(point.y(), m_fixedRows, GetFixedRowHeight(), topLeft.row, GetRowCount(),
                        [this](int r) { return m_rowRecords[r].size; });
    return GridCellId{row, column};
}

GridCellRange CGridCtrl::GetVisibleNonFixedCellRange(QRect* rect) const {
    const GridCellId topLeft = GetTopLeftNonFixedCell();
    const QSize client = viewport()->size();
    GridCellRange range;
    int bottom = GetFixedRowHeight();
    int row = topLeft.row;
    for (; row < GetRowCount() && bottom < client.height(); ++row)
        bottom += m_rowRecords[row].size;
    int right = GetFixedColumnWidth();
    int column = topLeft.column;
    for (; column < GetColumnCount() && right < client.width(); ++column)
        right += m_columnRecords[column].size;
    range.minRow = topLeft.row;
    range.minColumn = topLeft.column;
    range.maxRow = row - 1;
    range.maxColumn = column - 1;
    if (rect)
        *rect = QRect(QPoint(GetFixedColumnWidth(), GetFixedRowHeight()), QPoint(right - 1, bottom - 1));
    return range;
}

bool CGridCtrl::ShownCellRect(int row, int column, QRect& rect) const {
    if (!IsValid(row, column))
        return false;
    const GridCellId topLeft = GetTopLeftNonFixedCell();
    if ((row >= m_fixedRows && row < topLeft.row) || (column >= m_fixedColumns && column < topLeft.column))
        return false;
    // Walks only as far as the window reaches: cells beyond it are not shown.
    const QSize client = viewport()->size();
    int y = row < m_fixedRows ? 0 : GetFixedRowHeight();
    for (int r = row < m_fixedRows ? 0 : topLeft.row; r < row && y < client.height(); ++r)
        y += m_rowRecords[r].size;
    int x = column < m_fixedColumns ? 0 : GetFixedColumnWidth();
    for (int c = column < m_fixedColumns ? 0 : topLeft.column; c < column && x < client.width(); ++c)
        x += m_columnRecords[c].size;
    if (y >= client.height() || x >= client.width())
        return false;
    rect = QRect(x, y, m_columnRecords[column].size, m_rowRecords[row].size);
    return true;
}

bool CGridCtrl::IsCellVisible(int row, int column) const {
    QRect rect;
    if (!ShownCellRect(row, column, rect))
        return false;
    const QSize client = viewport()->size();
    // A row showing all but a sliver at the bottom counts as shown.
    const int tolerance = m_defaultRowHeight > 0 ? m_defaultRowHeight / 5 : DialogBaseUnits().height() * 2 / 8;
    return rect.left() < client.width() && rect.top() < client.height() &&
           rect.top() + rect.height() - client.height() <= tolerance;
}

void CGridCtrl::EnsureVisible(int row, int column) {
    const bool redraw = SetRedraw(false);
    GridCellRange before = GetVisibleNonFixedCellRange();
    while (!IsCellVisible(row, column)) {
        if (column > before.maxColumn)
            OnHScroll(SB_LINERIGHT);
        else if (column >= m_fixedColumns && column < before.minColumn)
            OnHScroll(SB_LINELEFT);
        if (row > before.maxRow)
            OnVScroll(SB_LINEDOWN);
        else if (row >= m_fixedRows && row < before.minRow)
            OnVScroll(SB_LINEUP);
        const GridCellRange after = GetVisibleNonFixedCellRange();
        if (after.minRow == before.minRow && after.minColumn == before.minColumn && after.maxRow == before.maxRow &&
            after.maxColumn == before.maxColumn)
            break;
        before = after;
    }
    QRect rect;
    if (GetCellRect(row, column, rect)) {
        if (rect.right() >= viewport()->width())
            OnHScroll(SB_LINERIGHT);
        if (rect.bottom() >= viewport()->height())
            OnVScroll(SB_LINEDOWN);
    }
    SetRedraw(redraw, redraw);
}

QSize CGridCtrl::GetCellExtent(int row, int column) const {
    const CGridCell* cell = GetCell(row, column);
    QFont cellFont = cell ? cell->font : font();
    if (row < m_fixedRows || column < m_fixedColumns)
        cellFont.setWeight(QFont::DemiBold);
    const QFontMetrics metrics(cellFont);
    const QString text = cell ? cell->text : QString();
    const bool singleLine = !cell || (cell->format & DT_SINGLELINE);
    const QSize textSize = metrics.size(singleLine ? Qt::TextSingleLine : 0, text);
    const QSize box = CheckBoxSize();
    int width = std::max(textSize.width(), box.width()) + 2 * m_margin;
    int height = std::max(textSize.height(), box.height()) + 2 * m_margin;
    if (cell && (cell->kind == GRID_KIND_CHECK || cell->kind == GRID_KIND_EXPANDER)) {
        width += box.width();
        height += box.height();
    }
    if (cell && cell->image >= 0 && m_images) {
        width += m_images->imageSize.width() + m_margin;
        height = std::max(height, m_images->imageSize.height());
    }
    return QSize(width, height);
}
