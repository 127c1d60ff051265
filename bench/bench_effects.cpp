// Paste Effects on an 8 x 10 in page of 50 one-inch fills: a drop shadow, an
// outer glow and a bevel pasted onto all 50 (each replaced by a clone
// carrying them, one undo state recorded), then the page drawn at 300 dpi.
// The lower bound is the least work for the same pixels, in plain code:
// for each fill, its coverage over as far as the effects reach, blurred
// once by three running-sum box passes each way (the shadow and the bevel
// blur by the same length, so they share it), grown for the glow by a
// running maximum and blurred again, the bevel's light and shade taken
// from the blurred coverage's slope, and every layer mixed straight onto
// the page's pixels. The two pages are checked equal within 2 levels first.
#include "bench/SideBySide.h"
#include "designer/UndoRing.h"
#include "designer/objects/EffectsCommands.h"
#include "imaging/design/BarcodesFills.h"
#include "imaging/drawing/RenderTarget.h"
#include "imaging/drawing/Renderer.h"

#include <QDir>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace pmvImage;

namespace {

constexpr double kDpi = 300;
constexpr int kFills = 50;
constexpr double kPageWidth = 8, kPageHeight = 10;

std::uint32_t FillColour(int i) {
    return 0x00204080u + static_cast<std::uint32_t>(i * 3);
}

TPmvFrame FillFrame(int i) {
    return TPmvFrame::Make(UnitsInch, 0.8 + 1.6 * (i % 5), 0.5 + (i / 5), 1, 1);
}

std::shared_ptr<Composite> PlainPage() {
    auto page = Composite::make();
    MeasuredSize size;
    size.units = UnitsInch;
    size.width = kPageWidth;
    size.height = kPageHeight;
    page->setSize(size);
    for (int i = 0; i < kFills; ++i) {
        auto fill = Fill::make();
        fill->setColours(FillColour(i), FillColour(i));
        page->addChild(QString(), QString(), FillFrame(i), ClipRecord(), fill);
    }
    return page;
}

// What Copy Effects left for objects in inches.
designer::EffectsClipboard Clipboard() {
    designer::EffectsClipboard clipboard;
    CDesignEffects& set = clipboard.SetFor(UnitsInch);
    set.dropShadow.on = set.outerGlow.on = set.bevelEmboss.on = true;
    return clipboard;
}

QImage WhitePage() {
    QImage image(int(kPageWidth * kDpi), int(kPageHeight * kDpi), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

QImage Render(Composite& page) {
    QImage image = WhitePage();
    RenderTarget target(image, kDpi, kDpi);
    const TPmvFrame frame = TPmvFrame::Make(UnitsInch, kPageWidth / 2, kPageHeight / 2, kPageWidth, kPageHeight);
    FrameMapping mapping;
    mapping.Set(frame, Rect{0, 0, image.width(), image.height()});
    ClipRecord clip;
    clip.kind = 1;
    clip.frame = frame;
    page.renderWithCallback(target, mapping, frame, clip, RenderFinal, nullptr);
    return image;
}

// The page as the view holds it before the paste: its history reset.
struct Edited {
    std::shared_ptr<Composite> page = PlainPage();
    CUndoRing undo;
    Edited() { undo.Reset(*page); }
};

// Ours: the paste with its undo state, then the page drawn.
QImage PasteAndDraw(Edited& edited, const designer::EffectsClipboard& clipboard) {
    std::vector<designer::EffectsTarget> targets;
    for (int i = 0; i < kFills; ++i)
        targets.push_back({edited.page->child(i), FillFrame(i)});
    designer::PasteEffects(*edited.page, targets, clipboard);
    edited.undo.Record(*edited.page);
    return Render(*edited.page);
}

// ---- the bound: plain code over one float plane per layer ----

struct CoveragePlane {
    int width = 0, height = 0;
    std::vector<float> v;
    CoveragePlane(int w, int h) : width(w), height(h), v(std::size_t(w) * std::size_t(h), 0.0f) {}
    float* Row(int y) { return v.data() + std::size_t(y) * std::size_t(width); }
    const float* Row(int y) const { return v.data() + std::size_t(y) * std::size_t(width); }
    float At(int x, int y) const { return x < 0 || y < 0 || x >= width || y >= height ? 0.0f : Row(y)[x]; }
};

// One box of radius r along every row, then along every column (the
// columns summed a row at a time); outside the plane is transparent.
void BoxBlurOnce(CoveragePlane& p, int r, std::vector<float>& scratch) {
    const float scale = 1.0f / float(2 * r + 1);
    scratch.resize(std::size_t(p.width));
    for (int y = 0; y < p.height; ++y) {
        float* row = p.Row(y);
        std::copy(row, row + p.width, scratch.begin());
        float sum = 0;
        for (int x = 0; x < std::min(r, p.width); ++x)
            sum += scratch[std::size_t(x)];
        for (int x = 0; x < p.width; ++x) {
            if (x + r < p.width)
                sum += scratch[std::size_t(x + r)];
            if (x - r - 1 >= 0)
                sum -= scratch[std::size_t(x - r - 1)];
            row[x] = sum * scale;
        }
    }
    CoveragePlane in = p;
    std::vector<float>& sums = scratch;
    std::fill(sums.begin(), sums.end(), 0.0f);
    for (int y = 0; y < std::min(r, p.height); ++y)
        for (int x = 0; x < p.width; ++x)
            sums[std::size_t(x)] += in.Row(y)[x];
    for (int y = 0; y < p.height; ++y) {
        const float* add = y + r < p.height ? in.Row(y + r) : nullptr;
        const float* drop = y - r - 1 >= 0 ? in.Row(y - r - 1) : nullptr;
        float* out = p.Row(y);
        for (int x = 0; x < p.width; ++x) {
            float s = sums[std::size_t(x)];
            if (add)
                s += add[x];
            if (drop)
                s -= drop[x];
            sums[std::size_t(x)] = s;
            out[x] = s * scale;
        }
    }
}

// A Gaussian of deviation length / 2 as three box blurs.
void GaussianByBoxes(CoveragePlane& p, double length) {
    constexpr int kPasses = 3;
    if (length < 0.5)
        return;
    const double sigma = length / 2;
    const int r = int(std::lround((std::sqrt(12.0 * sigma * sigma / kPasses + 1.0) - 1) / 2));
    std::vector<float> scratch;
    for (int i = 0; r > 0 && i < kPasses; ++i)
        BoxBlurOnce(p, r, scratch);
}

// The running maximum over 2r + 1 pixels along every row (van Herk and
// Gil-Werman: a block's maxima from its start and from its end, outside
// the row counting as 0).
void MaxAlongRows(CoveragePlane& p, int r) {
    const int k = 2 * r + 1, n = p.width, padded = n + 2 * r;
    std::vector<float> line(std::size_t(padded), 0.0f), fromStart(line.size()), fromEnd(line.size());
    for (int y = 0; y < p.height; ++y) {
        float* row = p.Row(y);
        std::copy(row, row + n, line.begin() + r);
        for (int block = 0; block < padded; block += k) {
            const int last = std::min(block + k, padded) - 1;
            fromStart[std::size_t(block)] = line[std::size_t(block)];
            for (int i = block + 1; i <= last; ++i)
                fromStart[std::size_t(i)] = std::max(fromStart[std::size_t(i - 1)], line[std::size_t(i)]);
            fromEnd[std::size_t(last)] = line[std::size_t(last)];
            for (int i = last - 1; i >= block; --i)
                fromEnd[std::size_t(i)] = std::max(fromEnd[std::size_t(i + 1)], line[std::size_t(i)]);
        }
        for (int x = 0; x < n; ++x)
            row[x] = std::max(fromEnd[std::size_t(x)], fromStart[std::size_t(x + 2 * r)]);
    }
}

CoveragePlane Transposed(const CoveragePlane& p) {
    CoveragePlane t(p.height, p.width);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            t.Row(x)[y] = p.Row(y)[x];
    return t;
}

CoveragePlane MaxFiltered(const CoveragePlane& p, int r) {
    CoveragePlane t = p;
    MaxAlongRows(t, r);
    t = Transposed(t);
    MaxAlongRows(t, r);
    return Transposed(t);
}

// The shape grown by `length` pixels with a soft one-pixel edge: whole
// within the length, the part of a pixel left over on the ring after it.
CoveragePlane Grown(const CoveragePlane& shape, double length) {
    // A pixel k pixels out is covered by length + 0.5 - k, within 0..1.
    const int whole = int(std::floor(length - 0.5));
    if (whole < 0)
        return shape;
    const float ring = float(length - 0.5 - whole);
    CoveragePlane inner = MaxFiltered(shape, whole);
    const CoveragePlane outer = MaxFiltered(inner, 1);
    for (std::size_t i = 0; i < inner.v.size(); ++i)
        inner.v[i] = std::max(inner.v[i], outer.v[i] * ring);
    return inner;
}

struct PremultipliedColour {
    float r, g, b, a;
};
PremultipliedColour ColourOf(std::uint32_t colourRef, float coverage) {
    return {float(colourRef & 0xFF) * coverage, float((colourRef >> 8) & 0xFF) * coverage,
            float((colourRef >> 16) & 0xFF) * coverage, 255.0f * coverage};
}
void Over(PremultipliedColour& under, const PremultipliedColour& top) {
    const float keep = 1.0f - top.a / 255.0f;
    under = {top.r + under.r * keep, top.g + under.g * keep, top.b + under.b * keep, top.a + under.a * keep};
}

// The bound: each fill's layers worked out in plain code and mixed onto
// the page's pixels in one pass.
QImage BoxBlurCompose(const CDesignEffects& effects) {
    QImage page = WhitePage();
    const auto px = [](double inches) { return inches * kDpi; };
    const auto& shadow = effects.dropShadow;
    const auto& glow = effects.outerGlow;
    const auto& bevel = effects.bevelEmboss;
    const double shadowSize = px(shadow.size), glowSize = px(glow.size), bevelSize = px(bevel.firstLength);
    const double bevelDepth = px(bevel.secondLength);
    const double theta = double(shadow.angle) * 2 * M_PI;
    const int shadowDx = int(std::lround(px(shadow.distance) * std::cos(theta)));
    const int shadowDy = int(std::lround(-px(shadow.distance) * std::sin(theta)));
    const int reach = int(std::ceil(std::max(px(shadow.distance) + shadowSize * 1.5, glowSize * 1.5)));
    const double glowGrow = glowSize * std::clamp(double(glow.spread), 0.0, 1.0);
    const double shadowGrow = shadowSize * std::clamp(double(shadow.spread), 0.0, 1.0);
    for (int i = 0; i < kFills; ++i) {
        const TPmvFrame f = FillFrame(i);
        const QRect box(int(std::lround((f.cx - 0.5) * kDpi)), int(std::lround((f.cy - 0.5) * kDpi)), int(kDpi),
                        int(kDpi));
        const QRect area = box.adjusted(-reach, -reach, reach, reach);
        CoveragePlane shape(area.width(), area.height());
        for (int y = box.top(); y <= box.bottom(); ++y)
            std::fill_n(shape.Row(y - area.top()) + (box.left() - area.left()), box.width(), 1.0f);
        // The shadow (unspread here) and the bevel share one blur of the shape.
        CoveragePlane blurred = shape;
        GaussianByBoxes(blurred, bevelSize);
        CoveragePlane cast = Grown(shape, shadowGrow);
        if (shadowGrow > 0 || shadowSize != bevelSize)
            GaussianByBoxes(cast, shadowSize - shadowGrow);
        const CoveragePlane& shadowPlane = (shadowGrow > 0 || shadowSize != bevelSize) ? cast : blurred;
        CoveragePlane halo = Grown(shape, glowGrow);
        GaussianByBoxes(halo, glowSize - glowGrow);
        const float gain = float(bevelDepth > 0 ? bevelDepth : bevelSize);
        constexpr float kLight = 0.70710678f; // from the upper left
        const std::uint32_t c = FillColour(i);
        const QRect onPage = area.intersected(page.rect());
        for (int y = onPage.top(); y <= onPage.bottom(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(page.scanLine(y));
            const int ly = y - area.top();
            for (int x = onPage.left(); x <= onPage.right(); ++x) {
                const int lx = x - area.left();
                PremultipliedColour mix{0, 0, 0, 0};
                Over(mix, ColourOf(shadow.colour,
                                   std::min(1.0f, shadowPlane.At(lx - shadowDx, ly - shadowDy) * shadow.opacity)));
                Over(mix, ColourOf(glow.colour, std::min(1.0f, halo.Row(ly)[lx] * glow.opacity)));
                const float content = shape.Row(ly)[lx];
                if (content > 0) {
                    Over(mix, ColourOf(c, content));
                    if (lx > 0 && ly > 0 && lx + 1 < shape.width && ly + 1 < shape.height) {
                        const float gx = (blurred.Row(ly)[lx + 1] - blurred.Row(ly)[lx - 1]) / 2;
                        const float gy = (blurred.Row(ly + 1)[lx] - blurred.Row(ly - 1)[lx]) / 2;
                        const float facing = (gx + gy) * kLight * gain;
                        const float light = std::min(1.0f, std::max(0.0f, facing)) * content;
                        const float shade = std::min(1.0f, std::max(0.0f, -facing)) * content;
                        Over(mix, ColourOf(bevel.highlight, light * bevel.opacity));
                        Over(mix, ColourOf(bevel.shadow, shade * bevel.opacity));
                    }
                }
                if (mix.a <= 0)
                    continue;
                const QRgb under = row[x];
                const float keep = 1.0f - mix.a / 255.0f;
                row[x] = qRgb(int(mix.r + float(qRed(under)) * keep + 0.5f),
                              int(mix.g + float(qGreen(under)) * keep + 0.5f),
                              int(mix.b + float(qBlue(under)) * keep + 0.5f));
            }
        }
    }
    return page;
}

double ShareOff(const QImage& a, const QImage& b, int levels) {
    if (a.size() != b.size())
        return 1;
    std::int64_t off = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* ra = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* rb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            if (std::abs(qRed(ra[x]) - qRed(rb[x])) > levels || std::abs(qGreen(ra[x]) - qGreen(rb[x])) > levels ||
                std::abs(qBlue(ra[x]) - qBlue(rb[x])) > levels)
                ++off;
    }
    return double(off) / (double(a.width()) * a.height());
}

void PasteEffectsVsBoxBlurCompose(benchmark::State& state) {
    const designer::EffectsClipboard clipboard = Clipboard();
    const CDesignEffects& effects = clipboard.SetFor(UnitsInch);
    Edited first;
    const QImage ours = PasteAndDraw(first, clipboard), bound = BoxBlurCompose(effects);
    const double off = ShareOff(ours, bound, 2);
    if (off > 0) {
        ours.save(QDir::temp().filePath(QStringLiteral("failed-effects-ours.png")));
        bound.save(QDir::temp().filePath(QStringLiteral("failed-effects-bound.png")));
        std::fprintf(stderr,
                     "bench_effects: the pages differ on %.4f %% of their pixels (saved as failed-effects-*.png "
                     "in the temporary folder)\n",
                     off * 100);
        std::exit(1);
    }
    SideBySide sides(state);
    for (auto _ : state) {
        Edited edited;
        sides.Ours([&] { benchmark::DoNotOptimize(PasteAndDraw(edited, clipboard)); });
        sides.Bound([&] { benchmark::DoNotOptimize(BoxBlurCompose(effects)); });
    }
}
BENCHMARK(PasteEffectsVsBoxBlurCompose)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

BENCHMARK_MAIN();
