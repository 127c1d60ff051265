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
// Both decode the pictures whole: a package page asks for no covering size
// (only composite pages decode at the DCT scale that covers their holes),
// and the check tells the scales apart, since the textured picture decoded
// at half scale and drawn scaled differs on 3 % of the page.
#include "base/sql/MySql.h"
#include "base/sql/Server.h"
#include "bench/BenchJob.h"
#include "bench/BenchServer.h"
#include "bench/PrintedPages.h"
#include "bench/SideBySide.h"
#include "document/TheDocument.h"
#include "imaging/design/Composite.h"
#include "imaging/design/Holders.h"
#include "imaging/drawing/RenderTarget.h"
#include "pages/FinalImages.h"
#include "pages/pack/PackPageItem.h"
#include "pages/PageRendering.h"
#include "render/RenderDevices.h"
#include "templates/DesignKinds.h"
#include "templates/Designs.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <stdexcept>

namespace {

using namespace pmvImage;
using namespace benchprint;

const char* const kDatabase = "quenvar_bench_item_page";
const char* const kJobKey = "BENCHITM";

struct Context {
    std::shared_ptr<sql::MySql> connection;
    std::shared_ptr<BenchBackend> backend;
    CTheDocument* document = nullptr;
    int job = 0;
    QTemporaryDir files;
    PagePictures pictures;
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
    AddPageParts(design->GetImage(true), QStringLiteral("@name"), [](Holder& holder, int i) {
        holder.setNamedValue(QStringLiteral("fill"), Variant::FromI2(static_cast<std::int16_t>(i)));
        holder.setNamedValue(QStringLiteral("poses"), Variant::FromBstr(QString::number(i + 1)));
    });
    design->SaveFileTo(folder + QStringLiteral("/Item.plt"));
}

void PrepareData(unsigned port) {
    if (!g.files.isValid())
        throw std::runtime_error("no temporary folder");
    g.pictures.WriteInto(g.files.path());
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

void BM_ItemPageToBitmapVsTurboQPainterCms(benchmark::State& state) {
    const std::unique_ptr<CmsTransform> transform = MakeAdobeTransform();
    BoundPage bound(g.pictures, *transform);
    QImage oursPage = WhitePage();
    QImage boundPage = WhitePage();
    try {
        PrintNewPage(oursPage);
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
        return;
    }
    bound.Render(boundPage);
    if (!SamePixels(oursPage, boundPage)) {
        state.SkipWithError("the page and its bound made different pixels");
        return;
    }
    SideBySide pair(state);
    for (auto _ : state) {
        pair.Ours([&] { PrintNewPage(oursPage); });
        pair.Bound([&] { bound.Render(boundPage); });
    }
}

} // namespace

BENCHMARK(BM_ItemPageToBitmapVsTurboQPainterCms)->Unit(benchmark::kMillisecond)->UseManualTime();

int main(int argc, char** argv) {
    return RunOnBenchServer(
            argc, argv,
            [](unsigned port) {
                RegisterTemplateCatalogue();
                const PrintSetup setup(g.files.path(), std::make_shared<AdobeOutput>());
                PrepareData(port);
                RunBenchmarksInDocument(g.backend, g.connection, g.job, kJobKey, g.document, ScanTemplates);
            },
            [] {
                g.backend.reset();
                g.connection.reset();
            });
}
