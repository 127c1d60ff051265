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
#include "bench/BenchPictures.h"
#include "bench/CmsTransform.h"
#include "bench/SideBySide.h"
#include "bench/TurboJpeg.h"
#include "imaging/BarcodesFills.h"
#include "imaging/ColourHook.h"
#include "imaging/Composite.h"
#include "imaging/Dib.h"
#include "imaging/Graphics.h"
#include "imaging/Holders.h"
#include "imaging/JpegCodec.h"
#include "imaging/RenderTarget.h"
#include "imaging/Renderer.h"
#include "imaging/Text.h"

#include <QGuiApplication>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

using namespace pmvImage;

constexpr int kPictureWidth = 6000;
constexpr int kPictureHeight = 4000;
constexpr int kJpegQuality = 90;
constexpr double kDpi = 300;
constexpr double kPageWidth = 8;   // inches
constexpr double kPageHeight = 10; // inches
const QString kSrgb = QStringLiteral("/usr/share/color/icc/sRGB.icc");
const QString kAdobe = QStringLiteral("/usr/share/color/icc/compatibleWithAdobeRGB1998.icc");
// Same pixels: at most 2 levels per channel apart on all but 0.1 % of them.
constexpr int kLevels = 2;
constexpr double kPixelShare = 0.001;

// The two holes (inches): centre, width and height; each shows its picture
// by "fill", so the 3:2 picture is cut at its top and bottom.
struct Hole {
    double cx, cy, w, h;
};
constexpr Hole kHoles[2] = {{4, 2.5, 7, 4.5}, {4, 7.0, 7, 4.5}};
// The text and the QR code, which only our side draws.
constexpr Hole kText = {3.2, 9.55, 5.6, 0.6};
constexpr Hole kCode = {7.3, 9.55, 0.6, 0.6};

QByteArray g_jpeg[2];

QRect pixels(const Hole& h) {
    return QRect(qRound((h.cx - h.w / 2) * kDpi), qRound((h.cy - h.h / 2) * kDpi), qRound(h.w * kDpi),
                 qRound(h.h * kDpi));
}

// Where a 3:2 picture filling the hole lands on the page.
QRect pictureRect(const Hole& h) {
    const double k = std::max(h.w / kPictureWidth, h.h / kPictureHeight);
    const Hole picture{h.cx, h.cy, kPictureWidth * k, kPictureHeight * k};
    return pixels(picture);
}

class SrgbToAdobe : public IRenderIcmCallback {
public:
    SrgbToAdobe() : m_transform(IccTransform::fromFiles(kSrgb, kAdobe, INTENT_PERCEPTUAL)) {}
    std::shared_ptr<const ColourTransform> onRenderIcm(const IImage&) override { return m_transform; }
    std::shared_ptr<IccTransform> transform() const { return m_transform; }

private:
    std::shared_ptr<IccTransform> m_transform;
};

QImage WhitePage() {
    QImage page(qRound(kPageWidth * kDpi), qRound(kPageHeight * kDpi), QImage::Format_ARGB32_Premultiplied);
    page.fill(Qt::white);
    return page;
}

TPmvFrame InchFrame(const Hole& h) {
    return TPmvFrame::Make(UnitsInch, h.cx, h.cy, h.w, h.h);
}

struct Composition {
    std::shared_ptr<Composite> page = Composite::make();
    std::shared_ptr<BitmapGraphic> pictures[2] = {BitmapGraphic::make(), BitmapGraphic::make()};

