// An order header printed to a bitmap beside its lower bound, in one process
// on a private MariaDB server: RenderPageToBitmapDC on a printer device whose
// output profile is compatibleWithAdobeRGB1998.icc, at 300 dpi on 8 x 10 in
// paper, of the header of an order of two items whose template has two
// holes ("index" 1 and 2; each item's picture a 24-megapixel JPEG file,
// final kind) and a text. A new page in a new final-image scope every
// iteration, so both pictures are decoded each time. Against decoding the
// two JPEGs with TurboJPEG in memory, drawing them scaled with QPainter and
// one cmsDoTransform over the page's pixels. Both sides are checked first to
// make the same pixels (the text, which the bound does not draw, left out),
// and a second header of the same run to take both pictures from the run's
// final images without decoding them again.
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
#include "pages/OrderPages.h"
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

const char* const kDatabase = "quenvar_bench_pages";
const char* const kJobKey = "BENCHPGS";

struct Context {
    std::shared_ptr<sql::MySql> connection;
    std::shared_ptr<BenchBackend> backend;
    CTheDocument* document = nullptr;
    int job = 0;
    QTemporaryDir files;
    PagePictures pictures;
    std::unique_ptr<CTemplateDesigns> designs;
};
Context g;

void SaveHeaderTemplate(const QString& folder) {
    auto design = NewDesignTemplate(DesignKindOrderHeader);
    design->Description = QStringLiteral("Header");
    AddPageParts(design->GetImage(true), QStringLiteral("Order @key - @name"), [](Holder& holder, int i) {
        holder.setNamedValue(QStringLiteral("index"), Variant::FromBstr(QString::number(i + 1)));
    });
    design->SaveFileTo(folder + QStringLiteral("/Header.oht"));
}

void PrepareData(unsigned port) {
    if (!g.files.isValid())
        throw std::runtime_error("no temporary folder");
    g.pictures.WriteInto(g.files.path());
    g.connection = MakeBenchDatabase(port, kDatabase, true);
    sql::Server& c = *g.connection;
    const QByteArray job = QByteArray::number(g.job = AddBenchJob(c, kJobKey));
    const QByteArray folder = g.files.path().toUtf8();
    c.Execute("INSERT INTO Subjects (SubjectID,JobID,SubjectKey) VALUES (1," + job + ",'S1'),(2," + job + ",'S2')");
    c.Execute("INSERT INTO Images (ImageID,JobID,ImageKey,Type,Number,Path,Filename) VALUES (1," + job +
              ",'PHOTO1',-1,1,'" + folder + "','photo1.jpg'),(2," + job + ",'PHOTO2',-1,2,'" + folder +
              "','photo2.jpg')");
    c.Execute("INSERT INTO Products (ProductID,ProductKey,Code,Type) VALUES (1,'BPR','PR',1)");
    // Orders 1 and 2 show the same two pictures, one in each of their items.
    for (const char* order : {"1", "2"}) {
        const QByteArray o(order);
        c.Execute("INSERT INTO Orders (OrderID,OrderKey,Source,JobID,Firstname,Lastname) VALUES (" + o + ",'O" + o +
                  "',1," + job + ",'Tina','Holder')");
        c.Execute("INSERT INTO OrderItems (OrderItemID,OrderID,OrderItemKey,SubjectID,Copies) VALUES (" + o + "1," + o +
                  ",'I" + o + "1',1,1),(" + o + "2," + o + ",'I" + o + "2',2,1)");
        c.Execute("INSERT INTO OrderComponents (OrderComponentID,OrderItemID,ProductID,Copies) VALUES (" + o + "1," +
                  o + "1,1,1),(" + o + "2," + o + "2,1,1)");
        c.Execute("INSERT INTO OrderComponentImages (OrderComponentID,Sequence,ImageID) VALUES (" + o + "1,1,1),(" + o +
                  "2,1,2)");
    }
    SaveHeaderTemplate(g.files.path());
    g.designs = std::make_unique<CTemplateDesigns>();
    g.designs->AddFolders({g.files.path()});
    if (!g.designs->OrderHeaders().Contains(QStringLiteral("Header")))
        throw std::runtime_error("the header template was not found");
}

// Ours: the header of the order printed into the bitmap.
void PrintHeader(COrderHeaderPage& header, QImage& target) {
    RenderTarget onTarget(target, kDpi, kDpi);
    ThePrinterDevice device(onTarget, 0);
    RenderPageToBitmapDC(device, Rect{0, 0, target.width(), target.height()}, header, Paper(), false, nullptr);
}

void PrintNewHeader(QImage& target) {
    const auto scope = CPage::MakeFinalImageModeScope(g.document, FinalImageFromFileCached);
    COrderHeaderPage header(g.document, QStringLiteral("1"), QStringLiteral("Header"), g.designs.get());
    PrintHeader(header, target);
}

// The pictures the final image of a header shows in its holes.
std::vector<const IImage*> HeldPictures(COrderHeaderPage& header) {
    std::vector<const IImage*> held;
    const auto image = std::dynamic_pointer_cast<Composite>(header.GetImage(PageImageFinal));
    for (int i = 0; image && i < image->childCount(); ++i)
        if (const auto holder = std::dynamic_pointer_cast<Holder>(image->child(i)))
            held.push_back(holder->image().get());
    return held;
}

// A second header of the run takes both pictures from the run's final
// images: the same objects, so nothing is decoded again.
bool SecondHeaderDecodesNothing() {
    const auto scope = CPage::MakeFinalImageModeScope(g.document, FinalImageFromFileCached);
    COrderHeaderPage first(g.document, QStringLiteral("1"), QStringLiteral("Header"), g.designs.get());
    COrderHeaderPage second(g.document, QStringLiteral("2"), QStringLiteral("Header"), g.designs.get());
    const auto a = HeldPictures(first);
    const auto b = HeldPictures(second);
    return a.size() == 2 && a == b && a[0] && a[1] && a[0] != a[1];
}

void BM_OrderHeaderToBitmapVsTurboQPainterCms(benchmark::State& state) {
    const std::unique_ptr<CmsTransform> transform = MakeAdobeTransform();
    BoundPage bound(g.pictures, *transform);
    QImage oursPage = WhitePage();
    QImage boundPage = WhitePage();
    try {
        PrintNewHeader(oursPage);
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
        return;
    }
    bound.Render(boundPage);
    if (!SamePixels(oursPage, boundPage)) {
        state.SkipWithError("the header and its bound made different pixels");
        return;
    }
    if (!SecondHeaderDecodesNothing()) {
        state.SkipWithError("a second header of the run decoded its pictures again");
        return;
    }
    SideBySide pair(state);
    for (auto _ : state) {
        pair.Ours([&] { PrintNewHeader(oursPage); });
        pair.Bound([&] { bound.Render(boundPage); });
    }
}

} // namespace

BENCHMARK(BM_OrderHeaderToBitmapVsTurboQPainterCms)->Unit(benchmark::kMillisecond)->UseManualTime();

int main(int argc, char** argv) {
    return RunOnBenchServer(
            argc, argv,
            [](unsigned port) {
                const PrintSetup setup(g.files.path(), std::make_shared<AdobeOutput>());
                PrepareData(port);
                RunBenchmarksInDocument(g.backend, g.connection, g.job, kJobKey, g.document);
            },
            [] {
                g.designs.reset();
                g.backend.reset();
                g.connection.reset();
            });
}
