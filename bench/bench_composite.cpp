// A composite page of a class of 300 printed beside its lower bound, in one
// process on a private MariaDB server. Ours: a new page made from its id
// (its arrangement stored by a first build, so no solve runs), its final
// image filled (a block per subject with the picture and the name, the
// names lists, the block texts at one size) and drawn by
// RenderPageToBitmapDC at 300 dpi on 10 x 8 in paper through a printer
// device whose output profile is compatibleWithAdobeRGB1998.icc, in a new
// final-image scope each time, so every picture is read again. Each
// subject's picture is a 6-megapixel JPEG file. The bound, in the same
// iterations: the 300 JPEGs decoded by TurboJPEG in memory at the DCT scale
// that covers a picture hole, drawn scaled into their holes with QPainter
// and one cmsDoTransform over the page. Both sides are checked first to put
// the same pictures in the same holes.
//
// A second benchmark times the draft's background steps (one subject's
// pictures each) of a new page, reporting the slowest and the median step.
// Both report the process's peak resident memory.
#include "base/sql/MySql.h"
#include "base/sql/Server.h"
#include "bench/BenchClass.h"
#include "bench/BenchJob.h"
#include "bench/BenchPictures.h"
#include "bench/BenchServer.h"
#include "bench/BenchWorkload.h"
#include "bench/PrintedPages.h"
#include "bench/SideBySide.h"
#include "document/TheDocument.h"
#include "imaging/design/Composite.h"
#include "imaging/design/Holders.h"
#include "imaging/codecs/JpegCodec.h"
#include "imaging/drawing/RenderTarget.h"
#include "imaging/design/Text.h"
#include "pages/PageRendering.h"
#include "pages/composite/CompositePage.h"
#include "render/RenderDevices.h"
#include "templates/DesignKinds.h"
#include "templates/Designs.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <stdexcept>
#include <vector>

namespace {

using namespace pmvImage;
using namespace benchprint;

const int kSubjects = BenchSize(300, 30);
constexpr int kApart = 5; // subjects without a picture, in the unfeatured list
constexpr int kPictureWidth = 3000;
constexpr int kPictureHeight = 2000;
constexpr double kPageWidth = 10;
constexpr double kPageHeight = 8;
// The block: the picture hole over the name.
const TPmvFrame kPictureHole = TPmvFrame::Make(UnitsRelative, 0.5, 0.4, 0.9, 0.7);
const TPmvFrame kNameLine = TPmvFrame::Make(UnitsRelative, 0.5, 0.88, 0.9, 0.15);
// How far apart the two sides' pictures may be: the DCT-scaled decode and a
// decode in full scale down to nearly the same pixels.
constexpr int kPictureLevels = 24;
constexpr double kPictureShare = 0.02;

const char* const kDatabase = "quenvar_bench_composite";
const char* const kJobKey = "BENCHCMF";

struct Context {
    std::shared_ptr<sql::MySql> connection;
    std::shared_ptr<BenchBackend> backend;
    CTheDocument* document = nullptr;
    int job = 0;
    BenchClass pupils;
    QString page;
    QTemporaryDir files;
    std::map<int, QByteArray> jpeg; // by SubjectID
};
Context g;

double PeakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024;
}

void WritePictures() {
    const QImage base = MakeTexturedPicture(kPictureWidth, kPictureHeight);
    for (const int subject : g.pupils.subjects) {
        QImage picture = base.copy();
        {
            // A patch of the subject's own, so no two files are alike.
            QPainter p(&picture);
            p.fillRect(QRect((subject % 10) * 250 + 200, (subject / 10 % 10) * 150 + 200, 600, 400),
                       QColor::fromHsv((subject * 37) % 360, 200, 220));
        }
        const QByteArray bytes = encodeJpeg(picture, 300, 300, 90);
        QFile file(g.files.filePath(QStringLiteral("IMG_%1.JPG").arg(subject)));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            throw std::runtime_error("the pictures were not written");
        g.jpeg[subject] = bytes;
    }
}

