// The identify candidate search beside its lower bound, timed in the same
// iterations: FindIdentifyCandidates for a last-name prefix over 10,000
// subjects with details, walked to the end with every candidate's reference
// and description, against the same SELECT prepared once and stepped
// directly. Both sides are checked first to read the same candidates.
#include "base/sql/MySql.h"
#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Value.h"
#include "bench/BenchServer.h"
#include "bench/SideBySide.h"
#include "document/TheDocument.h"
#include "document/schema/JobSchema.h"
#include "document/sql/TheDocumentSQL.h"

#include <benchmark/benchmark.h>

#include <stdexcept>

namespace {

constexpr int kSubjects = 10000;
const char* const kDatabase = "quenvar_bench_orders";
const char* const kPrefix = "Name 1";
// The statement the search makes for a last name alone.
const char* const kPlainSearch =
        "SELECT SubjectID,details.`LastName`,details.`FirstName`,details.`ID`,Folders.Name FROM SubjectDetails AS "
        "details LEFT JOIN Subjects USING (SubjectID) LEFT JOIN Folders ON Subjects.FolderID=Folders.FolderID WHERE "
        "Subjects.JobID=? AND details.`LastName` LIKE ? ORDER BY "
        "details.`LastName`,details.`FirstName`,details.`ID`,Folders.Name,SubjectID";

unsigned g_port = 0;

class BenchBackend : public CTheDocumentSQL {
public:
    using CTheDocumentSQL::CTheDocumentSQL;
    using CTheDocumentSQL::JobIdentity;
    using CTheDocumentSQL::SetOpenJob;
};

struct Context {
    std::shared_ptr<sql::Server> connection;
    std::shared_ptr<BenchBackend> backend;
    int job = 0;
};
Context g;

void PrepareData() {
    {
        auto server = ConnectToBenchServer(g_port, QString());
        server->Execute(QByteArray("DROP DATABASE IF EXISTS ") + kDatabase);
        server->Execute(QByteArray("CREATE DATABASE ") + kDatabase + " CHARACTER SET utf8mb4");
    }
    g.connection = ConnectToBenchServer(g_port, QString::fromLatin1(kDatabase));
    sql::Server& c = *g.connection;
    if (!sql::CreateJobSchema(c))
        throw std::runtime_error("the job schema was not made");
    c.Execute("ALTER TABLE SubjectDetails ADD LastName VARCHAR(64) NULL, ADD FirstName VARCHAR(64) NULL, "
              "ADD ID VARCHAR(32) NULL");
    c.Execute("INSERT INTO Fields (FieldSet,Name,Type,Special) VALUES (3,'LastName',0,3),(3,'FirstName',0,2),"
              "(3,'ID',0,6)");
    c.Execute("INSERT INTO Jobs (JobKey,Name) VALUES ('BENCHORD','Orders')");
    g.job = static_cast<int>(c.LastInsertId());
    const QByteArray job = QByteArray::number(g.job);
    c.Execute("INSERT INTO Folders (JobID,FolderKey,Name) SELECT " + job +
              ",CONCAT('F',seq),CONCAT('Class ',seq) FROM seq_1_to_40");
    c.Execute("INSERT INTO Subjects (JobID,FolderID,SubjectKey) SELECT " + job +
              ",(SELECT MIN(FolderID) FROM Folders)+seq%40,CONCAT('K',seq) FROM seq_1_to_" +
              QByteArray::number(kSubjects));
    c.Execute("INSERT INTO SubjectDetails (SubjectID,LastName,FirstName,ID) SELECT SubjectID,"
              "CONCAT('Name ',(SubjectID*7919)%" +
              QByteArray::number(kSubjects) + "),CONCAT('First-',SubjectID),CONCAT('ID',SubjectID) FROM Subjects");
    g.backend = std::make_shared<BenchBackend>(g.connection, nullptr);
    BenchBackend::JobIdentity identity;
    identity.JobID = g.job;
    identity.Name = QStringLiteral("Orders");
    identity.Key = QStringLiteral("BENCHORD");
    g.backend->SetOpenJob(identity);
}

// What a side read: candidates, the last one's id and the description bytes.
struct Walked {
    long candidates = 0;
    QString lastId;
    bool operator==(const Walked& o) const { return candidates == o.candidates && lastId == o.lastId; }
};

Walked WalkOurs() {
    const COrderItemIdentifiySubject identify(QString::fromLatin1(kPrefix), QString(), QString(), QString(), QString());
    auto candidates = g.backend->FindIdentifyCandidates(identify);
    Walked walked;
    while (candidates->Next()) {
        ++walked.candidates;
        walked.lastId = candidates->GetObject().key;
        benchmark::DoNotOptimize(candidates->GetText());
    }
    return walked;
}

Walked WalkPlain(sql::PreparedStmt& statement) {
    Walked walked;
    sql::Value values[5];
    auto result = statement.Execute();
    while (result->Next()) {
        for (unsigned i = 0; i < 5; ++i)
            result->Get(i, &values[i]);
        ++walked.candidates;
        walked.lastId = values[0].ToString();
        for (unsigned i = 1; i < 5; ++i)
            benchmark::DoNotOptimize(values[i].ToQString());
    }
    return walked;
}

void BM_FindIdentifyCandidatesVsPlainSelect(benchmark::State& state) {
    auto statement = g.connection->Prepare(kPlainSearch, 2);
    statement->BindValue(0, sql::Value(g.job));
    statement->BindValue(1, sql::Value::FromText(QString::fromLatin1(kPrefix) + "%"));
    const Walked ours = WalkOurs();
    if (ours.candidates == 0 || !(ours == WalkPlain(*statement))) {
        state.SkipWithError("the two sides read different candidates");
        return;
    }
    {
        SideBySide pair(state);
        for (auto _ : state) {
            pair.Ours([&] { benchmark::DoNotOptimize(WalkOurs()); });
            pair.Bound([&] { benchmark::DoNotOptimize(WalkPlain(*statement)); });
        }
    }
    state.SetItemsProcessed(state.iterations() * ours.candidates);
}

BENCHMARK(BM_FindIdentifyCandidatesVsPlainSelect)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunOnBenchServer(
            argc, argv,
            [](unsigned port) {
                g_port = port;
                PrepareData();
                benchmark::RunSpecifiedBenchmarks();
                benchmark::Shutdown();
            },
            [] {
                g.backend.reset();
                g.connection.reset();
            });
}
