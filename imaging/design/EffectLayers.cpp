#include "imaging/design/EffectLayers.h"

#include "imaging/design/Effects.h"
#include "imaging/bitmap/FillsFilters.h"

#include <QtMath>

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <limits>
#include <utility>
#include <vector>

namespace pmvImage {

namespace {

constexpr double kMillimetresPerInch = 25.4;
constexpr double kTwipsPerInch = 1440;
// Lengths beyond this many device pixels are taken as this many: nothing
// drawn needs more, and a damaged template cannot ask for more.
constexpr double kMaxLength = 4096;
constexpr int kBlurPasses = 3;
// The light of bevels comes from the upper left.
constexpr double kLightX = -0.7071067811865476;
constexpr double kLightY = -0.7071067811865476;

// One channel of the layer as coverage 0..1.
struct Plane {
    int width = 0;
    int height = 0;
    std::vector<float> v;

    Plane(int w, int h, float fill = 0) : width(w), height(h), v(std::size_t(w) * std::size_t(h), fill) {}
    float& at(int x, int y) { return v[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
    float at(int x, int y) const { return v[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
};

Plane alphaOf(const QImage& layer) {
    Plane p(layer.width(), layer.height());
    for (int y = 0; y < layer.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(layer.constScanLine(y));
        for (int x = 0; x < layer.width(); ++x)
            p.at(x, y) = qAlpha(row[x]) / 255.0f;
    }
    return p;
}

double lengthInPixels(int units, double value, const EffectScale& s) {
    double px = 0;
    switch (units) {
    case 0:
        px = value;
        break;
    case 1:
    case 2:
        px = value * s.perRelative;
        break;
    case 3:
        px = value * s.perInch;
        break;
    case 4:
        px = value / kMillimetresPerInch * s.perInch;
        break;
    case 5:
        px = value / kTwipsPerInch * s.perInch;
        break;
    default:
        break;
    }
    if (!std::isfinite(px))
        return 0;
    return std::clamp(px, 0.0, kMaxLength);
}

// One box blur of `radius` along every row, from the prefix sums of each
// row; outside the plane counts as transparent.
void boxPassRows(Plane& p, int radius) {
    const int n = p.width;
    std::vector<float> line(std::size_t(n) + 1);
    const float scale = 1.0f / float(2 * radius + 1);
    for (int y = 0; y < p.height; ++y) {
        float* row = &p.at(0, y);
        line[0] = 0;
        for (int i = 0; i < n; ++i)
            line[std::size_t(i) + 1] = line[std::size_t(i)] + row[i];
        for (int i = 0; i < n; ++i) {
            const int a = std::max(0, i - radius);
            const int b = std::min(n, i + radius + 1);
            row[i] = (line[std::size_t(b)] - line[std::size_t(a)]) * scale;
        }
    }
}

// The same along every column: the prefix sums of all columns are taken a
// row at a time, so the plane is read in memory order (the sums, and so the
// values, are those of one column at a time).
void boxPassColumns(Plane& p, int radius) {
    const std::size_t w = std::size_t(p.width);
    const int n = p.height;
    std::vector<float> prefix(w * (std::size_t(n) + 1), 0.0f);
    for (int y = 0; y < n; ++y) {
        const float* above = &prefix[std::size_t(y) * w];
        float* sums = &prefix[(std::size_t(y) + 1) * w];
        const float* row = &p.at(0, y);
        for (std::size_t x = 0; x < w; ++x)
            sums[x] = above[x] + row[x];
    }
    const float scale = 1.0f / float(2 * radius + 1);
    for (int y = 0; y < n; ++y) {
        const float* from = &prefix[std::size_t(std::max(0, y - radius)) * w];
        const float* to = &prefix[std::size_t(std::min(n, y + radius + 1)) * w];
        float* row = &p.at(0, y);
        for (std::size_t x = 0; x < w; ++x)
            row[x] = (to[x] - from[x]) * scale;
    }
}

// A Gaussian of deviation radius / 2, as three box blurs.
void blur(Plane& p, double radius) {
    if (radius < 0.5)
        return;
    const double sigma = radius / 2;
    const double ideal = std::sqrt(12.0 * sigma * sigma / kBlurPasses + 1.0);
    const int box = std::max(0, int(std::lround((ideal - 1) / 2)));
    if (box == 0)
        return;
    for (int i = 0; i < kBlurPasses; ++i) {
        boxPassRows(p, box);
        boxPassColumns(p, box);
    }
}

// The squared Euclidean distance along one line to the nearest zero of f
// (Felzenszwalb and Huttenlocher); infinite where f has no finite value.
void distanceLine(const std::vector<double>& f, std::vector<double>& d, std::vector<int>& v, std::vector<double>& z) {
    const int n = int(f.size());
    const double inf = std::numeric_limits<double>::infinity();
    int k = -1;
    for (int q = 0; q < n; ++q) {
        const double fq = f[std::size_t(q)];
        if (fq == inf)
            continue;
        if (k < 0) {
            k = 0;
            v[0] = q;
            z[0] = -inf;
            z[1] = inf;
            continue;
        }
        double s;
        for (;;) {
            const int r = v[std::size_t(k)];
            s = ((fq + double(q) * q) - (f[std::size_t(r)] + double(r) * r)) / double(2 * q - 2 * r);
            if (s <= z[std::size_t(k)])
                --k; // z[0] is minus infinity, so k stays at least 0
            else
                break;
        }
        ++k;
        v[std::size_t(k)] = q;
        z[std::size_t(k)] = s;
        z[std::size_t(k) + 1] = inf;
    }
    if (k < 0) {
        std::fill(d.begin(), d.end(), inf);
        return;
    }
    k = 0;
    for (int q = 0; q < n; ++q) {
        while (z[std::size_t(k) + 1] < double(q))
            ++k;
        const int r = v[std::size_t(k)];
        d[std::size_t(q)] = double(q - r) * double(q - r) + f[std::size_t(r)];
    }
}

// The distance of every pixel to the nearest pixel of the shape (coverage
// at least one half, or below one half when `outside`).
Plane distanceTo(const Plane& p, bool outside) {
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<double> d(p.v.size());
    for (std::size_t i = 0; i < p.v.size(); ++i)
        d[i] = ((p.v[i] >= 0.5f) != outside) ? 0.0 : inf;
    const int n = std::max(p.width, p.height);
    std::vector<double> f, out, z(std::size_t(n) + 1);
    std::vector<int> v(static_cast<std::size_t>(n));
    auto at = [&](int x, int y) -> double& { return d[std::size_t(y) * std::size_t(p.width) + std::size_t(x)]; };
    auto pass = [&](bool rows) {
        const int len = rows ? p.width : p.height;
        const int lines = rows ? p.height : p.width;
        f.resize(std::size_t(len));
        out.resize(std::size_t(len));
        for (int l = 0; l < lines; ++l) {
            for (int i = 0; i < len; ++i)
                f[std::size_t(i)] = rows ? at(i, l) : at(l, i);
            distanceLine(f, out, v, z);
            for (int i = 0; i < len; ++i)
                (rows ? at(i, l) : at(l, i)) = out[std::size_t(i)];
        }
    };
    pass(false);
    pass(true);
    Plane result(p.width, p.height);
    for (std::size_t i = 0; i < d.size(); ++i)
        result.v[i] = float(std::sqrt(d[i]));
    return result;
}

// The shape grown by `radius` pixels, with a soft one-pixel edge.
Plane grown(const Plane& p, double radius) {
    if (radius <= 0)
        return p;
    const Plane d = distanceTo(p, false);
    Plane g(p.width, p.height);
    for (std::size_t i = 0; i < p.v.size(); ++i)
        g.v[i] = std::max(p.v[i], std::clamp(float(radius) + 0.5f - d.v[i], 0.0f, 1.0f));
    return g;
}

Plane shifted(const Plane& p, int dx, int dy) {
    Plane s(p.width, p.height);
    for (int y = 0; y < p.height; ++y) {
        const int sy = y - dy;
        if (sy < 0 || sy >= p.height)
            continue;
        for (int x = 0; x < p.width; ++x) {
            const int sx = x - dx;
            if (sx >= 0 && sx < p.width)
                s.at(x, y) = p.at(sx, sy);
        }
    }
    return s;
}

// A coverage 0..1 as an alpha 0..255.
int coverageLevel(float coverage) {
    return std::clamp(int(std::lround(coverage * 255.0f)), 0, 255);
}

QRgb premultipliedColour(const QColor& c, float coverage) {
    return qPremultiply(qRgba(c.red(), c.green(), c.blue(), coverageLevel(coverage)));
}

QRgb over(QRgb top, QRgb bottom) {
    const int ia = 255 - qAlpha(top);
    auto mix = [&](int t, int b) { return t + (b * ia + 127) / 255; };
    return qRgba(mix(qRed(top), qRed(bottom)), mix(qGreen(top), qGreen(bottom)), mix(qBlue(top), qBlue(bottom)),
                 mix(qAlpha(top), qAlpha(bottom)));
}

// Puts the colour, with the plane as its coverage, over the image's pixels.
void paintPlane(QImage& image, const Plane& coverage, const QColor& colour, float opacity) {
    // The colour at each of the 256 coverages, made once.
    std::array<QRgb, 256> shades;
    for (int a = 0; a < 256; ++a)
        shades[std::size_t(a)] = premultipliedColour(colour, float(a) / 255.0f);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const float c = coverage.at(x, y) * opacity;
            if (c > 0)
                row[x] = over(shades[std::size_t(coverageLevel(std::min(c, 1.0f)))], row[x]);
        }
    }
}

struct Spread {
    double grow;
    double soften;
};
Spread spreadOf(double size, double spread) {
    const double s = std::clamp(std::isfinite(spread) ? spread : 0.0, 0.0, 1.0);
    return {size * s, size * (1 - s)};
}

// The layer's shape, and its blurs by each length asked for so far: a drop
// shadow without spread and a bevel of the same size blur it alike.
class ShapeBlurs {
public:
    explicit ShapeBlurs(Plane shape) : m_shape(std::move(shape)) {}
    const Plane& shape() const { return m_shape; }
    const Plane& blurred(double radius) {
        for (const auto& done : m_blurs)
            if (done.first == radius)
                return done.second;
        Plane p = m_shape;
        blur(p, radius);
        m_blurs.emplace_back(radius, std::move(p));
        return m_blurs.back().second;
    }

private:
    Plane m_shape;
    std::deque<std::pair<double, Plane>> m_blurs; // a deque keeps the planes where they are
};

void dropShadow(QImage& layer, ShapeBlurs& shapes, const Effect& e, const EffectScale& s) {
    const int units = int(e.property(DropShadowUnits));
    const double distance = lengthInPixels(units, e.property(DropShadowDistance), s);
    const double size = lengthInPixels(units, e.property(DropShadowSize), s);
    const Spread spread = spreadOf(size, e.property(DropShadowSpread));
    const double theta = e.property(DropShadowAngle) * 2 * M_PI;
    const int dx = int(std::lround(distance * std::cos(theta))), dy = int(std::lround(-distance * std::sin(theta)));
    Plane p(0, 0);
    if (spread.grow > 0) {
        Plane spreadShape = grown(shapes.shape(), spread.grow);
        blur(spreadShape, spread.soften);
        p = shifted(spreadShape, dx, dy);
    } else {
        p = shifted(shapes.blurred(spread.soften), dx, dy);
    }
    paintPlane(layer, p, colourFromRef(std::uint32_t(e.property(DropShadowColour))),
               float(e.property(DropShadowOpacity)));
}

void outerGlow(QImage& layer, const Plane& shape, const Effect& e, const EffectScale& s) {
    const double size = lengthInPixels(int(e.property(OuterGlowUnits)), e.property(OuterGlowSize), s);
    const Spread spread = spreadOf(size, e.property(OuterGlowSpread));
    Plane p = grown(shape, spread.grow);
    blur(p, spread.soften);
    paintPlane(layer, p, colourFromRef(std::uint32_t(e.property(OuterGlowColour))),
               float(e.property(OuterGlowOpacity)));
}

void outline(QImage& layer, const Plane& shape, const Effect& e, const EffectScale& s) {
    const double size = lengthInPixels(int(e.property(OutlineUnits)), e.property(OutlineSize), s);
    if (size <= 0)
        return;
    paintPlane(layer, grown(shape, size), colourFromRef(std::uint32_t(e.property(OutlineColour))),
               float(e.property(OutlineOpacity)));
}

void innerGlow(QImage& layer, const Plane& shape, const Effect& e, const EffectScale& s) {
    const int units = int(e.property(InnerGlowUnits));
    const double size = lengthInPixels(units, e.property(InnerGlowSize), s);
    const Spread spread = spreadOf(size, e.property(InnerGlowChoke));
    Plane outsideShape(shape.width, shape.height);
    for (std::size_t i = 0; i < shape.v.size(); ++i)
        outsideShape.v[i] = 1.0f - shape.v[i];
    Plane p = grown(outsideShape, spread.grow);
    blur(p, spread.soften);
    for (std::size_t i = 0; i < p.v.size(); ++i)
        p.v[i] *= shape.v[i];
    paintPlane(layer, p, colourFromRef(std::uint32_t(e.property(InnerGlowColour))),
               float(e.property(InnerGlowOpacity)));
}

void bevel(QImage& layer, ShapeBlurs& shapes, const Effect& e, const EffectScale& s) {
    const Plane& shape = shapes.shape();
    const int units = int(e.property(BevelUnits));
    const double size = lengthInPixels(units, e.property(BevelFirstLength), s);
    const double depth = lengthInPixels(units, e.property(BevelSecondLength), s);
    const double soften = lengthInPixels(units, e.property(BevelThirdLength), s);
    if (size <= 0)
        return;
    const Plane& h = shapes.blurred(size);
    // The slope of the blurred edge is about 1 / size per pixel: scaled so
    // that the edge's middle is lit fully at a depth equal to the size.
    const float gain = float(depth > 0 ? depth : size);
    Plane light(shape.width, shape.height), dark(shape.width, shape.height);
    for (int y = 1; y + 1 < shape.height; ++y)
        for (int x = 1; x + 1 < shape.width; ++x) {
            const float gx = (h.at(x + 1, y) - h.at(x - 1, y)) / 2;
            const float gy = (h.at(x, y + 1) - h.at(x, y - 1)) / 2;
            // Facing the light: the surface rises away from the light.
            const float facing = -(gx * float(kLightX) + gy * float(kLightY)) * gain;
            if (facing > 0)
                light.at(x, y) = std::min(1.0f, facing);
            else
                dark.at(x, y) = std::min(1.0f, -facing);
        }
    blur(light, soften);
    blur(dark, soften);
    for (std::size_t i = 0; i < shape.v.size(); ++i) {
        light.v[i] *= shape.v[i];
        dark.v[i] *= shape.v[i];
    }
    const float opacity = float(e.property(BevelOpacity));
    paintPlane(layer, light, colourFromRef(std::uint32_t(e.property(BevelHighlightColour))), opacity);
    paintPlane(layer, dark, colourFromRef(std::uint32_t(e.property(BevelShadowColour))), opacity);
}

} // namespace

double effectsReach(const IImageEffects& effects, const EffectScale& s) {
    double reach = 0;
    for (int i = 0; i < effects.count(); ++i) {
        const std::shared_ptr<Effect> e = effects.item(i);
        double r = 0;
        if (dynamic_cast<const DropShadowEffect*>(e.get())) {
            const int units = int(e->property(DropShadowUnits));
            r = lengthInPixels(units, e->property(DropShadowDistance), s) +
                lengthInPixels(units, e->property(DropShadowSize), s) * 1.5;
        } else if (dynamic_cast<const OuterGlowEffect*>(e.get())) {
            r = lengthInPixels(int(e->property(OuterGlowUnits)), e->property(OuterGlowSize), s) * 1.5;
        } else if (dynamic_cast<const OutlineEffect*>(e.get())) {
            r = lengthInPixels(int(e->property(OutlineUnits)), e->property(OutlineSize), s) + 1;
        }
        reach = std::max(reach, r);
    }
    return std::ceil(reach);
}

void applyEffects(QImage& layer, const IImageEffects& effects, const EffectScale& s) {
    if (effects.count() == 0 || layer.isNull())
        return;
    if (layer.format() != QImage::Format_ARGB32_Premultiplied)
        layer = layer.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Every effect starts from the content's own shape. Those under the
    // content are stacked in the list's order (the first lowest), the
    // content goes over them, and the others over the content.
    ShapeBlurs shapes(alphaOf(layer));
    const Plane& shape = shapes.shape();
    QImage under(layer.size(), QImage::Format_ARGB32_Premultiplied);
    under.fill(Qt::transparent);
    bool anyUnder = false;
    for (int i = 0; i < effects.count(); ++i) {
        const Effect& e = *effects.item(i);
        if (dynamic_cast<const DropShadowEffect*>(&e))
            dropShadow(under, shapes, e, s);
        else if (dynamic_cast<const OuterGlowEffect*>(&e))
            outerGlow(under, shape, e, s);
        else if (dynamic_cast<const OutlineEffect*>(&e))
            outline(under, shape, e, s);
        else
            continue;
        anyUnder = true;
    }
    if (anyUnder)
        for (int y = 0; y < layer.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(layer.scanLine(y));
            const auto* below = reinterpret_cast<const QRgb*>(under.constScanLine(y));
            for (int x = 0; x < layer.width(); ++x)
                row[x] = over(row[x], below[x]);
        }
    for (int i = 0; i < effects.count(); ++i) {
        const Effect& e = *effects.item(i);
        if (dynamic_cast<const InnerGlowEffect*>(&e))
            innerGlow(layer, shape, e, s);
        else if (dynamic_cast<const BevelEmbossEffect*>(&e))
            bevel(layer, shapes, e, s);
    }
}

} // namespace pmvImage