    Composition() {
        MeasuredSize size;
        size.units = UnitsInch;
        size.width = kPageWidth;
        size.height = kPageHeight;
        page->setSize(size);
        for (int i = 0; i < 2; ++i) {
            auto holder = Holder::make();
            holder->setImage(pictures[i]);
            HolderPlacement p;
            p.fitMode = FillFill;
            holder->setPlacement(p);
            page->addChild(QString(), QString(), InchFrame(kHoles[i]), ClipRecord(), holder);
        }
        auto text = Text::make();
        TextFormat face;
        face.mask = TextFormat::MaskFace;
        std::memcpy(face.face, u"Arial", sizeof u"Arial");
        text->insertFormat(face);
        text->setText(QStringLiteral("Spring term 2025 - Class 4B"));
        TextLayoutSettings layout;
        layout.fitToFrame = true;
        text->setLayout(layout);
        page->addChild(QString(), QString(), InchFrame(kText), ClipRecord(), text);
        auto code = Barcode2D::make();
        code->setText(QStringLiteral("https://example.com/order?key=XCGX6NA2"));
        page->addChild(QString(), QString(), InchFrame(kCode), ClipRecord(), code);
    }

    // Ours: decode both pictures and render the page through the hook.
    void Render(QImage& target, IRenderIcmCallback& hook) {
        for (int i = 0; i < 2; ++i) {
            auto bitmap = Dib::make();
            bitmap->loadBytes(g_jpeg[i]);
            pictures[i]->setBitmap(bitmap);
        }
        target.fill(Qt::white);
        RenderTarget onTarget(target, kDpi, kDpi);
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

// The bound: TurboJPEG, QPainter and one transform over the page.
void BoundRender(TurboDecoder (&decoders)[2], QImage& target, const CmsTransform& transform) {
    for (int i = 0; i < 2; ++i)
        decoders[i].Decode(g_jpeg[i]);
    target.fill(Qt::white);
    {
        QPainter p(&target);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        for (int i = 0; i < 2; ++i) {
            const QRect to = pictureRect(kHoles[i]);
            p.setClipRect(pixels(kHoles[i]));
            p.drawImage(to.topLeft(),
                        decoders[i].Image().scaled(to.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        }
    }
    transform.Run(target);
}

// The share of pixels more than kLevels apart, outside the excluded areas.
double ShareOff(const QImage& a, const QImage& b, std::initializer_list<QRect> excluded) {
    if (a.size() != b.size())
        return 1;
    long long off = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* ra = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* rb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            bool skip = false;
            for (const QRect& r : excluded)
                skip = skip || r.contains(x, y);
            if (skip)
                continue;
            if (std::abs(qRed(ra[x]) - qRed(rb[x])) > kLevels || std::abs(qGreen(ra[x]) - qGreen(rb[x])) > kLevels ||
                std::abs(qBlue(ra[x]) - qBlue(rb[x])) > kLevels)
                ++off;
        }
    }
    return double(off) / (double(a.width()) * a.height());
}

void BM_RenderPageVsTurboQPainterCms(benchmark::State& state) {
    Composition ours;
    SrgbToAdobe hook;
    const CmsTransform transform(ProfileBytes(kSrgb), ProfileBytes(kAdobe));
    TurboDecoder decoders[2] = {{kPictureWidth, kPictureHeight}, {kPictureWidth, kPictureHeight}};
    QImage oursPage = WhitePage();
    QImage boundPage = WhitePage();
    ours.Render(oursPage, hook);
    BoundRender(decoders, boundPage, transform);
    if (ShareOff(oursPage, boundPage, {pixels(kText), pixels(kCode)}) > kPixelShare) {
        state.SkipWithError("the page and its bound made different pixels");
        return;
    }
    SideBySide pair(state);
    for (auto _ : state) {
        pair.Ours([&] { ours.Render(oursPage, hook); });
        pair.Bound([&] { BoundRender(decoders, boundPage, transform); });
    }
}

void BM_HookLayerVsCmsDoTransform(benchmark::State& state) {
    SrgbToAdobe hook;
    const CmsTransform transform(ProfileBytes(kSrgb), ProfileBytes(kAdobe));
    TurboDecoder decoder(kPictureWidth, kPictureHeight);
    decoder.Decode(g_jpeg[0]);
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
    g_jpeg[0] = encodeJpeg(MakeTexturedPicture(kPictureWidth, kPictureHeight), kDpi, kDpi, kJpegQuality);
    g_jpeg[1] = encodeJpeg(MakeBandedPicture(kPictureWidth, kPictureHeight), kDpi, kDpi, kJpegQuality);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
