// Rendering a page beside its lower bound, in one process:
//  - an 8 x 10 inch composite at 300 dpi holding two 24-megapixel JPEG
//    pictures (decoded from memory by the imaging module), a text and a QR
//    code, through a colour hook from sRGB to Adobe RGB (1998), into a
//    bitmap; against decoding the same JPEGs with TurboJPEG in memory,
//    drawing the two pictures scaled with QPainter and one cmsDoTransform
//    over the page's pixels;
//  - the hook's conversion of one 24-megapixel layer against
//    cmsDoTransform over the same pixels.
// Before timing, both sides of a pair are checked to have made the same
// pixels (the text and the QR code, which the bound does not draw, left
// out).
#include "bench/CmsTransform.h"
#include "bench/SideBySide.h"
#include "bench/TurboJpeg.h"
#include "bench/TwoPicturePage.h"
#include "imaging/design/BarcodesFills.h"
#include "imaging/drawing/ColourHook.h"
#include "imaging/design/Composite.h"
#include "imaging/bitmap/Dib.h"
#include "imaging/design/Graphics.h"
#include "imaging/design/Holders.h"
#include "imaging/codecs/JpegCodec.h"
#include "imaging/drawing/RenderTarget.h"
#include "imaging/drawing/Renderer.h"

#include <QGuiApplication>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

using namespace pmvImage;

using benchprint::InchFrame;
using benchprint::kHoles;
using benchprint::Pixels;
using benchprint::WhitePage;

const QString kSrgb = QStringLiteral("/usr/share/color/icc/sRGB.icc");
const QString kAdobe = QStringLiteral("/usr/share/color/icc/compatibleWithAdobeRGB1998.icc");
// The text and the QR code, which only our side draws.
constexpr benchprint::Hole kText = {3.2, 9.55, 5.6, 0.6};
constexpr benchprint::Hole kCode = {7.3, 9.55, 0.6, 0.6};

benchprint::PagePictures g_pictures;

class SrgbToAdobe : public IRenderIcmCallback {
public:
    SrgbToAdobe() : m_transform(IccTransform::fromFiles(kSrgb, kAdobe, INTENT_PERCEPTUAL)) {}
    std::shared_ptr<const ColourTransform> onRenderIcm(const IImage&) override { return m_transform; }
    std::shared_ptr<IccTransform> transform() const { return m_transform; }

private:
    std::shared_ptr<IccTransform> m_transform;
};

struct Composition {
    std::shared_ptr<Composite> page = Composite::make();
    std::shared_ptr<BitmapGraphic> pictures[2] = {BitmapGraphic::make(), BitmapGraphic::make()};

    Composition() {
        benchprint::AddPageParts(
                page, QStringLiteral("Spring term 2025 - Class 4B"),
                [this](Holder& holder, int i) { holder.setImage(pictures[i]); }, kText);
        auto code = Barcode2D::make();
        code->setText(QStringLiteral("https://example.com/order?key=XCGX6NA2"));
        page->addChild(QString(), QString(), InchFrame(kCode), ClipRecord(), code);
    }

    // Ours: decode both pictures and render the page through the hook.
    void Render(QImage& target, IRenderIcmCallback& hook) {
        for (int i = 0; i < 2; ++i) {
            auto bitmap = Dib::make();
            bitmap->loadBytes(g_pictures.jpeg[i]);
            pictures[i]->setBitmap(bitmap);
        }
        target.fill(Qt::white);
        RenderTarget onTarget(target, benchprint::kDpi, benchprint::kDpi);
        const MeasuredSize size = page->size();
        const TPmvFrame frame = TPmvFrame::Make(UnitsInch, size.width / 2, size.height / 2, size.width, size.height);
        FrameMapping mapping;
        mapping.Set(frame, Rect{0, 0, target.width(), target.height()});
        ClipRecord clip;
        clip.kind = 1;
        clip.frame = frame;
        page->renderWithCallback(onTarget, mapping, frame, clip, RenderFinal, &hook);
    }
};

void BM_RenderPageVsTurboQPainterCms(benchmark::State& state) {
    Composition ours;
    SrgbToAdobe hook;
    const CmsTransform transform(ProfileBytes(kSrgb), ProfileBytes(kAdobe));
    benchprint::BoundPage bound(g_pictures, transform);
    QImage oursPage = WhitePage();
    QImage boundPage = WhitePage();
    ours.Render(oursPage, hook);
    bound.Render(boundPage);
    if (benchprint::ShareOff(oursPage, boundPage, {Pixels(kText), Pixels(kCode)}) > benchprint::kPixelShare) {
        state.SkipWithError("the page and its bound made different pixels");
        return;
    }
    SideBySide pair(state);
    for (auto _ : state) {
        pair.Ours([&] { ours.Render(oursPage, hook); });
        pair.Bound([&] { bound.Render(boundPage); });
    }
}

void BM_HookLayerVsCmsDoTransform(benchmark::State& state) {
    SrgbToAdobe hook;
    const CmsTransform transform(ProfileBytes(kSrgb), ProfileBytes(kAdobe));
    TurboDecoder decoder(benchprint::kPictureWidth, benchprint::kPictureHeight);
    decoder.Decode(g_pictures.jpeg[0]);
    const QImage picture = decoder.Image().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage oursLayer = picture.copy();
    QImage boundLayer = picture.copy();
    convertLayer(oursLayer, *hook.transform());
    transform.Run(boundLayer);
    if (oursLayer != boundLayer) {
        state.SkipWithError("the layer and its bound made different pixels");
        return;
    }
    SideBySide pair(state);
    for (auto _ : state) {
        // Both convert their own buffer in place, again and again.
        pair.Ours([&] { convertLayer(oursLayer, *hook.transform()); });
        pair.Bound([&] { transform.Run(boundLayer); });
    }
}

} // namespace

BENCHMARK(BM_RenderPageVsTurboQPainterCms)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_HookLayerVsCmsDoTransform)->Unit(benchmark::kMillisecond)->UseManualTime();

int main(int argc, char** argv) {
    // Texts need the font database of a GUI application; no display is used.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    g_pictures.Make();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
