// Colour management beside its lower bound, in one process:
//  - a 24-megapixel picture of an image type whose colour space is working
//    space 2 (Adobe RGB (1998)), drawn one device pixel to a picture pixel
//    on a printer device whose output profile is sRGB.icc: the whole
//    render (the picture's layer, its conversion, composing it onto the
//    page) against cmsDoTransform alone over the same pixels with the same
//    two profiles, intent and flags, after checking both made the same
//    pixels;
//  - a page of 300 parts of that type on one device: the transforms made
//    (the counter "transforms"), beside one cmsDoTransform over the same
//    pixels.
#include "bench/BenchPictures.h"
#include "bench/BenchWorkload.h"
#include "bench/CmsTransform.h"
#include "bench/SideBySide.h"
#include "document/TheDocument.h"
#include "document/tests/TestBackend.h"
#include "imaging/design/Composite.h"
#include "imaging/bitmap/Dib.h"
#include "imaging/design/Graphics.h"
#include "imaging/drawing/RenderTarget.h"
#include "imaging/drawing/Renderer.h"
#include "render/colour/ColorManagementSettings.h"
#include "render/colour/ColorSpace.h"
#include "render/PrintOutput.h"
#include "render/RenderDevices.h"
#include "render/colour/SourceSpaces.h"
#include "render/tests/ChosenPrintOutput.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>

namespace {

using namespace pmvImage;

const int kWidth = BenchSize(6000, 1500);
const int kHeight = BenchSize(4000, 1000);
constexpr int kImageType = -1;
constexpr int kPartSide = 200; // a page of 20 x 15 parts
constexpr int kPartColumns = 20;
constexpr int kPartRows = 15;
const QString kOutputProfile = QStringLiteral("sRGB.icc");
const QString kOutputFile = QStringLiteral("/usr/share/color/icc/sRGB.icc");

// The job: image type -1 is in working space 2.
class AdobeTypeBackend : public TestBackend {
public:
    using TestBackend::TestBackend;
    int GetColorSpace(int imageType) override {
        return imageType == kImageType ? int(kWorkingSpaceAdobeRgb) : int(kColorSpaceNotSet);
    }
};

// The bound: cmsDoTransform with the device's profiles, intent and flags.
CmsTransform boundTransform() {
    return CmsTransform(MakeWorkingSpaceProfile(WorkingSpaceDefinitionOf(kWorkingSpaceAdobeRgb)),
                        ProfileBytes(kOutputFile));
}

std::shared_ptr<BitmapGraphic> jobPicture(const QImage& pixels) {
    auto dib = Dib::make();
    dib->attachBitmap(pixels);
    auto picture = BitmapGraphic::make();
    picture->setBitmap(dib);
    picture->setNamedValue(kIcmKeyName, Variant::FromI4(kImageType));
    return picture;
}

// A page in abstract units, one unit to a device pixel.
std::shared_ptr<Composite> pageOf(int width, int height) {
    auto page = Composite::make();
    MeasuredSize size;
    size.units = UnitsAbstract;
    size.width = width;
    size.height = height;
    page->setSize(size);
    return page;
}

struct Job {
    std::shared_ptr<AdobeTypeBackend> backend = std::make_shared<AdobeTypeBackend>(nullptr, 1);
    CTheDocument document{backend};
    Job() {
        ColorManagementSettings::SetEnabled(true);
        ColorManagementSettings::SetIntent(kIntentPerceptual);
        SetPrintOutput(std::make_shared<fixtures::ChosenPrintOutput>(kOutputProfile));
    }
};

// Ours: a printer device on the page bitmap draws the page, as a print run
// does for each page.
int draw(Job& job, Composite& page, QImage& target) {
    RenderTarget onTarget(target, 300, 300);
    ThePrinterDevice device(onTarget, 1);
    ImageSourceSpace source(&job.document);
    const MeasuredSize size = page.size();
    const TPmvFrame frame = TPmvFrame::Make(UnitsAbstract, size.width / 2, size.height / 2, size.width, size.height);
    FrameMapping mapping;
    mapping.Set(frame, Rect{0, 0, target.width(), target.height()});
    ClipRecord clip;
    clip.kind = 1;
    clip.frame = frame;
    if (FAILED(device.Render(source, page, mapping, frame, clip, RenderFinal)))
        throw std::runtime_error("the page did not render");
    return device.TransformsMade();
}

void BM_PrintPictureVsCmsDoTransform(benchmark::State& state) {
    Job job;
    const QImage picture = MakeTexturedPicture(kWidth, kHeight).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    auto page = pageOf(kWidth, kHeight);
    page->addChild(QString(), QString(), TPmvFrame::Make(UnitsAbstract, kWidth / 2.0, kHeight / 2.0, kWidth, kHeight),
                   ClipRecord(), jobPicture(picture));
    const CmsTransform transform = boundTransform();
    QImage ours(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    QImage bound = picture.copy();
    ours.fill(Qt::white);
    draw(job, *page, ours);
    transform.Run(bound);
    if (ours != bound) {
        state.SkipWithError("the printed picture and its bound made different pixels");
        return;
    }
    SideBySide pair(state);
    for (auto _ : state) {
        pair.Ours([&] { draw(job, *page, ours); });
        // Both work on their own buffer again and again.
        pair.Bound([&] { transform.Run(bound); });
    }
}

void BM_PageOfThreeHundredPartsVsCmsDoTransform(benchmark::State& state) {
    Job job;
    const QImage part = MakeBandedPicture(kPartSide, kPartSide).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    auto page = pageOf(kPartSide * kPartColumns, kPartSide * kPartRows);
    for (int row = 0; row < kPartRows; ++row)
        for (int column = 0; column < kPartColumns; ++column)
            page->addChild(QString(), QString(),
                           TPmvFrame::Make(UnitsAbstract, kPartSide * (column + 0.5), kPartSide * (row + 0.5),
                                           kPartSide, kPartSide),
                           ClipRecord(), jobPicture(part));
    const CmsTransform transform = boundTransform();
    QImage ours(kPartSide * kPartColumns, kPartSide * kPartRows, QImage::Format_ARGB32_Premultiplied);
    QImage boundPart = part.copy();
    transform.Run(boundPart);
    ours.fill(Qt::white);
    const int transforms = draw(job, *page, ours);
    if (ours.copy(0, 0, kPartSide, kPartSide) != boundPart ||
        ours.copy(ours.width() - kPartSide, ours.height() - kPartSide, kPartSide, kPartSide) != boundPart) {
        state.SkipWithError("the page and its bound made different pixels");
        return;
    }
    QImage bound = ours.copy();
    SideBySide pair(state);
    for (auto _ : state) {
        pair.Ours([&] { draw(job, *page, ours); });
        pair.Bound([&] { transform.Run(bound); });
    }
    state.counters["transforms"] = transforms;
}

} // namespace

BENCHMARK(BM_PrintPictureVsCmsDoTransform)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_PageOfThreeHundredPartsVsCmsDoTransform)->Unit(benchmark::kMillisecond)->UseManualTime();

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
