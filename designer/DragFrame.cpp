/*
 * Maintains the line segments that trace a set of rectangles and their bounding box, updating them
 * in place as rectangles come and go. All segments share one vector, the horizontal ones first,
 * with m_horizontal marking where the vertical ones begin; addSegment keeps each part sorted and
 * merged. A merged segment does not record which rectangles it came from, so a row or column that
 * may lose an edge is erased and regrown from m_bounds and m_rects. Both must therefore be up to
 * date before a rebuild runs.
 */
#include "designer/DragFrame.h"

#include "designer/CanvasLayout.h"

#include <QPainter>

#include <algorithm>
#include <limits>

namespace {

using Rect = pmvImage::Rect;
using LINE = CDragFrame::LINE;

// Gives an empty rectangle no special treatment: its coordinates would stretch the box. AddRect
// keeps empty ones out of m_rects and handles an empty box separately.
Rect Union(const Rect& a, const Rect& b) {
    return Rect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

bool Inside(const Rect& r, const Rect& box) {
    // Shared edges count as inside, so a rectangle equal to the box is inside it.
    return r.left >= box.left && r.top >= box.top && r.right <= box.right && r.bottom <= box.bottom;
}

bool Holds(const Rect& r, const QPoint& p) {
    return r.left <= p.x() && p.x() < r.right && r.top <= p.y() && p.y() < r.bottom;
}

// A segment's row (column) and its span along the row (column).
int LineOf(const LINE& s, bool vertical) {
    return vertical ? s.start.x() : s.start.y();
}
int StartOf(const LINE& s, bool vertical) {
    return vertical ? s.start.y() : s.start.x();
}
int EndOf(const LINE& s, bool vertical) {
    return vertical ? s.end.y() : s.end.x();
}
LINE MakeLine(bool vertical, int line, int from, int to) {
    return vertical ? LINE{QPoint(line, from), QPoint(line, to)} : LINE{QPoint(from, line), QPoint(to, line)};
}

} // namespace

CDragFrame::CDragFrame(int handleStyle) : m_style(handleStyle) {}

void CDragFrame::Reset() {
    m_bounds = Rect{};
    std::fill(std::begin(m_handles), std::end(m_handles), Rect{});
    m_rects.clear();
    m_segments.clear();
    m_horizontal = 0;
}

void CDragFrame::setBounds(const Rect& r) {
    m_bounds = r;
    // For the box 0, 0, 100, 50 the centre is (50, 25) and the bottom-right handle sits on (99,
    // 49), the last pixel inside. Each square covers three pixels either side of its centre, 7 by
    // 7 in all.
    const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    // The order is a contract: entry i belongs to handle code i + 1, which HitTestHandle relies
    // on.
    const QPoint centres[9] = {{r.left, r.top},
                               {cx, r.top},
                               {r.right - 1, r.top},
                               {r.right - 1, cy},
                               {r.right - 1, r.bottom - 1},
                               {cx, r.bottom - 1},
                               {r.left, r.bottom - 1},
                               {r.left, cy},
                               {cx, cy}};
    for (int i = 0; i < 9; ++i)
        m_handles[i] = Rect{centres[i].x() - 3, centres[i].y() - 3, centres[i].x() + 4, centres[i].y() + 4};
}

Rect CDragFrame::Extent() const {
    if (IsEmptyRect(m_bounds))
        return Rect{};
    // Three on all sides is enough: a right-hand handle is centred on right - 1 and ends,
    // exclusively, at right + 3.
    return Rect{m_bounds.left - 3, m_bounds.top - 3, m_bounds.right + 3, m_bounds.bottom + 3};
}

void CDragFrame::addSegment(bool vertical, int line, int from, int to) {
    // Limits the search to one orientation's part of the vector. If no later segment is found, the
    // new one goes at the end of that part.
    const int first = vertical ? m_horizontal : 0;
    const int last = vertical ? int(m_segments.size()) : m_horizontal;
    int insertAt = last;
    for (int i = first; i < last; ++i) {
        LINE& s = m_segments[std::size_t(i)];
        const int sLine = LineOf(s, vertical);
        if (sLine < line)
            continue;
        if (sLine > line) {
            insertAt = i;
            break;
        }
        // Equality counts, so segments that merely touch are joined: 0 to 10 and 10 to 20 become 0
        // to 20.
        if (StartOf(s, vertical) <= to && EndOf(s, vertical) >= from) {
            int start = std::min(StartOf(s, vertical), from);
            int end = std::max(EndOf(s, vertical), to);
            // Fold in every following segment of the row the merged one reaches.
            int j = i + 1;
            // Shrinks with each erase so the loop stays within this orientation. On a row holding
            // 0-10, 20-30 and 40-50, adding 5-25 first gives 0-25, which reaches 20-30 and grows
            // to 0-30; 40-50 is out of reach and stays.
            int lastOfOrientation = last;
            while (j < lastOfOrientation && LineOf(m_segments[std::size_t(j)], vertical) == line &&
                   StartOf(m_segments[std::size_t(j)], vertical) <= end) {
                // The swallowed segment may end before or after the merged one, hence the maximum.
                end = std::max(end, EndOf(m_segments[std::size_t(j)], vertical));
                m_segments.erase(m_segments.begin() + j);
                --lastOfOrientation;
                // Erasing a horizontal segment moves the start of the vertical part down by one.
                if (!vertical)
                    --m_horizontal;
            }
            m_segments[std::size_t(i)] = MakeLine(vertical, line, start, end);
            return;
        }
        // The two do not touch here, so a later start means the new segment belongs just before
        // this one.
        if (StartOf(s, vertical) > from) {
            insertAt = i;
            break;
        }
    }
    m_segments.insert(m_segments.begin() + insertAt, MakeLine(vertical, line, from, to));
    if (!vertical)
        ++m_horizontal;
}

void CDragFrame::addEdges(const Rect& r, int skipRowA, int skipRowB, int skipColA, int skipColB) {
    // Skipped rows and columns are ones the caller has just rebuilt, which already hold these
    // edges.
    auto rowFree = [&](int y) { return y != skipRowA && y != skipRowB; };
    auto columnFree = [&](int x) { return x != skipColA && x != skipColB; };
    if (rowFree(r.top))
        addSegment(false, r.top, r.left, r.right);
    if (rowFree(r.bottom - 1))
        addSegment(false, r.bottom - 1, r.left, r.right);
    if (columnFree(r.left))
        addSegment(true, r.left, r.top, r.bottom);
    if (columnFree(r.right - 1))
        addSegment(true, r.right - 1, r.top, r.bottom);
}

void CDragFrame::rebuildRow(int y) {
    // Runs backwards so that an erase does not shift the entries still to be visited.
    for (int i = m_horizontal - 1; i >= 0; --i)
        if (m_segments[std::size_t(i)].start.y() == y) {
            m_segments.erase(m_segments.begin() + i);
            --m_horizontal;
        }
    if (m_bounds.top == y)
        addSegment(false, y, m_bounds.left, m_bounds.right);
    // For a box one pixel high this repeats the top edge, and addSegment merges the two.
    if (m_bounds.bottom - 1 == y)
        addSegment(false, y, m_bounds.left, m_bounds.right);
    for (const Rect& r : m_rects) {
        if (r.top == y)
            addSegment(false, y, r.left, r.right);
        if (r.bottom - 1 == y)
            addSegment(false, y, r.left, r.right);
    }
}

void CDragFrame::rebuildColumn(int x) {
    // m_horizontal stays as it is, because only entries behind the split are erased.
    for (int i = int(m_segments.size()) - 1; i >= m_horizontal; --i)
        if (m_segments[std::size_t(i)].start.x() == x)
            m_segments.erase(m_segments.begin() + i);
    if (m_bounds.left == x)
        addSegment(true, x, m_bounds.top, m_bounds.bottom);
    if (m_bounds.right - 1 == x)
        addSegment(true, x, m_bounds.top, m_bounds.bottom);
    for (const Rect& r : m_rects) {
        if (r.left == x)
            addSegment(true, x, r.top, r.bottom);
        if (r.right - 1 == x)
            addSegment(true, x, r.top, r.bottom);
    }
}

void CDragFrame::AddRect(const Rect& r) {
    if (IsEmptyRect(r))
        return;
    // Stored before any rebuild below, since rebuildRow and rebuildColumn read m_rects.
    m_rects.push_back(r);
    // A skip value that matches no edge. Small negative numbers would not do, as window
    // coordinates can be negative.
    constexpr int kNone = std::numeric_limits<int>::min();
    if (IsEmptyRect(m_bounds)) {
        setBounds(r);
        addEdges(r, kNone, kNone, kNone, kNone);
        return;
    }
    // The box does not change, so its own lines are already in place.
    if (Inside(r, m_bounds)) {
        addEdges(r, kNone, kNone, kNone, kNone);
        return;
    }
    const Rect old = m_bounds;
    setBounds(Union(old, r));
    // The old box lines must go where no rectangle needs them. With 0, 0, 10, 10 held, adding 20,
    // 5, 30, 15 makes the box 0, 0, 30, 15: row 0 is regrown as 0-30, while row 9 keeps only the
    // first rectangle's 0-10. The edges on other lines are then added below.
    rebuildRow(old.top);
    rebuildRow(old.bottom - 1);
    rebuildColumn(old.left);
    rebuildColumn(old.right - 1);
    addEdges(m_bounds, old.top, old.bottom - 1, old.left, old.right - 1);
    addEdges(r, old.top, old.bottom - 1, old.left, old.right - 1);
}

void CDragFrame::RemoveRect(const Rect& r) {
    if (m_rects.empty())
        return;
    if (m_rects.size() == 1) {
        if (m_rects.front() == r)
            Reset();
        return;
    }
    const auto found = std::find(m_rects.begin(), m_rects.end(), r);
    if (found == m_rects.end())
        return;
    // Only one of several equal rectangles goes; the rebuilds find the remaining copies in m_rects
    // and keep their edges.
    m_rects.erase(found);
    const Rect old = m_bounds;
    // A rectangle that touches no side of the box cannot have determined its size, so the box
    // stands and only the rectangle's own four lines are regrown.
    if (r.left != old.left && r.top != old.top && r.right != old.right && r.bottom != old.bottom) {
        rebuildRow(r.top);
        rebuildRow(r.bottom - 1);
        rebuildColumn(r.left);
        rebuildColumn(r.right - 1);
        return;
    }
    Rect box = m_rects.front();
    for (const Rect& held : m_rects)
        box = Union(box, held);
    // The new box must be set before the rebuilds, which draw its edges wherever they fall on a
    // rebuilt line.
    setBounds(box);
    const int oldRows[2] = {old.top, old.bottom - 1};
    const int oldColumns[2] = {old.left, old.right - 1};
    std::vector<int> rows(std::begin(oldRows), std::end(oldRows));
    std::vector<int> columns(std::begin(oldColumns), std::end(oldColumns));
    for (int y : rows)
        rebuildRow(y);
    for (int x : columns)
        rebuildColumn(x);
    // The removed rectangle often shares lines with the old box; the lists keep a line from being
    // rebuilt twice.
    for (int y : {r.top, r.bottom - 1})
        if (std::find(rows.begin(), rows.end(), y) == rows.end()) {
            rebuildRow(y);
            rows.push_back(y);
        }
    for (int x : {r.left, r.right - 1})
        if (std::find(columns.begin(), columns.end(), x) == columns.end()) {
            rebuildColumn(x);
            columns.push_back(x);
        }
    auto rebuilt = [](const std::vector<int>& done, int v) {
        return std::find(done.begin(), done.end(), v) != done.end();
    };
    // Adds box edges on lines no rebuild reached. Removing 20, 5, 30, 15 from the example in
    // AddRect shrinks the box to 0, 0, 10, 10; rows 0, 14 and 5 were rebuilt, but row 9 was not
    // and gets its box edge here.
    if (!rebuilt(rows, box.top))
        addSegment(false, box.top, box.left, box.right);
    if (!rebuilt(rows, box.bottom - 1))
        addSegment(false, box.bottom - 1, box.left, box.right);
    if (!rebuilt(columns, box.left))
        addSegment(true, box.left, box.top, box.bottom);
    if (!rebuilt(columns, box.right - 1))
        addSegment(true, box.right - 1, box.top, box.bottom);
}

void CDragFrame::Draw(QPainter& painter) const {
    painter.save();
    // Antialiasing would blend edge pixels, and a second drawing could not restore them.
    painter.setRenderHint(QPainter::Antialiasing, false);
    // This mode inverts the destination and ignores the source, so the black used below has no
    // effect on the result.
    painter.setCompositionMode(QPainter::RasterOp_NotDestination);
    const QColor black(Qt::black);
    for (const LINE& s : m_segments) {
        if (s.start.y() == s.end.y())
            painter.fillRect(QRect(s.start.x(), s.start.y(), s.end.x() - s.start.x(), 1), black);
        else
            painter.fillRect(QRect(s.start.x(), s.start.y(), 1, s.end.y() - s.start.y()), black);
    }
    // The ninth handle, the centre, is not drawn, though HitTestHandle still finds it.
    for (int i = 0; i < 8; ++i) {
        const Rect& h = m_handles[i];
        if (IsEmptyRect(h))
            continue;
        const int w = h.right - h.left, ht = h.bottom - h.top;
        if (m_style == HandlesFilled) {
            painter.fillRect(QRect(h.left, h.top, w, ht), black);
        } else if (m_style == HandlesHollow) {
            // The outline, each pixel once.
            painter.fillRect(QRect(h.left, h.top, w, 1), black);
            painter.fillRect(QRect(h.left, h.bottom - 1, w, 1), black);
            // The sides leave out the corner pixels, which the top and bottom rows have already
            // inverted; a second inversion would undo them.
            painter.fillRect(QRect(h.left, h.top + 1, 1, ht - 2), black);
            painter.fillRect(QRect(h.right - 1, h.top + 1, 1, ht - 2), black);
        }
    }
    painter.restore();
}

int CDragFrame::HitTestHandle(const QPoint& p) const {
    // The first match wins, so where squares overlap on a small box the lower code is returned and
    // the centre comes last.
    for (int i = 0; i < 9; ++i)
        if (Holds(m_handles[i], p))
            return i + 1;
    return HandleNone;
}

QPoint CDragFrame::GetHandlePoint(const Rect& r, int code) {
    // Works on the rectangle's exclusive edges, unlike the drawn squares: for 0, 0, 100, 50 the
    // bottom-right point is (100, 50), not (99, 49).
    const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    switch (code) {
    case HandleTopLeft:
        return {r.left, r.top};
    case HandleTop:
        return {cx, r.top};
    case HandleTopRight:
        return {r.right, r.top};
    case HandleRight:
        return {r.right, cy};
    case HandleBottomRight:
        return {r.right, r.bottom};
    case HandleBottom:
        return {cx, r.bottom};
    case HandleBottomLeft:
        return {r.left, r.bottom};
    case HandleLeft:
        return {r.left, cy};
    case HandleCentre:
        return {cx, cy};
    default:
        return {0, 0};
    }
}

int CDragFrame::GetZone(const Rect& r, const QPoint& p) {
    // Splits an extent into thirds and keeps the outer two equal: one spare pixel goes to the
    // middle, two go to the outer bands. An extent of 10 gives 3, 4, 3 and one of 11 gives 4, 3,
    // 4. A point outside the rectangle falls in the nearest outer band.
    auto band = [](int start, int extent, int v) {
        const int third = extent / 3, rest = extent % 3;
        const int first = start + third + (rest == 2 ? 1 : 0);
        const int second = start + 2 * third + (rest > 0 ? 1 : 0);
        return v < first ? 0 : v < second ? 1 : 2;
    };
    static const int codes[3][3] = {{HandleTopLeft, HandleTop, HandleTopRight},
                                    {HandleLeft, HandleCentre, HandleRight},
                                    {HandleBottomLeft, HandleBottom, HandleBottomRight}};
    // The vertical band picks the table's row and the horizontal band its column.
    return codes[band(r.top, r.bottom - r.top, p.y())][band(r.left, r.right - r.left, p.x())];
}
