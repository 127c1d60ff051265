// The print driver's counting pass beside its lower bound, timed in the
// same iterations, on a private MariaDB server: a print run of 1,000
// components (10 orders of 100 items with one component each) of a
// scripted production engine, whose component pages are built through the
// package page facade from the seeded queue pages (every kind but
// composites). The back-end declines to start, so the run is the counting
// pass alone. Both sides start from the same state, in two pairs:
// - cold: every cache of the job emptied before each run (the queue's page
//   list found again, as the queue view holds it); against the rows the
//   run reads by the plainest prepared SELECTs (the pages' own rows, every
//   part table's rows stacked in one statement, the group page's four
//   tables), every column of every row read as the value of its type;
// - warm: every cache kept from the run before; against the same rows read
//   once beforehand and kept as texts, each component's rows looked up in
//   them and every column read.
// Both sides are checked first to see the same pages; each pair reports the
// statements per component (Com_select and Com_stmt_execute) of its runs.
#include "base/errors/ErrorReport.h"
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
#include "print/PagePrintable.h"
#include "print/PrintDriver.h"
#include "print/PrintEngine.h"
#include "print/PrintSettings.h"
#include "print/backends/PrintTo.h"
#include "print/backends/PrintToFactory.h"
#include "print/PrintWindow.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <set>
#include <vector>

namespace {

const char* const kDatabase = "quenvar_bench_print_run";
const char* const kJobKey = "BENCHPRN";
const int kOrders = BenchSize(10, 2);
const int kItemsPerOrder = BenchSize(100, 50);
const int kComponents = kOrders * kItemsPerOrder;

// The rows the queue page loader reads for the pages 1 to kComponents, by
// the two plainest statements: the pages' own rows, and every part table's
// rows stacked in one statement, each table's columns in place (the empty
// id columns typed as ids, so that the server keeps them integers).
const char* const kPageSelect = "SELECT PackPageID,QueueID,Created,Layout,Item,IsHeld,OrderComponentID FROM PackPages"
                                " WHERE PackPageID BETWEEN ? AND ?";
const char* const kPartSources[] = {
        "NULL,NULL,NULL,NULL,CustomerID,TicketID,SubjectID,FamilyID,FolderID,NULL,NULL FROM PageOwners",
        "CopiesRequired,Status,NULL,NULL,{5},NULL,NULL FROM PrinterPages",
        "DPI,Size1,Size2,Status,{5},Email,NULL FROM DigitalPages",
        "NULL,NULL,NULL,NULL,{5},NULL,NULL FROM PackPageSheets",
        "NULL,NULL,NULL,NULL,GroupPageID,SubjectID,{3},Version,Specialize FROM PackPageGroups",
        "NULL,NULL,NULL,NULL,CompositePageID,SubjectID,{3},Version,Specialize FROM PackPageComposites",
        "IsDefault,Sequence,NULL,NULL,SubjectID,ImageID,BackgroundID,{2},Pose,View FROM PackPageSubjects",
        "IsDefault,Sequence,NULL,NULL,FamilyID,ImageID,BackgroundID,{2},Pose,View FROM PackPageFamilies",
        "IsDefault,Sequence,NULL,NULL,FolderID,ImageID,BackgroundID,{2},Pose,View FROM PackPageFolders",
        "IsDefault,Sequence,NULL,NULL,ImageID,{4},NULL,NULL FROM PackPageImages",
        "NULL,NULL,NULL,NULL,{5},Name,Value FROM PackPageText",
};
constexpr int kPartSourceCount = int(sizeof kPartSources / sizeof kPartSources[0]);

// The stacked statement: the table's number and the page id first; "{n}"
// stands for n empty id columns.
QByteArray PartSelect() {
    QByteArray text;
    for (int source = 0; source < kPartSourceCount; ++source) {
        QByteArray columns = kPartSources[source];
        for (int n = 2; n <= 5; ++n) {
            QByteArrayList ids;
            for (int i = 0; i < n; ++i)
                ids << "CAST(NULL AS UNSIGNED)";
            columns.replace("{" + QByteArray::number(n) + "}", ids.join(','));
        }
        if (!text.isEmpty())
            text += " UNION ALL ";
        text += "SELECT " + QByteArray::number(source) + ",PackPageID," + columns + " WHERE PackPageID BETWEEN ? AND ?";
    }
    return text;
}

// The rows of the seeded group page (id 1) a cold run reads, with the
// loader's columns.
const char* const kGroupSelects[] = {
        "SELECT GroupPageKey,g.Description,SubType,CopiesFrom,ExplicitCopies,ExtraCopies,Code,v.Description,"
        "ExcludeOnline,PageLayout,NameFormat FROM GroupPages g LEFT JOIN GroupPageVersions v USING (GroupPageID)"
        " WHERE GroupPageID=? ORDER BY Sequence",
        "SELECT RowNumber,Type,Description FROM GroupPageRows WHERE GroupPageID=? AND RowNumber > 0 ORDER BY RowNumber",
        "SELECT Sequence,ImageID,Description FROM GroupPageImages WHERE GroupPageID=? ORDER BY Sequence",
        "SELECT n.RowNumber,n.RowPosition,n.Type,n.Text,n.SubjectID,n.Prefix,n.Suffix,f.FaceID,f.CaptureX,f.CaptureY,"
        "f.CaptureCX,f.CaptureCY,f.TemplateType,f.TemplateValue,f.SubjectID FROM GroupPageRowNames n"
        " LEFT JOIN GroupPageRowNameFaces f USING (GroupPageRowNameID) WHERE n.GroupPageID=?"
        " ORDER BY n.RowNumber,n.RowPosition",
};
constexpr int kGroupPage = 1;

QueuePagesJob g;

// The number a script key ends with after its prefix ("I17" -> 17), read
// without the locale-aware conversion.
int KeyNumber(const QString& key, int prefix) {
    int number = 0;
    for (int i = prefix; i < key.size(); ++i)
        number = number * 10 + (key.at(i).unicode() - u'0');
    return number;
}

// Orders "O0".."O9" of items "I1".."I1000", item n with the component "n",
// whose page is queue page n. Its keys are made once, so that the timed runs
// hold the driver and the pages rather than the script's formatting.
class ScriptedEngine : public PrintEngine {
public:
    ScriptedEngine() : m_made(kComponents + 1, false) {
        for (int order = 0; order < kOrders; ++order)
            m_orderKeys << QStringLiteral("O%1").arg(order);
        for (int item = 1; item <= kComponents; ++item) {
            m_itemKeys << QStringLiteral("I%1").arg(item);
            m_componentKeys << QString::number(item);
        }
    }

