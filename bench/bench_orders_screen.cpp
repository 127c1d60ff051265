// The order queue's refill beside its lower bound, timed in the same
// iterations on a private MariaDB server seeded with 5,000 paid online
// orders of 3 items each (one item in ten a composite) over 20 jobs. The
// tree is loaded and sorted (keys job/{name}, order/{date}) before timing;
// each iteration refills a new queue view, which builds every row, and
// paints its grid into an image of the grid's size, against a row model of
// the same sorted tree (a plain vector of the rows' texts and colours) with
// the rows that show drawn in one QPainter pass into an image of that size.
// Both are checked first to hold the same texts. The first preview draft's
// pair is OrdersPreviewBench.cpp.
#include "base/sql/MySql.h"
#include "base/sql/Result.h"
#include "base/sql/Value.h"
#include "base/sql/Server.h"
#include "bench/BenchJob.h"
#include "bench/BenchServer.h"
#include "bench/BenchWorkload.h"
#include "bench/OrdersPreviewBench.h"
#include "bench/SideBySide.h"
#include "orders/engine/Quenvar.h"
#include "orders/engine/QuenvarSettings.h"
#include "orders/ui/screen/QuenvarQueueView.h"
#include "controls/grid/GridCtrl.h"
#include "templates/Designs.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QStringBuilder>

#include <cstdio>
#include <memory>

