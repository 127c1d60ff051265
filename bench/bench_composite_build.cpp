// The composite page of a class of 300 beside its lower bound, timed in the
// same iterations: a new page made from its id, built (its arrangements were
// stored by a first build, so no solve runs) and asked its contents; against
// the same rows (the definition, the versions, the objects, the subjects
// with their sort fields and one pose picture per subject) read by plain
// prepared SELECTs on the raw Connector/C API (mysql_stmt_execute,
// mysql_stmt_fetch) over the same connection, and a std::sort of the 300 ids
// over sort texts made once. Both sides are checked first to find the same
// pictures. The statements one page runs are reported as "com_select" (the
// stores' caches warm, as in a print run) and "first_com_select" (the first
// page of the job, its caches cold, its arrangement solved and stored).
#include "base/sql/MySql.h"
#include "base/sql/Result.h"
#include "base/sql/Server.h"
#include "base/sql/Value.h"
#include "bench/BenchClass.h"
#include "bench/BenchJob.h"
#include "bench/BenchServer.h"
#include "bench/BenchWorkload.h"
#include "bench/SideBySide.h"
#include "document/TheDocument.h"
#include "imaging/design/Holders.h"
#include "pages/composite/CompositePage.h"
#include "templates/DesignKinds.h"
#include "templates/DesignTemplate.h"
#include "templates/Designs.h"

#include <benchmark/benchmark.h>
#include <mysql.h>

#include <QTemporaryDir>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace {

const int kSubjects = BenchSize(300, 30);
const char* const kDatabase = "quenvar_bench_composite_build";
const char* const kJobKey = "BENCHCMP";

struct Context {
    std::shared_ptr<sql::MySql> connection;
    std::shared_ptr<BenchBackend> backend;
    CTheDocument* document = nullptr;
    int job = 0;
    int folder = 0;
    QString page;
    QTemporaryDir templates;
    int firstPageSelects = 0; // the first page's, with the stores' caches cold
};
Context g;

const char* const kStatements[] = {
        "SELECT Description,SubType FROM CompositePages WHERE CompositePageID=?",
        "SELECT VersionKey,ImagePose,ImageView,PageLayout,PageReSize,BlockLayout,MainBlockLayout,BoardLayout "
        "FROM CompositePageVersions WHERE CompositePageID=? ORDER BY Sequence",
        "SELECT FolderID,SubjectID,Exclude FROM CompositePageObjects WHERE CompositePageID=?",
        "SELECT s.SubjectID,l.TextValue,f.TextValue FROM Subjects s"
        " LEFT JOIN SubjectExtras l ON l.SubjectID=s.SubjectID AND l.FieldID=2"
        " LEFT JOIN SubjectExtras f ON f.SubjectID=s.SubjectID AND f.FieldID=1 WHERE s.FolderID=?",
        "SELECT p.SubjectID,p.ImageID FROM ImagePoses p JOIN Subjects s ON s.SubjectID=p.SubjectID"
        " WHERE s.FolderID=? AND p.Pose='1'",
};

void PrepareData(unsigned port) {
    g.connection = MakeBenchDatabase(port, kDatabase, false);
    g.job = AddBenchJob(*g.connection, kJobKey);
    g.folder = SeedBenchClass(*g.connection, g.job, kSubjects, QStringLiteral("/photos")).folder;
}

int SessionCounter(const char* name);

void PreparePage() {
    RegisterTemplateCatalogue();
    const auto item = pmvImage::TPmvFrame::Make(pmvImage::UnitsRelative, 0.5, 0.45, 0.9, 0.8);
    SaveBenchDesign(DesignKindCompositePage, g.templates.path(), QStringLiteral("BenchPage"), 10, 8,
                    {{item, pmvImage::BlockAreaHolder::make()}});
    SaveBenchDesign(DesignKindCompositeBlock, g.templates.path(), QStringLiteral("BenchBlock"), 1, 1.25,
                    {{item, pmvImage::Holder::make()}});
    CTemplateDesigns::Of(g.document->GetDesigns())->AddFolders({g.templates.path()});
    CompositeObjects objects;
    objects.Folders << QString::number(g.folder);
    CompositeVersions versions;
    versions.Default.PageLayout = QStringLiteral("BenchPage");
    versions.Default.BlockLayout = QStringLiteral("BenchBlock");
    versions.Default.ImagePose = QStringLiteral("1");
    g.page = g.backend->Composites().AddCompositePage({QStringLiteral("Class 1"), QString()}, objects, versions);
    // The first build solves and stores the arrangement.
    const int before = SessionCounter("Com_select");
    CCompositePage page(g.document, CompositePageKeys{g.page, QString()}, QString());
    if (!page.EnsureBuilt())
        throw std::runtime_error("the page did not build");
    benchmark::DoNotOptimize(page.GetContents());
    page.WaitArrangements();
    g.firstPageSelects = SessionCounter("Com_select") - before;
    if (!page.GetArrangementStatus().done)
        throw std::runtime_error("the arrangement did not end");
}

