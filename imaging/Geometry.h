#pragma once
// Frame geometry: the records that place every page, holder and picture, and
// the value operations on them. Units codes: 0 device pixels, 1 abstract
// units, 2 relative to the parent, 3 inch, 4 millimetre, 5 twip. y grows
// downward; a positive rotation (in turns) carries a point right of the
// centre to above it.
//
// Everything here is header-only and allocation-free: it runs inside the
// placement loops of composite building and rendering.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <utility>

namespace pmvImage {

enum Units : std::int32_t {
    UnitsDevice = 0,
    UnitsAbstract = 1,
    UnitsRelative = 2,
    UnitsInch = 3,
    UnitsMillimetre = 4,
    UnitsTwip = 5,
};

class pmvimage_exception : public std::exception {};

class IllegalParentFrameUnits : public pmvimage_exception {
public:
    const char* what() const noexcept override { return "Illegal parent frame units"; }
};

class IllegalChildFrameUnits : public pmvimage_exception {
public:
    const char* what() const noexcept override { return "Illegal child frame units"; }
};

class IllegalMappingParameter : public pmvimage_exception {
public:
    const char* what() const noexcept override { return "Illegal mapping parameter"; }
};

inline double ConvertUnits(double value, std::int32_t from, std::int32_t to) {
    constexpr double twipsPerMm = 56.69291338582677;
    switch (from) {
    case UnitsInch:
        if (to == UnitsMillimetre)
            return value * 25.4;
        if (to == UnitsTwip)
            return value * 1440;
        break;
    case UnitsMillimetre:
        if (to == UnitsInch)
            return value / 25.4;
        if (to == UnitsTwip)
            return value * twipsPerMm;
        break;
    case UnitsTwip:
        if (to == UnitsInch)
            return value / 1440;
        if (to == UnitsMillimetre)
            return value / twipsPerMm;
        break;
    default:
        break;
    }
    return value;
}

// Half away from zero, to five decimals.
inline double RoundTo5(double value) {
    double scaled = value * 100000.0 + (value >= 0 ? 0.5 : -0.5);
    return std::trunc(scaled) / 100000.0;
}

// Quarter turns are exact; any other rotation goes through the formula and
// is rounded to five decimals (so 1.25 is rounded, 0.25 is not).
inline std::pair<double, double> RotatePoint(double x, double y, double cx, double cy, double r) {
    if (r == 0)
        return {x, y};
    if (r == 0.25)
        return {cx - cy + y, cx + cy - x};
    if (r == 0.5)
        return {cx + cx - x, cy + cy - y};
    if (r == 0.75)
        return {cx + cy - y, cy - cx + x};
    const double theta = (r - std::trunc(r)) * 2 * 3.141592653589793;
    const double dx = x - cx;
    const double dy = y - cy;
    const double c = std::cos(theta);
    const double s = std::sin(theta);
    return {RoundTo5((dx * c + cx) + dy * s), RoundTo5((dy * c + cy) - dx * s)};
}

inline bool IsValidUnits(std::int32_t units) {
    return units >= 0 && units <= 5;
}
inline bool IsPhysicalUnits(std::int32_t units) {
    return units >= UnitsInch && units <= UnitsTwip;
}

// Windows RECT layout.
struct Rect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    friend bool operator==(const Rect& a, const Rect& b) {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    }
};

struct MeasuredPoint {
    std::int32_t units = 0;
    std::int32_t pad = 0;
    double x = 0;
    double y = 0;
};

struct MeasuredSize {
    std::int32_t units = 0;
    std::int32_t pad = 0;
    double width = 0;
    double height = 0;
    double rotation = 0; // the "extra" third value

    // A copy with width and height converted to `target` (pairs that
    // ConvertUnits does not know keep their numbers); the extra value is
    // kept.
    MeasuredSize ConvertUnits(std::int32_t target) const {
        MeasuredSize out = *this;
        out.units = target;
        out.width = pmvImage::ConvertUnits(width, units, target);
        out.height = pmvImage::ConvertUnits(height, units, target);
        return out;
    }
};

struct TPmvFrame {
    std::int32_t units = 0;
    std::int32_t pad = 0;
    double cx = 0;
    double cy = 0;
    double width = 0;
    double height = 0;
    double rotation = 0; // turns

    static TPmvFrame Make(std::int32_t units, double cx, double cy, double w, double h, double r = 0) {
        TPmvFrame f;
        f.units = units;
        f.cx = cx;
        f.cy = cy;
        f.width = w;
        f.height = h;
        f.rotation = r;
        return f;
    }

    TPmvFrame ConvertTo(std::int32_t target) const {
        if (target == units)
            return *this;
        return Make(target, ConvertUnits(cx, units, target), ConvertUnits(cy, units, target),
                    ConvertUnits(width, units, target), ConvertUnits(height, units, target), rotation);
    }