void PrepareData(unsigned port) {
    if (!g.files.isValid())
        throw std::runtime_error("no temporary folder");
    g.connection = MakeBenchDatabase(port, kDatabase, false);
    sql::Server& c = *g.connection;
    g.job = AddBenchJob(c, kJobKey);
    g.pupils = SeedBenchClass(c, g.job, kSubjects, g.files.path());
    const QByteArray job = QByteArray::number(g.job);
    const QByteArray folder = QByteArray::number(g.pupils.folder);
    c.Execute("INSERT INTO Subjects (JobID,FolderID,SubjectKey) SELECT " + job + "," + folder +
              ",CONCAT('U',seq) FROM seq_1_to_" + QByteArray::number(kApart));
    c.Execute("INSERT INTO SubjectExtras (SubjectID,FieldID,TextValue) SELECT SubjectID,1,CONCAT('New ',SubjectID) "
              "FROM Subjects WHERE SubjectKey LIKE 'U%'");
    // The pictures are in the sRGB working space.
    c.Execute("INSERT INTO ImageDefaultColors (JobID,ImageType,ColorSpace) VALUES (" + job + ",-1,1)");
    WritePictures();
}

void PreparePage() {
    RegisterTemplateCatalogue();
    const QString folder = g.files.path();
    const auto relative = [](double cx, double cy, double w, double h) {
        return TPmvFrame::Make(UnitsRelative, cx, cy, w, h);
    };
    SaveBenchDesign(DesignKindCompositePage, folder, QStringLiteral("BenchPage"), kPageWidth, kPageHeight,
                    {{relative(0.5, 0.42, 0.96, 0.8), BlockAreaHolder::make()},
                     {relative(0.5, 0.88, 0.9, 0.07), FeaturedNamesHolder::make()},
                     {relative(0.5, 0.96, 0.9, 0.05), UnfeaturedNamesHolder::make()}});
    auto holder = Holder::make();
    HolderPlacement placement;
    placement.fitMode = FillFill;
    holder->setPlacement(placement);
    auto name = Text::make();
    TextFormat face;
    face.mask = TextFormat::MaskFace | TextFormat::MaskSize;
    std::memcpy(face.face, u"Liberation Sans", sizeof u"Liberation Sans");
    face.size = 0.3;
    name->insertFormat(face);
    name->setText(QStringLiteral("@name"));
    TextLayoutSettings fitted;
    fitted.fitToFrame = true;
    name->setLayout(fitted);
    SaveBenchDesign(DesignKindCompositeBlock, folder, QStringLiteral("BenchBlock"), 1, 1.25,
                    {{kPictureHole, holder}, {kNameLine, name}});
    CTemplateDesigns::Of(g.document->GetDesigns())->AddFolders({folder});

    CompositeObjects objects;
    objects.Folders << QString::number(g.pupils.folder);
    CompositeVersions versions;
    versions.Default.PageLayout = QStringLiteral("BenchPage");
    versions.Default.BlockLayout = QStringLiteral("BenchBlock");
    versions.Default.ImagePose = QStringLiteral("1");
    versions.Default.UnmatchedWhat = static_cast<int>(CompositeUnmatched::KeepApart);
    versions.Default.SetSameSizeText(true);
    g.page = g.backend->Composites().AddCompositePage({QStringLiteral("Class 1"), QString()}, objects, versions);
    // The first build solves and stores the arrangement.
    CCompositePage page(g.document, CompositePageKeys{g.page, QString()}, QString());
    if (!page.EnsureBuilt())
        throw std::runtime_error("the page did not build");
    page.WaitArrangements();
    if (!page.GetArrangementStatus().done || !page.GetArrangementStatus().message.isEmpty())
        throw std::runtime_error("the arrangement failed");
}

QImage WhiteSheet() {
    QImage page(qRound(kPageWidth * kDpi), qRound(kPageHeight * kDpi), QImage::Format_ARGB32_Premultiplied);
    page.fill(Qt::white);
    return page;
}

MeasuredSize Sheet() {
    MeasuredSize size;
    size.units = UnitsInch;
    size.width = kPageWidth;
    size.height = kPageHeight;
    return size;
}

