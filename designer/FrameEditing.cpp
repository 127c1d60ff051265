/*
 * Moves, resizes and nudges rotated frames by way of their axis-aligned extents. An operation
 * converts the frame to the working units, changes its centre or its extents, lets WithExtents
 * turn new extents back into a frame of the same rotation, and converts the result to the frame's
 * own units. SelectedFrames uses the same pair, ExtentsOf and WithExtents, to keep one frame
 * around the whole selection. Results are checked last, so a value that is not finite gives no
 * frame.
 */
#include "designer/FrameEditing.h"

#include <algorithm>
#include <cmath>

using pmvImage::MeasuredPoint;
using pmvImage::TPmvFrame;

namespace {

constexpr double kTwoPi = 6.283185307179586;

// |sin a| and |cos a| of a frame's rotation.
std::pair<double, double> Turn(const TPmvFrame& f) {
    // The rotation counts full turns. Dropping the whole ones brings 1.25 and -0.75 alike to 0.25,
    // a quarter turn.
    const double a = kTwoPi * (f.rotation - std::floor(f.rotation));
    return {std::fabs(std::sin(a)), std::fabs(std::cos(a))};
}

bool IsFinite(const Extents& e) {
    return std::isfinite(e.left) && std::isfinite(e.right) && std::isfinite(e.top) && std::isfinite(e.bottom);
}

// Compares exactly, without a tolerance: a converted frame matches only when the conversion gives
// the very same numbers.
bool SameFrame(const TPmvFrame& a, const TPmvFrame& b) {
    return a.units == b.units && a.cx == b.cx && a.cy == b.cy && a.width == b.width && a.height == b.height &&
           a.rotation == b.rotation;
}

} // namespace

Extents ExtentsOf(const TPmvFrame& f) {
    const auto [s, c] = Turn(f);
    // Half the width of the turned frame. A 4 x 2 frame at rotation 0.25 has s = 1 and c = 0, so
    // across is 1 and down is 2: its extents are 2 wide and 4 high.
    const double across = (s * f.height + c * f.width) / 2;
    const double down = (s * f.width + c * f.height) / 2;
    return Extents{f.cx - across, f.cx + across, f.cy - down, f.cy + down};
}

TPmvFrame WithExtents(const TPmvFrame& f, const Extents& to) {
    const Extents from = ExtentsOf(f);
    const auto [s, c] = Turn(f);
    const double dW = to.Width() - from.Width();
    const double dH = to.Height() - from.Height();
    TPmvFrame out = f;
    // Shares the growth of the extents between the frame's own sides. Unturned, dW goes to the
    // width; at a quarter turn it goes to the height, which then lies across.
    out.width += c * dW + s * dH;
    out.height += s * dW + c * dH;
    out.cx = (to.left + to.right) / 2;
    out.cy = (to.top + to.bottom) / 2;
    return out;
}

bool IsFiniteFrame(const TPmvFrame& f) {
    return std::isfinite(f.cx) && std::isfinite(f.cy) && std::isfinite(f.width) && std::isfinite(f.height) &&
           std::isfinite(f.rotation);
}

void SelectedFrames::enclose(const TPmvFrame& frame) {
    const Extents a = ExtentsOf(m_bounds);
    const Extents b = ExtentsOf(frame.ConvertTo(m_bounds.units));
    const Extents u{std::min(a.left, b.left), std::max(a.right, b.right), std::min(a.top, b.top),
                    std::max(a.bottom, b.bottom)};
    m_bounds = WithExtents(m_bounds, u);
}

void SelectedFrames::Add(const TPmvFrame& frame) {
    // The first frame replaces the default bounds instead of being joined with them, and gives the
    // bounds their units and rotation.
    if (m_frames.empty())
        m_bounds = frame;
    else
        enclose(frame);
    m_frames.push_back(frame);
}

void SelectedFrames::Remove(const TPmvFrame& frame) {
    const auto found = std::find_if(m_frames.begin(), m_frames.end(), [&](const TPmvFrame& held) {
        return SameFrame(held, frame.ConvertTo(held.units));
    });
    if (found == m_frames.end())
        return;
    m_frames.erase(found);
    if (m_frames.empty()) {
        m_bounds = DefaultBounds();
        return;
    }
    // Enclosing can only join extents, not shrink them, so the bounds are rebuilt from the frames
    // that are left. The new first frame now sets their units and rotation.
    m_bounds = m_frames.front();
    for (std::size_t i = 1; i < m_frames.size(); ++i)
        enclose(m_frames[i]);
}

void SelectedFrames::Clear() {
    m_frames.clear();
    m_bounds = DefaultBounds();
}

MeasuredPoint DragReferencePoint(const Extents& b, std::int32_t units, int code) {
    const double cx = (b.left + b.right) / 2, cy = (b.top + b.bottom) / 2;
    MeasuredPoint p;
    p.units = units;
    // The codes run clockwise from the left top corner: odd ones are corners, even ones side
    // middles.
    switch (code) {
    case 1:
        p.x = b.left, p.y = b.top;
        break;
    case 2:
        p.x = cx, p.y = b.top;
        break;
    case 3:
        p.x = b.right, p.y = b.top;
        break;
    case 4:
        p.x = b.right, p.y = cy;
        break;
    case 5:
        p.x = b.right, p.y = b.bottom;
        break;
    case 6:
        p.x = cx, p.y = b.bottom;
        break;
    case 7:
        p.x = b.left, p.y = b.bottom;
        break;
    case 8:
        p.x = b.left, p.y = cy;
        break;
    default:
        p.x = cx, p.y = cy;
        break;
    }
    return p;
}

