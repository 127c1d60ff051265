// The production engine's order list beside its lower bound, timed in the
// same iterations on a private MariaDB server seeded with 10,000 paid online
// orders, 50,000 items and 100,000 components (one image row each) over 50
// jobs: LoadOrders with the WHERE text of a refresh of the unprinted view,
// building the whole order tree, against the same statement text prepared
// and streamed through Connector/C's own calls (mysql_stmt_execute,
// mysql_stmt_fetch) into buffers bound by column type, reading all 135
// columns of every row and building nothing. Our side is timed up to the
// built tree; releasing it is left out. Both sides are checked first
// to read the same rows: the tree holds one component per row. Timed by the
// wall clock (argument 0), and by the client thread's CPU time (argument 1),
// where the server's share, the same on both sides, drops out.
//
// The item sort beside its lower bound: SortItems over the 20,000 items of
// the first 4,000 orders under the keys folder/{name}, package/{name},
// against the same names read once per job, folder and subject with plain
// SELECTs through Connector/C (mysql_real_query) and std::sort over the
// precomputed keys. Both are checked first to give the same order.
#include "base/sql/MySql.h"
#include "base/sql/Server.h"
#include "bench/BenchJob.h"
#include "bench/BenchServer.h"
#include "bench/BenchWorkload.h"
#include "bench/SideBySide.h"
#include "bench/StreamedStatement.h"
#include "orders/engine/Quenvar.h"
#include "orders/engine/QuenvarDetailColumns.h"
#include "orders/engine/QuenvarSettings.h"

#include <benchmark/benchmark.h>
#include <mysql.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <vector>

