// The first preview draft of the Orders screen beside its lower bound, on
// a database of its own on the bench server: order items whose package is
// one 8 x 10 in page of a pack layout with four holes, each showing one of
// the item's subject's four pose pictures from the thumbnails stored in the
// job. The engine has the job open in its job cache (as after the first item
// shown); each iteration shows the item of a subject not shown before in a
// new preview pane (its page cache empty): from SetSelection, through the
// first idle pass that builds the page, to the pane painted into a QImage.
// Against the same four stored thumbnails read by one prepared SELECT
// through Connector/C, decoded by TurboJPEG in memory and drawn by QPainter
// into the holes' rectangles. Both are checked first by the colour at each
// hole's centre; the statements of one draft are counted (Com_select).
#include "bench/OrdersPreviewBench.h"

#include "base/Globals.h"
#include "base/SearchLists.h"
#include "base/sql/MySql.h"
#include "base/sql/Result.h"
#include "base/sql/Value.h"
#include "base/sql/Server.h"
#include "bench/BenchJob.h"
#include "bench/BenchWorkload.h"
#include "bench/SideBySide.h"
#include "bench/ThumbnailBound.h"
#include "bench/TurboJpeg.h"
#include "imaging/design/Composite.h"
#include "imaging/design/Holders.h"
#include "orders/engine/Quenvar.h"
#include "orders/ui/screen/QuenvarPreviewView.h"
#include "templates/DesignKinds.h"
#include "templates/DesignTemplate.h"
#include "templates/Designs.h"

#include <benchmark/benchmark.h>
#include <mysql.h>

#include <QBuffer>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace {

using namespace pmvImage;

const char* const kDatabase = "quenvar_bench_orders_preview";
const char* const kJobKey = "BENCHPVW";
// The drafts shown: one for the check (the job's first), one whose
// statements are counted, one for each timed iteration.
const int kDrafts = BenchSize(42, 5);
// A draft reads the thumbnails of the job's next 16 pictures with its own;
// the drafts show every fourth subject, so that each reads its pictures.
constexpr int kSubjectStride = 4;
const int kSubjects = kDrafts * kSubjectStride;
constexpr int kHoleCount = 4;
constexpr double kPageWidth = 8;
constexpr double kPageHeight = 10;
// Portrait thumbnails of the holes' proportions, so that each fills its
// hole exactly.
constexpr int kThumbWidth = 240;
constexpr int kThumbHeight = 320;
const QSize kPane(1000, 400);

struct Hole {
    double cx, cy, w, h; // inches on the page
};
constexpr Hole kHoles[kHoleCount] = {
        {2.05, 2.55, 3.6, 4.8}, {5.95, 2.55, 3.6, 4.8}, {2.05, 7.45, 3.6, 4.8}, {5.95, 7.45, 3.6, 4.8}};

struct Globals {
    QTemporaryDir templates;
    QStringList savedFolders;
    std::shared_ptr<sql::MySql> connection;
    std::unique_ptr<CQuenvar> engine;
    QByteArray thumbnails[kHoleCount];
    QRgb colours[kHoleCount] = {};
} g;

QRgb PoseColour(int pose) {
    return QColor::fromHsv((pose * 83) % 360, 190, 110 + pose * 30).rgb();
}

QByteArray Thumbnail(QRgb colour) {
    return TexturedThumbnail(colour, kThumbWidth, kThumbHeight);
}

// The pack layout "Four": hole i shows the bare picture of pose i + 1 (fill
// 1), filled.
void SavePackLayout(const QString& folder) {
    auto design = NewDesignTemplate(DesignKindPackLayout);
    design->Description = QStringLiteral("Four");
    const auto page = design->GetImage(true);
    MeasuredSize size;
    size.units = UnitsInch;
    size.width = kPageWidth;
    size.height = kPageHeight;
    page->setSize(size);
    for (int i = 0; i < kHoleCount; ++i) {
        auto holder = Holder::make();
        HolderPlacement placement;
        placement.fitMode = FillFill;
        holder->setPlacement(placement);
        holder->setNamedValue(QStringLiteral("fill"), Variant::FromI2(1));
        holder->setNamedValue(QStringLiteral("poses"), Variant::FromBstr(QString::number(i + 1)));
        const Hole& h = kHoles[i];
        page->addChild(QString(), QString(), TPmvFrame::Make(UnitsInch, h.cx, h.cy, h.w, h.h), ClipRecord(), holder);
    }
    design->SaveFileTo(folder + QStringLiteral("/Four.plt"));
}

// The image id of a subject's pose (both from 0).
int PoseImageId(int subject, int pose) {
    return subject * kHoleCount + pose + 1;
}

