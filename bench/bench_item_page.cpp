// A subject's package page printed to a bitmap beside its lower bound, in
// one process on a private MariaDB server: RenderPageToBitmapDC on a printer
// device whose output profile is compatibleWithAdobeRGB1998.icc, at 300 dpi
// on 8 x 10 in paper, of the package page of a subject whose pack layout has
// two holes showing the subject's pose pictures (each a 24-megapixel JPEG
// file, final kind), the first framed by the plate layout, and the subject's
// name as a text. A new page in a new final-image scope every iteration, so
// both pictures are decoded each time. Against decoding the two JPEGs with
// TurboJPEG in memory, drawing them scaled with QPainter and one
// cmsDoTransform over the page's pixels. Both sides are checked first to
// make the same pixels (the text, which the bound does not draw, left out).
#include "base/sql/MySql.h"
#include "base/sql/Server.h"
#include "bench/BenchJob.h"
#include "bench/BenchPictures.h"
#include "bench/BenchServer.h"
#include "bench/CmsTransform.h"
#include "bench/SideBySide.h"
#include "bench/TurboJpeg.h"
#include "document/TheDocument.h"
#include "imaging/Composite.h"
#include "imaging/Holders.h"
#include "imaging/JpegCodec.h"
#include "imaging/RenderTarget.h"
#include "imaging/Text.h"
#include "pages/FinalImages.h"
#include "pages/pack/PackPageItem.h"
#include "pages/PageRendering.h"
#include "render/ColorManagementSettings.h"
#include "render/ColorSpace.h"
#include "render/PrintOutput.h"
#include "render/RenderDevices.h"
#include "templates/DesignKinds.h"
#include "templates/Designs.h"

#include <QFile>
#include <QPainter>
#include <QSettings>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstring>
#include <stdexcept>

