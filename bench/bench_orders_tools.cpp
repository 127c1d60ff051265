// The orders screen's tools beside their lower bounds, timed in the same
// iterations on a private MariaDB server.
//
// (1) The orders export file, on a database seeded with 10,000 paid online
// orders of 5 items each over 5 jobs, every item for a subject of its own
// with a unique-id field: ExportOrders from the loaded engine (the item
// walk, each job opened once, the shoot columns read from the job, the
// lines formatted and written) against the same subject rows and columns
// streamed through Connector/C (StreamedStatement.h) and the same 50,000
// lines, held in memory beforehand, written through a QTextStream into a
// file of the same folder. Both files are checked first to be byte-equal.
// Each job's read of its subjects is also timed on its own beside the bare
// read, both sides reading every subject of the five jobs.
//
// (2) The queue statistics by description of the 1,000 queue pages of every
// kind of BenchQueuePages.h, every fifth page held and every fourth printed,
// all queues, each run from an empty page cache: the pages' copies, state
// and shape read by the queue store's two statements, one page built for
// each shape and layout (and each page whose rows leave its kind open).
// Against one prepared SELECT of the same pages' layout, required copies,
// held and printed state, each pack's description from a hash filled
// beforehand. Both are checked first to give
// the same counts. The grouping by printed unit, which renders each
// design's first page, is timed on its own.
#include "base/sql/MySql.h"
#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Server.h"
#include "base/sql/Value.h"
#include "bench/BenchJob.h"
#include "bench/BenchServer.h"
#include "bench/BenchWorkload.h"
#include "bench/BenchQueuePages.h"
#include "bench/SideBySide.h"
#include "bench/StreamedStatement.h"
#include "document/TheDocument.h"
#include "document/queues/QueuePageRecord.h"
#include "orders/engine/Quenvar.h"
#include "orders/engine/QuenvarDetailColumns.h"
#include "orders/export/OrdersExportJobs.h"
#include "orders/export/OrdersExportWriter.h"
#include "orders/statistics/QueueStatistics.h"
#include "templates/Designs.h"

#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QTextStream>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

constexpr int kJobs = 5;
const int kOrders = BenchSize(10000, 1000);
constexpr int kItemsPerOrder = 5;
const char* const kDatabase = "quenvar_bench_orders_tools";
const char* const kQueueDatabase = "quenvar_bench_orders_tools_queues";
const char* const kQueueJobKey = "BENCHTOOLS";
const int kQueuePages = BenchSize(1000, 100);

// The bound's one statement: every page of the job, in any queue, with its
// layout, required copies, printer status, held flag and group page.
const char* const kStatisticsSelect =
        "SELECT Pages.Layout,PrinterPages.CopiesRequired,PrinterPages.Status,Pages.IsHeld,ppGroups.GroupPageID"
        " FROM PackPages AS Pages LEFT JOIN PrinterPages USING (PackPageID)"
        " LEFT JOIN PackPageGroups AS ppGroups USING (PackPageID) WHERE Pages.JobID=?";

QueuePagesJob g_queues;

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

// The engine loaded with every order, the export written once and its lines
// read back for the bound, both files checked byte-equal.
struct LoadedExport {
    CQuenvar engine{g_connection};
    QTemporaryDir folder;
    QString ours;
    QString bound;
    QStringList lines;

    LoadedExport() : ours(folder.filePath("ours.txt")), bound(folder.filePath("bound.txt")) {
        QuenvarOrderTree tree;
        QuenvarDetailColumns(g_connection).LoadOrders("Orders.Source=2", false, QuenvarNotesFilter(), tree);
        engine.ReplaceTree(std::move(tree));
        if (ExportOrders(engine, ours, ',').status != OrdersExportStatus::Done)
            throw std::runtime_error("the export failed");
        lines = QString::fromUtf8(ReadAll(ours)).split(QStringLiteral("\r\n"));
        lines.removeLast(); // after the last line end
        if (lines.size() != kOrders * kItemsPerOrder + 1)
            throw std::runtime_error("the export has " + std::to_string(lines.size()) + " lines");
        WriteThroughTextStream(bound, lines);
        if (ReadAll(ours) != ReadAll(bound))
            throw std::runtime_error("the two files differ");
    }
};

// The store's read of one job's subjects (their detail columns in the field
// set's order), on the raw client API.
class BareSubjectReads {
public:
    BareSubjectReads() {
        for (int job = 1; job <= kJobs; ++job)
            m_statements.push_back(std::make_unique<StreamedStatement>(
                    g_connection->Handle(),
                    "SELECT Subjects.SubjectID,SubjectDetails.`LastName`,SubjectDetails.`FirstName`,"
                    "SubjectDetails.`StudentID` FROM Subjects LEFT JOIN SubjectDetails USING (SubjectID) "
                    "WHERE Subjects.JobID=" +
                            Number(job)));
    }
    // The rows of every job.
    long Stream() {
        long rows = 0;
        for (const auto& statement : m_statements)
            rows += statement->Stream();
        return rows;
    }

private:
    std::vector<std::unique_ptr<StreamedStatement>> m_statements;
};

// What the export reads of the five jobs: each opened, its subjects read
// with their shoot columns; the number of subjects.
long OpenExportJobs(CQuenvar& engine) {
    OrdersExportJobs jobs(engine, ',');
    long subjects = 0;
    for (int job = 1; job <= kJobs; ++job) {
        const OrdersExportJob* opened = jobs.Open(job);
        if (!opened)
            throw std::runtime_error("job " + std::to_string(job) + " did not open");
        subjects += static_cast<long>(opened->subjects.Count());
    }
    return subjects;
}

