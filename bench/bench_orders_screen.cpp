// The order queue's refill beside its lower bound, timed in the same
// iterations on a private MariaDB server seeded with 5,000 paid online
// orders of 3 items each (one item in ten a composite) over 20 jobs. The
// tree is loaded and sorted (keys job/{name}, order/{date}) before timing;
// each iteration refills a new queue view, which builds every row, against
// a bare QTableWidget filled with the same texts, colours and row heights.
// Both are checked first to hold the same texts. The first preview draft's
// pair is OrdersPreviewBench.cpp.
#include "base/sql/MySql.h"
#include "base/sql/Server.h"
#include "bench/BenchJob.h"
#include "bench/BenchServer.h"
#include "bench/BenchWorkload.h"
#include "bench/OrdersPreviewBench.h"
#include "bench/SideBySide.h"
#include "orders/engine/Quenvar.h"
#include "orders/engine/QuenvarSettings.h"
#include "orders/ui/screen/QuenvarQueueView.h"
#include "templates/Designs.h"

#include <benchmark/benchmark.h>

#include <QTableWidget>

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

// One row of the grid as the bound fills it.
struct RowCopy {
    QString texts[3];
    QColor text;
    QColor background;
    int height = 0;
};

std::vector<RowCopy> CopyRows(CQuenvarQueueView& view) {
    std::vector<RowCopy> rows;
    CGridCtrl& grid = view.Grid();
    for (int row = 1; row < grid.GetRowCount(); ++row) {
        RowCopy copy;
        for (int column = 1; column <= 3; ++column)
            copy.texts[column - 1] = grid.GetItemText(row, column);
        copy.text = QColor(220, 220, 220);
        copy.background = Qt::black;
        copy.height = grid.GetRowHeight(row);
        rows.push_back(copy);
    }
    return rows;
}

void FillTable(QTableWidget& table, const std::vector<RowCopy>& rows) {
    table.setUpdatesEnabled(false);
    table.setRowCount(int(rows.size()));
    for (int row = 0; row < int(rows.size()); ++row) {
        const RowCopy& copy = rows[size_t(row)];
        for (int column = 0; column < 3; ++column) {
            auto* item = new QTableWidgetItem(copy.texts[column]);
            item->setForeground(copy.text);
            item->setBackground(copy.background);
            table.setItem(row, column + 1, item);
        }
        table.setRowHeight(row, copy.height);
    }
    table.setUpdatesEnabled(true);
}

bool SameTexts(const std::vector<RowCopy>& rows, QTableWidget& table) {
    if (table.rowCount() != int(rows.size()) || rows.size() < size_t(kOrders * kItemsPerOrder))
        return false;
    for (int row = 0; row < table.rowCount(); ++row)
        for (int column = 0; column < 3; ++column)
            if (table.item(row, column + 1)->text() != rows[size_t(row)].texts[column])
                return false;
    return true;
}

void BM_QueueRefillVsTableWidget(benchmark::State& state) {
    std::vector<RowCopy> rows;
    {
        CQuenvarQueueView view(*g_engine);
        view.resize(1200, 800);
        view.Refill();
        rows = CopyRows(view);
        QTableWidget table(0, 4);
        FillTable(table, rows);
        if (!SameTexts(rows, table)) {
            state.SkipWithError("the two sides hold different texts");
            return;
        }
    }
    SideBySide sides(state);
    for (auto _ : state) {
        auto view = std::make_unique<CQuenvarQueueView>(*g_engine);
        view->resize(1200, 800);
        sides.Ours([&] { view->Refill(); });
        auto table = std::make_unique<QTableWidget>(0, 4);
        table->resize(1200, 800);
        sides.Bound([&] { FillTable(*table, rows); });
    }
    state.counters["rows"] = double(rows.size());
}

BENCHMARK(BM_QueueRefillVsTableWidget)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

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
