// The pages that show a subject, in a school of 20,000 subjects in folder
// chains three deep with 1,000 composite and 1,000 group pages, asked for
// every 20th subject: GetCompositePagesFor against the cheapest statement
// that finds the same selection rows (three index look-ups joined by UNION
// ALL), and GetGroupPagesFor against its own statement, each run directly
// through sql::MySql (prepared once per text, bound and read row by row).
#include "base/sql/MySql.h"
#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Value.h"
#include "bench/BenchJob.h"
#include "bench/BenchServer.h"
#include "bench/BenchWorkload.h"
#include "bench/SideBySide.h"
#include "document/TheDocument.h"
#include "document/schema/JobSchema.h"
#include "document/backend/TheDocumentSQL.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

// Other sizes follow from this count: 20,000 subjects give 1,000 pages of each kind, and 2,000
// give 100. The page loop relies on there being more subjects than pages when it indexes the
// subject list by page number.
const int kSubjects = BenchSize(20000, 2000);
const int kPages = kSubjects / 20;
constexpr int kAskEvery = 20; // the subjects asked about: every 20th
const char* const kDatabase = "quenvar_bench_composites";

// Set in main before PrepareData runs, because Connect reads it for each connection it opens.
unsigned g_port = 0;

struct Context {
    std::shared_ptr<sql::MySql> connection;
    std::shared_ptr<BenchBackend> backend;
    IdList subjects;
    IdList asked;                     // every kAskEvery-th subject
    // Nearest folder first: class, then grade, then school. It is filled before timing starts, so
    // the direct side looks up no folders inside its timed part.
    std::map<QString, IdList> chains; // subject -> home folder and ancestors
    int jobId = 0;
};
Context g;

std::shared_ptr<sql::MySql> Connect(const QString& database) {
    return ConnectToBenchServer(g_port, database);
}

// One school, 5 grades, 40 classes; subjects in the classes; composite and
// group pages on classes and grades, some naming subjects.
void PrepareData() {
    {
        // This connection names no database, since the one wanted may not exist yet. Dropping it
        // first lets a repeated run start from empty tables.
        auto server = Connect(QString());
        server->Execute(QByteArray("DROP DATABASE IF EXISTS ") + kDatabase);
        server->Execute(QByteArray("CREATE DATABASE ") + kDatabase +
                        " CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci");
    }
    g.connection = Connect(QString::fromLatin1(kDatabase));
    if (!sql::CreateJobSchema(*g.connection))
        throw std::runtime_error("the job schema was not made");
    g.jobId = AddBenchJob(*g.connection, "BENCH234");

    g.backend = OpenBenchJob(g.connection, nullptr, g.jobId, "BENCH234");

    const QString school = g.backend->Folders().AddFolder(QString(), QStringLiteral("School"), {});
    IdList grades, classes;
    for (int i = 0; i < 5; ++i)
        grades << g.backend->Folders().AddFolder(school, QStringLiteral("Grade %1").arg(i), {});
    // Classes are dealt to the grades in turn, eight to each: class 7 goes under grade 7 % 5 = 2.
    for (int i = 0; i < 40; ++i)
        classes << g.backend->Folders().AddFolder(grades[i % 5], QStringLiteral("Class %1").arg(i), {});
    const QByteArray jobText = QByteArray::number(g.jobId);
    // A thousand rows a statement.
    for (int first = 0; first < kSubjects; first += 1000) {
        // Subject i goes into class i % 40, so 20,000 subjects make 500 a class in 20 statements.
        // The min ends the last batch early when the count is no multiple of 1,000.
        QByteArray insert = "INSERT INTO Subjects (JobID,FolderID,SubjectKey) VALUES ";
        for (int i = first; i < std::min(first + 1000, kSubjects); ++i)
            insert += (i == first ? "(" : ",(") + jobText + "," + classes[i % 40].toLatin1() + ",'S" +
                      QByteArray::number(i) + "')";
        g.connection->Execute(insert);
    }
    // The subjects went in by plain SQL, past the backend, so its job state is reset before they
    // are read through it.
    g.backend->Jobs().ResetJobState();
    g.subjects = g.backend->Subjects().GetSubjects();

    // The remainders mix the kinds of selection. Page 12 takes grade 12 % 5 = 2, excludes subject
    // 12, names subject 204 and has no subtype; page 7 takes class 7, excludes nobody, names
    // subject 119 and is a "Board".
    for (int p = 0; p < kPages; ++p) {
        CompositeObjects objects;
        objects.Folders << (p % 3 == 0 ? grades[p % 5] : classes[p % 40]);
        if (p % 4 == 0)
            objects.ExcludedSubjects << g.subjects[p];
        objects.Subjects << g.subjects[(p * 17) % kSubjects];
        g.backend->Composites().AddCompositePage({QString(), p % 2 ? QStringLiteral("Board") : QString()}, objects,
                                                 CompositeVersions());
        const QString page = g.backend->GroupPages().AddGroupPage(
                p % 3 == 0 ? grades[p % 5] : classes[p % 40], {QString(), p % 2 ? QStringLiteral("Board") : QString()},
                GroupPageVersions(), {}, {});
        CGroupNames names;
        names.AddRow(QStringLiteral("Front"), 0);
        // Page p names ten neighbours from p * 20 on, page 3 those at 60 to 69. The subjects asked
        // about sit at multiples of 20, so each is named on exactly one group page.
        for (int j = 0; j < 10; ++j) {
            GroupNameEntry entry;
            entry.Type = GroupNameSubject;
            entry.SubjectID = g.subjects[(p * 20 + j) % kSubjects];
            names.AddEntry(0, entry);
        }
        g.backend->GroupPages().SetGroupPageNames(page, names);
    }
    for (int i = 0; i < g.subjects.size(); i += kAskEvery)
        g.asked << g.subjects[i];
    // Walks from the home folder up through the parents until one comes back empty, which ends the
    // chain above the school.
    for (const QString& subject : g.asked) {
        IdList chain;
        for (QString f = g.backend->Subjects().GetSubjectHomeFolder(subject); !f.isEmpty();
             f = g.backend->Folders().GetFolderParent(f))
            chain << f;
        g.chains[subject] = chain;
    }
}

