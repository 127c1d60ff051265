// The subjects store beside the plain ways of doing the same work, timed in
// the same iterations: listing 1,000, 5,000 and 20,000 subjects with their
// detail values (every record read after a job reset) against one prepared
// SELECT of the same rows, and SortSubjectKeys by name against std::sort
// over collation keys made once. Each pair checks first that both sides
// read the same rows or made the same order.
#include "base/sql/MySql.h"
#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Value.h"
#include "bench/BenchJob.h"
#include "bench/BenchServer.h"
#include "bench/BenchWorkload.h"
#include "bench/SideBySide.h"
#include "document/subjects/SubjectSort.h"
#include "document/TheDocument.h"
#include "document/backend/TheDocumentSQL.h"

#include <QApplication>
#include <QCollator>
#include <QCollatorSortKey>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

const std::vector<int> kSizes =
        SmallBenchWorkloads() ? std::vector<int>{100, 500, 2000} : std::vector<int>{1000, 5000, 20000};

const char* const kDatabase = "quenvar_bench_subjects";
const char* const kPlainSelect =
        "SELECT s.SubjectID,d.LastName,d.FirstName,d.MiddleName,d.ID,s.CreatedAt,s.CreatedBy,s.SubjectGID,"
        "s.SubjectKey,l.Label FROM Subjects AS s LEFT JOIN SubjectDetails AS d USING (SubjectID) "
        "LEFT JOIN SubjectLabels AS l USING (SubjectID) WHERE s.JobID=?";

unsigned g_port = 0;

class BenchBackend : public CTheDocumentSQL {
public:
    BenchBackend(std::shared_ptr<sql::Server> connection, CTheDocument* owner)
        : CTheDocumentSQL(std::move(connection), owner), m_fieldDetails(Context()) {}
    using JobIdentity = JobStore::JobIdentity;
    void SetOpenJob(const JobIdentity& job) { Jobs().SetOpenJob(job); }
    DetailStore& Details() override { return m_fieldDetails; }

private:
    struct FieldSetDetails : DetailStore {
        using DetailStore::DetailStore;
        const DetailFieldSets& GetDetailFieldSets() override { return sets; }
        DetailFieldSets sets;
    };
    FieldSetDetails m_fieldDetails;

public:
    DetailFieldSets& sets = m_fieldDetails.sets;
};

struct Context {
    std::shared_ptr<sql::Server> connection;
    CTheDocument* document = nullptr;
    std::map<int, int> jobs;                               // subjects -> job
    std::map<int, std::shared_ptr<BenchBackend>> backends; // subjects -> back-end with that job open
};
Context g;

// One job of the given number of subjects, each with four detail values and
// every third with a label.
int AddJob(sql::Server& c, int subjects) {
    const QByteArray key = "BENCH" + QByteArray::number(subjects);
    c.Execute("INSERT INTO Jobs (JobKey,Name) VALUES ('" + key + "','" + key + "')");
    const int job = static_cast<int>(c.LastInsertId());
    const QByteArray jobText = QByteArray::number(job);
    const QByteArray count = QByteArray::number(subjects);
    c.Execute("INSERT INTO Subjects (JobID,SubjectKey,SubjectGID,CreatedAt,CreatedBy) SELECT " + jobText +
              ",CONCAT('K',seq),CONCAT('GID',seq),'2026-01-01 08:00:00','bench@host' FROM seq_1_to_" + count);
    // Last names in an order unlike the ids, so that the sort has work to do.
    c.Execute("INSERT INTO SubjectDetails (SubjectID,LastName,FirstName,MiddleName,ID) SELECT SubjectID,"
              "CONCAT('Name ',(SubjectID*7919)%" +
              count +
              "),CONCAT('First-',SubjectID),'J.',CONCAT('ID',SubjectID) "
              "FROM Subjects WHERE JobID=" +
              jobText);
    c.Execute("INSERT INTO SubjectLabels (SubjectID,Label) SELECT SubjectID,'Team' FROM Subjects WHERE JobID=" +
              jobText + " AND SubjectID%3=0");
    return job;
}

void PrepareData() {
    g.connection = MakeBenchDatabase(g_port, kDatabase, false);
    sql::Server& c = *g.connection;
    c.Execute("ALTER TABLE SubjectDetails ADD LastName VARCHAR(64) NULL, ADD FirstName VARCHAR(64) NULL, "
              "ADD MiddleName VARCHAR(64) NULL, ADD ID VARCHAR(32) NULL");
    for (int size : kSizes)
        g.jobs[size] = AddJob(c, size);
}

void AddField(DetailsFields& fields, const char* key, const char* name, int special) {
    DetailField field;
    field.Key = QString::fromLatin1(key);
    field.Name = QString::fromLatin1(name);
    field.Special = special;
    fields.Add(field);
}

std::shared_ptr<BenchBackend> OpenJob(int jobId) {
    auto backend = std::make_shared<BenchBackend>(g.connection, g.document);
    AddField(backend->sets.Items, "1", "LastName", DetailSpecialLastName);
    AddField(backend->sets.Items, "2", "FirstName", DetailSpecialFirstName);
    AddField(backend->sets.Items, "3", "MiddleName", DetailSpecialMiddleName);
    AddField(backend->sets.Items, "4", "ID", DetailSpecialUniqueId);
    BenchBackend::JobIdentity job;
    job.JobID = jobId;
    job.Name = QStringLiteral("Bench");
    job.Key = QStringLiteral("BENCH");
    backend->SetOpenJob(job);
    return backend;
}