    // The pages made since the last clear, by queue page id.
    std::set<int> PagesMade() const {
        std::set<int> pages;
        for (int page = 1; page <= kComponents; ++page)
            if (m_made[static_cast<std::size_t>(page)])
                pages.insert(page);
        return pages;
    }
    void ClearPagesMade() { std::fill(m_made.begin(), m_made.end(), false); }

    PrintEngineOptions GetPrintOptions() override { return {}; }
    bool HasOrderHeaderTemplate(const QString&) override { return false; }
    bool HasItemStripTemplate(const QString&) override { return false; }
    QStringList GetSelectedItemKeys() override { return {}; }
    QStringList GetSelectedOrderKeys() override { return {}; }
    QStringList GetOrderKeys() override { return m_orderKeys; }
    bool IsIdentifyItem(const QString&) override { return false; }
    bool OrderHasIdentifyItems(const QString&) override { return false; }
    QString GetItemOrderKey(const QString& itemKey) override {
        return m_orderKeys.at((KeyNumber(itemKey, 1) - 1) / kItemsPerOrder);
    }
    int GetOrderJobId(const QString&) override { return g.job; }
    std::shared_ptr<CTheDocument> OpenJob(int, int) override { return nullptr; }
    int GetItemJobId(const QString&) override { return g.job; }
    std::unique_ptr<CInfoSource> MakeOrderDetailsSource(const QString&) override {
        return std::make_unique<CBlankInfoSource>();
    }
    bool ItemHasPrintableComponents(const QString&, int, int) override { return true; }
    bool EnumItems(PrintItemStream& stream, const QString& orderKey) override {
        for (const QString& order : orderKey.isEmpty() ? m_orderKeys : QStringList{orderKey}) {
            if (!stream.Order(order, QString()))
                return false;
            const int first = KeyNumber(order, 1) * kItemsPerOrder;
            for (int item = first; item < first + kItemsPerOrder; ++item)
                if (!stream.Item(m_itemKeys.at(item)))
                    return false;
        }
        return true;
    }
    bool EnumComponents(const QString& itemKey, PrintPackageStream& stream, int, int) override {
        return stream.Component(ProductTypeTemplatePackage, m_componentKeys.at(KeyNumber(itemKey, 1) - 1), 1, false, 1);
    }
    PrintablePagePtr GetComponentPage(const QString& componentKey, QString*) override {
        const int page = KeyNumber(componentKey, 0);
        if (page >= 1 && page <= kComponents)
            m_made[static_cast<std::size_t>(page)] = true;
        return MakePrintablePage(std::make_shared<CPackPage>(g.document, componentKey, 0));
    }
    PrintablePagePtr MakeOrderHeaderPage(CTheDocument*, const QString&, const QString&) override { return nullptr; }
    PrintablePagePtr MakeItemStripPage(CTheDocument*, const QString&, const QString&) override { return nullptr; }
    bool SetBusy(int) override { return true; }
    void AddPrintedComponent(const QString&) override {}
    bool HasPrintedComponents() override { return false; }
    void ClearPrintedComponents() override {}
    QStringList MarkPrinted(bool) override { return {}; }

private:
    QStringList m_orderKeys;
    QStringList m_itemKeys;      // item n at n - 1
    QStringList m_componentKeys; // item n's component at n - 1
    std::vector<bool> m_made;
};

// A back-end that declines to open its document: the run ends after the
// counting pass.
class CountOnlyPrintTo : public CPrintTo {
public:
    using CPrintTo::CPrintTo;
    bool OpenDocument(PrintProgress*) override { return false; }
    bool OutputPage(PrintProgress*, PrintablePage*, int*, bool, int, int) override { return true; }
};

class QuietWindow : public PrintWindow {
public:
    void WaitBeforeRetry(int) override {}
};

// A row read: every column as the value of its type, and each text column
// also as the QString the loader makes of it.
struct RowValues {
    std::vector<sql::Value> values;
    std::vector<QString> texts; // empty but for text columns
};

// A statement's rows streamed, every column read, each row handed to `keep`
// with the value of its column `keyColumn`.
template <class Keep>
void ReadRows(sql::PreparedStmt& statement, unsigned keyColumn, Keep&& keep) {
    auto result = statement.Execute();
    const unsigned columns = static_cast<unsigned>(result->ColumnCount());
    while (result->Next()) {
        RowValues row{std::vector<sql::Value>(columns), std::vector<QString>(columns)};
        int key = 0;
        for (unsigned i = 0; i < columns; ++i) {
            sql::Value& value = row.values[i];
            if (!result->Get(i, &value))
                continue;
            if (value.GetType() == sql::Value::Text)
                row.texts[i] = value.ToQString();
            else if (i == keyColumn)
                key = value.ToInt();
        }
        keep(key, std::move(row));
    }
}

// A row kept for the warm bound: every column as a text, made before the
// timed walks.
using RowTexts = std::vector<QString>;

RowTexts KeptTexts(const RowValues& row) {
    RowTexts texts(row.values.size());
    for (std::size_t i = 0; i < row.values.size(); ++i)
        texts[i] = row.values[i].GetType() == sql::Value::Text ? row.texts[i] : row.values[i].ToQString();
    return texts;
}

// The bound's statements, prepared once.
struct BoundStatements {
    std::unique_ptr<sql::PreparedStmt> pages;
    std::unique_ptr<sql::PreparedStmt> parts;
    std::vector<std::unique_ptr<sql::PreparedStmt>> group;