ImageKeySet Ours() {
    CCompositePage page(g.document, CompositePageKeys{g.page, QString()}, QString());
    if (!page.EnsureBuilt())
        throw std::runtime_error("the page did not build");
    ImageKeySet contents = page.GetContents();
    page.WaitArrangements();
    return contents;
}

// A statement's rows, every column as text.
using Rows = std::vector<std::vector<QString>>;

Rows Fetch(MYSQL_STMT* statement, std::int32_t parameter, int columns) {
    MYSQL_BIND input[1] = {};
    input[0].buffer_type = MYSQL_TYPE_LONG;
    input[0].buffer = &parameter;
    if (mysql_stmt_bind_param(statement, input) != 0 || mysql_stmt_execute(statement) != 0)
        throw std::runtime_error(mysql_stmt_error(statement));
    struct Column {
        char buffer[256];
        unsigned long length = 0;
        my_bool isNull = 0;
    };
    std::vector<Column> values(static_cast<std::size_t>(columns));
    std::vector<MYSQL_BIND> output(static_cast<std::size_t>(columns));
    std::memset(output.data(), 0, output.size() * sizeof(MYSQL_BIND));
    for (std::size_t i = 0; i < values.size(); ++i) {
        output[i].buffer_type = MYSQL_TYPE_STRING;
        output[i].buffer = values[i].buffer;
        output[i].buffer_length = sizeof values[i].buffer;
        output[i].length = &values[i].length;
        output[i].is_null = &values[i].isNull;
    }
    mysql_stmt_bind_result(statement, output.data());
    Rows rows;
    while (mysql_stmt_fetch(statement) == 0) {
        std::vector<QString> row;
        row.reserve(values.size());
        for (const Column& value : values)
            row.push_back(value.isNull ? QString() : QString::fromUtf8(value.buffer, static_cast<int>(value.length)));
        rows.push_back(std::move(row));
    }
    mysql_stmt_free_result(statement);
    return rows;
}

struct Bound {
    std::vector<MYSQL_STMT*> statements;
    ~Bound() {
        for (MYSQL_STMT* statement : statements)
            mysql_stmt_close(statement);
    }
};

ImageKeySet BoundSide(Bound& bound) {
    const std::int32_t page = g.page.toInt();
    const int columns[] = {2, 8, 3, 3, 2};
    Rows rows[5];
    for (int i = 0; i < 5; ++i)
        rows[i] = Fetch(bound.statements[std::size_t(i)], i < 3 ? page : g.folder, columns[i]);
    // The subjects in their order: texts made once, then sorted.
    struct Keyed {
        QString text;
        QString id;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(rows[3].size());
    for (const auto& row : rows[3])
        keyed.push_back({row[1] + QChar(1) + row[2], row[0]});
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) { return a.text < b.text; });
    ImageKeySet pictures;
    for (const auto& row : rows[4])
        pictures.insert(row[1]);
    benchmark::DoNotOptimize(keyed.data());
    return pictures;
}

int SessionCounter(const char* name) {
    auto rows = g.connection->Execute(QByteArray("SHOW SESSION STATUS LIKE '") + name + "'");
    sql::Value value;
    return rows->Next() && rows->Get(1, &value) ? value.ToInt() : -1;
}

// The statements of the kind one page runs, without the counter's own.
int StatementsOfOnePage(const char* counter) {
    const int first = SessionCounter(counter);
    const int reading = SessionCounter(counter) - first;
    const int before = SessionCounter(counter);
    benchmark::DoNotOptimize(Ours());
    return SessionCounter(counter) - before - reading;
}

void BM_CompositeBuildVsPlainSelects(benchmark::State& state) {
    Bound bound;
    for (const char* text : kStatements) {
        MYSQL_STMT* statement = mysql_stmt_init(g.connection->Handle());
        bound.statements.push_back(statement);
        if (mysql_stmt_prepare(statement, text, std::strlen(text)) != 0) {
            state.SkipWithError(mysql_stmt_error(statement));
            return;
        }
    }
    const ImageKeySet ours = Ours();
    if (ours.size() != kSubjects || ours != BoundSide(bound)) {
        state.SkipWithError("the two sides found different pictures");
        return;
    }
    state.counters["com_select"] = StatementsOfOnePage("Com_select");
    state.counters["stmt_executes"] = StatementsOfOnePage("Com_stmt_execute");
    state.counters["first_com_select"] = g.firstPageSelects;
    {
        SideBySide pair(state);
        for (auto _ : state) {
            pair.Ours([&] { benchmark::DoNotOptimize(Ours()); });
            pair.Bound([&] { benchmark::DoNotOptimize(BoundSide(bound)); });
        }
    }
    state.SetItemsProcessed(state.iterations() * kSubjects);
}

BENCHMARK(BM_CompositeBuildVsPlainSelects)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunOnBenchServer(
            argc, argv,
            [](unsigned port) {
                PrepareData(port);
                RunBenchmarksInDocument(g.backend, g.connection, g.job, kJobKey, g.document, PreparePage);
            },
            [] {
                g.backend.reset();
                g.connection.reset();
            });
}