// The back-end of the job with that many subjects, installed in the document.
BenchBackend& Use(int subjects) {
    std::shared_ptr<BenchBackend>& backend = g.backends[subjects];
    if (!backend)
        backend = OpenJob(g.jobs.at(subjects));
    if (g.document->GetBackend() != backend && !g.document->SetBackend(backend))
        throw std::runtime_error("the back-end was not installed");
    return *backend;
}

// What a side read: subjects (rows) and detail values that are not NULL.
struct Listed {
    long rows = 0;
    long values = 0;
    bool operator==(const Listed& o) const { return rows == o.rows && values == o.values; }
};

// After a job reset: every record is read again. The reset itself (freeing
// the records read before) is done outside the timing.
Listed ListOurs(BenchBackend& backend) {
    Listed listed;
    for (const QString& id : backend.Subjects().GetSubjects()) {
        ++listed.rows;
        listed.values += backend.Subjects().GetSubjectDetails(id).GetCount();
    }
    return listed;
}

Listed ListPlain(sql::PreparedStmt& statement) {
    Listed listed;
    sql::Value values[10];
    auto result = statement.Execute();
    while (result->Next()) {
        ++listed.rows;
        for (unsigned i = 0; i < 10; ++i) {
            if (result->Get(i, &values[i]) && i >= 1 && i <= 4)
                ++listed.values;
        }
    }
    return listed;
}

void BM_ListSubjectsVsPlainSelect(benchmark::State& state) {
    const int subjects = static_cast<int>(state.range(0));
    BenchBackend& backend = Use(subjects);
    auto statement = g.connection->Prepare(kPlainSelect, 1);
    statement->BindValue(0, sql::Value(g.jobs.at(subjects)));
    backend.Subjects().ResetSubjectState();
    const Listed ours = ListOurs(backend);
    if (ours.rows != subjects || !(ours == ListPlain(*statement))) {
        state.SkipWithError("the two sides read different rows");
        return;
    }
    {
        SideBySide pair(state);
        for (auto _ : state) {
            backend.Subjects().ResetSubjectState();
            pair.Ours([&] { benchmark::DoNotOptimize(ListOurs(backend)); });
            pair.Bound([&] { benchmark::DoNotOptimize(ListPlain(*statement)); });
        }
    }
    state.SetItemsProcessed(state.iterations() * subjects);
}

CItemsSort ByName() {
    CItemsSort sort;
    sort.keys[0].type = ObjectsSortSubjectField; // no such field: the sort keys
    sort.keys[0].field = QStringLiteral("{name}");
    return sort;
}

// Collation keys made once, as the sort makes them, with their subjects.
using KeyedIds = std::vector<std::pair<QCollatorSortKey, QString>>;

IdList SortPrecomputed(const KeyedIds& keyed) {
    KeyedIds list = keyed;
    std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.first.compare(b.first) < 0; });
    IdList sorted;
    sorted.reserve(static_cast<int>(list.size()));
    for (const auto& entry : list)
        sorted.append(entry.second);
    return sorted;
}

void BM_SortSubjectKeysVsStdSort(benchmark::State& state) {
    const int subjects = static_cast<int>(state.range(0));
    BenchBackend& backend = Use(subjects);
    const IdList ids = backend.Subjects().GetSubjects();
    const CItemsSort sort = ByName();
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    KeyedIds keyed;
    for (const QString& id : ids)
        keyed.emplace_back(collator.sortKey(backend.Subjects().GetSubjectSortKey(id).toLower()), id);
    // The first sort keeps the keys; the names are unique, so both orders are one.
    if (g.document->SortSubjectKeys(ids, sort, nullptr) != SortPrecomputed(keyed)) {
        state.SkipWithError("the two sides made different orders");
        return;
    }
    {
        SideBySide pair(state);
        for (auto _ : state) {
            pair.Ours([&] { benchmark::DoNotOptimize(g.document->SortSubjectKeys(ids, sort, nullptr)); });
            pair.Bound([&] { benchmark::DoNotOptimize(SortPrecomputed(keyed)); });
        }
    }
    state.SetItemsProcessed(state.iterations() * subjects);
}

void EachSize(benchmark::internal::Benchmark* benchmark) {
    for (int size : kSizes)
        benchmark->Arg(size);
}

BENCHMARK(BM_ListSubjectsVsPlainSelect)->Apply(EachSize)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortSubjectKeysVsStdSort)->Apply(EachSize)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunOnBenchServer(
            argc, argv,
            [](unsigned port) {
                g_port = port;
                PrepareData();
                CTheDocument document{std::shared_ptr<CTheDocumentImpl>()};
                g.document = &document;
                benchmark::RunSpecifiedBenchmarks();
                benchmark::Shutdown();
                document.SetBackend(nullptr);
                g.backends.clear();
            },
            [] { g.connection.reset(); });
}