std::optional<TPmvFrame> MovedFrame(const TPmvFrame& start, std::int32_t units, double dx, double dy) {
    TPmvFrame f = start.ConvertTo(units);
    f.cx += dx;
    f.cy += dy;
    f = f.ConvertTo(start.units);
    // Tested after the way back, so that a bad value from the offset or from either conversion is
    // caught.
    if (!IsFiniteFrame(f))
        return std::nullopt;
    return f;
}

namespace {

// Which edges a handle moves.
struct MovedEdges {
    bool left, right, top, bottom;
};
MovedEdges EdgesOf(int code) {
    // A corner code stands in two of the sets: 1 moves left and top, while 4 moves the right edge
    // alone. A code outside 1 to 8 moves nothing.
    return MovedEdges{code == 1 || code == 7 || code == 8, code == 3 || code == 4 || code == 5,
                      code == 1 || code == 2 || code == 3, code == 5 || code == 6 || code == 7};
}

Extents MoveEdges(Extents e, int code, double dx, double dy) {
    const MovedEdges m = EdgesOf(code);
    if (m.left)
        e.left += dx;
    if (m.right)
        e.right += dx;
    if (m.top)
        e.top += dy;
    if (m.bottom)
        e.bottom += dy;
    return e;
}

} // namespace

std::optional<Extents> ResizedBox(const Extents& box, int code, double dx, double dy) {
    const Extents e = MoveEdges(box, code, dx, dy);
    // The negated comparisons also refuse NaN. A box 10 wide whose right handle moves by -10 has
    // width 0 and gives none.
    if (!(e.Width() > 0) || !(e.Height() > 0) || !IsFinite(e))
        return std::nullopt;
    return e;
}

std::optional<TPmvFrame> ResizedFrame(const TPmvFrame& start, std::int32_t units, const Extents& from,
                                      const Extents& to, int code, bool keepSizes) {
    const TPmvFrame f = start.ConvertTo(units);
    const Extents e = ExtentsOf(f);
    Extents out;
    // A box without width or height cannot scale its items.
    if (keepSizes || !(from.Width() > 0) || !(from.Height() > 0)) {
        // A handle moves at most one edge per axis, so the sum of both edge differences is the
        // handle's own offset: from 0..10 to 0..13 gives 3.
        out = MoveEdges(e, code, to.left - from.left + to.right - from.right,
                        to.top - from.top + to.bottom - from.bottom);
    } else {
        // Keeps the item's relative place in the box: when 0..10 becomes 0..20, an item at 2..4
        // goes to 4..8.
        out.left = (e.left - from.left) * to.Width() / from.Width() + to.left;
        out.right = (e.right - from.left) * to.Width() / from.Width() + to.left;
        out.top = (e.top - from.top) * to.Height() / from.Height() + to.top;
        out.bottom = (e.bottom - from.top) * to.Height() / from.Height() + to.top;
    }
    if (!IsFinite(out) || !(out.left < out.right) || !(out.top < out.bottom))
        return std::nullopt;
    const TPmvFrame resized = WithExtents(f, out).ConvertTo(start.units);
    if (!IsFiniteFrame(resized))
        return std::nullopt;
    return resized;
}

std::optional<std::pair<double, double>> ImageNudgeStep(std::int32_t units, const DesignerSettings& s) {
    if (units == pmvImage::UnitsAbstract)
        return std::make_pair(s.NudgeAbstractX, s.NudgeAbstractY);
    if (units != pmvImage::UnitsInch && units != pmvImage::UnitsMillimetre)
        return std::nullopt;
    // Any setting other than 0 is read as millimetres.
    const std::int32_t from = s.NudgeAbsoluteUnits != 0 ? pmvImage::UnitsMillimetre : pmvImage::UnitsInch;
    return std::make_pair(pmvImage::ConvertUnits(s.NudgeAbsoluteX, from, units),
                          pmvImage::ConvertUnits(s.NudgeAbsoluteY, from, units));
}

std::optional<TPmvFrame> NudgedFrame(const TPmvFrame& frame, std::int32_t imageUnits, double sx, double sy,
                                     bool resize) {
    TPmvFrame f = frame.ConvertTo(imageUnits);
    if (resize) {
        Extents e = ExtentsOf(f);
        // The left top corner stays where it is; a negative step shrinks the extents, and one that
        // would empty them gives none.
        e.right += sx;
        e.bottom += sy;
        if (!(e.left < e.right) || !(e.top < e.bottom))
            return std::nullopt;
        f = WithExtents(f, e);
    } else {
        f.cx += sx;
        f.cy += sy;
    }
    f = f.ConvertTo(frame.units);
    if (!IsFiniteFrame(f))
        return std::nullopt;
    return f;
}

int NextTabIndex(int count, int last, bool shift, bool extend) {
    if (count <= 0)
        return -1;
    if (last < 0)
        return 0;
    // With extend the walk stays within 1 to count - 1. For 4 items, shift goes from 3 back to 1,
    // and Tab without shift goes from 1 to 3.
    const int low = extend ? 1 : 0;
    if (shift)
        return last + 1 >= count ? low : last + 1;
    return last - 1 < low ? count - 1 : last - 1;
}
