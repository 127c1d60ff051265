#pragma once
// The outline the designer's canvas draws around its selection: the window
// rectangles of the selected items, their common bounding box with eight
// sizing handles and a centre handle, and the horizontal and vertical line
// segments that trace every rectangle and the box. The frame is drawn by
// inverting pixels, so drawing it twice at the same place restores them.
// Segments on one row (column) that overlap or touch are merged, folding in
// every following segment the merged one reaches, so no pixel of one row's
// segments is inverted twice.
//
// Rectangles are window pixels with exclusive right and bottom; the bottom
// edge lies on row bottom - 1 and the right edge on column right - 1.
#include "imaging/Geometry.h"

#include <QPoint>

#include <vector>

class QPainter;

enum DragHandle : int {
    HandleNone = 0,
    HandleTopLeft = 1,
    HandleTop = 2,
    HandleTopRight = 3,
    HandleRight = 4,
    HandleBottomRight = 5,
    HandleBottom = 6,
    HandleBottomLeft = 7,
    HandleLeft = 8,
    HandleCentre = 9,
};

enum DragHandleStyle : int {
    HandlesFilled = 1, // inverted filled squares: the selection can be dragged
    HandlesHollow = 2, // outlined squares: the page is selected
};

class CDragFrame {
public:
    using Rect = pmvImage::Rect;

    // A segment from start to end, end exclusive.
    struct LINE {
        QPoint start;
        QPoint end;
        friend bool operator==(const LINE& a, const LINE& b) { return a.start == b.start && a.end == b.end; }
    };

    explicit CDragFrame(int handleStyle);

    void AddRect(const Rect& r);
    // Removes the first held rectangle equal to r.
    void RemoveRect(const Rect& r);
    void Reset();

    // Inverts the frame's pixels on the painter (segments, then the eight
    // handles); the painter's state is restored.
    void Draw(QPainter& painter) const;

    // The handle whose square holds the point (1 to 8, then 9), else 0.
    int HitTestHandle(const QPoint& p) const;
    static QPoint GetHandlePoint(const Rect& r, int code);
    // Which ninth of r holds p, as a handle code.
    static int GetZone(const Rect& r, const QPoint& p);

    int HandleStyle() const { return m_style; }
    void SetHandleStyle(int style) { m_style = style; }
    const Rect& Bounds() const { return m_bounds; }
    bool IsEmpty() const { return m_rects.empty(); }
    const std::vector<Rect>& Rects() const { return m_rects; }
    // Horizontal segments first (by row, then start), then vertical ones
    // (by column, then start).
    const std::vector<LINE>& Segments() const { return m_segments; }
    int HorizontalCount() const { return m_horizontal; }
    int VerticalCount() const { return int(m_segments.size()) - m_horizontal; }
    // Top-left, top, top-right, right, bottom-right, bottom, bottom-left,
    // left, then the centre; empty while the frame is empty.
    const Rect* Handles() const { return m_handles; }
    // The pixels the frame may touch: the box grown by the handles' reach.
    Rect Extent() const;

private:
    void addEdges(const Rect& r, int skipRowA, int skipRowB, int skipColA, int skipColB);
    void addSegment(bool vertical, int line, int from, int to);
    void rebuildRow(int y);
    void rebuildColumn(int x);
    void setBounds(const Rect& r);

    int m_style;
    Rect m_bounds;
    Rect m_handles[9];
    std::vector<Rect> m_rects;
    std::vector<LINE> m_segments;
    int m_horizontal = 0;
};