    TPmvFrame FitSize(const MeasuredSize& size) const { return scaleSize(size, false); }
    TPmvFrame FillSize(const MeasuredSize& size) const { return scaleSize(size, true); }

    TPmvFrame GetBounds() const {
        if (rotation == 0 || rotation == 0.5)
            return Make(units, cx, cy, width, height, 0);
        if (rotation == 0.25 || rotation == 0.75)
            return Make(units, cx, cy, height, width, 0);
        const double left = cx - width * 0.5;
        const double top = cy - height * 0.5;
        const double right = (width - width * 0.5) + cx;
        const double bottom = (height - height * 0.5) + cy;
        const std::pair<double, double> corners[4] = {
                RotatePoint(left, top, cx, cy, rotation), RotatePoint(right, bottom, cx, cy, rotation),
                RotatePoint(left, bottom, cx, cy, rotation), RotatePoint(right, top, cx, cy, rotation)};
        double minX = corners[0].first, maxX = minX, minY = corners[0].second, maxY = minY;
        for (const auto& c : corners) {
            minX = std::fmin(minX, c.first);
            maxX = std::fmax(maxX, c.first);
            minY = std::fmin(minY, c.second);
            maxY = std::fmax(maxY, c.second);
        }
        return Make(units, cx, cy, maxX - minX, maxY - minY, 0);
    }

    // The integer rectangle that covers the frame with exactly its rounded
    // size; rotation and units are ignored.
    Rect ToRect() const {
        const double left = cx - width * 0.5;
        const double top = cy - height * 0.5;
        const double right = width + left;
        const double bottom = height + top;
        auto r = [](double v) { return static_cast<std::int32_t>(std::round(v)); };
        std::int32_t L = r(left), T = r(top), R = r(right), B = r(bottom);
        auto wanted = [&](double extent, double span) {
            std::int32_t w = r(extent);
            if (w == 0)
                w = span > 0 ? 1 : (span < 0 ? -1 : 0);
            return w;
        };
        const std::int32_t W = wanted(width, right - left);
        const std::int32_t H = wanted(height, bottom - top);
        if (R - L > W) {
            if (left - L > R - right)
                ++L;
            else
                --R;
        } else if (R - L < W) {
            if (L - left < right - R)
                ++R;
            else
                --L;
        }
        if (B - T > H) {
            if (top - T >= B - bottom)
                ++T;
            else
                --B;
        } else if (B - T < H) {
            if (T - top > bottom - B)
                --T;
            else
                ++B;
        }
        return Rect{L, T, R, B};
    }

    MeasuredPoint GetTopLeft() const { return corner(cx - width * 0.5, cy - height * 0.5); }
    MeasuredPoint GetBottomLeft() const { return corner(cx - width * 0.5, (height - height * 0.5) + cy); }
    MeasuredPoint GetBottomRight() const { return corner((width - width * 0.5) + cx, (height - height * 0.5) + cy); }

    // A point in this frame's own axes (origin at its unrotated top-left)
    // mapped into the space this frame is given in.
    MeasuredPoint MapChildPoint(const MeasuredPoint& p) const {
        if (units == UnitsRelative)
            throw IllegalParentFrameUnits();
        MeasuredPoint out;
        out.units = units;
        if (!IsValidUnits(p.units))
            return out;
        const double left = cx - width * 0.5;
        const double top = cy - height * 0.5;
        double x = 0, y = 0;
        if (p.units == UnitsDevice || p.units == UnitsAbstract) {
            if (units != p.units)
                throw IllegalChildFrameUnits();
            x = left + p.x;
            y = top + p.y;
        } else if (p.units == UnitsRelative) {
            x = left + p.x * width;
            y = top + p.y * height;
        } else {
            if (units == UnitsAbstract)
                throw IllegalParentFrameUnits();
            x = ConvertUnits(p.x, p.units, units) + left;
            y = ConvertUnits(p.y, p.units, units) + top;
        }
        const auto turned = RotatePoint(x, y, cx, cy, rotation);
        out.x = turned.first;
        out.y = turned.second;
        return out;
    }

    MeasuredSize MapChildSize(const MeasuredSize& s) const {
        if (units == UnitsRelative)
            throw IllegalParentFrameUnits();
        MeasuredSize out;
        out.units = units;
        out.width = 1.0;
        out.height = 1.0;
        if (IsValidUnits(s.units)) {
            if (s.units == UnitsDevice || s.units == UnitsAbstract) {
                if (units != s.units)
                    throw IllegalChildFrameUnits();
                out.width = s.width;
                out.height = s.height;
            } else if (s.units == UnitsRelative) {
                out.width = s.width * width;
                out.height = s.height * height;
            } else {
                if (units == UnitsAbstract)
                    throw IllegalParentFrameUnits();
                out.width = ConvertUnits(s.width, s.units, units);
                out.height = ConvertUnits(s.height, s.units, units);
            }
        }
        double r = rotation + s.rotation;
        if (r != 0)
            r = std::fmod(r, 1.0);
        out.rotation = r;
        return out;
    }

