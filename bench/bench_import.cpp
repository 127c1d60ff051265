// The online order import on a private MariaDB server with the portal double
// on loopback HTTPS: 250 orders of 4 items, each item with 2 components of
// one image and one background, imported through DownloadOnlineOrders,
// beside the least the same work needs without our code: the same three
// requests (order list, the one background the job lacks, the status
// report) made with a bare QNetworkAccessManager, one QXmlStreamReader pass
// over the answer, and the same rows inserted through Connector/C's array
// binding (STMT_ATTR_ARRAY_SIZE) in one transaction. Both sides are checked
// first to leave the same row counts. A second benchmark gives the import
// inside one outer transaction (one commit for all) beside the same import
// with one commit per order.
#include "base/options/Options.h"
#include "base/net/PortalClient.h"
#include "base/sql/MySql.h"
#include "base/sql/Result.h"
#include "base/sql/Server.h"
#include "base/sql/Value.h"
#include "bench/BenchJob.h"
#include "bench/BenchServer.h"
#include "bench/BenchWorkload.h"
#include "bench/ImportBound.h"
#include "bench/SideBySide.h"
#include "orders/portal/OnlineOrderImport.h"
#include "tests/support/portal/PortalDouble.h"
#include "tests/support/portal/TestCertificates.h"

#include <QFile>

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>