namespace {

const int kJobs = BenchSize(50, 10);
const int kOrders = BenchSize(10000, 1000);
constexpr int kItemsPerOrder = 5;
constexpr int kComponentsPerItem = 2;
const int kSubjectsPerJob = BenchSize(1000, 100);
constexpr int kImagesPerJob = 20;
const char* const kDatabase = "quenvar_bench_engine";
// A refresh's condition for the unprinted view without a job filter.
const char* const kRefreshWhere =
        "((OrderComponents.Status = 1 && IFNULL(OrderComponents.Copies,0) != 0 && Products.Type != 4)) AND "
        "Orders.Source IN (2,4) AND Orders.Paid IN (0,1,3)";

std::shared_ptr<sql::MySql> g_connection;

QByteArray Number(int value) {
    return QByteArray::number(value);
}

void PrepareData(unsigned port) {
    g_connection = MakeBenchDatabase(port, kDatabase, false);
    sql::Server& c = *g_connection;
    c.Execute("ALTER TABLE SubjectDetails ADD LastName VARCHAR(64) NULL, ADD FirstName VARCHAR(64) NULL, "
              "ADD StudentID VARCHAR(32) NULL");
    c.Execute("INSERT INTO Fields (FieldSet,Name,Type,Special) VALUES (3,'LastName',0,3),(3,'FirstName',0,2),"
              "(3,'StudentID',0,6)");
    c.Execute("INSERT INTO Accounts (AccountID,Code,Description) VALUES (1,'ACC','Account')");
    c.Execute("INSERT INTO Jobs (JobID,JobKey,Name,AccountID) SELECT seq,CONCAT('JOB',seq),CONCAT('Job ',seq),1 "
              "FROM seq_1_to_" +
              Number(kJobs));
    c.Execute("INSERT INTO Folders (FolderID,JobID,FolderKey,Name) SELECT seq,seq,CONCAT('F',seq),"
              "CONCAT('Class ',seq) FROM seq_1_to_" +
              Number(kJobs));
    // Subject s belongs to job 1 + (s - 1) / kSubjectsPerJob.
    c.Execute("INSERT INTO Subjects (SubjectID,JobID,FolderID,SubjectKey) SELECT seq,1+(seq-1) DIV " +
              Number(kSubjectsPerJob) + ",1+(seq-1) DIV " + Number(kSubjectsPerJob) +
              ",CONCAT('S',seq) FROM seq_1_to_" + Number(kJobs * kSubjectsPerJob));
    c.Execute("INSERT INTO SubjectDetails (SubjectID,LastName,FirstName,StudentID) SELECT SubjectID,"
              "CONCAT('Last ',SubjectID % 977),CONCAT('First ',SubjectID),CONCAT('ID',SubjectID) FROM Subjects");
    c.Execute("INSERT INTO Images (ImageID,JobID,ImageKey) SELECT seq,1+(seq-1) DIV " + Number(kImagesPerJob) +
              ",CONCAT('IMG',seq) FROM seq_1_to_" + Number(kJobs * kImagesPerJob));
    c.Execute("INSERT INTO Printers (PrinterID,Name) VALUES (1,'Lab')");
    c.Execute("INSERT INTO Offers (OfferID,OfferKey,Description) VALUES (1,'OFF','Offer')");
    c.Execute("UPDATE Jobs SET OfferID=1");
    c.Execute("INSERT INTO Packages (PackageID,OfferID,PackageKey,Code,Name) SELECT seq,1,CONCAT('PK',seq),"
              "CONCAT('P',seq),CONCAT('Package ',seq) FROM seq_1_to_5");
    c.Execute("INSERT INTO Products (ProductID,ProductKey,Code,Description,Type,SubType,VersionCode,Target,"
              "Specialize,ToPrinterID) VALUES (1,'PR1','T','Template',1,'A','v1',0,NULL,1),"
              "(2,'PR2','C','Composite',2,NULL,NULL,0,'spec',1),(3,'PR3','G','Group',3,NULL,NULL,0,NULL,1)");
    c.Execute("INSERT INTO Customers (CustomerID,CustomerKey,Lastname,Firstname,Email) SELECT seq,CONCAT('C',seq),"
              "CONCAT('Buyer ',seq),'Pat',CONCAT('c',seq,'@example.com') FROM seq_1_to_" +
              Number(kOrders));
    // Order o belongs to job 1 + o % kJobs; every fifth has notes to read.
    c.Execute("INSERT INTO Orders (OrderID,OrderKey,OrderCreated,OrderDate,Source,JobID,CustomerID,ProductsCost,"
              "Tax,Currency,Lastname,Firstname,Address,City,Postal,Country,Email,Notes,Paid,PmtMethod,PmtAmount) "
              "SELECT seq,CONCAT('O',seq),'2026-05-04 10:00:00','2026-05-04',2,1+seq%" +
              Number(kJobs) +
              ",seq,25,2,'EUR',CONCAT('Buyer ',seq),'Pat','1 Road','Town','1234','NL',CONCAT('c',seq,'@example.com'),"
              "IF(seq%5=0,'Please hurry',NULL),1,'card',27 FROM seq_1_to_" +
              Number(kOrders));
    c.Execute("INSERT INTO OrderNoteReads (OrderID) SELECT OrderID FROM Orders WHERE Notes IS NOT NULL");
    // Item i of order o is for a subject of the order's job.
    c.Execute("INSERT INTO OrderItems (OrderItemID,OrderID,OrderItemKey,SubjectID,JobID,PackageID,PackageQualifier,"
              "PackageOptions,Copies,Cost) SELECT (o.seq-1)*" +
              Number(kItemsPerOrder) + "+i.seq,o.seq,CONCAT('I',o.seq,'-',i.seq),(o.seq%" + Number(kJobs) + ")*" +
              Number(kSubjectsPerJob) + "+(o.seq DIV " + Number(kJobs) + ")%" + Number(kSubjectsPerJob) +
              "+1,1+o.seq%" + Number(kJobs) +
              ",i.seq,IF(i.seq=2,'<composite>CP1</composite>',NULL),'<PR1>matte</PR1>',1+i.seq%2,4.5 FROM seq_1_to_" +
              Number(kOrders) + " o JOIN seq_1_to_" + Number(kItemsPerOrder) + " i");
    c.Execute("INSERT INTO OrderItemText (OrderItemID,Name,Value) SELECT OrderItemID,'Line1',CONCAT('Hello ',"
              "OrderItemID) FROM OrderItems");
    c.Execute("INSERT INTO OrderItemIdentifyStatus (OrderItemID,Status) SELECT OrderItemID,1 FROM OrderItems WHERE "
              "OrderItemID%10=0");
    c.Execute("INSERT INTO OrderItemIdentifySubjects (OrderItemID,Lastname,Firstname) SELECT OrderItemID,'Roe',"
              "'Jo' FROM OrderItems WHERE OrderItemID%10=0");
    c.Execute("INSERT INTO OrderComponents (OrderComponentID,OrderItemID,ProductID,ProductOptions,Copies,DigitalDPI,"
              "Status) SELECT (it.OrderItemID-1)*" +
              Number(kComponentsPerItem) +
              "+k.seq,it.OrderItemID,k.seq,'size=8x10,finish=gloss',1,300,1 FROM OrderItems it JOIN seq_1_to_" +
              Number(kComponentsPerItem) + " k");
    c.Execute("INSERT INTO OrderComponentImages (OrderComponentID,Sequence,ImageID) SELECT c.OrderComponentID,1,"
              "(o.JobID-1)*" +
              Number(kImagesPerJob) + "+1+c.OrderComponentID%" + Number(kImagesPerJob) +
              " FROM OrderComponents c JOIN OrderItems USING (OrderItemID) JOIN Orders o USING (OrderID)");
    c.Execute("ANALYZE TABLE Orders,OrderItems,OrderComponents,OrderComponentImages,Subjects,SubjectDetails");
}

// glibc finishes part of a release later: the small blocks freed are merged
// at the next large allocation. A large block taken and given back here
// does that before the clock starts, so that the release of the last tree
// is not timed as the building of the next.
void FinishRelease() {
    void* block = std::malloc(64 * 1024);
    benchmark::DoNotOptimize(block);
    std::free(block);
}

// A refresh's query read into the tree (which the caller empties).
void LoadOurs(QuenvarOrderTree& tree) {
    QuenvarDetailColumns columns(g_connection);
    columns.LoadOrders(kRefreshWhere, false, QuenvarNotesFilter(), tree);
}

void BM_LoadOrdersVsStreamedStatement(benchmark::State& state) {
    const QuenvarDetailColumns columns(g_connection);
    StreamedStatement bound(g_connection->Handle(), columns.OrderListStatement(kRefreshWhere));
    QuenvarOrderTree tree;
    LoadOurs(tree);
    const long rows = bound.Stream();
    if (bound.Columns() != 135 || rows != static_cast<long>(tree.components.size()) ||
        tree.orders.size() != static_cast<std::size_t>(kOrders) ||
        tree.items.size() != static_cast<std::size_t>(kOrders * kItemsPerOrder)) {
        state.SkipWithError("the two sides read different rows");
        return;
    }
    {
        SideBySide pair(state, state.range(0) == 0 ? SideBySide::Clock::Wall : SideBySide::Clock::ThreadCpu);
        for (auto _ : state) {
            // Releasing the tree is the next refresh's work, outside the timing.
            tree.clear();
            FinishRelease();
            pair.Ours([&] { LoadOurs(tree); });
            pair.Bound([&] { benchmark::DoNotOptimize(bound.Stream()); });
        }
    }
    state.counters["rows"] = static_cast<double>(rows);
    state.SetItemsProcessed(state.iterations() * rows);
}

BENCHMARK(BM_LoadOrdersVsStreamedStatement)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// ---- The sort of the order items ----------------------------------------------

const int kSortOrders = BenchSize(4000, 400); // 20,000 items over the 50 jobs

// The first row of a plain SELECT through the client library's own calls;
// empty texts for NULL columns.
std::vector<QString> SelectRow(const QByteArray& text) {
    MYSQL* handle = g_connection->Handle();
    if (mysql_real_query(handle, text.constData(), text.size()) != 0)
        throw std::runtime_error(mysql_error(handle));
    MYSQL_RES* result = mysql_store_result(handle);
    std::vector<QString> row;
    if (MYSQL_ROW values = result ? mysql_fetch_row(result) : nullptr) {
        const unsigned long* lengths = mysql_fetch_lengths(result);
        for (unsigned i = 0; i < mysql_num_fields(result); ++i)
            row.push_back(values[i] ? QString::fromUtf8(values[i], int(lengths[i])) : QString());
    }
    if (result)
        mysql_free_result(result);
    return row;
}

// The lower bound of a sort under folder/{name}, package/{name}: the names
// read once per job, folder and subject with plain SELECTs, then std::sort
// over the precomputed keys. The item keys in sorted order.
QStringList BoundSort(const QuenvarOrderTree& tree) {
    struct Row {
        QString folderName, entityName;
        QDateTime created;
        qint64 orderId = 0, itemId = 0;
        unsigned index = 0;
        const QString* key = nullptr;
    };
    std::map<int, QString> jobs;
    std::map<QString, QString> folders, subjects;
    std::vector<Row> rows;
    rows.reserve(tree.items.size());
    for (const auto& [key, item] : tree.items) {
        const QuenvarOrderEntry& order = tree.orders.at(item.OrderKey);
        auto job = jobs.find(order.JobID);
        if (job == jobs.end())
            job = jobs.emplace(order.JobID, SelectRow("SELECT JobKey,Name FROM Jobs WHERE JobID=" +
                                                      QByteArray::number(order.JobID))[1])
                          .first;
        Row row;
        if (!item.HomeFolderID.isEmpty()) {
            auto folder = folders.find(item.HomeFolderID);
            if (folder == folders.end())
                folder = folders.emplace(item.HomeFolderID, SelectRow("SELECT Name FROM Folders WHERE FolderID=" +
                                                                      item.HomeFolderID.toUtf8())[0])
                                 .first;
            row.folderName = QuenvarPad9(order.JobID) + folder->second + QuenvarPad9Text(item.HomeFolderID);
        }
        auto subject = subjects.find(item.SubjectID);
        if (subject == subjects.end()) {
            const std::vector<QString> names =
                    SelectRow("SELECT LastName,FirstName,StudentID FROM SubjectDetails WHERE SubjectID=" +
                              item.SubjectID.toUtf8());
            subject = subjects.emplace(item.SubjectID, names[0] + ", " + names[1] + ", " + names[2]).first;
        }
        row.entityName = subject->second + QuenvarPad9Text(item.SubjectID);
        row.created = order.Order.OrderCreated;
        row.orderId = item.OrderKey.toLongLong();
        row.itemId = key.toLongLong();
        row.index = static_cast<unsigned>(item.Index);
        row.key = &key;
        rows.push_back(std::move(row));
    }
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        if (const int c = QString::compare(a.folderName, b.folderName, Qt::CaseInsensitive))
            return c < 0;
        if (const int c = QString::compare(a.entityName, b.entityName, Qt::CaseInsensitive))
            return c < 0;
        if (a.created != b.created)
            return a.created < b.created;
        if (a.orderId != b.orderId)
            return a.orderId < b.orderId;
        if (a.index != b.index)
            return a.index < b.index;
        return a.itemId < b.itemId;
    });
    QStringList keys;
    for (const Row& row : rows)
        keys << *row.key;
    return keys;
}