    TPmvFrame MapChildFrame(const TPmvFrame& child) const {
        MeasuredPoint centre;
        centre.units = child.units;
        centre.x = child.cx;
        centre.y = child.cy;
        MeasuredSize size;
        size.units = child.units;
        size.width = child.width;
        size.height = child.height;
        size.rotation = child.rotation;
        const MeasuredPoint c = MapChildPoint(centre);
        const MeasuredSize s = MapChildSize(size);
        return Make(units, c.x, c.y, s.width, s.height, s.rotation);
    }

private:
    TPmvFrame scaleSize(MeasuredSize size, bool fill) const {
        if (units == UnitsRelative)
            throw IllegalParentFrameUnits();
        if (size.units == UnitsRelative) {
            size.units = units;
            size.width = width * size.width;
            size.height = height * size.height;
            size.rotation = 0;
        }
        double w = size.width, h = size.height;
        if (IsPhysicalUnits(size.units) && IsPhysicalUnits(units)) {
            w = ConvertUnits(size.width, size.units, units);
            h = ConvertUnits(size.height, size.units, units);
        }
        const double kx = width / w;
        const double ky = height / h;
        const double k = fill ? std::fmax(kx, ky) : std::fmin(kx, ky);
        return Make(units, cx, cy, k * w, k * h, rotation);
    }

    MeasuredPoint corner(double x, double y) const {
        const auto turned = RotatePoint(x, y, cx, cy, rotation);
        MeasuredPoint p;
        p.units = units;
        p.x = turned.first;
        p.y = turned.second;
        return p;
    }
};

// Scale and offset carrying frames in some units into device pixels.
struct FrameMapping {
    Rect device;          // the device rectangle the mapping was made over
    TPmvFrame frame;      // the source frame it was made from
    MeasuredPoint source; // source centre, in the source units
    double reserved1 = 0;
    MeasuredPoint destination; // device centre, units 0
    double reserved2 = 0;
    MeasuredPoint scale; // source units per device pixel along x and y
    double reserved3 = 0;
    std::int32_t reserved4[6] = {0, 0, 0, 0, 0, 0};

    // A new mapping has scale 1 and no offset.
    FrameMapping() { scale.x = scale.y = 1.0; }

    explicit FrameMapping(const Rect& rect) : FrameMapping() {
        device = rect;
        frame = TPmvFrame::Make(UnitsDevice, (rect.right - rect.left) * 0.5 + rect.left,
                                (rect.bottom - rect.top) * 0.5 + rect.top, rect.right - rect.left,
                                rect.bottom - rect.top);
        source.x = destination.x = frame.cx;
        source.y = destination.y = frame.cy;
    }

    void Set(const TPmvFrame& f, const Rect& rect) {
        if (f.rotation != 0)
            throw IllegalMappingParameter();
        device = rect;
        frame = f;
        scale.units = f.units;
        scale.x = f.width / (rect.right - rect.left);
        scale.y = f.height / (rect.bottom - rect.top);
        source.units = f.units;
        source.x = f.cx;
        source.y = f.cy;
        destination.units = UnitsDevice;
        destination.x = (rect.right - rect.left) * 0.5 + rect.left;
        destination.y = (rect.bottom - rect.top) * 0.5 + rect.top;
    }

    void Set(const TPmvFrame& f, const TPmvFrame& deviceFrame) {
        if (f.rotation != 0 || deviceFrame.rotation != 0)
            throw IllegalMappingParameter();
        device = deviceFrame.ToRect();
        frame = f;
        scale.units = f.units;
        scale.x = f.width / deviceFrame.width;
        scale.y = f.height / deviceFrame.height;
        source.units = f.units;
        source.x = f.cx;
        source.y = f.cy;
        destination.units = UnitsDevice;
        destination.x = deviceFrame.cx;
        destination.y = deviceFrame.cy;
    }

    // The name the rendering callers use.
    void SetFrames(const TPmvFrame& from, const TPmvFrame& to) { Set(from, to); }

    MeasuredSize MapSize(const MeasuredSize& s) const {
        const double w = ConvertUnits(s.width, s.units, source.units);
        const double h = ConvertUnits(s.height, s.units, source.units);
        MeasuredSize out;
        out.units = UnitsDevice;
        out.rotation = s.rotation;
        if (s.rotation == 0.25 || s.rotation == 0.75) {
            out.width = w / scale.y;
            out.height = h / scale.x;
        } else {
            out.width = w / scale.x;
            out.height = h / scale.y;
        }
        return out;
    }