// The selection rows of a subject through three index look-ups: rows naming
// it, rows of its folder chain, rows of the folders it is linked to.
QByteArray CompositeText(int chain) {
    // Each branch selects these same five columns, because UNION ALL matches columns by position.
    const QByteArray columns = "SELECT o.CompositePageID,p.SubType,o.SubjectID,o.FolderID,o.Exclude FROM ";
    const QByteArray page = " JOIN CompositePages p ON p.CompositePageID=o.CompositePageID WHERE p.JobID=?";
    QByteArray text = columns + "CompositePageObjects o" + page + " AND o.SubjectID=?";
    // A subject without folders gets no such branch, as an empty IN list is not valid SQL. A chain
    // of 3 gives "?,?,?", and the whole statement then takes 2 + 4 + 2 = 8 values.
    if (chain > 0)
        text += " UNION ALL " + columns + "CompositePageObjects o" + page + " AND o.FolderID IN (" +
                QByteArray("?,").repeated(chain - 1) + "?)";
    // UNION ALL keeps duplicates, so a page that both names the subject and selects its class
    // gives two rows.
    text += " UNION ALL " + columns + "SubjectFolders sf JOIN CompositePageObjects o ON o.FolderID=sf.FolderID" + page +
            " AND sf.SubjectID=? AND sf.Type>=0";
    return text;
}

// The store's group-page statement, built the same way.
QByteArray GroupText(int chain) {
    QByteArray text = "(SELECT 0 AS sort,GroupPageID,SubType FROM GroupPageRowNames LEFT JOIN GroupPages USING "
                      "(GroupPageID) WHERE SubjectID=?)";
    // The sort number ranks how a page was found: 0 by name, then 1 upwards along the chain, and
    // last through linked folders. A chain of 3 uses 0 to 4 and takes five values.
    int sort = 1;
    for (int i = 0; i < chain; ++i)
        text += " UNION (SELECT " + QByteArray::number(sort++) +
                ",GroupPageID,SubType FROM GroupPages WHERE FolderID=?)";
    text += " UNION (SELECT " + QByteArray::number(sort) +
            ",GroupPageID,SubType FROM GroupPages WHERE FolderID IN (SELECT FolderID FROM SubjectFolders WHERE "
            "SubjectID=? AND Type>=0))";
    // Grouping leaves one row for a page found in several ways, placed by its best rank. IFNULL
    // sorts a missing subtype together with an empty one.
    return "SELECT GroupPageID FROM (" + text +
           ") result GROUP BY GroupPageID,SubType ORDER BY IFNULL(SubType,''),MIN(sort),GroupPageID";
}