// Ours: a new page's final image printed into the bitmap. Answers the
// page's filled final image (for the check).
std::shared_ptr<Composite> PrintNewPage(QImage& target) {
    const auto scope = CPage::MakeFinalImageModeScope(g.document, FinalImageFromFileCached);
    CCompositePage page(g.document, CompositePageKeys{g.page, QString()}, QString());
    RenderTarget onTarget(target, kDpi, kDpi);
    ThePrinterDevice device(onTarget, 0);
    target.fill(Qt::white);
    RenderPageToBitmapDC(device, Rect{0, 0, target.width(), target.height()}, page, Sheet(), false, nullptr);
    return std::dynamic_pointer_cast<Composite>(page.GetImage(PageImageFinal));
}

// A frame of the page image in sheet pixels.
QRectF SheetPixels(const TPmvFrame& frame) {
    const double scaleX = frame.units == UnitsRelative ? kPageWidth * kDpi : kDpi;
    const double scaleY = frame.units == UnitsRelative ? kPageHeight * kDpi : kDpi;
    return QRectF((frame.cx - frame.width / 2) * scaleX, (frame.cy - frame.height / 2) * scaleY, frame.width * scaleX,
                  frame.height * scaleY);
}

// Where each subject's picture hole lies on the sheet: its block's slot,
// and the hole in the block.
struct Hole {
    int subject;
    QRect hole;
    QRectF picture; // the picture covering the hole
};

std::vector<Hole> HolesOf(CCompositePage& page, const Composite& image) {
    std::vector<Hole> holes;
    for (const auto& place : page.GetFillState(PageImageFinal).places) {
        const QRectF block =
                SheetPixels(image.childFrame(ChildRef(FormatBlockName(place.second.position, place.second.block))));
        const QRectF hole((kPictureHole.cx - kPictureHole.width / 2) * block.width() + block.left(),
                          (kPictureHole.cy - kPictureHole.height / 2) * block.height() + block.top(),
                          kPictureHole.width * block.width(), kPictureHole.height * block.height());
        const double k = std::max(hole.width() / kPictureWidth, hole.height() / kPictureHeight);
        QRectF picture(0, 0, kPictureWidth * k, kPictureHeight * k);
        picture.moveCenter(hole.center());
        holes.push_back({place.first.toInt(), hole.toAlignedRect(), picture});
    }
    return holes;
}

// The smallest DCT scale 1/8, 1/4, 1/2 or 1 at which the picture still
// covers its drawn size.
int Denominator(const QRectF& drawn) {
    for (const int d : {8, 4, 2})
        if (kPictureWidth / d >= drawn.width() && kPictureHeight / d >= drawn.height())
            return d;
    return 1;
}

class BoundSheet {
public:
    BoundSheet(std::vector<Hole> holes, const CmsTransform& transform)
        : m_holes(std::move(holes)), m_transform(transform),
          m_decoder(kPictureWidth, kPictureHeight, Denominator(m_holes.front().picture)) {}

    void Render(QImage& target) {
        target.fill(Qt::white);
        {
            QPainter p(&target);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            for (const Hole& hole : m_holes) {
                if (!m_decoder.Decode(g.jpeg.at(hole.subject)))
                    throw std::runtime_error("a picture did not decode");
                p.setClipRect(hole.hole);
                p.drawImage(hole.picture, m_decoder.Image());
            }
        }
        m_transform.Run(target);
    }
    const std::vector<Hole>& Holes() const { return m_holes; }

private:
    std::vector<Hole> m_holes;
    const CmsTransform& m_transform;
    TurboDecoder m_decoder;
};

// The share of hole pixels (their inner part, away from the edges where
// the two sides round differently) further apart than the levels.
double ShareOffInHoles(const QImage& a, const QImage& b, const std::vector<Hole>& holes, int levels) {
    long long off = 0, all = 0;
    for (const Hole& hole : holes) {
        const QRect inner = hole.hole.adjusted(2, 2, -2, -2);
        for (int y = inner.top(); y <= inner.bottom(); ++y) {
            const auto* ra = reinterpret_cast<const QRgb*>(a.constScanLine(y));
            const auto* rb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
            for (int x = inner.left(); x <= inner.right(); ++x, ++all)
                if (std::abs(qRed(ra[x]) - qRed(rb[x])) > levels || std::abs(qGreen(ra[x]) - qGreen(rb[x])) > levels ||
                    std::abs(qBlue(ra[x]) - qBlue(rb[x])) > levels)
                    ++off;
        }
    }
    return all == 0 ? 1 : double(off) / double(all);
}