    BoundStatements() {
        pages = g.connection->Prepare(kPageSelect, 2);
        pages->BindValue(0, sql::Value(1));
        pages->BindValue(1, sql::Value(kComponents));
        parts = g.connection->Prepare(PartSelect(), 2 * kPartSourceCount);
        for (int i = 0; i < kPartSourceCount; ++i) {
            parts->BindValue(2 * i, sql::Value(1));
            parts->BindValue(2 * i + 1, sql::Value(kComponents));
        }
        for (const char* text : kGroupSelects) {
            group.push_back(g.connection->Prepare(text, 1));
            group.back()->BindValue(0, sql::Value(kGroupPage));
        }
    }
};

// The rows a run needs, kept: each queue page's rows by its id, and the
// group page's.
struct KeptRows {
    std::map<int, std::vector<RowTexts>> pages;
    std::vector<RowTexts> group;
};

// The cold bound: every row read from the server; the pages it saw.
std::set<int> ReadAll(BoundStatements& statements, KeptRows* kept = nullptr) {
    std::set<int> pages;
    const auto keep = [&](int page, RowValues&& row) {
        if (kept)
            kept->pages[page].push_back(KeptTexts(row));
        else
            benchmark::DoNotOptimize(row);
    };
    ReadRows(*statements.pages, 0, [&](int page, RowValues&& row) {
        pages.insert(page);
        keep(page, std::move(row));
    });
    ReadRows(*statements.parts, 1, keep);
    for (const auto& statement : statements.group)
        ReadRows(*statement, 0, [&](int, RowValues&& row) {
            if (kept)
                kept->group.push_back(KeptTexts(row));
            else
                benchmark::DoNotOptimize(row);
        });
    return pages;
}

// The warm bound: each component's rows looked up in the kept ones and
// every column read; the pages it saw.
std::set<int> WalkKept(const KeptRows& kept) {
    std::set<int> pages;
    qsizetype characters = 0;
    for (int component = 1; component <= kComponents; ++component) {
        const auto found = kept.pages.find(component);
        if (found == kept.pages.end())
            continue;
        for (const RowTexts& row : found->second)
            for (const QString& text : row)
                characters += text.size();
        pages.insert(component);
    }
    for (const RowTexts& row : kept.group)
        for (const QString& text : row)
            characters += text.size();
    benchmark::DoNotOptimize(characters);
    return pages;
}

// The driver set up for counting runs over the scripted engine, undone at
// the end.
class CountingRun {
public:
    CountingRun() : engine(std::make_shared<ScriptedEngine>()) {
        SetPrintEngine(engine);
        SetPrintWindow(std::make_shared<QuietWindow>());
        CPrint::Instance().OutputType = kOutputPdf;
        CPrint::Instance().SetOutputPath(output.path());
        CPrint::Instance().What = kPrintAll;
        CPrint::Instance().BatchPrint = 0;
        RegisterPrintTo(PrintToClass::Pdf, [](CTheDocument* document, bool) -> std::unique_ptr<CPrintTo> {
            return std::make_unique<CountOnlyPrintTo>(document);
        });
    }
    ~CountingRun() {
        RegisterPrintTo(PrintToClass::Pdf, nullptr);
        SetPrintEngine(nullptr);
        SetPrintWindow(nullptr);
    }
    CountingRun(const CountingRun&) = delete;
    CountingRun& operator=(const CountingRun&) = delete;