namespace {

const int kJobs = BenchSize(20, 5);
const int kOrders = BenchSize(5000, 500);
constexpr int kItemsPerOrder = 3;
const char* const kDatabase = "quenvar_bench_orders_screen";

std::shared_ptr<sql::MySql> g_connection;
std::unique_ptr<CQuenvar> g_engine;

QByteArray Number(int value) {
    return QByteArray::number(value);
}

void PrepareData(unsigned port) {
    g_connection = MakeBenchDatabase(port, kDatabase, false);
    sql::Server& c = *g_connection;
    c.Execute("INSERT INTO Jobs (JobID,JobKey,Name) SELECT seq,CONCAT('JOB',seq),CONCAT('Job ',seq) "
              "FROM seq_1_to_" +
              Number(kJobs));
    c.Execute("INSERT INTO CompositePages (CompositePageKey,JobID,Description) SELECT 'CP1',seq,"
              "CONCAT('Class ',seq) FROM seq_1_to_" +
              Number(kJobs));
    c.Execute("INSERT INTO Offers (OfferID,OfferKey,Description) VALUES (1,'OFF','Offer')");
    c.Execute("INSERT INTO Packages (PackageID,OfferID,PackageKey,Code,Name) VALUES (1,1,'PK1','P1','Package 1'),"
              "(2,1,'PK2','P2','Composite 2')");
    c.Execute("INSERT INTO Products (ProductID,ProductKey,Code,Description,Type) VALUES (1,'PR1','T','Template',1),"
              "(2,'PR2','C','Composite',2)");
    c.Execute("INSERT INTO Customers (CustomerID,CustomerKey,Lastname,Firstname) SELECT seq,CONCAT('C',seq),"
              "CONCAT('Buyer ',seq),'Pat' FROM seq_1_to_" +
              Number(kOrders));
    c.Execute("INSERT INTO Orders (OrderID,OrderKey,OrderCreated,OrderDate,Source,JobID,CustomerID,Lastname,"
              "Firstname,Notes,Paid) SELECT seq,CONCAT('O',seq),'2026-05-04 10:00:00'+INTERVAL seq MINUTE,"
              "'2026-05-04',2,1+seq%" +
              Number(kJobs) + ",seq,CONCAT('Buyer ',seq),'Pat',IF(seq%5=0,'Please hurry',NULL),1 FROM seq_1_to_" +
              Number(kOrders));
    c.Execute("INSERT INTO OrderItems (OrderItemID,OrderID,OrderItemKey,JobID,PackageID,PackageQualifier,Copies) "
              "SELECT (o.seq-1)*" +
              Number(kItemsPerOrder) + "+i.seq,o.seq,CONCAT('I',o.seq,'-',i.seq),1+o.seq%" + Number(kJobs) +
              ",IF(((o.seq-1)*" + Number(kItemsPerOrder) + "+i.seq)%10=0,2,1),IF(((o.seq-1)*" + Number(kItemsPerOrder) +
              "+i.seq)%10=0,'<composite>CP1</composite>',NULL),1 FROM seq_1_to_" + Number(kOrders) +
              " o JOIN seq_1_to_" + Number(kItemsPerOrder) + " i");
    c.Execute("INSERT INTO OrderComponents (OrderComponentID,OrderItemID,ProductID,Copies,Status) SELECT "
              "OrderItemID,OrderItemID,PackageID,1,1 FROM OrderItems");
    c.Execute("ANALYZE TABLE Orders,OrderItems,OrderComponents");

    QuenvarSortKeys keys;
    keys.keys[0] = {QuenvarSortJob, "{name}", true};
    keys.keys[1] = {QuenvarSortOrder, "{date}", true};
    g_engine = std::make_unique<CQuenvar>(g_connection);
    g_engine->SetSort(keys);
    g_engine->Start(); // the first refresh loads the tree
    g_engine->SortItems();
}

// The bound's layout, read from a queue view before timing: what a bare
// table of the same columns is given.
struct TableLayout {
    int columnLeft[4] = {};
    int columnWidth[4] = {};
    int firstRowTop = 0;
    int groupHeight = 0;
    int itemHeight = 0;
    QFont font;
    QFont boldFont;
};

// One row of the bound's row model: its three texts, colours, and whether
// it is a job or order row (bold, the group height).
struct ModelRow {
    QString texts[3];
    QColor text;
    QColor background;
    bool group = false;
};

TableLayout LayoutOf(CQuenvarQueueView& view) {
    CGridCtrl& grid = view.Grid();
    TableLayout layout;
    for (int column = 0, left = 0; column < 4; ++column) {
        layout.columnLeft[column] = left;
        layout.columnWidth[column] = grid.GetColumnWidth(column);
        left += layout.columnWidth[column];
    }
    layout.firstRowTop = grid.GetRowHeight(0);
    for (int row = 1; row < grid.GetRowCount() && (!layout.groupHeight || !layout.itemHeight); ++row) {
        (grid.GetItemText(row, 2).isEmpty() ? layout.itemHeight : layout.groupHeight) = grid.GetRowHeight(row);
    }
    layout.font = grid.font();
    layout.boldFont = layout.font;
    layout.boldFont.setBold(true);
    return layout;
}

QString JoinedNames(const QString& first, const QString& second) {
    const QString head = first.trimmed();
    return head.isEmpty() ? second.trimmed() : head % QLatin1String(", ") % second.trimmed();
}

// What the bound reads besides the tree, made before timing as the engine
// makes its own when it loads a tree or first asks: the tree's entries
// hashed by key, the composite pages' descriptions by job.
struct TreeLookups {
    QHash<QString, const QuenvarOrderEntry*> orders;
    QHash<QString, const QuenvarItemEntry*> items;
    QHash<int, QString> composites;
};

// The row model of the sorted tree: a job row where the job changes, an
// order row where the order changes, and a row per item, with the texts
// and colours the queue shows.
std::vector<ModelRow> BuildRowModel(const CQuenvar& engine, const TreeLookups& lookups) {
    std::vector<ModelRow> rows;
    rows.reserve(size_t(lookups.items.size() + lookups.orders.size() + 64));
    int jobId = -1;
    const QString* orderKey = nullptr;
    const QLocale locale = QLocale::system();
    for (const QString& itemKey : engine.SortedItemKeys()) {
        const QuenvarItemEntry& entry = *lookups.items.value(itemKey);
        const QuenvarOrderEntry& order = *lookups.orders.value(entry.OrderKey);
        if (order.JobID != jobId) {
            jobId = order.JobID;
            ModelRow& row = rows.emplace_back();
            row.texts[0] = order.Order.JobName;
            row.text = QColor(64, 64, 64);
            row.background = Qt::white;
            row.group = true;
        }
        if (!orderKey || *orderKey != entry.OrderKey) {
            orderKey = &entry.OrderKey;
            ModelRow& row = rows.emplace_back();
            row.texts[0] = QLatin1Char('#') % order.Order.OrderKey % QLatin1Char(' ') %
                           locale.toString(order.Order.OrderDate, QLocale::ShortFormat) % QLatin1String(" - ") %
                           order.Order.JobName;
            const QString customer = JoinedNames(order.Address.Lastname, order.Address.Firstname);
            const QString delivery = JoinedNames(order.Order.Lastname, order.Order.Firstname);
            if (!delivery.isEmpty() && delivery != customer)
                row.texts[1] = order.Address.CustomerKey % QLatin1String(": ") % customer % QLatin1String(" (") %
                               delivery % QLatin1Char(')');
            else
                row.texts[1] = order.Address.CustomerKey % QLatin1String(": ") % customer;
            const bool held = order.NeedsRetouching || order.NotesUnread();
            QStringList reasons;
            if (order.NeedsRetouching)
                reasons << QStringLiteral("Requires Retouching");
            if (order.NotesUnread())
                reasons << QStringLiteral("Read Notes");
            else if (order.HasNotes())
                reasons << QStringLiteral("Notes");
            const QString messages = reasons.join(QLatin1String(", "));
            row.texts[2] = held ? QString(QLatin1String("Held:  ") % messages) : messages;
            row.text = held ? QColor(255, 220, 0) : QColor(220, 220, 220);
            row.background = order.IsActive() ? QColor(Qt::black) : QColor(32, 32, 128);
            row.group = true;
        }
        const QuenvarItem& item = entry.Item;
        ModelRow& row = rows.emplace_back();
        const QString composite = entry.CompositeQualifier.isEmpty()
                                          ? QString()
                                          : QLatin1String(" - ") % lookups.composites.value(order.JobID);
        const QString copies = item.Copies > 1 ? QLatin1String(" x") % QString::number(item.Copies) : QString();
        const QString object =
                item.ObjectName.isEmpty() ? QString() : QLatin1String(" (") % item.ObjectName % QLatin1Char(')');
        row.texts[0] = item.PackageCode % QLatin1String(": ") % item.PackageName % composite % copies %
                       QLatin1String(" - ") % itemKey % object;
        row.text = Qt::white;
        row.background = order.IsActive() ? QColor(Qt::black) : QColor(32, 32, 128);
    }
    return rows;
}

// The rows that fit the image drawn in one QPainter pass: each cell's
// background and text.
void PaintVisibleRows(const std::vector<ModelRow>& rows, const TableLayout& layout, QImage& image) {
    image.fill(Qt::white);
    QPainter painter(&image);
    int top = layout.firstRowTop;
    for (const ModelRow& row : rows) {
        if (top >= image.height())
            break;
        const int height = row.group ? layout.groupHeight : layout.itemHeight;
        painter.setFont(row.group ? layout.boldFont : layout.font);
        painter.setPen(row.text);
        for (int column = 1; column < 4; ++column) {
            const QRect cell(layout.columnLeft[column], top, layout.columnWidth[column], height);
            painter.fillRect(cell, row.background);
            if (!row.texts[column - 1].isEmpty())
                painter.drawText(cell.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                                 row.texts[column - 1]);
        }
        top += height;
    }
}

TreeLookups MakeLookups(const QuenvarOrderTree& tree) {
    TreeLookups lookups;
    for (const auto& [key, order] : tree.orders)
        lookups.orders.insert(key, &order);
    for (const auto& [key, item] : tree.items)
        lookups.items.insert(key, &item);
    auto rows = g_connection->Execute("SELECT JobID,Description FROM CompositePages WHERE CompositePageKey='CP1'");
    sql::Value job, description;
    while (rows->Next()) {
        rows->Get(0, &job);
        rows->Get(1, &description);
        lookups.composites.insert(job.ToInt(), description.ToQString());
    }
    return lookups;
}

// The first difference between the queue's texts and the row model's; empty
// when they hold the same.
QString FirstDifference(CQuenvarQueueView& view, const std::vector<ModelRow>& rows) {
    CGridCtrl& grid = view.Grid();
    if (grid.GetRowCount() - 1 != int(rows.size()) || rows.size() < size_t(kOrders * kItemsPerOrder))
        return QStringLiteral("%1 rows against %2").arg(grid.GetRowCount() - 1).arg(rows.size());
    for (int row = 1; row < grid.GetRowCount(); ++row)
        for (int column = 1; column <= 3; ++column)
            if (grid.GetItemText(row, column) != rows[size_t(row - 1)].texts[column - 1])
                return QStringLiteral("row %1: \"%2\" against \"%3\"")
                        .arg(row)
                        .arg(grid.GetItemText(row, column), rows[size_t(row - 1)].texts[column - 1]);
    return QString();
}

void BM_QueueRefillVsRowModel(benchmark::State& state) {
    const TreeLookups lookups = MakeLookups(g_engine->Tree());
    TableLayout layout;
    QSize size;
    {
        CQuenvarQueueView view(*g_engine);
        view.resize(1200, 800);
        view.Refill();
        layout = LayoutOf(view);
        size = view.Grid().size();
        const QString difference = FirstDifference(view, BuildRowModel(*g_engine, lookups));
        if (!difference.isEmpty()) {
            state.SkipWithError(("the two sides hold different texts: " + difference).toUtf8().constData());
            return;
        }
    }
    QImage ours(size, QImage::Format_RGB32);
    QImage bound(size, QImage::Format_RGB32);
    std::vector<ModelRow> model;
    SideBySide sides(state);
    for (auto _ : state) {
        auto view = std::make_unique<CQuenvarQueueView>(*g_engine);
        view->resize(1200, 800);
        sides.Ours([&] {
            view->Refill();
            view->Grid().render(&ours);
        });
        // Each side's rows are released outside the timing: ours with the
        // view, the bound's before its next fill.
        model = std::vector<ModelRow>();
        sides.Bound([&] {
            model = BuildRowModel(*g_engine, lookups);
            PaintVisibleRows(model, layout, bound);
        });
    }
    state.counters["rows"] = double(g_engine->Tree().orders.size() + g_engine->Tree().items.size());
}

BENCHMARK(BM_QueueRefillVsRowModel)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

// The bench server's run makes the one (offscreen) application.
int main(int argc, char** argv) {
    return RunOnBenchServer(
            argc, argv,
            [](unsigned port) {
                RegisterTemplateCatalogue();
                PrepareData(port);
                PreparePreviewBench(port);
                benchmark::RunSpecifiedBenchmarks();
                benchmark::Shutdown();
            },
            [] {
                ReleasePreviewBench();
                g_engine.reset();
                g_connection.reset();
            });
}
