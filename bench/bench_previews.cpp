// Package page previews beside their lower bound, in one process on a
// private MariaDB server: DrawPagePreview of 50 family and folder package
// pages (preview kind, each page's picture from the thumbnail stored in the
// job) into 160 x 120 cells on a display device. Each iteration builds the
// pages anew on a back-end with empty caches, so every page reads its
// records and decodes its thumbnail. Against reading the same 50 stored
// thumbnails with one prepared SELECT through Connector/C, decoding them with
// TurboJPEG in memory and drawing them with QPainter into the same cells.
// Both sides are checked first to show each picture in its cell (the mean
// colour of the cell's centre), and the statements of one page's preview
// are counted (Com_select).
#include "base/sql/MySql.h"
#include "base/sql/Result.h"
#include "base/sql/Server.h"
#include "base/sql/Value.h"
#include "bench/BenchJob.h"
#include "bench/BenchServer.h"
#include "bench/BenchWorkload.h"
#include "bench/SideBySide.h"
#include "bench/ThumbnailBound.h"
#include "bench/TurboJpeg.h"
#include "document/TheDocument.h"
#include "imaging/design/Composite.h"
#include "imaging/design/Holders.h"
#include "imaging/drawing/RenderTarget.h"
#include "pages/PageRendering.h"
#include "pages/pack/PackPageFamily.h"
#include "pages/pack/PackPageFolder.h"
#include "render/RenderDevices.h"
#include "templates/DesignKinds.h"
#include "templates/DesignTemplate.h"
#include "templates/Designs.h"

#include <QBuffer>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <mysql.h>

#include <cstring>
#include <stdexcept>

namespace {

using namespace pmvImage;

const char* const kDatabase = "quenvar_bench_previews";
const char* const kJobKey = "BENCHPRV";
const int kPages = BenchSize(50, 10);
const int kFamilies = BenchSize(25, 5);
constexpr int kCellWidth = 160;
constexpr int kCellHeight = 120;
constexpr int kColumns = 10;
constexpr int kThumbWidth = 320;
constexpr int kThumbHeight = 240;

struct Globals {
    QTemporaryDir files;
    std::shared_ptr<sql::MySql> connection;
    int job = 0;
    std::vector<QByteArray> thumbnails; // by page
    std::vector<QRgb> colours;          // the picture's main colour, by page
} g;

QRgb PageColour(int page) {
    return QColor::fromHsv((page * 37) % 360, 200, 90 + (page * 53) % 140).rgb();
}

QByteArray Thumbnail(QRgb colour) {
    return TexturedThumbnail(colour, kThumbWidth, kThumbHeight);
}

QRect Cell(int page) {
    return QRect((page % kColumns) * kCellWidth, (page / kColumns) * kCellHeight, kCellWidth, kCellHeight);
}

QImage Sheet() {
    QImage sheet(kColumns * kCellWidth, (kPages / kColumns) * kCellHeight, QImage::Format_RGB32);
    sheet.fill(Qt::black);
    return sheet;
}

void PrepareData(unsigned port) {
    g.connection = MakeBenchDatabase(port, kDatabase, false);
    sql::Server& c = *g.connection;
    const QByteArray job = QByteArray::number(g.job = AddBenchJob(c, kJobKey));
    for (int i = 0; i < kPages; ++i) {
        const QByteArray id = QByteArray::number(i + 1);
        g.colours.push_back(PageColour(i));
        g.thumbnails.push_back(Thumbnail(g.colours.back()));
        c.Execute("INSERT INTO Images (ImageID,JobID,ImageKey,Type,Number) VALUES (" + id + "," + job + ",'IMG" + id +
                  "',-1," + id + ")");
        c.Execute("INSERT INTO ImageBitmaps (ImageID,Thumbnail) VALUES (" + id + ",X'" + g.thumbnails.back().toHex() +
                  "')");
    }
    for (int i = 0; i < kFamilies; ++i) {
        const QByteArray folder = QByteArray::number(1000 + i);
        const QByteArray family = QByteArray::number(2000 + i);
        c.Execute("INSERT INTO Folders (FolderID,JobID,FolderKey,Name) VALUES (" + folder + "," + job + ",'F" + folder +
                  "','Class " + folder + "')");
        c.Execute("INSERT INTO Families (FamilyID,JobID,FamilyKey,FolderID,Name) VALUES (" + family + "," + job +
                  ",'M" + family + "'," + folder + ",'Family " + family + "')");
        c.Execute("INSERT INTO ImageMatches (ImageID,FamilyID) VALUES (" + QByteArray::number(i + 1) + "," + family +
                  ")");
        c.Execute("INSERT INTO ImageMatches (ImageID,FolderID) VALUES (" + QByteArray::number(kFamilies + i + 1) + "," +
                  folder + ")");
    }
    // The pack layout: one hole over the whole 4 x 3 in page.
    auto design = NewDesignTemplate(DesignKindPackLayout);
    design->Description = QStringLiteral("Cell");
    const auto page = design->GetImage(true);
    MeasuredSize size;
    size.units = UnitsInch;
    size.width = 4;
    size.height = 3;
    page->setSize(size);
    page->addChild(QStringLiteral("hole"), QString(), TPmvFrame::Make(UnitsRelative, 0.5, 0.5, 1, 1), ClipRecord(),
                   Holder::make());
    design->SaveFileTo(g.files.filePath(QStringLiteral("Cell.plt")));
}

// A document on a back-end with empty caches, the catalogue scanned and
// the pack layout loaded (as a running program has them).
struct FreshJob {
    CTheDocument document{std::shared_ptr<CTheDocumentImpl>()};
    std::shared_ptr<BenchBackend> backend;

