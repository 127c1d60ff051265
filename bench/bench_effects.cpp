// Paste Effects on an 8 x 10 in page of 50 one-inch fills: a drop shadow, an
// outer glow and a bevel pasted onto all 50 (each replaced by a clone
// carrying them, one undo state recorded), then the page drawn at 300 dpi.
// Qt has no public blur, spread, choke or bevel on a QImage, so the lower
// bound is each fill painted by QPainter into a layer as large as the
// effects reach, pmvImage::applyEffects on it and QPainter::drawImage onto
// the page: what is left on our side is the paste, the undo state and the
// renderer's walk. The two pages are checked equal within 2 levels first.
#include "bench/SideBySide.h"
#include "designer/UndoRing.h"
#include "designer/objects/EffectsCommands.h"
#include "imaging/design/BarcodesFills.h"
#include "imaging/design/EffectLayers.h"
#include "imaging/drawing/RenderTarget.h"
#include "imaging/drawing/Renderer.h"

#include <QDir>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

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

// The bound: each fill painted into its layer, the effects on it, the layer
// onto the page.
QImage PaintApplyCompose(const IImageEffects& effects) {
    QImage page = WhitePage();
    EffectScale scale;
    scale.perRelative = kDpi;
    scale.perInch = kDpi;
    const int reach = int(std::ceil(effectsReach(effects, scale)));
    QPainter onPage(&page);
    for (int i = 0; i < kFills; ++i) {
        const TPmvFrame f = FillFrame(i);
        const QRect box(int(std::lround((f.cx - 0.5) * kDpi)), int(std::lround((f.cy - 0.5) * kDpi)), int(kDpi),
                        int(kDpi));
        // As far as the effects reach, also past the page's edge: what lies
        // there still shapes the blur that reaches in.
        const QRect area = box.adjusted(-reach, -reach, reach, reach)
                                   .intersected(page.rect().adjusted(-reach, -reach, reach, reach));
        QImage layer(area.size(), QImage::Format_ARGB32_Premultiplied);
        layer.fill(Qt::transparent);
        {
            QPainter painter(&layer);
            const std::uint32_t c = FillColour(i);
            painter.fillRect(box.translated(-area.topLeft()), QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
        }
        applyEffects(layer, effects, scale);
        onPage.drawImage(area.topLeft(), layer);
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

void PasteEffectsVsPaintApplyCompose(benchmark::State& state) {
    const designer::EffectsClipboard clipboard = Clipboard();
    auto holder = Fill::make(); // the same three effects, as one list
    clipboard.SetFor(UnitsInch).WriteTo(holder.get());
    Edited first;
    const QImage ours = PasteAndDraw(first, clipboard), bound = PaintApplyCompose(*holder);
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
        sides.Bound([&] { benchmark::DoNotOptimize(PaintApplyCompose(*holder)); });
    }
}
BENCHMARK(PasteEffectsVsPaintApplyCompose)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

BENCHMARK_MAIN();
