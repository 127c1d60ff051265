// The subjects store beside the plain ways of doing the same work: listing
// 5,000 subjects with their detail values (every record read after a job
// reset) against one SELECT of the same rows, and SortSubjectKeys of the
// 5,000 subjects by name against std::sort over sort keys computed before.
#include "document/schema/JobSchema.h"
#include "base/sql/MySql.h"
#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Value.h"
#include "bench/BenchServer.h"
#include "document/subjects/SubjectSort.h"
#include "document/TheDocument.h"
#include "document/sql/TheDocumentSQL.h"

#include <QApplication>
#include <QCollator>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

constexpr int kSubjects = 5000;
const char* const kUser = BenchServer::kUser;
const char* const kPassword = BenchServer::kPassword;
const char* const kDatabase = "quenvar_bench_subjects";
const char* const kPlainSelect =
        "SELECT s.SubjectID,d.LastName,d.FirstName,d.MiddleName,d.ID,s.CreatedAt,s.CreatedBy,s.SubjectGID,"
        "s.SubjectKey,l.Label FROM Subjects AS s LEFT JOIN SubjectDetails AS d USING (SubjectID) "
        "LEFT JOIN SubjectLabels AS l USING (SubjectID) WHERE s.JobID=?";

unsigned g_port = 0;

class BenchBackend : public CTheDocumentSQL {
public:
    using CTheDocumentSQL::CTheDocumentSQL;
    using CTheDocumentSQL::JobIdentity;
    using CTheDocumentSQL::SetOpenJob;
    DetailFieldSets sets;
    const DetailFieldSets& GetDetailFieldSets() override { return sets; }
};

struct Context {
    std::shared_ptr<sql::Server> connection;
    CTheDocument* document = nullptr;
    std::shared_ptr<BenchBackend> backend;
    int jobId = 0;
};
Context g;

std::shared_ptr<sql::MySql> Connect(const QString& database) {
    auto connection = std::make_shared<sql::MySql>();
    if (!connection->Connect(QStringLiteral("127.0.0.1"), g_port, QString::fromLatin1(kUser),
                             QString::fromLatin1(kPassword), database))
        throw std::runtime_error("cannot connect to the private server");
    return connection;
}

void PrepareData() {
    {
        auto server = Connect(QString());
        server->Execute(QByteArray("DROP DATABASE IF EXISTS ") + kDatabase);
        server->Execute(QByteArray("CREATE DATABASE ") + kDatabase + " CHARACTER SET utf8mb4");
    }
    g.connection = Connect(QString::fromLatin1(kDatabase));
    sql::Server& c = *g.connection;
    if (!sql::CreateJobSchema(c))
        throw std::runtime_error("the job schema was not made");
    c.Execute("ALTER TABLE SubjectDetails ADD LastName VARCHAR(64) NULL, ADD FirstName VARCHAR(64) NULL, "
              "ADD MiddleName VARCHAR(64) NULL, ADD ID VARCHAR(32) NULL");
    c.Execute("INSERT INTO Jobs (JobKey,Name) VALUES ('BENCH234','Bench')");
    g.jobId = static_cast<int>(c.LastInsertId());
    const QByteArray job = QByteArray::number(g.jobId);
    const QByteArray count = QByteArray::number(kSubjects);
    c.Execute("INSERT INTO Subjects (JobID,SubjectKey,SubjectGID,CreatedAt,CreatedBy) SELECT " + job +
              ",CONCAT('K',seq),CONCAT('GID',seq),'2026-01-01 08:00:00','bench@host' FROM seq_1_to_" + count);
    // Last names in an order unlike the ids, so that the sort has work to do.
    c.Execute("INSERT INTO SubjectDetails (SubjectID,LastName,FirstName,MiddleName,ID) SELECT SubjectID,"
              "CONCAT('Name ',(SubjectID*7919)%" +
              count +
              "),CONCAT('First-',SubjectID),'J.',CONCAT('ID',SubjectID) "
              "FROM Subjects");
    c.Execute("INSERT INTO SubjectLabels (SubjectID,Label) SELECT SubjectID,'Team' FROM Subjects WHERE SubjectID%3=0");
}