    FreshJob() {
        backend = InstallBenchJob(document, g.connection, g.job, kJobKey);
        CTemplateDesigns* designs = CTemplateDesigns::Of(document.GetDesigns());
        designs->AddFolders({g.files.path()});
        designs->PackLayouts().GetDesign(QStringLiteral("Cell"));
        document.GetPacks();
    }
    ~FreshJob() { document.SetBackend(nullptr); }
};

PagePtr MakePage(CTheDocument& document, int page) {
    const CPacks::PackRecord pack = document.GetPacks()->GetPack(PackRef{-1, QStringLiteral("Cell")});
    if (page < kFamilies)
        return std::make_shared<CPackPageFamily>(&document, QString::number(2000 + page), ObjectRef{}, PackPose{},
                                                 QString(), pack, CPacks::PlateLayoutRecord{}, OrderItemTexts{}, 0);
    return std::make_shared<CPackPageFolder>(&document, QString::number(1000 + page - kFamilies), ObjectRef{},
                                             PackPose{}, QString(), pack, CPacks::PlateLayoutRecord{}, OrderItemTexts{},
                                             0);
}

void DrawOurs(CTheDocument& document, QImage& sheet) {
    RenderTarget target(sheet, 96, 96);
    DisplayDevice device(target);
    MeasuredSize own;
    own.units = UnitsInch;
    own.width = own.height = 1;
    for (int i = 0; i < kPages; ++i) {
        const PagePtr page = MakePage(document, i);
        const QRect cell = Cell(i);
        DrawPagePreview(device, Rect{cell.left(), cell.top(), cell.right() + 1, cell.bottom() + 1}, *page, own, false,
                        0, nullptr);
    }
}

// The raw side: one prepared SELECT of the 50 thumbnails, TurboJPEG and
// QPainter.
struct Bound {
    ThumbnailStatement statement{g.connection->Handle(),
                                 "SELECT ImageID,Thumbnail FROM ImageBitmaps WHERE ImageID BETWEEN ? AND ? "
                                 "ORDER BY ImageID"};
    TurboDecoder decoder{kThumbWidth, kThumbHeight};

    void Draw(QImage& sheet) {
        QPainter painter(&sheet);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        statement.ForEachRow({1, kPages}, [&](std::int32_t id, const QByteArray& jpeg) {
            if (!decoder.Decode(jpeg))
                throw std::runtime_error("thumbnail not decoded");
            painter.drawImage(Cell(id - 1), decoder.Image());
        });
    }
};

// The mean colour of the 16 x 16 pixels around the cell's centre.
QRgb CentreColour(const QImage& sheet, int page) {
    return MeanColourAround(sheet, Cell(page).center(), 8);
}

int SessionCounter(const char* name) {
    auto rows = g.connection->Execute(QByteArray("SHOW SESSION STATUS LIKE '") + name + "'");
    sql::Value value;
    return rows->Next() && rows->Get(1, &value) ? value.ToInt() : -1;
}

void BM_PackPreviewsVsSelectTurboQPainter(benchmark::State& state) {
    Bound bound;
    {
        FreshJob job;
        QImage ours = Sheet();
        QImage raw = Sheet();
        const int before = SessionCounter("Com_select");
        DrawOurs(job.document, ours);
        const int selects = SessionCounter("Com_select") - before - 1; // less the counter's own
        bound.Draw(raw);
        for (int i = 0; i < kPages; ++i) {
            const QRgb picture = CentreColour(raw, i);
            if (!NearColour(picture, g.colours[static_cast<std::size_t>(i)]) ||
                !NearColour(CentreColour(ours, i), picture)) {
                state.SkipWithError("the two sides drew different cells");
                return;
            }
        }
        state.counters["com_select_per_page"] = double(selects) / kPages;
    }
    {
        SideBySide pair(state);
        for (auto _ : state) {
            QImage ours = Sheet();
            QImage raw = Sheet();
            auto job = std::make_unique<FreshJob>();
            pair.Ours([&] { DrawOurs(job->document, ours); });
            job.reset();
            pair.Bound([&] { bound.Draw(raw); });
        }
    }
    state.SetItemsProcessed(state.iterations() * kPages);
}

BENCHMARK(BM_PackPreviewsVsSelectTurboQPainter)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace

int main(int argc, char** argv) {
    return RunOnBenchServer(
            argc, argv,
            [](unsigned port) {
                RegisterTemplateCatalogue();
                PrepareData(port);
                benchmark::RunSpecifiedBenchmarks();
                benchmark::Shutdown();
            },
            [] { g.connection.reset(); });
}