// Subject s (id s + 1) has the pose pictures of its own, with the same
// thumbnail for the same pose, and order s + 1 holds its item s + 1 of one
// component s + 1 of the pack layout "Four".
void SeedJob(sql::Server& c) {
    const QByteArray job = QByteArray::number(AddBenchJob(c, kJobKey));
    for (int i = 0; i < kHoleCount; ++i) {
        g.colours[i] = PoseColour(i);
        g.thumbnails[i] = Thumbnail(g.colours[i]);
    }
    c.Execute("INSERT INTO Offers (OfferID,OfferKey,Description) VALUES (1,'OFF','Offer')");
    c.Execute("INSERT INTO Packages (PackageID,OfferID,PackageKey,Code,Name) VALUES (1,1,'PK1','P1','Four poses')");
    c.Execute("INSERT INTO Products (ProductID,ProductKey,Code,Description,Type,Target) VALUES "
              "(1,'PR1','T','Template',1,0)");
    c.Execute("INSERT INTO Customers (CustomerID,CustomerKey,Lastname,Firstname) VALUES (1,'C1','Lane','Pat')");
    for (int s = 0; s < kSubjects; ++s) {
        const QByteArray id = QByteArray::number(s + 1);
        c.Execute("INSERT INTO Subjects (SubjectID,JobID,SubjectKey) VALUES (" + id + "," + job + ",'S" + id + "')");
        for (int i = 0; i < kHoleCount; ++i) {
            const QByteArray image = QByteArray::number(PoseImageId(s, i));
            c.Execute("INSERT INTO Images (ImageID,JobID,ImageKey,Type,Number) VALUES (" + image + "," + job +
                      ",'POSE" + image + "',-1," + image + ")");
            c.Execute("INSERT INTO ImageBitmaps (ImageID,Thumbnail) VALUES (" + image + ",X'" +
                      g.thumbnails[i].toHex() + "')");
            c.Execute("INSERT INTO ImageMatches (ImageID,SubjectID) VALUES (" + image + "," + id + ")");
            c.Execute("INSERT INTO ImagePoses (ImageID,SubjectID,Pose) VALUES (" + image + "," + id + ",'" +
                      QByteArray::number(i + 1) + "')");
        }
        c.Execute("INSERT INTO Orders (OrderID,OrderKey,OrderCreated,OrderDate,Source,JobID,CustomerID,Lastname,"
                  "Firstname,Paid) VALUES (" +
                  id + ",'O" + id + "','2026-05-04 10:00:00','2026-05-04',2," + job + ",1,'Lane','Pat',1)");
        c.Execute(
                "INSERT INTO OrderItems (OrderItemID,OrderID,OrderItemKey,SubjectID,JobID,PackageID,Copies) VALUES (" +
                id + "," + id + ",'I" + id + "'," + id + "," + job + ",1,1)");
        c.Execute("INSERT INTO OrderComponents (OrderComponentID,OrderItemID,ProductID,TemplateCode,Copies,Status) "
                  "VALUES (" +
                  id + "," + id + ",1,'Four',1,1)");
    }
}

// Where a preview draws the page laid out at pageRect: inside the frame's
// margin (4 % of the smaller side, at most half a dialog unit).
QRectF PageContent(const QRect& pageRect) {
    const int margin = std::min(int(std::min(pageRect.height() * 0.04, pageRect.width() * 0.04)),
                                int(SystemDialogBaseUnits().width * 2 * 0.25));
    const QRectF inner = QRectF(pageRect.adjusted(0, 0, 1, 1)).adjusted(margin, margin, -margin, -margin);
    const double scale = std::min(inner.width() / kPageWidth, inner.height() / kPageHeight);
    QRectF content(0, 0, kPageWidth * scale, kPageHeight * scale);
    content.moveCenter(inner.center());
    return content;
}

// The hole's rectangle in the pane.
QRect HoleRect(const QRectF& content, const Hole& h) {
    const double scale = content.width() / kPageWidth;
    return QRectF(content.left() + (h.cx - h.w / 2) * scale, content.top() + (h.cy - h.h / 2) * scale, h.w * scale,
                  h.h * scale)
            .toRect();
}

// Ours: the draft's subject's item selected, one idle pass, the pane
// painted.
void ShowItem(CQuenvarPreviewView& view, int draft, QImage& pane) {
    g.engine->SetSelection({}, {QString::number(draft * kSubjectStride + 1)});
    view.OnIdlePass();
    view.PaintTo(pane);
}