void AddField(DetailsFields& fields, const char* key, const char* name, int special) {
    DetailField field;
    field.Key = QString::fromLatin1(key);
    field.Name = QString::fromLatin1(name);
    field.Special = special;
    fields.Add(field);
}

void OpenJob() {
    g.backend = std::make_shared<BenchBackend>(g.connection, g.document);
    if (!g.document->SetBackend(g.backend))
        throw std::runtime_error("the back-end was not installed");
    AddField(g.backend->sets.Items, "1", "LastName", DetailSpecialLastName);
    AddField(g.backend->sets.Items, "2", "FirstName", DetailSpecialFirstName);
    AddField(g.backend->sets.Items, "3", "MiddleName", DetailSpecialMiddleName);
    AddField(g.backend->sets.Items, "4", "ID", DetailSpecialUniqueId);
    BenchBackend::JobIdentity job;
    job.JobID = g.jobId;
    job.Name = QStringLiteral("Bench");
    job.Key = QStringLiteral("BENCH234");
    g.backend->SetOpenJob(job);
}

void BM_ListSubjectsWithDetails(benchmark::State& state) {
    for (auto _ : state) {
        g.backend->ResetSubjectState();
        const IdList ids = g.backend->GetSubjects();
        int values = 0;
        for (const QString& id : ids)
            values += g.backend->GetSubjectDetails(id).GetCount();
        benchmark::DoNotOptimize(values);
        if (ids.size() != kSubjects || values != 4 * kSubjects)
            state.SkipWithError("wrong subject or value count");
    }
    state.SetItemsProcessed(state.iterations() * kSubjects);
}

void BM_PlainSelect(benchmark::State& state) {
    auto statement = g.connection->Prepare(kPlainSelect, 1);
    statement->BindValue(0, sql::Value(g.jobId));
    sql::Value values[10];
    for (auto _ : state) {
        auto result = statement->Execute();
        int rows = 0;
        while (result->Next()) {
            for (unsigned i = 0; i < 10; ++i)
                result->Get(i, &values[i]);
            ++rows;
        }
        benchmark::DoNotOptimize(values);
        if (rows != kSubjects)
            state.SkipWithError("wrong row count");
    }
    state.SetItemsProcessed(state.iterations() * kSubjects);
}

CItemsSort ByName() {
    CItemsSort sort;
    sort.keys[0].type = ObjectsSortSubjectField; // no such field: the sort keys
    sort.keys[0].field = QStringLiteral("{name}");
    return sort;
}

void BM_SortSubjectKeys(benchmark::State& state) {
    const IdList ids = g.backend->GetSubjects();
    const CItemsSort sort = ByName();
    g.document->SortSubjectKeys(ids, sort, nullptr); // the store's caches are warm
    for (auto _ : state) {
        const IdList sorted = g.document->SortSubjectKeys(ids, sort, nullptr);
        benchmark::DoNotOptimize(sorted.size());
    }
    state.SetItemsProcessed(state.iterations() * ids.size());
}

void BM_StdSortPrecomputedKeys(benchmark::State& state) {
    std::vector<std::pair<QString, QString>> keyed;
    for (const QString& id : g.backend->GetSubjects())
        keyed.emplace_back(g.backend->GetSubjectSortKey(id), id);
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    for (auto _ : state) {
        auto list = keyed;
        std::sort(list.begin(), list.end(),
                  [&collator](const auto& a, const auto& b) { return collator.compare(a.first, b.first) < 0; });
        benchmark::DoNotOptimize(list.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(keyed.size()));
}

BENCHMARK(BM_ListSubjectsWithDetails)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainSelect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortSubjectKeys)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdSortPrecomputedKeys)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    BenchServer server;
    if (!server.Start())
        return 1;
    g_port = server.Port();
    int rc = 0;
    try {
        sql::InitLibrary();
        PrepareData();
        CTheDocument document{std::shared_ptr<CTheDocumentImpl>()};
        g.document = &document;
        OpenJob();
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        document.SetBackend(nullptr);
        g.backend.reset();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        rc = 1;
    }
    g.connection.reset();
    sql::EndLibrary();
    return rc;
}
