// The queue statistics beside their lower bound, timed in the same
// iterations, on a private MariaDB server: 1,000 queue pages of every kind
// but composites (pack pages showing a subject, a family, a folder and an
// image, collages, group pages and digital image pages), each built as a
// package page from its queue page id and read as the statistics read it
// (validity, design name and description, copies, price and size codes,
// cut marks and the pack name; not the page image), each run from an empty
// page cache. Against one prepared SELECT of the same pages' layout, copies
// and group page, each page's pack looked up in a hash of the catalogue's
// pack layouts filled beforehand. Both sides are checked first to find the
// same layouts; the statements per page (Com_select and Com_stmt_execute)
// are reported.
#include "base/sql/MySql.h"
#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Value.h"
#include "bench/BenchJob.h"
#include "bench/BenchQueuePages.h"
#include "bench/BenchWorkload.h"
#include "bench/SideBySide.h"
#include "document/TheDocument.h"
#include "pages/pack/PackPageFacade.h"
#include "templates/Designs.h"

#include <QCryptographicHash>
#include <QHash>

#include <benchmark/benchmark.h>

#include <map>

namespace {

const char* const kDatabase = "quenvar_bench_queue_statistics";
const char* const kJobKey = "BENCHQST";
const int kPages = BenchSize(1000, 100);

// The bound's one statement: every page of the job's default queue with
// its layout, copies and group page.
const char* const kPlainSelect = "SELECT Pages.PackPageID,Pages.Layout,PrinterPages.CopiesRequired,ppGroups.GroupPageID"
                                 " FROM PackPages AS Pages LEFT JOIN PrinterPages USING (PackPageID)"
                                 " LEFT JOIN PackPageGroups AS ppGroups USING (PackPageID)"
                                 " WHERE Pages.JobID=? AND Pages.QueueID IS NULL";

QueuePagesJob g;

// What a side found: a digest of each page's id and pack (or "[group]").
QByteArray Digest(const std::map<int, QString>& layouts) {
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (const auto& page : layouts)
        hash.addData((QString::number(page.first) + QLatin1Char(' ') + page.second + QLatin1Char('\n')).toUtf8());
    return hash.result();
}

struct PackInfo {
    QString name;
    QString description;
    QString priceCode;
    QString sizeCode;
};

// Ours: the statistics' reading of every page.
QByteArray ReadOurs() {
    std::map<int, QString> layouts;
    for (const QString& id : g.pageIds) {
        CPackPage page(g.document, id, 0);
        // An invalid page (a group page without its design) is counted,
        // not described.
        if (page.IsValid()) {
            benchmark::DoNotOptimize(page.GetDesignName());
            benchmark::DoNotOptimize(page.GetDesignDescription());
            benchmark::DoNotOptimize(page.GetCopies());
            benchmark::DoNotOptimize(page.GetPriceCode());
            benchmark::DoNotOptimize(page.GetSizeCode());
            benchmark::DoNotOptimize(page.GetCutMarks());
        }
        layouts.emplace(id.toInt(), page.GetTypeText());
    }
    return Digest(layouts);
}

// The bound: one statement, the packs from the hash.
QByteArray ReadPlain(sql::PreparedStmt& statement, const QHash<QString, PackInfo>& packs) {
    std::map<int, QString> layouts;
    auto result = statement.Execute();
    sql::Value values[4];
    while (result->Next()) {
        bool present[4];
        for (unsigned i = 0; i < 4; ++i)
            present[i] = result->Get(i, &values[i]);
        QString layout;
        if (present[3]) {
            layout = QStringLiteral("[group]");
        } else if (present[1]) {
            const auto pack = packs.constFind(values[1].ToQString().toLower());
            if (pack != packs.constEnd()) {
                benchmark::DoNotOptimize(pack->description);
                benchmark::DoNotOptimize(pack->priceCode);
                benchmark::DoNotOptimize(pack->sizeCode);
                layout = pack->name;
            }
        }
        benchmark::DoNotOptimize(present[2] ? values[2].ToInt() : 0);
        layouts.emplace(values[0].ToInt(), layout);
    }
    return Digest(layouts);
}

void ForgetPages() {
    g.backend->Queues().ForgetQueuePages(g.pageIds);
}

void BM_QueueStatisticsPagesVsPlainSelect(benchmark::State& state) {
    QHash<QString, PackInfo> packs;
    for (const auto& entry : CTemplateDesigns::Of(g.document->GetDesigns())->PackLayouts().Entries())
        packs.insert(entry.name.toLower(), {entry.name, entry.displayName, entry.priceCode, entry.sizeCode});
    auto statement = g.connection->Prepare(kPlainSelect, 1);
    statement->BindValue(0, sql::Value(g.job));
    try {
        ForgetPages();
        const long before = SessionStatements(*g.connection);
        const QByteArray ours = ReadOurs();
        const long selects = SessionStatements(*g.connection) - before;
        if (ours != ReadPlain(*statement, packs)) {
            state.SkipWithError("the two sides found different layouts");
            return;
        }
        state.counters["selects_per_page"] = double(selects) / kPages;
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
        return;
    }
    {
        SideBySide pair(state);
        for (auto _ : state) {
            ForgetPages();
            pair.Ours([&] { benchmark::DoNotOptimize(ReadOurs()); });
            pair.Bound([&] { benchmark::DoNotOptimize(ReadPlain(*statement, packs)); });
        }
    }
    state.SetItemsProcessed(state.iterations() * kPages);
}

BENCHMARK(BM_QueueStatisticsPagesVsPlainSelect)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    return RunQueuePagesBenchmarks(argc, argv, kDatabase, kJobKey, kPages, g);
}