// Runs the text with the values bound and reads every column of every row;
// the row count.
int RunDirect(std::map<QByteArray, std::unique_ptr<sql::PreparedStmt>>& prepared, const QByteArray& text,
              const std::vector<sql::Value>& values, int columns) {
    // A new text gets a null entry here and is prepared just below; later calls reuse it. The text
    // varies only with the chain length, so one statement serves all subjects with equally long
    // chains.
    auto& statement = prepared[text];
    if (!statement)
        statement = g.connection->Prepare(text, static_cast<int>(values.size()));
    for (int i = 0; i < static_cast<int>(values.size()); ++i)
        statement->BindValue(i, values[std::size_t(i)]);
    auto result = statement->Execute();
    int rows = 0;
    sql::Value value;
    // Every column is fetched though only the count is returned, so that the direct side also pays
    // for reading its data.
    while (result->Next()) {
        for (int c = 0; c < columns; ++c)
            result->Get(static_cast<unsigned>(c), &value);
        ++rows;
    }
    return rows;
}

void BM_CompositePagesForVsDirect(benchmark::State& state) {
    std::map<QByteArray, std::unique_ptr<sql::PreparedStmt>> prepared;
    SideBySide sides(state);
    for (auto _ : state) {
        int ours = 0, bound = 0;
        sides.Ours([&] {
            for (const QString& subject : g.asked)
                ours += g.backend->Composites().GetCompositePagesFor(subject).size();
        });
        sides.Bound([&] {
            for (const QString& subject : g.asked) {
                const IdList& chain = g.chains[subject];
                // The values must follow the placeholders from left to right: job and subject, job
                // and folders, job and subject again.
                std::vector<sql::Value> values{sql::Value(g.jobId), sql::Value::FromText(subject)};
                // This job ID belongs to the folder branch, which CompositeText leaves out for an
                // empty chain; the two conditions must change together.
                if (!chain.isEmpty())
                    values.push_back(sql::Value(g.jobId));
                for (const QString& folder : chain)
                    values.push_back(sql::Value::FromText(folder));
                values.push_back(sql::Value(g.jobId));
                values.push_back(sql::Value::FromText(subject));
                bound += RunDirect(prepared, CompositeText(chain.size()), values, 5);
            }
        });
        benchmark::DoNotOptimize(ours + bound);
        // The totals need not be equal, since the direct side counts selection rows and may meet a
        // page more than once. Only an empty result on either side is an error.
        if (ours == 0 || bound == 0)
            state.SkipWithError("no pages found");
    }
}

void BM_GroupPagesForVsDirect(benchmark::State& state) {
    std::map<QByteArray, std::unique_ptr<sql::PreparedStmt>> prepared;
    SideBySide sides(state);
    for (auto _ : state) {
        int ours = 0, bound = 0;
        sides.Ours([&] {
            for (const QString& subject : g.asked)
                ours += g.backend->GroupPages().GetGroupPagesFor(subject).size();
        });
        sides.Bound([&] {
            for (const QString& subject : g.asked) {
                const IdList& chain = g.chains[subject];
                std::vector<sql::Value> values{sql::Value::FromText(subject)};
                for (const QString& folder : chain)
                    values.push_back(sql::Value::FromText(folder));
                // The subject is bound twice, first for the name rows and last for the linked
                // folders.
                values.push_back(sql::Value::FromText(subject));
                bound += RunDirect(prepared, GroupText(chain.size()), values, 1);
            }
        });
        benchmark::DoNotOptimize(ours + bound);
        // Here the statement yields one row per page, so the two totals must agree.
        if (ours != bound)
            state.SkipWithError("the two sides found different pages");
    }
}

// Five iterations are enough because each one asks about 1,000 subjects on both sides at the full
// size.
BENCHMARK(BM_CompositePagesForVsDirect)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_GroupPagesForVsDirect)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    return RunOnBenchServer(
            argc, argv,
            [](unsigned port) {
                g_port = port;
                PrepareData();
                benchmark::RunSpecifiedBenchmarks();
                benchmark::Shutdown();
                // The backend works over the shared connection, so it is released first; the
                // connection goes in the second callback.
                g.backend.reset();
            },
            [] { g.connection.reset(); });
}