void BM_SortItemsVsPrecomputedKeys(benchmark::State& state) {
    // Names unique within a job and of one width, so that the display form
    // of either side orders the subjects alike.
    g_connection->Execute("UPDATE SubjectDetails SET LastName=LPAD(SubjectID*7919%100003,6,'0'),"
                          "FirstName=LPAD(SubjectID*7919%100003,6,'0')");
    QuenvarOrderTree tree;
    QuenvarDetailColumns(g_connection)
            .LoadOrders("Orders.OrderID<=" + QByteArray::number(kSortOrders), false, QuenvarNotesFilter(), tree);
    QuenvarSortKeys keys;
    keys.keys[0] = {QuenvarSortFolder, QStringLiteral("{name}"), true};
    keys.keys[1] = {QuenvarSortPackage, QStringLiteral("{name}"), true};
    keys.keys[2] = keys.keys[3] = QuenvarSortKey();
    TheQuenvarSettings().SortKeys = keys;
    CQuenvar engine(g_connection);
    engine.ReplaceTree(tree);
    engine.SortItems();
    if (tree.items.size() != static_cast<std::size_t>(kSortOrders * kItemsPerOrder) ||
        engine.SortedItemKeys() != BoundSort(tree)) {
        state.SkipWithError("the two sides sort differently");
        return;
    }
    {
        SideBySide pair(state);
        for (auto _ : state) {
            pair.Ours([&] { engine.SortItems(); });
            pair.Bound([&] { benchmark::DoNotOptimize(BoundSort(tree)); });
        }
    }
    state.counters["items"] = static_cast<double>(tree.items.size());
}

BENCHMARK(BM_SortItemsVsPrecomputedKeys)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunOnBenchServer(
            argc, argv,
            [](unsigned port) {
                PrepareData(port);
                benchmark::RunSpecifiedBenchmarks();
                benchmark::Shutdown();
            },
            [] { g_connection.reset(); });
}
