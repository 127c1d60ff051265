/*
 * Works out the canvas rectangles from the outside in: client, view beside the rulers, canvas
 * inside the edge, page inside the margin, then the fitted image. Each stage starts as a copy of
 * the one before and shrinks only if there is room, so a tiny window does not turn a rectangle
 * inside out. The cut-mark lines are computed separately, from an image and a canvas rectangle
 * such as this layout yields.
 */
#include "designer/CanvasLayout.h"

#include "templates/layouts/CutMarks.h"

#include <cmath>

using pmvImage::MeasuredSize;
using pmvImage::Rect;
using pmvImage::TPmvFrame;

bool IsDrawableSize(const MeasuredSize& size) {
    return std::isfinite(size.width) && std::isfinite(size.height) && size.width > 0 && size.height > 0;
}

bool IsEmptyRect(const Rect& r) {
    return r.left >= r.right || r.top >= r.bottom;
}

CanvasLayout ComputeCanvasLayout(const CanvasLayoutInput& in) {
    CanvasLayout out;
    const Rect& c = in.client;
    const int X = in.dpiX, Y = in.dpiY;
    // Rulers are an eighth of the dpi thick, 12 pixels at 96, and are dropped when the client area
    // cannot hold them.
    out.rulersShown = in.showRulers && Width(c) >= Y / 8 && Height(c) >= X / 8;
    out.view = c;
    if (out.rulersShown) {
        out.horizontalRuler = Rect{c.left, c.top, c.right, c.top + X / 8};
        out.verticalRuler = Rect{c.left, c.top, c.left + Y / 8, c.bottom};
        out.view = Rect{c.left + Y / 8, c.top + X / 8, c.right, c.bottom};
    }
    out.canvas = out.view;
    // An edge of -1 or 0 takes nothing off.
    if (in.edge > 0 && Width(out.view) >= 2 * in.edge && Height(out.view) >= 2 * in.edge)
        out.canvas = Rect{out.view.left + in.edge, out.view.top + in.edge, out.view.right - in.edge,
                          out.view.bottom - in.edge};
    // A twelfth of the dpi is 8 pixels at 96.
    const int mx = X / 12, my = Y / 12;
    out.page = out.canvas;
    if (Width(out.canvas) >= 2 * mx && Height(out.canvas) >= 2 * my)
        out.page = Rect{out.canvas.left + mx, out.canvas.top + my, out.canvas.right - mx, out.canvas.bottom - my};
    out.image = out.page;
    // With no drawable image the image rectangle stays equal to the page, and the bands cover just
    // the margin.
    if (in.imageSize && IsDrawableSize(*in.imageSize) && !IsEmptyRect(out.page)) {
        const TPmvFrame pageFrame = pmvImage::FrameFromRect(out.page, 0);
        out.image = pageFrame.FitSize(*in.imageSize).GetBounds().ToRect();
    }
    const Rect& v = out.canvas;
    const Rect& i = out.image;
    // The upper and lower bands run the full canvas width and the side bands only the image's
    // height, so the four do not overlap.
    out.above = Rect{v.left, v.top, v.right, i.top};
    out.left = Rect{v.left, i.top, i.left, i.bottom};
    out.right = Rect{i.right, i.top, v.right, i.bottom};
    out.below = Rect{v.left, i.bottom, v.right, v.bottom};
    return out;
}

CutMarkLines BuildCutMarkLines(const CCutMarks& marks, const MeasuredSize& imageSize, const Rect& image,
                               const Rect& canvas) {
    CutMarkLines lines;
    // This also keeps the divisions by the image size below from dividing by zero.
    if (!IsDrawableSize(imageSize) || IsEmptyRect(image))
        return lines;
    for (const CutMark& mark : marks.marks) {
        const double offset = pmvImage::ConvertUnits(mark.Offset, marks.units, imageSize.units);
        QLine line;
        if (marks.alongHorizontal) {
            // Adding 0.5 before the cut to int rounds a positive offset to the nearest pixel: 2.5
            // of a width of 10, over 400 pixels starting at 100, gives 200.
            const int x = image.left + int(offset * Width(image) / imageSize.width + 0.5);
            // The line reaches two thirds of the way from the image to the canvas edge: image top
            // 50 and canvas top 20 give 30.
            const int top = image.top + (canvas.top - image.top) * 2 / 3;
            const int bottom = image.bottom + (canvas.bottom - image.bottom) * 2 / 3;
            line = QLine(x, top, x, bottom);
        } else {
            const int y = image.top + int(offset * Height(image) / imageSize.height + 0.5);
            const int left = image.left + (canvas.left - image.left) * 2 / 3;
            const int right = image.right + (canvas.right - image.right) * 2 / 3;
            line = QLine(left, y, right, y);
        }
        (mark.Hard ? lines.hard : lines.soft).push_back(line);
    }
    return lines;
}
