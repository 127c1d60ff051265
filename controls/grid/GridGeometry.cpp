// Where the grid's cells lie in the window: origins and rectangles, the cell
// under a point, the top-left scrolled cell, what is visible, bringing a
// cell into view, and the size a cell's content needs.
#include "controls/grid/GridCtrl.h"

#include <QFontMetrics>

#include <algorithm>
#include <climits>

namespace {
// How close past a zero-width column a point still hits it (it can be dragged open).
constexpr int kZeroWidthHitTolerance = 3;
} // namespace

// The scroll position counts the sizes after the fixed part. With one fixed row, rows of 20 and
// position 30, the sum goes 0, 20, 40 and the result is row 3. With nothing beyond the fixed part
// the result equals the count, so it need not be a valid index.
int CGridCtrl::TopLeftOf(int bar) const {
    // The first whose start reaches the scroll position, past closed ones
    // (not past the last).
    const int position = GetScrollPos(bar);
    const int count = AxisCount(bar);
    int index = AxisFixed(bar);
    for (int sum = 0; index < count && sum < position; ++index)
        sum += AxisSize(bar, index);
    while (index < count - 1 && AxisSize(bar, index) == 0)
        ++index;
    return index;
}

// Fixed cells are counted from 0, the others from the end of the fixed part, starting at topLeft.
// With a fixed extent of 50, topLeft 3 and sizes of 20, index 5 starts at 50 + 20 + 20 = 90. Once
// stopAt is reached the sum is cut short, so the result then says just that the start is not
// before stopAt.
int CGridCtrl::AxisStart(int bar, int index, int topLeft, int stopAt) const {
    const bool fixed = index < AxisFixed(bar);
    int start = fixed ? 0 : FixedExtent(bar);
    for (int i = fixed ? 0 : topLeft; i < index && start < stopAt; ++i)
        start += AxisSize(bar, i);
    return start;
}

bool CGridCtrl::CellOrigin(int row, int column, QPoint& origin, bool withinWindow) const {
    if (!IsValid(row, column))
        return false;
    const GridCellId topLeft = GetTopLeftNonFixedCell();
    // A cell scrolled off at the top or left has no origin; AxisStart would give it the end of the
    // fixed part, so it must be turned away here. Fixed cells do not scroll and pass.
    if ((row >= m_fixedRows && row < topLeft.row) || (column >= m_fixedColumns && column < topLeft.column))
        return false;
    // Within the window, the walk stops where the window ends: cells beyond
    // it are not shown.
    const QSize client = viewport()->size();
    const int x = AxisStart(SB_HORZ, column, topLeft.column, withinWindow ? client.width() : INT_MAX);
    const int y = AxisStart(SB_VERT, row, topLeft.row, withinWindow ? client.height() : INT_MAX);
    if (withinWindow && (x >= client.width() || y >= client.height()))
        return false;
    origin = QPoint(x, y);
    return true;
}

GridCellId CGridCtrl::GetTopLeftNonFixedCell() const {
    return GridCellId{TopLeftOf(SB_VERT), TopLeftOf(SB_HORZ)};
}

// The origin may lie beyond the right or bottom edge of the window; false means an invalid cell or
// one scrolled off at the top or left. On false, origin is left unchanged.
bool CGridCtrl::GetCellOrigin(int row, int column, QPoint& origin) const {
    return CellOrigin(row, column, origin, false);
}

bool CGridCtrl::GetCellRect(int row, int column, QRect& rect) const {
    QPoint origin;
    if (!GetCellOrigin(row, column, origin))
        return false;
    rect = QRect(origin, QSize(m_columnRecords[column].size, m_rowRecords[row].size));
    return true;
}

// The text starts after the image and one margin: with a left edge of 100, an image 16 wide and a
// margin of 3 it begins at 119.
bool CGridCtrl::GetTextRect(int row, int column, QRect& rect) const {
    if (!GetCellRect(row, column, rect))
        return false;
    const CGridCell* cell = GetCell(row, column);
    if (cell && cell->image >= 0 && m_images)
        rect.setLeft(rect.left() + m_images->imageSize.width() + m_margin);
    return true;
}

// Each axis is looked up on its own and gives -1 when nothing is hit, so a point below the last
// row still has its column. Without allowFixed, a point over a heading gives row -1 but may have a
// valid column.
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
            // Tested before the ordinary width, so a closed column at 100 takes the points 100 to
            // 102 from its right neighbour. Rows share this lookup and behave alike.
            if (sizeOf(i) == 0 && at >= start && at < start + kZeroWidthHitTolerance)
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

// The last row and column count even when partly shown. With a heading of 20, rows of 20, top row
// 1 and a height of 90, the bottoms run 40, 60, 80, 100, so maxRow is 4.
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
    // The rectangle covers the last row and column in full and may reach past the window. QRect
    // takes inclusive corners, hence the -1.
    if (rect)
        *rect = QRect(QPoint(GetFixedColumnWidth(), GetFixedRowHeight()), QPoint(right - 1, bottom - 1));
    return range;
}

bool CGridCtrl::ShownCellRect(int row, int column, QRect& rect) const {
    QPoint origin;
    if (!CellOrigin(row, column, origin, true))
        return false;
    rect = QRect(origin, QSize(m_columnRecords[column].size, m_rowRecords[row].size));
    return true;
}

bool CGridCtrl::IsCellVisible(int row, int column) const {
    QRect rect;
    if (!ShownCellRect(row, column, rect))
        return false;
    const QSize client = viewport()->size();
    // A row showing all but a sliver at the bottom counts as shown.
    const int tolerance = m_defaultRowHeight > 0 ? m_defaultRowHeight / 5 : DialogBaseUnits().height() * 2 / 8;
    // With a default row height of 20 the tolerance is 4: a row ending 4 pixels below the window
    // is visible, one ending 5 below is not. Across, it is enough that the left edge shows.
    return rect.left() < client.width() && rect.top() < client.height() &&
           rect.top() + rect.height() - client.height() <= tolerance;
}

void CGridCtrl::EnsureVisible(int row, int column) {
    // Drawing is held back during the steps; the earlier state is put back at the end, so a caller
    // that had switched it off keeps it off.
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
        // A step that leaves the range unchanged means scrolling cannot help, as for an invalid
        // cell or at the end of the scroll range; without this the loop would not end.
        const GridCellRange after = GetVisibleNonFixedCellRange();
        if (after.minRow == before.minRow && after.minColumn == before.minColumn && after.maxRow == before.maxRow &&
            after.maxColumn == before.maxColumn)
            break;
        before = after;
    }
    QRect rect;
    // The cell now counts as visible but may still overhang the right or bottom edge; one more
    // line each way, at most, uncovers more of it.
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
    QFont cellFont = cell ? CellFont(*cell) : font();
    // Headings are measured in demi-bold, which may need more width than the cell's own font.
    if (row < m_fixedRows || column < m_fixedColumns)
        cellFont.setWeight(QFont::DemiBold);
    const QFontMetrics metrics(cellFont);
    const QString text = cell ? cell->text : QString();
    // Without DT_SINGLELINE, line breaks in the text count and add to the height. A missing cell
    // is measured as an empty single line.
    const bool singleLine = !cell || (cell->format & DT_SINGLELINE);
    const QSize textSize = metrics.size(singleLine ? Qt::TextSingleLine : 0, text);
    const QSize box = CheckBoxSize();
    // With a box of 13, a margin of 3 and a text of 40 by 15 this gives 46 by 21; a check box or
    // expander cell then grows by the box to 59 by 34.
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
