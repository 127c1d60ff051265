/*
 * Computes the positions of ruler ticks, ruler labels and grid dots, and turns window points into
 * image units; the drawing itself is left to the caller. The starting point is the number of
 * pixels per unit, taken from the image's size in units and its rectangle in the window.
 * ComputeGrid picks a spacing from the settings and has ComputeGridStep fit it to the zoom.
 * ComputeGridPoints and SnapPoint both read the resulting GridRecord, so points snap to the same
 * steps that the dots show.
 */
#include "designer/RulersGrid.h"

#include "designer/CanvasLayout.h"

#include <algorithm>
#include <cmath>
#include <functional>

using pmvImage::MeasuredPoint;
using pmvImage::MeasuredSize;
using pmvImage::Rect;

namespace {

// Ticks per unit and their heights, by pixels per unit.
const int kInch64[16] = {100, 13, 25, 13, 50, 13, 25, 13, 75, 13, 25, 13, 50, 13, 25, 13};
// A 0 draws no tick but still takes its sixteenth of the unit. This table thus marks eighths,
// kInch16 quarters and kInch8 halves.
const int kInch32[16] = {100, 0, 25, 0, 50, 0, 25, 0, 75, 0, 25, 0, 50, 0, 25, 0};
const int kInch16[16] = {100, 0, 0, 0, 50, 0, 0, 0, 75, 0, 0, 0, 50, 0, 0, 0};
const int kInch8[16] = {100, 0, 0, 0, 0, 0, 0, 0, 50, 0, 0, 0, 0, 0, 0, 0};
const int kInch0[16] = {100, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
// The centimetre tables have ten entries, one for each tenth, with a longer tick at the half.
const int kCm40[10] = {100, 25, 25, 25, 25, 50, 25, 25, 25, 25};
const int kCm8[10] = {100, 0, 0, 0, 0, 50, 0, 0, 0, 0};
const int kCm0[10] = {100, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// Half an inch or half a centimetre in screen pixels, the least distance between main ticks or
// grid lines: at 96 dpi 48 or about 18.9.
double HalfUnit(RulerScale scale, int dpi) {
    return scale == ScaleInch ? dpi / 2.0 : dpi / 2.54 / 2.0;
}

// Stands before the divisions by the image's size and by its pixel width and height.
bool HasExtent(const MeasuredSize& size, const Rect& image) {
    return IsDrawableSize(size) && !IsEmptyRect(image);
}

// The ruler scale of an image's units, or false for units without one.
bool ScaleOf(std::int32_t units, bool metric, RulerScale& scale, double& factor) {
    factor = 1;
    switch (units) {
    case pmvImage::UnitsInch:
        scale = ScaleInch;
        return true;
    case pmvImage::UnitsMillimetre:
        scale = ScaleCentimetre;
        // The ruler counts centimetres while the image counts millimetres: 4 pixels per millimetre
        // become 40 per ruler unit.
        factor = 10;
        return true;
    case pmvImage::UnitsAbstract:
        scale = metric ? ScaleCentimetre : ScaleInch;
        return true;
    default:
        return false;
    }
}

void Labels(const TickScale& ticks, std::vector<QPoint> tickPoints, RulerDrawing& out,
            const std::function<QPoint(const QPoint&)>& labelAt) {
    int value = 0, major = 0;
    for (std::size_t i = 0; i < ticks.ticks.size(); ++i) {
        // Height 100 marks the start of a ruler unit; lower ticks are not counted. tickPoints must
        // run parallel to ticks.ticks, since both are read with the same index.
        if (ticks.ticks[i].height != 100)
            continue;
        // Every second main tick gets a label, beginning with the second: a label step of 1 gives
        // 1, 3, 5, and a step of 2 gives 2, 6, 10.
        if (major % 2 == 1) {
            out.labelPoints.push_back(labelAt(tickPoints[i]));
            out.labels << QString::asprintf("%i", value);
        }
        value += ticks.labelStep;
        ++major;
    }
}

} // namespace

TickScale ComputeTickScale(RulerScale scale, int dpi, float p, int length) {
    TickScale out;
    // Written as a negation so that NaN is refused too. Below one pixel per unit there are no
    // ticks.
    if (!(p >= 1) || length < 1)
        return out;
    out.labelStep = 1;
    // Joins units until a main tick has room. At 96 dpi on the inch scale, 20 pixels per unit grow
    // to 40 and then 80, so each main tick stands for 4 units.
    while (p < HalfUnit(scale, dpi)) {
        p *= 2;
        out.labelStep *= 2;
    }
    const int* table;
    int entries;
    if (scale == ScaleInch) {
        entries = 16;
        table = p >= 64 ? kInch64 : p >= 32 ? kInch32 : p >= 16 ? kInch16 : p >= 8 ? kInch8 : kInch0;
    } else {
        entries = 10;
        table = p >= 40 ? kCm40 : p >= 8 ? kCm8 : kCm0;
    }
    const float step = p / float(entries);
    float position = 0;
    for (;;) {
        for (int i = 0; i < entries; ++i) {
            // Tested for each entry, so the ruler may end within a unit; a tick exactly at the
            // length is kept.
            if (position > float(length))
                return out;
            // Only the stored offset is rounded. The running position keeps its fraction, so
            // rounding errors do not add up along the ruler.
            if (table[i] != 0)
                out.ticks.push_back(Tick{int(position + 0.5f), table[i]});
            position += step;
        }
    }
}

void ComputeRulers(const RulerInput& in, RulerDrawing& horizontal, RulerDrawing& vertical) {
    // Both outputs are emptied first, so an image without extent or without a ruler scale leaves
    // no old ticks behind.
    horizontal = RulerDrawing();
    vertical = RulerDrawing();
    RulerScale scale;
    double factor;
    if (!HasExtent(in.imageSize, in.image) || !ScaleOf(in.imageSize.units, in.metric, scale, factor))
        return;
    const int lead = std::max(in.internalLeading - 1, 0);

    const Rect& h = in.horizontalRuler;
    const float px = float(Width(in.image) / in.imageSize.width * factor);
    const TickScale across = ComputeTickScale(scale, in.dpiX, px, Width(in.image));
    std::vector<QPoint> tops;
    for (const Tick& t : across.ticks) {
        const int x = in.image.left + t.offset;
        // The height is a percentage of the ruler's thickness, measured up from its bottom edge:
        // 25 on a ruler of 20 pixels gives a tick of 5.
        const int top = h.bottom - (h.bottom - h.top) * t.height / 100;
        horizontal.ticks.emplace_back(x, top, x, h.bottom);
        tops.emplace_back(x, top);
    }
    // Labels start a little to the right of their tick, 4 pixels at 96 dpi, and are raised by
    // `lead`. The vertical ruler swaps the two directions.
    Labels(across, tops, horizontal, [&](const QPoint& p) { return QPoint(p.x() + in.dpiX / 24, p.y() - lead); });

    const Rect& v = in.verticalRuler;
    const float py = float(Height(in.image) / in.imageSize.height * factor);
    const TickScale down = ComputeTickScale(scale, in.dpiY, py, Height(in.image));
    std::vector<QPoint> lefts;
    for (const Tick& t : down.ticks) {
        const int y = in.image.top + t.offset;
        const int left = v.right - (v.right - v.left) * t.height / 100;
        vertical.ticks.emplace_back(left, y, v.right, y);
        lefts.emplace_back(left, y);
    }
    Labels(down, lefts, vertical, [&](const QPoint& p) { return QPoint(p.x() - lead, p.y() - in.dpiY / 24); });
}

GridAxis ComputeGridStep(double a, int n, RulerScale rule, int dpi, double p) {
    GridAxis axis;
    if (!std::isfinite(a) || !std::isfinite(p))
        return axis;
    n = std::max(n, 1);
    double major = p * a;
    // Steps below one pixel become 0. Clearing p makes the minor step 0 as well, and the doubling
    // below must be skipped because 0 would never reach the limit.
    if (major < 1) {
        major = 0;
        p = 0;
    } else {
        const double limit = HalfUnit(rule, dpi);
        // Doubles pixels and units together, so they keep describing the same step: at 96 dpi on
        // the inch scale, 10 pixels for 1 unit become 80 pixels for 8.
        while (major < limit) {
            major *= 2;
            a *= 2;
        }
    }
    // Minor steps keep at least 4 pixels. A major step of 20 allows 5 subdivisions, so a wish for
    // 10 is cut to 5; the count does not fall below 1.
    const int most = int(major / 4);
    if (n > most)
        n = most;
    if (n < 1)
        n = 1;
    axis.majorPixels = float(major);
    axis.majorUnits = a;
    axis.minorUnits = a / n;
    axis.minorPixels = float(p * (a / n));
    axis.subdivisions = unsigned(n);
    return axis;
}

GridRecord ComputeGrid(const GridInput& in, const DesignerSettings& s) {
    GridRecord grid;
    if (!HasExtent(in.imageSize, in.image))
        return grid;
    const double pxAcross = Width(in.image) / in.imageSize.width;
    const double pxDown = Height(in.image) / in.imageSize.height;
    const RulerScale optionRule = in.metric ? ScaleCentimetre : ScaleInch;
    // One spacing (in units, or a fraction of the image's extent) for both
    // axes under one rule, the unit steps scaled back by `back`.
    auto both = [&](double spacingAcross, double spacingDown, int n, RulerScale rule, double pixelFactor, double back) {
        // pixelFactor turns pixels per image unit into pixels per spacing unit, and `back` returns
        // the steps to image units. For 2 cm on an inch image at 100 pixels per inch, the step is
        // about 78.7 pixels and 0.787 inches.
        grid.across = ComputeGridStep(spacingAcross, n, rule, in.dpiX, pxAcross * pixelFactor);
        grid.down = ComputeGridStep(spacingDown, n, rule, in.dpiY, pxDown * pixelFactor);
        for (GridAxis* axis : {&grid.across, &grid.down}) {
            axis->majorUnits *= back;
            axis->minorUnits *= back;
        }
    };
    auto percent = [&](double spacing, int n) {
        // Each axis takes its percentage of its own extent: 10 percent of an 8 x 4 image starts as
        // 0.8 across and 0.4 down.
        both(spacing * in.imageSize.width / 100, spacing * in.imageSize.height / 100, n, optionRule, 1, 1);
    };
    switch (in.imageSize.units) {
    case pmvImage::UnitsAbstract:
        if (s.GridAbstractAuto)
            both(1, 1, 2, optionRule, 1, 1);
        else if (s.GridAbstractUnits == GridAbstractInPercent)
            percent(s.GridAbstractSpacing, s.GridAbstractSubdivisions);
        else
            both(s.GridAbstractSpacing, s.GridAbstractSpacing, s.GridAbstractSubdivisions, optionRule, 1, 1);
        break;
    case pmvImage::UnitsInch:
        if (s.GridAbsoluteAuto)
            both(1, 1, 4, ScaleInch, 1, 1);
        else if (s.GridAbsoluteUnits == GridAbsoluteInPercent)
            percent(s.GridAbsoluteSpacing, s.GridAbsoluteSubdivisions);
        else if (s.GridAbsoluteUnits == GridAbsoluteInCentimetres)
            both(s.GridAbsoluteSpacing, s.GridAbsoluteSpacing, s.GridAbsoluteSubdivisions, ScaleCentimetre, 1 / 2.54,
                 1 / 2.54);
        else
            both(s.GridAbsoluteSpacing, s.GridAbsoluteSpacing, s.GridAbsoluteSubdivisions, ScaleInch, 1, 1);
        break;
    case pmvImage::UnitsMillimetre:
        if (s.GridAbsoluteAuto)
            both(10, 10, 2, ScaleCentimetre, 1, 1);
        else if (s.GridAbsoluteUnits == GridAbsoluteInPercent)
            percent(s.GridAbsoluteSpacing, s.GridAbsoluteSubdivisions);
        else if (s.GridAbsoluteUnits == GridAbsoluteInCentimetres)
            both(s.GridAbsoluteSpacing * 10.0, s.GridAbsoluteSpacing * 10.0, s.GridAbsoluteSubdivisions,
                 ScaleCentimetre, 1, 1);
        else
            both(s.GridAbsoluteSpacing, s.GridAbsoluteSpacing, s.GridAbsoluteSubdivisions, ScaleInch, 25.4, 25.4);
        break;
    default:
        return GridRecord();
    }
    grid.units = in.imageSize.units;
    // A grid that cannot be used is returned as a default record, without half-filled axes.
    if (!grid.IsUsable())
        return GridRecord();
    return grid;
}

GridPoints ComputeGridPoints(const GridRecord& grid, const Rect& image) {
    GridPoints out;
    if (!grid.IsUsable())
        return out;
    auto pixel = [](float v) { return int(v + 0.5f); };
    const GridAxis& a = grid.across;
    const GridAxis& d = grid.down;
    // Minor crossings of one row between the major columns.
    auto minorsAcross = [&](float majorX, int y) {
        float x = majorX;
        // Starts at 1 because the major column itself has already been added by the caller.
        for (unsigned k = 1; k < a.subdivisions; ++k) {
            x += a.minorPixels;
            if (pixel(x) > image.right)
                break;
            out.minors.emplace_back(pixel(x), y);
        }
    };
    // The loops advance by the major steps, so these must be above 0 for them to end. Positions
    // stay fractional and are rounded only for the tests and the stored points.
    for (float y = float(image.top); pixel(y) < image.bottom; y += d.majorPixels) {
        for (float x = float(image.left); pixel(x) < image.right; x += a.majorPixels) {
            out.majors.emplace_back(pixel(x), pixel(y));
            minorsAcross(x, pixel(y));
        }
        float minorY = y;
        for (unsigned j = 1; j < d.subdivisions; ++j) {
            minorY += d.minorPixels;
            if (pixel(minorY) >= image.bottom)
                break;
            // Rows between the major ones hold only minor dots, also where they cross a major
            // column. Here the right edge is included, while major dots stop before it.
            for (float x = float(image.left); pixel(x) <= image.right; x += a.majorPixels) {
                out.minors.emplace_back(pixel(x), pixel(minorY));
                minorsAcross(x, pixel(minorY));
            }
        }
    }
    return out;
}

void MajorDotPixels(const QPoint& p, QPoint out[8]) {
    const int x = p.x(), y = p.y();
    // Two crossing diagonals in a square of 4 x 4 pixels, from (x - 2, y - 2) to (x + 1, y + 1).
    const QPoint dots[8] = {{x - 2, y - 2}, {x + 1, y - 2}, {x - 1, y - 1}, {x, y - 1},
                            {x - 1, y},     {x, y},         {x - 2, y + 1}, {x + 1, y + 1}};
    std::copy(std::begin(dots), std::end(dots), out);
}

MeasuredPoint WindowToImage(const QPoint& point, const MeasuredSize& size, const Rect& image) {
    MeasuredPoint out;
    out.units = size.units;
    if (!HasExtent(size, image))
        return out;
    // The result is not limited to the image: a point left of it or above it gets a negative
    // value. With 8 units over 400 pixels, a point 100 pixels in lies at 2.
    out.x = size.width / Width(image) * (point.x() - image.left);
    out.y = size.height / Height(image) * (point.y() - image.top);
    return out;
}

namespace {

// One axis of a snap: the snapped pixel offset from the edge and the offset
// in units.
std::pair<int, double> SnapAxis(int offset, const GridAxis& axis) {
    // Works on the distance from the edge and puts the sign back at the end, so both sides of the
    // edge snap alike.
    const double d = std::abs(offset);
    long k = long(d / axis.majorPixels);
    const double base = k * double(axis.majorPixels);
    long m = 0;
    if (d > base) {
        m = long((d - base) / axis.minorPixels);
        // Goes to the nearest minor step; a point exactly halfway stays with the lower one.
        if (d - (base + m * double(axis.minorPixels)) > axis.minorPixels / 2.0)
            ++m;
        // Rounding up from the last minor step lands on the next major one. With steps of 80 and
        // 20 pixels and 4 subdivisions, offset 155 gives k = 1 and m = 4, which becomes k = 2 and
        // m = 0, so 160.
        if (m >= long(axis.subdivisions)) {
            m = 0;
            ++k;
        }
    }
    const int sign = offset < 0 ? -1 : 1;
    const int pixels = int(m * double(axis.minorPixels) + k * double(axis.majorPixels) + 0.5);
    // The units come from the step counts and not from the rounded pixels, so a snapped value is a
    // true multiple of the grid's steps.
    return {sign * pixels, sign * (m * axis.minorUnits + k * axis.majorUnits)};
}

} // namespace

MeasuredPoint SnapPoint(QPoint& point, bool snap, const GridRecord& grid, const MeasuredSize& size, const Rect& image) {
    // SnapAxis divides by the minor steps, so a step of 0 falls back to the plain conversion,
    // which leaves `point` unchanged.
    if (!snap || !grid.IsUsable() || grid.across.minorPixels <= 0 || grid.down.minorPixels <= 0)
        return WindowToImage(point, size, image);
    const auto x = SnapAxis(point.x() - image.left, grid.across);
    const auto y = SnapAxis(point.y() - image.top, grid.down);
    // Moves the caller's point as well, so that the pixel position and the returned value describe
    // the same grid crossing.
    point = QPoint(image.left + x.first, image.top + y.first);
    MeasuredPoint out;
    out.units = grid.units;
    out.x = x.second;
    out.y = y.second;
    return out;
}
