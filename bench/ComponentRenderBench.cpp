// A digital component's picture beside its lower bound, in one process: an
// 8 x 10 in page at 300 dpi (2400 x 3000) holding two 24-megapixel pictures
// in the job's Adobe RGB (1998) working space, rendered through the sRGB
// printer device into the component's bitmap and encoded as its JPEG
// (quality 85); against TurboJPEG decoding both pictures in memory, QPainter
// drawing them scaled into a QImage, one cmsDoTransform to sRGB and
// tjCompress2 at quality 85. Before timing, both JPEGs are decoded and
// checked to be 2400 x 3000 and to differ by under 2 levels on average; the
// peak resident memory each side adds over the process's is reported.
#include "bench/CmsTransform.h"
#include "bench/PeakMemory.h"
#include "bench/SideBySide.h"
#include "bench/TurboJpeg.h"
#include "bench/TwoPicturePage.h"
#include "delivery/ComponentOutput.h"
#include "delivery/ComponentPicture.h"
#include "document/orders/OrderCodes.h"
#include "imaging/design/Composite.h"
#include "imaging/bitmap/Dib.h"
#include "imaging/design/Graphics.h"
#include "imaging/design/Holders.h"
#include "imaging/drawing/RenderTarget.h"
#include "pages/Page.h"
#include "render/colour/ColorManagementSettings.h"
#include "render/colour/ColorSpace.h"
#include "render/colour/MonitorProfile.h"
#include "render/RenderDevices.h"
#include "render/colour/SourceSpaces.h"

#include <QImage>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

using namespace pmvImage;

constexpr int kDpi = 300;
constexpr int kPageWidth = 2400;
constexpr int kPageHeight = 3000;
constexpr int kJpegQuality = 85;
constexpr double kMeanLevels = 2;

benchprint::PagePictures g_pictures;

// The job's pictures are in its Adobe RGB working space.
class AdobeSourceSpace : public IcmSourceSpace {
public:
    ColorSpacePtr GetColorSpace(const IImage*) override { return m_space; }

private:
    ColorSpacePtr m_space = GetWorkingSpace(kWorkingSpaceAdobeRgb);
};

// The component's page as the engine makes it: the design with both
// pictures decoded into their holes, drawn from the job's colour space.
class ComponentPage : public CPage {
public:
    ComponentPage() : CPage(nullptr) {}
    MeasuredSize GetPageSize() override { return benchprint::Paper(); }
    std::shared_ptr<IImage> GetImage(int) override {
        if (m_design)
            return m_design;
        m_design = Composite::make();
        m_design->setSize(GetPageSize());
        for (int i = 0; i < 2; ++i) {
            auto bitmap = Dib::make();
            bitmap->loadBytes(g_pictures.jpeg[i]);
            auto picture = BitmapGraphic::make();
            picture->setBitmap(bitmap);
            auto holder = Holder::make();
            HolderPlacement placement;
            placement.fitMode = FillFill;
            holder->setPlacement(placement);
            holder->setImage(picture);
            m_design->addChild(QString(), QString(), benchprint::InchFrame(benchprint::kHoles[i]), ClipRecord(),
                               holder);
        }
        return m_design;
    }
    void Render(RenderDevice& device, int kind, const FrameMapping& mapping, const TPmvFrame& frame,
                const ClipRecord& clip, int flags, int) override {
        const std::shared_ptr<IImage> image = GetImage(kind);
        if (RenderTarget* target = device.Target()) {
            const Rect paper = mapping.MapFrame(frame).ToRect();
            target->fillRect(QRect(QPoint(paper.left, paper.top), QPoint(paper.right - 1, paper.bottom - 1)),
                             qRgb(255, 255, 255));
        }
        AdobeSourceSpace source;
        if (FAILED(device.Render(source, *image, mapping, frame, clip, flags)))
            throw std::runtime_error("the page did not render");
    }

private:
    std::shared_ptr<Composite> m_design;
};

// Ours: a new page (both pictures decoded), planned at the component's
// 300 dpi, rendered and encoded.
QByteArray OursJpeg() {
    ComponentPage page;
    ComponentOutputRow row;
    row.found = true;
    row.productType = ProductTypeTemplatePackage;
    row.digitalDpi = kDpi;
    const ComponentBitmapPlan plan = PlanComponentPicture(page, 1, DecideComponentOutput(row));
    const QImage bitmap = RenderComponentBitmap(page, plan);
    return EncodeComponentJpeg(bitmap, plan.resolution);
}

class BoundJpeg {
public:
    BoundJpeg()
        : m_transform(GetWorkingSpace(kWorkingSpaceAdobeRgb)->ProfileBytes(), SrgbDeviceProfile()),
          m_page(g_pictures, m_transform), m_encoder(kJpegQuality) {}
    QByteArray Make() {
        QImage page(kPageWidth, kPageHeight, QImage::Format_RGB32);
        m_page.Render(page);
        return m_encoder.Encode(page);
    }

private:
    CmsTransform m_transform;
    benchprint::BoundPage m_page;
    TurboEncoder m_encoder;
};

QImage Decoded(const QByteArray& jpeg) {
    return QImage::fromData(jpeg, "JPEG").convertToFormat(QImage::Format_RGB32);
}

// The mean absolute difference per channel; a large figure for pictures of
// different sizes.
double MeanLevels(const QImage& a, const QImage& b) {
    if (a.size() != b.size() || a.isNull())
        return 255;
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* ra = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* rb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            sum += std::abs(qRed(ra[x]) - qRed(rb[x])) + std::abs(qGreen(ra[x]) - qGreen(rb[x])) +
                   std::abs(qBlue(ra[x]) - qBlue(rb[x]));
    }
    return sum / (3.0 * a.width() * a.height());
}

void BM_ComponentPictureVsTurboQPainterCms(benchmark::State& state) {
    // As the workstation runs: colour management on.
    ColorManagementSettings::SetEnabled(true);
    BoundJpeg bound;
    const QImage ours = Decoded(OursJpeg());
    const QImage theirs = Decoded(bound.Make());
    const double mean = MeanLevels(ours, theirs);
    state.counters["mean_levels_off"] = mean;
    if (ours.size() != QSize(kPageWidth, kPageHeight) || mean >= kMeanLevels) {
        state.SkipWithError("the picture and its bound differ");
        return;
    }
    state.counters["ours_peak_mb"] = AddedPeakMegabytes([] { benchmark::DoNotOptimize(OursJpeg()); });
    state.counters["bound_peak_mb"] = AddedPeakMegabytes([&] { benchmark::DoNotOptimize(bound.Make()); });
    SideBySide pair(state);
    for (auto _ : state) {
        pair.Ours([&] { benchmark::DoNotOptimize(OursJpeg()); });
        pair.Bound([&] { benchmark::DoNotOptimize(bound.Make()); });
    }
}

} // namespace

BENCHMARK(BM_ComponentPictureVsTurboQPainterCms)->Unit(benchmark::kMillisecond)->UseManualTime();

void MakeComponentPictures() {
    g_pictures.Make();
}