namespace {

const int kOrders = BenchSize(250, 25);
constexpr int kItemsPerOrder = 4;
constexpr int kComponentsPerItem = 2;
// Item numbers run on across the orders, so order 2 holds items 8 to 11. The document and the
// seeded subjects and images all count with these numbers, up to 999 for 250 orders.
const int kItems = kOrders * kItemsPerOrder;
const char* const kDatabase = "quenvar_bench_import";
const char* const kJobKey = "BENCHIMP";
const QString kUser = QStringLiteral("lab");
const QString kPassword = QStringLiteral("secret");

// Filled by PrepareData and shared by both benchmarks. The pointers start empty because the
// server's port is only known once main's callback runs.
struct Context {
    std::shared_ptr<sql::MySql> connection;
    std::unique_ptr<portaltest::PortalDouble> portal;
    int job = 0;
    ImportBound bound;
};
Context g;

QByteArray N(int n) {
    return QByteArray::number(n);
}

// Builds the portal's order list in memory. Its keys (the job, OF1, P1, PR1, S and IMG with the
// item number) must match the rows PrepareData inserts, so a change to a key belongs in both
// places.
QByteArray MakeDocument() {
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<YXOOrders><Orders>\n";
    for (int order = 0; order < kOrders; ++order) {
        xml += "<Order job=\"" + QByteArray(kJobKey) + "\" key=\"WEB-" + N(order) + "\" customer=\"C" + N(order) +
               "\" date=\"2026-05-04T13:20:00\" date-site=\"2026-05-04\" language=\"en\">"
               "<Charges currency=\"EUR\"><Charge type=\"products\" value=\"52.00\"/></Charges>"
               "<Payment paid=\"1\" pmt-method=\"card\" pmt-amount=\"60.45\"/>"
               "<Delivery><Lastname>Lee</Lastname><Firstname>Kim</Firstname><Address><Line>Main Street " +
               N(order) +
               "</Line><City>Bonn</City></Address></Delivery>"
               "<Backgrounds><Background key=\"B1\" code=\"blue\" source=\"studio\" description=\"Blue\"/>"
               "</Backgrounds>";
        for (int item = 0; item < kItemsPerOrder; ++item) {
            // Unique over the whole document: item 2 of order 3 gets 3 * 4 + 2 = 14, and so I14,
            // S14 and IMG14.
            const QByteArray key = N(order * kItemsPerOrder + item);
            xml += "<Item key=\"I" + key + "\" shoot-subject=\"S" + key +
                   "\" offer=\"OF1\" package=\"P1\" copies=\"1\" "
                   "cost=\"10.5\"><Components>";
            // The components of an item name the same image, so one seeded image per item is
            // enough.
            for (int component = 0; component < kComponentsPerItem; ++component)
                xml += "<Component product=\"PR1\" copies=\"1\"><Images><Image sequence=\"1\" image=\"IMG" + key +
                       "\" background=\"B1\"/></Images></Component>";
            xml += "</Components></Item>";
        }
        xml += "</Order>\n";
    }
    xml += "</Orders><Customers>";
    // Each order has a customer of its own, and the C keys written here are the ones the orders
    // above refer to.
    for (int order = 0; order < kOrders; ++order)
        xml += "<Customer key=\"C" + N(order) + "\" username=\"user" + N(order) +
               "\"><Lastname>Lee</Lastname>"
               "<Firstname>Kim</Firstname><Email>kim" +
               N(order) + "@example.com</Email></Customer>";
    xml += "</Customers></YXOOrders>\n";
    return xml;
}

void PrepareData(unsigned port) {
    g.connection = MakeBenchDatabase(port, kDatabase, false);
    sql::Server& c = *g.connection;
    // The subjects and images below carry this id, so the job has to exist before them.
    g.job = AddBenchJob(c, kJobKey);
    const QByteArray job = N(g.job);
    c.Execute("INSERT INTO Offers (OfferID,OfferKey) VALUES (1,'OF1')");
    c.Execute("INSERT INTO Packages (PackageID,OfferID,PackageKey) VALUES (1,1,'P1')");
    c.Execute("INSERT INTO Products (ProductID,ProductKey,Type) VALUES (1,'PR1',1)");
    // The bound gets its ids from these maps, which must repeat the ids inserted just above.
    g.bound.packageIds.insert(QStringLiteral("P1"), 1);
    g.bound.productIds.insert(QStringLiteral("PR1"), 1);
    QByteArray subjects, images;
    // Ids are given explicitly so that the bound's maps can be filled without reading the rows
    // back: item 7 is subject S7 with id 1007 and image IMG7 with id 5007. Every row but the first
    // is preceded by a comma, which makes each list a single INSERT.
    for (int i = 0; i < kItems; ++i) {
        subjects += QByteArray(i ? "," : "") + "(" + N(1000 + i) + "," + job + ",'S" + N(i) + "')";
        images += QByteArray(i ? "," : "") + "(" + N(5000 + i) + "," + job + ",'IMG" + N(i) + "')";
        g.bound.subjectIds.insert("S" + QString::number(i), 1000 + i);
        g.bound.imageIds.insert("IMG" + QString::number(i), 5000 + i);
    }
    c.Execute("INSERT INTO Subjects (SubjectID,JobID,SubjectKey) VALUES " + subjects);
    c.Execute("INSERT INTO Images (ImageID,JobID,ImageKey) VALUES " + images);

    g.portal = std::make_unique<portaltest::PortalDouble>();
    if (!g.portal->IsRunning())
        throw std::runtime_error("the portal double did not start");
    g.portal->WriteFile(QStringLiteral("orders.xml"), MakeDocument());
    g.portal->WriteFile(QStringLiteral("b1.jpg"), QByteArray(200000, 'b'));
    // One route for each of the three requests of an import. The first gives only the start of the
    // query that orderListPath below spells out in full.
    g.portal->SetRoutes(
            {portaltest::Route(QStringLiteral("/yxo/orders?processing"),
                               {{"type", "text/xml"}, {"body_file", "orders.xml"}}),
             portaltest::Route(QStringLiteral("/yxo/orders?set"), {{"method", "POST"}, {"body", "<ok/>"}}),
             portaltest::Route(QStringLiteral("/yxo/offers/OF1/backgrounds/B1"), {{"body_file", "b1.jpg"}})});
    // Our import is handed no portal address or account, so they go into the global options. The
    // bound has its own fields, set to the same values further down, so that both sides talk to
    // the same double.
    COptions& options = GetOptions();
    options.YxoPortalUrl = g.portal->BaseUrl();
    options.YxoPortalUsername = kUser;
    options.YxoPortalPassword = kPassword;
    options.YxoPortalCaFile = portaltest::Certificates().caFile;
    g.bound.portalUrl = g.portal->BaseUrl();
    g.bound.user = kUser;
    g.bound.password = kPassword;
    g.bound.caFile = portaltest::Certificates().caFile;
    g.bound.orderListPath = QStringLiteral("yxo/orders?processing=2&paid=0,1,3&processed=0,2");
    // The bound writes through the connection our import uses, so g.connection must stay open as
    // long as the bound runs.
    g.bound.handle = g.connection->Handle();
    g.bound.job = g.job;
}

// Empties what an import writes, between runs (not timed).
void Clean() {
    sql::Server& c = *g.connection;
    // The row check also counts items, components, component images and retouches, and relies on
    // those rows going with their orders: any left from our run would be added to the bound's
    // counts.
    c.Execute("DELETE FROM Orders");
    c.Execute("DELETE FROM Customers");
    // With the background still in the job, the next import would have no need to fetch it, and
    // its request would drop out of the measured work.
    c.Execute("DELETE FROM Backgrounds");
}

// Gives one text such as "Orders=250 OrderItems=1000 ", so two states can be compared as strings
// and a mismatch shows in the error message which table differs.
QString RowCounts() {
    QString counts;
    for (const char* table :
         {"Orders", "OrderItems", "OrderComponents", "OrderComponentImages", "Customers", "Backgrounds", "Retouches"}) {
        const int n = g.connection->Execute(QByteArray("SELECT COUNT(*) FROM ") + table)->GetScalar(false).ToInt();
        counts += QString::fromLatin1(table) + "=" + QString::number(n) + " ";
    }
    return counts;
}

void BoundImport() {
    g.bound.Import();
}

void OurImport() {
    DownloadOnlineOrders(*g.connection, QString());
}

// Each side first runs once, untimed, from emptied tables. Only the numbers of rows are compared,
// not their contents, and a mismatch ends the benchmark before anything is timed.
void BM_ImportVsArrayBinding(benchmark::State& state) {
    Clean();
    OurImport();
    const QString ours = RowCounts();
    Clean();
    BoundImport();
    const QString bound = RowCounts();
    if (ours != bound) {
        state.SkipWithError(("the two sides left different rows: " + ours + "/ " + bound).toStdString().c_str());
        return;
    }
    {
        SideBySide pair(state);
        for (auto _ : state) {
            // Emptied before each side, not just once per iteration, since the second would
            // otherwise meet the orders of the first.
            Clean();
            pair.Ours(OurImport);
            Clean();
            pair.Bound(BoundImport);
        }
    }
    // The library multiplies this counter by the iterations and divides by the time: 5 iterations
    // of 1000 items in 2 s give 2500. SetItemsProcessed takes the total instead, hence the
    // multiplication there.
    state.counters["items_per_s"] = benchmark::Counter(double(kItems), benchmark::Counter::kIsIterationInvariantRate);
    state.SetItemsProcessed(state.iterations() * kItems);
}
// Manual time keeps the Clean calls out of the result, and the iteration count is fixed instead of
// being chosen by the library.
BENCHMARK(BM_ImportVsArrayBinding)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// One commit per order (the import as it runs) beside one outer transaction
// around the whole import, which turns the orders' transactions into
// savepoints and commits once.
void BM_CommitPerOrderVsOneCommit(benchmark::State& state) {
    // Both sides run our import here, so the figures reported for the bound are those of the
    // single commit, not of a lower bound.
    SideBySide pair(state);
    for (auto _ : state) {
        Clean();
        pair.Ours(OurImport);
        Clean();
        pair.Bound([] {
            g.connection->Begin();
            OurImport();
            g.connection->Commit();
        });
    }
}
BENCHMARK(BM_CommitPerOrderVsOneCommit)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    return RunOnBenchServer(
            argc, argv,
            [](unsigned port) {
                // The benchmarks use g.connection and g.bound, so the data has to be ready before
                // they run.
                PrepareData(port);
                benchmark::RunSpecifiedBenchmarks();
                benchmark::Shutdown();
            },
            [] {
                // g is a static object, so without these resets the portal and the connection
                // would last until after main returns. Resetting an empty pointer does nothing,
                // which covers a preparation that stopped early.
                g.portal.reset();
                g.connection.reset();
            });
}
