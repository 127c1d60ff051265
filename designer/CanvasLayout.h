#pragma once
// Where the designer's canvas puts things, in window pixels (right and
// bottom exclusive): the rulers along the top and left edges, the view area
// beside them, the canvas area inside the sunken edge, the page area inside
// the margin, the image rectangle (the image fitted into the page area
// keeping its aspect) and the four grey bands around it; and the cut-mark
// lines across the image. Pure arithmetic: the canvas control measures the
// display and paints.
#include "imaging/Geometry.h"

#include <QLine>

#include <vector>

class CCutMarks;

struct CanvasLayout {
    using Rect = pmvImage::Rect;
    bool rulersShown = false;
    Rect horizontalRuler;
    Rect verticalRuler;
    Rect view;
    Rect canvas;
    Rect page;
    Rect image;
    Rect above, left, right, below;
};

struct CanvasLayoutInput {
    pmvImage::Rect client;
    int dpiX = 96;
    int dpiY = 96;
    bool showRulers = true;
    // The width of the sunken edge drawn around the view area; -1 when the
    // canvas has none.
    int edge = -1;
    // The image's size in its own units; null without an image (or with one
    // that cannot be laid out, see IsDrawableSize).
    const pmvImage::MeasuredSize* imageSize = nullptr;
};

// Whether an image of this size can be fitted, mapped and parsed: finite,
// positive width and height. Any other is laid out as no image.
bool IsDrawableSize(const pmvImage::MeasuredSize& size);
bool IsEmptyRect(const pmvImage::Rect& r);
inline int Width(const pmvImage::Rect& r) {
    return r.right - r.left;
}
inline int Height(const pmvImage::Rect& r) {
    return r.bottom - r.top;
}

CanvasLayout ComputeCanvasLayout(const CanvasLayoutInput& in);

// The cut-mark lines over the image rectangle: the marks that are not hard,
// then the hard ones. Each line's end point is exclusive (as a polyline
// draws it). None when the image rectangle or the image size has no extent.
struct CutMarkLines {
    std::vector<QLine> soft;
    std::vector<QLine> hard;
};
CutMarkLines BuildCutMarkLines(const CCutMarks& marks, const pmvImage::MeasuredSize& imageSize,
                               const pmvImage::Rect& image, const pmvImage::Rect& canvas);