    TPmvFrame MapFrame(const TPmvFrame& f) const {
        MeasuredSize size;
        size.units = f.units;
        size.width = f.width;
        size.height = f.height;
        size.rotation = f.rotation;
        const MeasuredSize mapped = MapSize(size);
        MeasuredSize offset;
        offset.units = source.units;
        offset.width = ConvertUnits(f.cx, f.units, source.units) - source.x;
        offset.height = ConvertUnits(f.cy, f.units, source.units) - source.y;
        const MeasuredSize moved = MapSize(offset);
        return TPmvFrame::Make(UnitsDevice, destination.x + moved.width, destination.y + moved.height, mapped.width,
                               mapped.height, f.rotation);
    }
};

inline TPmvFrame FrameFromRect(const Rect& r, double rotation) {
    return TPmvFrame::Make(UnitsDevice, (r.left + r.right) * 0.5, (r.top + r.bottom) * 0.5, r.right - r.left,
                           r.bottom - r.top, rotation);
}

// The overlap of two frames as axis-aligned rectangles. A frame turned by
// anything but whole quarters makes the answer the whole relative frame, so
// that the element counts as visible.
inline TPmvFrame IntersectFrames(const TPmvFrame& a, TPmvFrame b) {
    if (a.units > UnitsRelative)
        b = b.ConvertTo(a.units);
    auto quarter = [](double r) { return std::fmod(r, 0.25) == 0; };
    if (!quarter(a.rotation) || !quarter(b.rotation))
        return TPmvFrame::Make(UnitsRelative, 0, 0, 1, 1, 0);
    auto box = [](const TPmvFrame& f) {
        const double turns = std::fmod(std::fabs(f.rotation), 1.0);
        const bool swap = turns == 0.25 || turns == 0.75;
        const double w = swap ? f.height : f.width;
        const double h = swap ? f.width : f.height;
        return std::make_pair(std::make_pair(f.cx - w * 0.5, f.cy - h * 0.5),
                              std::make_pair(f.cx + w * 0.5, f.cy + h * 0.5));
    };
    const auto ba = box(a);
    const auto bb = box(b);
    const double left = std::fmax(ba.first.first, bb.first.first);
    const double top = std::fmax(ba.first.second, bb.first.second);
    const double right = std::fmax(left, std::fmin(ba.second.first, bb.second.first));
    const double bottom = std::fmax(top, std::fmin(ba.second.second, bb.second.second));
    return TPmvFrame::Make(a.units, (left + right) * 0.5, (top + bottom) * 0.5, right - left, bottom - top, 0);
}

// Maps the frame of an item on a page of size `page` into the frame
// `target` that the page occupies on a sheet.
inline TPmvFrame MapItemFrame(const TPmvFrame& item, const MeasuredSize& page, const TPmvFrame& target) {
    if (page.width == 0 || page.height == 0)
        return TPmvFrame::Make(UnitsRelative, 0, 0, 1, 1, 0);
    double sx, sy, fx, fy;
    if (item.units == UnitsRelative) {
        sx = item.width;
        sy = item.height;
        fx = item.cx - 0.5;
        fy = item.cy - 0.5;
    } else {
        MeasuredSize p = page;
        if (item.units == UnitsDevice || item.units == UnitsAbstract) {
            if (page.units != item.units)
                throw IllegalChildFrameUnits();
        } else {
            if (page.units == UnitsAbstract || page.units == UnitsRelative)
                throw IllegalParentFrameUnits();
            p = page.ConvertUnits(item.units);
        }
        sx = item.width / p.width;
        sy = item.height / p.height;
        fx = (item.cx - p.width / 2) / p.width;
        fy = (item.cy - p.height / 2) / p.height;
    }
    const double x = target.width * fx + target.cx;
    const double y = target.height * fy + target.cy;
    const auto turned = RotatePoint(x, y, target.cx, target.cy, target.rotation);
    double r = item.rotation + target.rotation;
    r = r == 0 ? 0 : r - std::trunc(r);
    return TPmvFrame::Make(target.units, turned.first, turned.second, target.width * sx, target.height * sy, r);
}

static_assert(sizeof(Rect) == 16, "RECT layout");
static_assert(sizeof(MeasuredPoint) == 24, "MeasuredPoint layout");
static_assert(sizeof(MeasuredSize) == 32, "MeasuredSize layout");
static_assert(sizeof(TPmvFrame) == 48, "TPmvFrame layout");
static_assert(sizeof(FrameMapping) == 184, "FrameMapping layout");
static_assert(offsetof(FrameMapping, frame) == 16 && offsetof(FrameMapping, source) == 64 &&
                      offsetof(FrameMapping, destination) == 96 && offsetof(FrameMapping, scale) == 128 &&
                      offsetof(FrameMapping, reserved4) == 160,
              "FrameMapping offsets");

} // namespace pmvImage