namespace {

using namespace pmvImage;

const char* const kDatabase = "quenvar_bench_item_page";
const char* const kJobKey = "BENCHITM";
constexpr int kPictureWidth = 6000;
constexpr int kPictureHeight = 4000;
constexpr int kJpegQuality = 90;
constexpr double kDpi = 300;
constexpr double kPaperWidth = 8;
constexpr double kPaperHeight = 10;
const QString kAdobe = QStringLiteral("/usr/share/color/icc/compatibleWithAdobeRGB1998.icc");
const QString kAdobeName = QStringLiteral("compatibleWithAdobeRGB1998.icc");
constexpr int kLevels = 2;
constexpr double kPixelShare = 0.001;

struct Hole {
    double cx, cy, w, h;
};
constexpr Hole kHoles[2] = {{4, 2.5, 7, 4.5}, {4, 7.0, 7, 4.5}};
constexpr Hole kText = {4, 9.55, 7, 0.6};

QRect Pixels(const Hole& h) {
    return QRect(qRound((h.cx - h.w / 2) * kDpi), qRound((h.cy - h.h / 2) * kDpi), qRound(h.w * kDpi),
                 qRound(h.h * kDpi));
}

QRect PictureRect(const Hole& h) {
    const double k = std::max(h.w / kPictureWidth, h.h / kPictureHeight);
    return Pixels(Hole{h.cx, h.cy, kPictureWidth * k, kPictureHeight * k});
}

TPmvFrame InchFrame(const Hole& h) {
    return TPmvFrame::Make(UnitsInch, h.cx, h.cy, h.w, h.h);
}

// The print output of the run: a printer with the Adobe RGB profile.
class AdobeOutput : public PrintOutput {
public:
    int GetOutputType() override { return kOutputPrinter; }
    QString GetIcmProfile(int) override { return kAdobeName; }
    bool SetIcmProfile(int, const QString&) override { return false; }
    QString GetPrinterName() override { return QString(); }
    QString GetDumpPluginName() override { return QString(); }
    QString GetDumpPluginProgId() override { return QString(); }
    int GetAlign() override { return 0; }
    bool GetMirror() override { return false; }
    bool GetIndexLine() override { return false; }
    void SetIndexLine(bool) override {}
    IndexLineSettings GetIndexLineSettings() override { return {}; }
    LutList& GetLutList() override { return m_luts; }

private:
    LutList m_luts;
};

struct Context {
    std::shared_ptr<sql::MySql> connection;
    std::shared_ptr<BenchBackend> backend;
    CTheDocument* document = nullptr;
    int job = 0;
    QTemporaryDir files;
    QByteArray jpeg[2];
};
Context g;

// The plate: one hole over the whole of it, filled with the picture.
void SavePlateTemplate(const QString& folder) {
    auto design = NewDesignTemplate(DesignKindPackPlate);
    design->Description = QStringLiteral("Plate");
    const auto image = design->GetImage(true);
    MeasuredSize size;
    size.units = UnitsInch;
    size.width = kHoles[0].w;
    size.height = kHoles[0].h;
    image->setSize(size);
    auto holder = Holder::make();
    HolderPlacement placement;
    placement.fitMode = FillFill;
    holder->setPlacement(placement);
    image->addChild(QString(), QString(), TPmvFrame::Make(UnitsRelative, 0.5, 0.5, 1, 1), ClipRecord(), holder);
    design->SaveFileTo(folder + QStringLiteral("/Plate.ppl"));
}

// The pack layout: the first hole framed by the plate (fill 0, pose 1), the
// second the bare pose-2 picture (fill 1), and the subject's name.
void SavePackTemplate(const QString& folder) {
    auto design = NewDesignTemplate(DesignKindPackLayout);
    design->Description = QStringLiteral("Item");
    const auto image = design->GetImage(true);
    MeasuredSize size;
    size.units = UnitsInch;
    size.width = kPaperWidth;
    size.height = kPaperHeight;
    image->setSize(size);
    for (int i = 0; i < 2; ++i) {
        auto holder = Holder::make();
        HolderPlacement placement;
        placement.fitMode = FillFill;
        holder->setPlacement(placement);
        holder->setNamedValue(QStringLiteral("fill"), Variant::FromI2(static_cast<std::int16_t>(i)));
        holder->setNamedValue(QStringLiteral("poses"), Variant::FromBstr(QString::number(i + 1)));
        image->addChild(QString(), QString(), InchFrame(kHoles[i]), ClipRecord(), holder);
    }
    auto text = Text::make();
    TextFormat face;
    face.mask = TextFormat::MaskFace;
    std::memcpy(face.face, u"Liberation Sans", sizeof u"Liberation Sans");
    text->insertFormat(face);
    text->setText(QStringLiteral("@name"));
    TextLayoutSettings layout;
    layout.fitToFrame = true;
    text->setLayout(layout);
    image->addChild(QString(), QString(), InchFrame(kText), ClipRecord(), text);
    design->SaveFileTo(folder + QStringLiteral("/Item.plt"));
}

void PrepareData(unsigned port) {
    if (!g.files.isValid())
        throw std::runtime_error("no temporary folder");
    g.jpeg[0] = encodeJpeg(MakeTexturedPicture(kPictureWidth, kPictureHeight), kDpi, kDpi, kJpegQuality);
    g.jpeg[1] = encodeJpeg(MakeBandedPicture(kPictureWidth, kPictureHeight), kDpi, kDpi, kJpegQuality);
    for (int i = 0; i < 2; ++i) {
        QFile file(g.files.filePath(QStringLiteral("photo%1.jpg").arg(i + 1)));
        if (!file.open(QIODevice::WriteOnly) || file.write(g.jpeg[i]) != g.jpeg[i].size())
            throw std::runtime_error("the pictures were not written");
    }
    g.connection = MakeBenchDatabase(port, kDatabase, true);
    sql::Server& c = *g.connection;
    const QByteArray job = QByteArray::number(g.job = AddBenchJob(c, kJobKey));
    const QByteArray folder = g.files.path().toUtf8();
    c.Execute("INSERT INTO Subjects (SubjectID,JobID,SubjectKey) VALUES (1," + job + ",'S1')");
    c.Execute("INSERT INTO Images (ImageID,JobID,ImageKey,Type,Number,Path,Filename) VALUES (1," + job +
              ",'PHOTO1',-1,1,'" + folder + "','photo1.jpg'),(2," + job + ",'PHOTO2',-1,2,'" + folder +
              "','photo2.jpg')");
    c.Execute("INSERT INTO ImageMatches (ImageID,SubjectID) VALUES (1,1),(2,1)");
    // The job's pictures are in the sRGB working space, as the bound's are.
    c.Execute("INSERT INTO ImageDefaultColors (JobID,ImageType,ColorSpace) VALUES (" + job + ",-1," +
              QByteArray::number(kWorkingSpaceSrgb) + ")");
    c.Execute("INSERT INTO ImagePoses (ImageID,SubjectID,Pose) VALUES (1,1,'1'),(2,1,'2')");
    SavePlateTemplate(g.files.path());
    SavePackTemplate(g.files.path());
}

// The job's catalogue scans the templates' folder.
void ScanTemplates() {
    CTemplateDesigns* designs = CTemplateDesigns::Of(g.document->GetDesigns());
    if (!designs)
        throw std::runtime_error("the job has no template catalogue");
    designs->AddFolders({g.files.path()});
    if (!g.document->HasPack(QStringLiteral("Item")) || !g.document->HasPlateLayout(QStringLiteral("Plate")))
        throw std::runtime_error("the templates were not found");
}

QImage WhitePage() {
    QImage page(qRound(kPaperWidth * kDpi), qRound(kPaperHeight * kDpi), QImage::Format_ARGB32_Premultiplied);
    page.fill(Qt::white);
    return page;
}

MeasuredSize Paper() {
    MeasuredSize paper;
    paper.units = UnitsInch;
    paper.width = kPaperWidth;
    paper.height = kPaperHeight;
    return paper;
}

// Ours: the subject's package page printed into the bitmap.
void PrintNewPage(QImage& target) {
    const auto scope = CPage::MakeFinalImageModeScope(g.document, FinalImageFromFileCached);
    CPacks* packs = g.document->GetPacks();
    CPackPageItem page(g.document, QStringLiteral("1"), ObjectRef{}, PackPose{}, QString(),
                       packs->GetPack(PackRef{-1, QStringLiteral("Item")}),
                       packs->GetPlateLayout(PackRef{-1, QStringLiteral("Plate")}), OrderItemTexts{}, 0);
    RenderTarget onTarget(target, kDpi, kDpi);
    ThePrinterDevice device(onTarget, 0);
    RenderPageToBitmapDC(device, Rect{0, 0, target.width(), target.height()}, page, Paper(), false, nullptr);
}

void BoundRender(TurboDecoder (&decoders)[2], QImage& target, const CmsTransform& transform) {
    for (int i = 0; i < 2; ++i)
        decoders[i].Decode(g.jpeg[i]);
    target.fill(Qt::white);
    {
        QPainter p(&target);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        for (int i = 0; i < 2; ++i) {
            const QRect to = PictureRect(kHoles[i]);
            p.setClipRect(Pixels(kHoles[i]));
            p.drawImage(to.topLeft(),
                        decoders[i].Image().scaled(to.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        }
    }
    transform.Run(target);
}

double ShareOff(const QImage& a, const QImage& b, const QRect& excluded) {
    if (a.size() != b.size())
        return 1;
    long long off = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* ra = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* rb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            if (excluded.contains(x, y))
                continue;
            if (std::abs(qRed(ra[x]) - qRed(rb[x])) > kLevels || std::abs(qGreen(ra[x]) - qGreen(rb[x])) > kLevels ||
                std::abs(qBlue(ra[x]) - qBlue(rb[x])) > kLevels)
                ++off;
        }
    }
    return double(off) / (double(a.width()) * a.height());
}

void BM_ItemPageToBitmapVsTurboQPainterCms(benchmark::State& state) {
    // The pages' parts are in the program's sRGB working space.
    const CmsTransform transform(MakeWorkingSpaceProfile(WorkingSpaceDefinitionOf(kWorkingSpaceSrgb)),
                                 ProfileBytes(kAdobe));
    TurboDecoder decoders[2] = {{kPictureWidth, kPictureHeight}, {kPictureWidth, kPictureHeight}};
    QImage oursPage = WhitePage();
    QImage boundPage = WhitePage();
    try {
        PrintNewPage(oursPage);
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
        return;
    }
    BoundRender(decoders, boundPage, transform);
    if (ShareOff(oursPage, boundPage, Pixels(kText)) > kPixelShare) {
        state.SkipWithError("the page and its bound made different pixels");
        return;
    }
    SideBySide pair(state);
    for (auto _ : state) {
        pair.Ours([&] { PrintNewPage(oursPage); });
        pair.Bound([&] { BoundRender(decoders, boundPage, transform); });
    }
}

} // namespace

BENCHMARK(BM_ItemPageToBitmapVsTurboQPainterCms)->Unit(benchmark::kMillisecond)->UseManualTime();

int main(int argc, char** argv) {
    return RunOnBenchServer(
            argc, argv,
            [](unsigned port) {
                RegisterTemplateCatalogue();
                QSettings::setDefaultFormat(QSettings::IniFormat);
                QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, g.files.path());
                PrepareData(port);
                ColorManagementSettings::SetEnabled(true);
                SetPrintOutput(std::make_shared<AdobeOutput>());
                CTheDocument document{std::shared_ptr<CTheDocumentImpl>()};
                g.document = &document;
                g.backend = InstallBenchJob(document, g.connection, g.job, kJobKey);
                ScanTemplates();
                benchmark::RunSpecifiedBenchmarks();
                benchmark::Shutdown();
                SetPrintOutput(nullptr);
                document.SetBackend(nullptr);
                g.backend.reset();
                g.document = nullptr;
            },
            [] {
                g.backend.reset();
                g.connection.reset();
            });
}