void BM_CompositePageToBitmapVsTurboQPainterCms(benchmark::State& state) {
    const std::unique_ptr<CmsTransform> transform = MakeAdobeTransform();
    QImage oursSheet = WhiteSheet();
    QImage boundSheet = WhiteSheet();
    std::vector<Hole> holes;
    try {
        const auto scope = CPage::MakeFinalImageModeScope(g.document, FinalImageFromFileCached);
        CCompositePage page(g.document, CompositePageKeys{g.page, QString()}, QString());
        const auto image = std::dynamic_pointer_cast<Composite>(page.GetImage(PageImageFinal));
        if (!image)
            throw std::runtime_error("the page has no final image");
        holes = HolesOf(page, *image);
        PrintNewPage(oursSheet);
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
        return;
    }
    if (holes.size() != kSubjects) {
        state.SkipWithError("not every subject has a block");
        return;
    }
    BoundSheet bound(holes, *transform);
    bound.Render(boundSheet);
    const double share = ShareOffInHoles(oursSheet, boundSheet, holes, kPictureLevels);
    state.counters["hole_pixels_off"] = share;
    state.counters["dct_denominator"] = Denominator(holes.front().picture);
    if (share > kPictureShare) {
        oursSheet.save(g.files.filePath(QStringLiteral("ours.png")));
        boundSheet.save(g.files.filePath(QStringLiteral("bound.png")));
        state.SkipWithError("the page and its bound put different pictures in the holes");
        return;
    }
    {
        SideBySide pair(state);
        for (auto _ : state) {
            pair.Ours([&] { benchmark::DoNotOptimize(PrintNewPage(oursSheet)); });
            pair.Bound([&] { bound.Render(boundSheet); });
        }
    }
    state.counters["peak_rss_mb"] = PeakMegabytes();
    state.SetItemsProcessed(state.iterations() * kSubjects);
}

BENCHMARK(BM_CompositePageToBitmapVsTurboQPainterCms)->UseManualTime()->Unit(benchmark::kMillisecond);

// The draft's background steps of a new page: the draft image first, then
// one subject's pictures per step.
void BM_CompositeDraftSteps(benchmark::State& state) {
    std::vector<double> steps;
    for (auto _ : state) {
        CCompositePage page(g.document, CompositePageKeys{g.page, QString()}, QString());
        QElapsedTimer timer;
        timer.start();
        if (!page.GetImage(PageImagePreview)) {
            state.SkipWithError("the page has no draft image");
            return;
        }
        state.counters["draft_image_ms"] = double(timer.nsecsElapsed()) * 1e-6;
        int step = 0;
        const std::size_t first = steps.size();
        for (;;) {
            timer.restart();
            const bool more = page.PrepareStep(step);
            steps.push_back(double(timer.nsecsElapsed()) * 1e-6);
            if (!more)
                break;
        }
        state.SetIterationTime(std::accumulate(steps.begin() + std::ptrdiff_t(first), steps.end(), 0.0) * 1e-3);
    }
    if (steps.empty())
        return;
    std::vector<double> sorted = steps;
    std::sort(sorted.begin(), sorted.end());
    state.counters["step_max_ms"] = sorted.back();
    state.counters["step_median_ms"] = sorted[sorted.size() / 2];
    state.counters["steps_per_page"] = double(steps.size()) / double(state.iterations());
    state.counters["peak_rss_mb"] = PeakMegabytes();
}

BENCHMARK(BM_CompositeDraftSteps)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    return RunOnBenchServer(
            argc, argv,
            [](unsigned port) {
                const PrintSetup setup(g.files.path(), std::make_shared<AdobeOutput>());
                PrepareData(port);
                RunBenchmarksInDocument(g.backend, g.connection, g.job, kJobKey, g.document, PreparePage);
            },
            [] {
                g.backend.reset();
                g.connection.reset();
            });
}