    // One run; the pages it made.
    std::set<int> Run() {
        engine->ClearPagesMade();
        PrintDocument(*g.document, false);
        return engine->PagesMade();
    }

    QTemporaryDir output; // the folder files need, though none is written
    std::shared_ptr<ScriptedEngine> engine;
    ScopedReportCapture reports; // the declined start's message
};

// The statements that reading the session's statement count adds to it.
long CountingCost() {
    const long first = SessionStatements(*g.connection);
    return SessionStatements(*g.connection) - first;
}

// Every cache of the job emptied, the queue's page list found again.
void EmptyCaches() {
    g.backend->ResetStores();
    g.backend->Queues().FindQueuePages(QString());
}

void BM_PrintRunColdVsPlainSelects(benchmark::State& state) {
    CountingRun counting;
    try {
        BoundStatements statements;
        EmptyCaches();
        const std::set<int> made = counting.Run();
        if (made.size() != kComponents || made != ReadAll(statements)) {
            state.SkipWithError("the two sides saw different pages");
            return;
        }
        long statementCount = 0;
        const long countingCost = CountingCost();
        {
            SideBySide pair(state);
            for (auto _ : state) {
                EmptyCaches();
                const long before = SessionStatements(*g.connection);
                pair.Ours([&] { PrintDocument(*g.document, false); });
                statementCount += SessionStatements(*g.connection) - before - countingCost;
                pair.Bound([&] { benchmark::DoNotOptimize(ReadAll(statements)); });
            }
        }
        state.counters["selects_per_component"] = double(statementCount) / double(state.iterations()) / kComponents;
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
        return;
    }
    state.SetItemsProcessed(state.iterations() * kComponents);
}

void BM_PrintRunWarmVsKeptRows(benchmark::State& state) {
    CountingRun counting;
    try {
        BoundStatements statements;
        KeptRows kept;
        ReadAll(statements, &kept);
        EmptyCaches();
        counting.Run(); // fills every cache
        const std::set<int> made = counting.Run();
        if (made.size() != kComponents || made != WalkKept(kept)) {
            state.SkipWithError("the two sides saw different pages");
            return;
        }
        long statementCount = 0;
        const long countingCost = CountingCost();
        {
            SideBySide pair(state);
            for (auto _ : state) {
                const long before = SessionStatements(*g.connection);
                pair.Ours([&] { PrintDocument(*g.document, false); });
                statementCount += SessionStatements(*g.connection) - before - countingCost;
                pair.Bound([&] { benchmark::DoNotOptimize(WalkKept(kept)); });
            }
        }
        state.counters["selects_per_component"] = double(statementCount) / double(state.iterations()) / kComponents;
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
        return;
    }
    state.SetItemsProcessed(state.iterations() * kComponents);
}

BENCHMARK(BM_PrintRunColdVsPlainSelects)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(60);
BENCHMARK(BM_PrintRunWarmVsKeptRows)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(60);

} // namespace

int main(int argc, char** argv) {
    return RunQueuePagesBenchmarks(argc, argv, kDatabase, kJobKey, kComponents, g);
}
