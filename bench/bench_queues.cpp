// The queue store beside its lower bound, timed in the same iterations:
// FindQueuePages of a queue of 10,000 pages, then GetQueuePage of each (what
// the queue statistics read), each run from an empty page cache, against one
// plain SELECT of the page loader's columns for all those pages, every
// column of every row read. Both sides are checked first to do the same work.
#include "base/sql/MySql.h"
#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Server.h"
#include "base/sql/Value.h"
#include "bench/BenchJob.h"
#include "bench/BenchServer.h"
#include "bench/BenchWorkload.h"
#include "bench/SideBySide.h"
#include "document/queues/QueuePageRecord.h"
#include "document/backend/TheDocumentSQL.h"

#include <benchmark/benchmark.h>

#include <QCryptographicHash>

namespace {

// Each order item gets one component and each component one pack page in PrepareData, so the page
// count is orders times items: 200 x 50 = 10,000, or 20 x 50 = 1,000 with the other size. kPages
// also serves as the expected count in the check before timing, so a change to the seeding must
// keep this product true.
const int kOrders = BenchSize(200, 20);
constexpr int kItemsPerOrder = 50;
const int kPages = kOrders * kItemsPerOrder;
const char* const kDatabase = "quenvar_bench_queues";
const char* const kJobKey = "BENCHQUE";

// Every column the page loader reads, texts grouped per page, for every page
// of the job's default queue.
const char* const kPlainSelect =
        "SELECT Pages.PackPageID,QueueID,Pages.Created,Layout,Item,IsHeld,PrinterPages.PackPageID,"
        "PrinterPages.CopiesRequired,PrinterPages.Status,DigitalPages.PackPageID,DigitalPages.DPI,DigitalPages.Size1,"
        "DigitalPages.Size2,DigitalPages.Email,DigitalPages.Status,Packages.Code,Packages.Name,Products.Code,"
        "Products.Description,Products.Target,Orders.Source,PreOrders.PreOrderID,PreOrderSets.PreOrderSetID,"
        "Orders.OrderKey,Orders.CustomerID,Orders.OrderDate,Orders.DeliveryOptionCode,OrderItems.OrderItemKey,"
        "Owners.CustomerID,Owners.TicketID,Owners.SubjectID,Owners.FamilyID,Owners.FolderID,ppSubjects.PackPageID,"
        "ppSubjects.Sequence,ppSubjects.SubjectID,ppSubjects.Pose,ppSubjects.View,ppSubjects.ImageID,"
        "ppSubjects.BackgroundID,ppFamilies.PackPageID,ppFamilies.Sequence,ppFamilies.FamilyID,ppFamilies.Pose,"
        "ppFamilies.View,ppFamilies.ImageID,ppFamilies.BackgroundID,ppFolders.PackPageID,ppFolders.Sequence,"
        "ppFolders.FolderID,ppFolders.Pose,ppFolders.View,ppFolders.ImageID,ppFolders.BackgroundID,"
        "ppImages.PackPageID,ppImages.Sequence,ppImages.ImageID,ppSheets.PackPageID,ppGroups.PackPageID,"
        "ppGroups.GroupPageID,ppGroups.Version,ppGroups.Specialize,ppGroups.SubjectID,ppComposites.PackPageID,"
        "ppComposites.CompositePageID,ppComposites.Version,ppComposites.Specialize,ppComposites.SubjectID,"
        "(SELECT GROUP_CONCAT(CONCAT(Name,':',IFNULL(Value,'')) SEPARATOR '|') FROM PackPageText WHERE "
        "PackPageID=Pages.PackPageID),"
        "(SELECT GROUP_CONCAT(CONCAT(Name,':',IFNULL(Value,'')) SEPARATOR '|') FROM OrderItemText WHERE "
        "OrderItemID=OrderItems.OrderItemID),"
        "Printers.PrinterID,Printers.Name,PrinterFamilies.PrinterFamilyID,PrinterFamilies.Name"
        " FROM PackPages AS Pages LEFT JOIN PageOwners AS Owners USING (PackPageID)"
        " LEFT JOIN PrinterPages USING (PackPageID) LEFT JOIN DigitalPages USING (PackPageID)"
        " LEFT JOIN PackPageImages AS ppImages USING (PackPageID)"
        " LEFT JOIN PackPageSubjects AS ppSubjects USING (PackPageID)"
        " LEFT JOIN PackPageFamilies AS ppFamilies USING (PackPageID)"
        " LEFT JOIN PackPageFolders AS ppFolders USING (PackPageID)"
        " LEFT JOIN PackPageSheets AS ppSheets USING (PackPageID)"
        " LEFT JOIN PackPageGroups AS ppGroups USING (PackPageID)"
        " LEFT JOIN PackPageComposites AS ppComposites USING (PackPageID)"
        " LEFT JOIN OrderComponents AS Components ON Components.OrderComponentID=Pages.OrderComponentID"
        " LEFT JOIN OrderItems USING (OrderItemID) LEFT JOIN Orders USING (OrderID)"
        " LEFT JOIN PreOrders USING (PreOrderID) LEFT JOIN PreOrderSets USING (PreOrderSetID)"
        " LEFT JOIN Packages ON Packages.PackageID=OrderItems.PackageID"
        " LEFT JOIN Products ON Products.ProductID=Components.ProductID"
        " LEFT JOIN Printers ON Printers.PrinterID=Products.ToPrinterID"
        " LEFT JOIN PrinterFamilies ON PrinterFamilies.PrinterFamilyID=Products.ToPrinterFamilyID"
        " WHERE Pages.JobID=? AND Pages.QueueID IS NULL";
// Must equal the number of columns in kPlainSelect, since it sizes the arrays in ReadPlain and
// bounds its Get calls. ReadPlain also picks columns by fixed position (0, 7, 27, 35, 68 and 69),
// so a column added or removed in front of one of these shifts it.
constexpr unsigned kPlainColumns = 74;

// Set by the callback in main before PrepareData connects with it.
unsigned g_port = 0;

// Filled once by PrepareData and shared by both sides, so the store and the plain statement read
// the same rows over the same connection.
struct Context {
    std::shared_ptr<sql::Server> connection;
    std::shared_ptr<BenchBackend> backend;
    int job = 0;
};
Context g;

// Fills the database with set-based inserts over the seq_1_to_N tables of MariaDB's Sequence
// engine. Parents go in before the rows that look them up. Several statements find a parent as the
// smallest id plus an offset, which works only while the ids of that table run without gaps, so
// nothing else may insert into it in between.
void PrepareData() {
    g.connection = MakeBenchDatabase(g_port, kDatabase, false);
    sql::Server& c = *g.connection;
    g.job = AddBenchJob(c, kJobKey);
    const QByteArray job = QByteArray::number(g.job);
    const QByteArray pages = QByteArray::number(kPages);
    c.Execute("INSERT INTO Folders (JobID,FolderKey,Name) SELECT " + job +
              ",CONCAT('F',seq),CONCAT('Class ',seq) FROM seq_1_to_40");
    // The remainder spreads the subjects over the 40 folders: seq 1 goes to the second folder, seq
    // 39 to the last, and seq 40 wraps to the first.
    c.Execute("INSERT INTO Subjects (JobID,FolderID,SubjectKey) SELECT " + job +
              ",(SELECT MIN(FolderID) FROM Folders)+seq%40,CONCAT('K',seq) FROM seq_1_to_" + pages);
    c.Execute("INSERT INTO Printers (Name) VALUES ('Lab printer')");
    c.Execute("INSERT INTO Offers (OfferKey) VALUES ('BOFF')");
    // LAST_INSERT_ID() is the offer inserted just above, so no other insert may come between the
    // two statements.
    c.Execute("INSERT INTO Packages (OfferID,PackageKey,Code,Name) VALUES (LAST_INSERT_ID(),'BPK','A','Package')");
    c.Execute("INSERT INTO Products (ProductKey,Code,Description,Type,TemplateKey,ToPrinterID) VALUES "
              "('BPR','P8x10','Print 8x10',1,'tmpl',(SELECT MIN(PrinterID) FROM Printers))");
    c.Execute("INSERT INTO Orders (OrderKey,OrderDate,Source,JobID,DeliveryOptionCode) SELECT CONCAT('BO',seq),"
              "'2026-06-01',1," +
              job + ",'SHIP' FROM seq_1_to_" + QByteArray::number(kOrders));
    // The integer division gives every 50 items in a row the same order: seq 1 to 50 yield offset
    // 0, seq 51 yields 1, and seq 10,000 yields 199, the last of 200 orders. The subject offset is
    // seq-1 without a division, so each item has a subject of its own.
    c.Execute("INSERT INTO OrderItems (OrderID,OrderItemKey,SubjectID,PackageID,Copies) SELECT "
              "(SELECT MIN(OrderID) FROM Orders)+(seq-1) DIV " +
              QByteArray::number(kItemsPerOrder) +
              ",CONCAT('BI',seq),(SELECT MIN(SubjectID) FROM Subjects)+seq-1,(SELECT MIN(PackageID) FROM Packages),1 "
              "FROM seq_1_to_" +
              pages);
    c.Execute("INSERT INTO OrderComponents (OrderItemID,ProductID,Copies,Status) SELECT OrderItemID,"
              "(SELECT MIN(ProductID) FROM Products),1,1 FROM OrderItems");
    c.Execute("INSERT INTO OrderItemText (OrderItemID,Name,Value) SELECT OrderItemID,'Line1','Hello' FROM OrderItems");
    // The value carries the item's id, so a text read from the wrong order item changes the
    // digest. Line1 is the same everywhere and stays out of the digest.
    c.Execute("INSERT INTO OrderItemText (OrderItemID,Name,Value) SELECT OrderItemID,'Line2',CONCAT('World ',"
              "OrderItemID) FROM OrderItems");
    // QueueID is not set here; the pages are found through the IS NULL condition of kPlainSelect
    // and the empty queue id given to FindQueuePages.
    c.Execute("INSERT INTO PackPages (JobID,OrderComponentID,Layout,Item) SELECT " + job +
              ",OrderComponentID,'pack8x10','1' FROM OrderComponents");
    // Follows each page through its component to the order item and takes that item's subject.
    // PageOwners is then copied from these rows, so this has to run first.
    c.Execute("INSERT INTO PackPageSubjects (PackPageID,IsDefault,SubjectID,Pose,View) SELECT PackPageID,1,"
              "SubjectID,'1','front' FROM PackPages INNER JOIN OrderComponents USING (OrderComponentID) "
              "INNER JOIN OrderItems USING (OrderItemID)");
    c.Execute("INSERT INTO PageOwners (PackPageID,SubjectID) SELECT PackPageID,SubjectID FROM PackPageSubjects");
    c.Execute("INSERT INTO PrinterPages (PackPageID,CopiesRequired,Status) SELECT PackPageID,1,1 FROM PackPages");
    c.Execute("INSERT INTO PackPageText (PackPageID,Name,Value) SELECT PackPageID,'Caption',CONCAT('Page ',"
              "PackPageID) FROM PackPages");
    g.backend = OpenBenchJob(g.connection, nullptr, g.job, kJobKey);
}

// What a side read: the pages, and a digest of each page's id, object,
// copies, order item and texts.
struct Read {
    long pages = 0;
    QByteArray digest;
    bool operator==(const Read& o) const { return pages == o.pages && digest == o.digest; }
};

// One line per page, the same from both sides.
QByteArray PageLine(const QString& pageId, const QString& subjectId, int copies, const QString& itemKey,
                    const QString& caption, const QString& line2) {
    // For a page 7 whose subject and order item ids are also 7, the line reads "7 7 1 BI7 Page 7
    // World 7".
    return (pageId + ' ' + subjectId + ' ' + QString::number(copies) + ' ' + itemKey + ' ' + caption + ' ' + line2)
            .toUtf8();
}

// Lines digested in page-id order.
QByteArray Digest(std::map<int, QByteArray>& lines) {
    // The map iterates by ascending page id, so the order in which a side met its pages does not
    // affect the digest.
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (const auto& line : lines)
        hash.addData(line.second);
    return hash.result();
}

// Lists the queue, then fetches the pages one at a time. The caption was stored with the page and
// Line2 with its order item, yet both come from the record's Texts. Since emplace ignores a key it
// already holds, the count is of distinct pages.
Read ReadOurs() {
    std::map<int, QByteArray> lines;
    for (const QString& pageId : g.backend->Queues().FindQueuePages(QString())) {
        const QueuePageRecord page = g.backend->Queues().GetQueuePage(pageId);
        lines.emplace(page.PageIdNumber, PageLine(page.PageId, page.Object.key, page.Copies, page.OrderItemKey,
                                                  page.Texts.at("Caption"), page.Texts.at("Line2")));
    }
    Read read;
    read.pages = static_cast<long>(lines.size());
    read.digest = Digest(lines);
    return read;
}

// The text of a name in a grouped "name:value|..." column.
QString GroupedText(const QString& grouped, const QString& name) {
    // From "Line1:Hello|Line2:World 7" the name Line2 gives "World 7". Matching the colon too
    // keeps a name from matching a longer one that begins with it. The parts may come in either
    // order, but a value must not contain '|', which holds for the seeded texts.
    for (const QString& part : grouped.split(QLatin1Char('|'))) {
        if (part.startsWith(name + QLatin1Char(':')))
            return part.mid(name.size() + 1);
    }
    return QString();
}

// Needs the job id already bound to the statement. The row arrays are reused, so values[i] counts
// only where present[i] is true; the copies in column 7 are read without that test because
// PrepareData gives each page a PrinterPages row.
Read ReadPlain(sql::PreparedStmt& statement) {
    std::map<int, QByteArray> lines;
    sql::Value values[kPlainColumns];
    bool present[kPlainColumns];
    auto result = statement.Execute();
    while (result->Next()) {
        for (unsigned i = 0; i < kPlainColumns; ++i)
            present[i] = result->Get(i, &values[i]);
        // Every present column is converted to text although the page line uses only a few, and
        // DoNotOptimize keeps the compiler from dropping the rest. Otherwise the bound would be
        // charged for less than a full read.
        QString texts[kPlainColumns];
        for (unsigned i = 0; i < kPlainColumns; ++i) {
            if (present[i])
                texts[i] = values[i].ToQString();
        }
        benchmark::DoNotOptimize(texts);
        lines.emplace(values[0].ToInt(), PageLine(texts[0], texts[35], values[7].ToInt(), texts[27],
                                                  GroupedText(texts[68], "Caption"), GroupedText(texts[69], "Line2")));
    }
    Read read;
    read.pages = static_cast<long>(lines.size());
    read.digest = Digest(lines);
    return read;
}

// Without this, a later ReadOurs could be answered from pages the previous one left in the cache.
// It runs a queue lookup itself, so it belongs outside the timed lambdas.
void ForgetPages() {
    g.backend->Queues().ForgetQueuePages(g.backend->Queues().FindQueuePages(QString()));
}

// Prepares and binds once, so the bound's timing covers executing and reading, not preparing.
void BM_QueueStatisticsReadVsPlainSelect(benchmark::State& state) {
    auto statement = g.connection->Prepare(kPlainSelect, 1);
    statement->BindValue(0, sql::Value(g.job));
    ForgetPages();
    const Read ours = ReadOurs();
    // Comparing with kPages as well catches the case where both sides agree on too few pages, such
    // as none at all.
    if (ours.pages != kPages || !(ours == ReadPlain(*statement))) {
        state.SkipWithError("the two sides read different pages");
        return;
    }
    {
        SideBySide pair(state);
        for (auto _ : state) {
            ForgetPages();
            pair.Ours([&] { benchmark::DoNotOptimize(ReadOurs()); });
            pair.Bound([&] { benchmark::DoNotOptimize(ReadPlain(*statement)); });
        }
    }
    state.SetItemsProcessed(state.iterations() * kPages);
}

// Manual time makes the library use the durations reported to it instead of the whole loop, which
// leaves ForgetPages out.
BENCHMARK(BM_QueueStatisticsReadVsPlainSelect)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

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
                // The backend was opened on the connection, so it is released first.
                g.backend.reset();
                g.connection.reset();
            });
}