// The raw side: one prepared SELECT of the four thumbnails, TurboJPEG and
// QPainter into the holes' rectangles of the pane.
struct Bound {
    ThumbnailStatement statement{g.connection->Handle(),
                                 "SELECT ImageID,Thumbnail FROM ImageBitmaps WHERE ImageID IN (?,?,?,?)"};
    TurboDecoder decoder{kThumbWidth, kThumbHeight};

    void Draw(QImage& pane, int draft, const QRectF& content) {
        const int subject = draft * kSubjectStride;
        static_assert(kHoleCount == 4, "one parameter a hole");
        pane.fill(QColor(192, 192, 192));
        QPainter painter(&pane);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        statement.ForEachRow(
                {PoseImageId(subject, 0), PoseImageId(subject, 1), PoseImageId(subject, 2), PoseImageId(subject, 3)},
                [&](std::int32_t id, const QByteArray& jpeg) {
                    const int pose = id - PoseImageId(subject, 0);
                    if (pose < 0 || pose >= kHoleCount || !decoder.Decode(jpeg))
                        throw std::runtime_error("thumbnail not decoded");
                    painter.drawImage(HoleRect(content, kHoles[pose]), decoder.Image());
                });
    }
};

// The mean colour of the 8 x 8 pixels around the rectangle's centre.
QRgb CentreColour(const QImage& pane, const QRect& rect) {
    return MeanColourAround(pane, rect.center(), 4);
}

// Every hole's centre shows its pose's colour.
bool HolesShowPoses(const QImage& pane, const QRectF& content) {
    for (int i = 0; i < kHoleCount; ++i)
        if (!NearColour(CentreColour(pane, HoleRect(content, kHoles[i])), g.colours[i]))
            return false;
    return true;
}

int SessionCounter(const char* name) {
    auto rows = g.connection->Execute(QByteArray("SHOW SESSION STATUS LIKE '") + name + "'");
    sql::Value value;
    return rows->Next() && rows->Get(1, &value) ? value.ToInt() : -1;
}

// A pane of the Orders screen's preview size with no item shown.
std::unique_ptr<CQuenvarPreviewView> NewPane() {
    g.engine->SetSelection({}, {});
    auto view = std::make_unique<CQuenvarPreviewView>(*g.engine, false);
    view->resize(kPane);
    return view;
}

void BM_FirstPreviewDraftVsSelectTurboQPainter(benchmark::State& state) {
    Bound bound;
    QImage ours(kPane, QImage::Format_RGB32);
    QImage raw(kPane, QImage::Format_RGB32);
    QRectF content;
    {
        auto view = NewPane();
        ShowItem(*view, 0, ours);
        if (view->Pages().size() != 1 || !view->PageError(view->Pages().first().componentKey).isEmpty()) {
            state.SkipWithError("the item's page was not built");
            return;
        }
        content = PageContent(view->Pages().first().rect);
        bound.Draw(raw, 0, content);
        if (!HolesShowPoses(raw, content) || !HolesShowPoses(ours, content)) {
            state.SkipWithError("the two sides drew different holes");
            return;
        }
        view = NewPane();
        const int before = SessionCounter("Com_select");
        ShowItem(*view, 1, ours);
        // SHOW STATUS itself counts no SELECT: the difference is the draft's.
        state.counters["com_select_per_draft"] = SessionCounter("Com_select") - before;
    }
    SideBySide pair(state);
    int draft = 1;
    for (auto _ : state) {
        ++draft;
        auto view = NewPane();
        pair.Ours([&] { ShowItem(*view, draft, ours); });
        view.reset();
        pair.Bound([&] { bound.Draw(raw, draft, content); });
    }
}

BENCHMARK(BM_FirstPreviewDraftVsSelectTurboQPainter)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(kDrafts - 2);

} // namespace

void PreparePreviewBench(unsigned port) {
    if (!g.templates.isValid())
        throw std::runtime_error("no temporary folder");
    SavePackLayout(g.templates.path());
    g.savedFolders = SearchLists::WorkstationFolders(SearchKind::Templates);
    SearchLists::SetWorkstationFolders(SearchKind::Templates, {g.templates.path()});
    g.connection = MakeBenchDatabase(port, kDatabase, true);
    SeedJob(*g.connection);
    g.engine = std::make_unique<CQuenvar>(g.connection);
    g.engine->Start();
    // The job goes into the engine's job cache, as after the first item shown.
    QString error;
    g.engine->GetComponentPage(QStringLiteral("1"), &error);
    if (!error.isEmpty())
        throw std::runtime_error(error.toStdString());
}

void ReleasePreviewBench() {
    g.engine.reset();
    g.connection.reset();
    SearchLists::SetWorkstationFolders(SearchKind::Templates, g.savedFolders);
}
