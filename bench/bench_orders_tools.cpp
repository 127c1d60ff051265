// The orders export file beside its lower bound, timed in the same
// iterations on a private MariaDB server seeded with 10,000 paid online
// orders of 5 items each over 5 jobs, every item for a subject of its own
// with a unique-id field: ExportOrders from the loaded engine (the item
// walk, each job opened once, the shoot columns read from the job, the
// lines formatted and written) against the same 50,000 lines, held in
// memory beforehand, written through a QTextStream into a file of the same
// folder. Both files are checked first to be byte-equal.
#include "base/sql/MySql.h"
#include "base/sql/Server.h"
#include "bench/BenchJob.h"
#include "bench/BenchServer.h"
#include "bench/BenchWorkload.h"
#include "bench/SideBySide.h"
#include "orders/engine/Quenvar.h"
#include "orders/engine/QuenvarDetailColumns.h"
#include "orders/export/OrdersExportWriter.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>

namespace {

constexpr int kJobs = 5;
const int kOrders = BenchSize(10000, 1000);
constexpr int kItemsPerOrder = 5;
const char* const kDatabase = "quenvar_bench_orders_tools";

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
    c.Execute("INSERT INTO Customers (CustomerID,CustomerKey,Lastname,Firstname,Email) SELECT seq,CONCAT('C',seq),"
              "CONCAT('Buyer ',seq),'Pat',CONCAT('c',seq,'@example.com') FROM seq_1_to_" +
              Number(kOrders));
    // Order o belongs to job 1 + o % kJobs; its items' subjects to the same job.
    c.Execute("INSERT INTO Orders (OrderID,OrderKey,OrderCreated,OrderDate,Source,JobID,CustomerID,ProductsCost,"
              "Tax,Currency,Lastname,Firstname,Address,City,Postal,Country,Email,Notes,Paid) "
              "SELECT seq,CONCAT('O',seq),'2026-05-04 10:00:00','2026-05-04',2,1+seq%" +
              Number(kJobs) +
              ",seq,25,2,'EUR',CONCAT('Buyer ',seq),'Pat','1 Road\\nTown','Town','1234','NL',"
              "CONCAT('c',seq,'@example.com'),IF(seq%5=0,'Say \"hi\"',NULL),1 FROM seq_1_to_" +
              Number(kOrders));
    const QByteArray item = "(o.seq-1)*" + Number(kItemsPerOrder) + "+i.seq";
    c.Execute("INSERT INTO Subjects (SubjectID,JobID,FolderID,SubjectKey) SELECT " + item + ",1+o.seq%" +
              Number(kJobs) + ",1+o.seq%" + Number(kJobs) + ",CONCAT('S'," + item + ") FROM seq_1_to_" +
              Number(kOrders) + " o JOIN seq_1_to_" + Number(kItemsPerOrder) + " i");
    c.Execute("INSERT INTO SubjectDetails (SubjectID,LastName,FirstName,StudentID) SELECT SubjectID,"
              "CONCAT('Last ',SubjectID % 977),CONCAT('First ',SubjectID),CONCAT('ID',SubjectID) FROM Subjects");
    c.Execute("INSERT INTO OrderItems (OrderItemID,OrderID,OrderItemKey,SubjectID,JobID,Copies,Cost) SELECT " + item +
              ",o.seq,CONCAT('I'," + item + ")," + item + ",1+o.seq%" + Number(kJobs) +
              ",1+i.seq%2,4.5 FROM seq_1_to_" + Number(kOrders) + " o JOIN seq_1_to_" + Number(kItemsPerOrder) + " i");
    c.Execute("ANALYZE TABLE Orders,OrderItems,Subjects,SubjectDetails");
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read back " + path.toStdString());
    return file.readAll();
}

void WriteThroughTextStream(const QString& path, const QStringList& lines) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write " + path.toStdString());
    QTextStream stream(&file);
    stream.setCodec("UTF-8");
    for (const QString& line : lines)
        stream << line << "\r\n";
}

void BM_ExportOrdersVsTextStream(benchmark::State& state) {
    CQuenvar engine(g_connection);
    QuenvarOrderTree tree;
    QuenvarDetailColumns(g_connection).LoadOrders("Orders.Source=2", false, QuenvarNotesFilter(), tree);
    engine.ReplaceTree(std::move(tree));
    QTemporaryDir folder;
    const QString ours = folder.filePath("ours.txt");
    const QString bound = folder.filePath("bound.txt");
    if (ExportOrders(engine, ours, ',').status != OrdersExportStatus::Done)
        throw std::runtime_error("the export failed");
    QStringList lines = QString::fromUtf8(ReadAll(ours)).split(QStringLiteral("\r\n"));
    lines.removeLast(); // after the last line end
    if (lines.size() != kOrders * kItemsPerOrder + 1)
        throw std::runtime_error("the export has " + std::to_string(lines.size()) + " lines");
    WriteThroughTextStream(bound, lines);
    if (ReadAll(ours) != ReadAll(bound))
        throw std::runtime_error("the two files differ");

    SideBySide timing(state);
    for (auto _ : state) {
        timing.Ours([&] { ExportOrders(engine, ours, ','); });
        timing.Bound([&] { WriteThroughTextStream(bound, lines); });
    }
    state.counters["lines"] = lines.size() - 1;
}
BENCHMARK(BM_ExportOrdersVsTextStream)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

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