void BM_ExportJobReadsVsStreamedSelect(benchmark::State& state) {
    CQuenvar engine(g_connection);
    BareSubjectReads bare;
    const long rows = bare.Stream();
    if (OpenExportJobs(engine) != rows || rows != kOrders * kItemsPerOrder)
        throw std::runtime_error("the two reads disagree");
    SideBySide timing(state);
    for (auto _ : state) {
        timing.Ours([&] { benchmark::DoNotOptimize(OpenExportJobs(engine)); });
        timing.Bound([&] { benchmark::DoNotOptimize(bare.Stream()); });
    }
    state.counters["subjects"] = rows;
}
BENCHMARK(BM_ExportJobReadsVsStreamedSelect)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ExportOrdersVsTextStreamAndRead(benchmark::State& state) {
    LoadedExport data;
    BareSubjectReads bare;
    SideBySide timing(state);
    for (auto _ : state) {
        timing.Ours([&] { ExportOrders(data.engine, data.ours, ','); });
        timing.Bound([&] {
            benchmark::DoNotOptimize(bare.Stream());
            WriteThroughTextStream(data.bound, data.lines);
        });
    }
    state.counters["lines"] = data.lines.size() - 1;
}
BENCHMARK(BM_ExportOrdersVsTextStreamAndRead)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// Every fifth page held, every fourth printed.
void GivePageStates(sql::Server& connection, int jobId) {
    const QByteArray job = QByteArray::number(jobId);
    connection.Execute("UPDATE PackPages SET IsHeld=1 WHERE JobID=" + job + " AND PackPageID%5=0");
    connection.Execute("UPDATE PrinterPages SET Status=" + Number(QueuePageStatusDone) +
                       " WHERE PackPageID%4=0 AND PackPageID IN (SELECT PackPageID FROM PackPages WHERE JobID=" + job +
                       ")");
}

QueueStatistics CountOurs(QueueStatisticsGroup group) {
    g_queues.backend->Queues().ForgetQueuePages(g_queues.pageIds);
    QueueStatistics result;
    CountQueueStatistics(*g_queues.document, QString(), true, group, true, result);
    return result;
}

// The bound: a page counts its required copies under its pack's
// description; group pages (no design here) and pages without required
// copies count nothing.
QueueStatistics CountPlain(sql::PreparedStmt& statement, const QHash<QString, QString>& descriptions) {
    QueueStatistics result;
    auto rows = statement.Execute();
    sql::Value values[5];
    while (rows->Next()) {
        bool present[5];
        for (unsigned i = 0; i < 5; ++i)
            present[i] = rows->Get(i, &values[i]);
        const int required = present[1] ? values[1].ToInt() : 0;
        if (required == 0 || present[4] || !present[0])
            continue;
        const auto description = descriptions.constFind(values[0].ToQString().toLower());
        if (description == descriptions.constEnd())
            continue;
        QueueStatisticsEntry& entry = result[*description];
        entry.Total += required;
        if (present[3] && values[3].ToInt() != 0)
            entry.Held += required;
        if (!present[2] || values[2].ToInt() != QueuePageStatusDone)
            entry.Unprinted += required;
    }
    return result;
}

bool SameCounts(const QueueStatistics& a, const QueueStatistics& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
        return x.first == y.first && x.second.Total == y.second.Total && x.second.Unprinted == y.second.Unprinted &&
               x.second.Held == y.second.Held;
    });
}

void BM_QueueStatisticsVsPlainSelect(benchmark::State& state) {
    QHash<QString, QString> descriptions;
    for (const auto& entry : CTemplateDesigns::Of(g_queues.document->GetDesigns())->PackLayouts().Entries())
        descriptions.insert(entry.name.toLower(), entry.displayName);
    auto statement = g_queues.connection->Prepare(kStatisticsSelect, 1);
    statement->BindValue(0, sql::Value(g_queues.job));
    try {
        const QueueStatistics ours = CountOurs(QueueStatisticsGroup::Description);
        if (ours.empty() || !SameCounts(ours, CountPlain(*statement, descriptions))) {
            state.SkipWithError("the two sides counted differently");
            return;
        }
        state.counters["total"] = ours.begin()->second.Total;
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
        return;
    }
    {
        SideBySide timing(state);
        for (auto _ : state) {
            timing.Ours([&] { benchmark::DoNotOptimize(CountOurs(QueueStatisticsGroup::Description)); });
            timing.Bound([&] { benchmark::DoNotOptimize(CountPlain(*statement, descriptions)); });
        }
    }
    state.SetItemsProcessed(state.iterations() * kQueuePages);
}
BENCHMARK(BM_QueueStatisticsVsPlainSelect)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(60);

// The grouping by printed unit on its own: no bound reads a printed unit.
void BM_QueueStatisticsByUnit(benchmark::State& state) {
    for (auto _ : state) {
        try {
            benchmark::DoNotOptimize(CountOurs(QueueStatisticsGroup::Unit));
        } catch (const std::exception& error) {
            state.SkipWithError(error.what());
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * kQueuePages);
}
BENCHMARK(BM_QueueStatisticsByUnit)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    const int code =
            RunQueuePagesBenchmarks(argc, argv, kQueueDatabase, kQueueJobKey, kQueuePages, g_queues, [](unsigned port) {
                PrepareData(port);
                GivePageStates(*g_queues.connection, g_queues.job);
            });
    g_connection.reset();
    return code;
}
