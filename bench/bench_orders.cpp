// The order store beside its lower bounds, timed in the same iterations:
// - FindIdentifyCandidates for a last-name prefix over 10,000 subjects with
//   details, walked to the end with every candidate's reference and
//   description, against the same SELECT prepared once and stepped directly;
// - storing 200 orders of 50 items (one component with one image and two
//   texts each) through AddOrder, against the same rows inserted through
//   Connector/C's array binding in one transaction (each kind of row of an
//   order in one execution).
// Both sides are checked first to do the same work.
#include "base/sql/MySql.h"
#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Server.h"
#include "base/sql/Transaction.h"
#include "base/sql/Value.h"
#include "bench/BenchJob.h"
#include "bench/BenchServer.h"
#include "bench/BenchWorkload.h"
#include "bench/SideBySide.h"
#include "document/TheDocument.h"
#include "document/orders/OrderRecords.h"
#include "document/backend/TheDocumentSQL.h"

#include <benchmark/benchmark.h>

#include <QHash>

#include <vector>

namespace {

const int kSubjects = BenchSize(10000, 1000);
const int kOrders = BenchSize(200, 20);
constexpr int kItemsPerOrder = 50;
const char* const kDatabase = "quenvar_bench_orders";
const char* const kJobKey = "BENCHORD";
// Matches the last names whose number begins with 1. With 10,000 consecutive subject ids those are
// 1, 10 to 19, 100 to 199 and 1000 to 1999, so 1,111 candidates.
const char* const kPrefix = "Name 1";
// The statement the search makes for a last name alone.
const char* const kPlainSearch =
        "SELECT SubjectID,details.`LastName`,details.`FirstName`,details.`ID`,Folders.Name FROM SubjectDetails AS "
        "details LEFT JOIN Subjects USING (SubjectID) LEFT JOIN Folders ON Subjects.FolderID=Folders.FolderID WHERE "
        "Subjects.JobID=? AND details.`LastName` LIKE ? ORDER BY "
        "details.`LastName`,details.`FirstName`,details.`ID`,Folders.Name,SubjectID";

unsigned g_port = 0;

// State shared by the preparation and both benchmarks. PrepareData fills it before any benchmark
// runs, and the second callback in main releases it, so nothing here waits for static destruction
// at exit.
struct Context {
    std::shared_ptr<sql::Server> connection;
    std::shared_ptr<BenchBackend> backend;
    int job = 0;
    // What the plain inserts bind in place of the keys AddOrder looks up.
    QHash<QString, int> subjectIds;
    // Keyed by ImageKey. QHash::value gives 0 for a key that is absent, so the keys made in
    // MakeOrders have to match the ones seeded in PrepareData.
    QHash<QString, int> imageIds;
    int packageId = 0;
    int productId = 0;
};
Context g;

// Builds the database once, in dependency order: columns before the rows that fill them, the job
// before the folders, subjects and images that carry its id, and the backend last, when all the
// rows are in place.
void PrepareData() {
    g.connection = MakeBenchDatabase(g_port, kDatabase, false);
    sql::Server& c = *g.connection;
    c.Execute("ALTER TABLE SubjectDetails ADD LastName VARCHAR(64) NULL, ADD FirstName VARCHAR(64) NULL, "
              "ADD ID VARCHAR(32) NULL");
    c.Execute("INSERT INTO Fields (FieldSet,Name,Type,Special) VALUES (3,'LastName',0,3),(3,'FirstName',0,2),"
              "(3,'ID',0,6)");
    g.job = AddBenchJob(c, kJobKey);
    const QByteArray job = QByteArray::number(g.job);
    c.Execute("INSERT INTO Folders (JobID,FolderKey,Name) SELECT " + job +
              ",CONCAT('F',seq),CONCAT('Class ',seq) FROM seq_1_to_40");
    // Spreads the subjects evenly over the 40 folders by adding 0 to 39 to the lowest FolderID,
    // which relies on the folder ids being consecutive. Subject 41 gets the lowest id plus 1,
    // subject 40 the lowest id itself.
    c.Execute("INSERT INTO Subjects (JobID,FolderID,SubjectKey) SELECT " + job +
              ",(SELECT MIN(FolderID) FROM Folders)+seq%40,CONCAT('K',seq) FROM seq_1_to_" +
              QByteArray::number(kSubjects));
    // Multiplying by 7919, which shares no factor with the subject count, scatters the names
    // without repeating one over consecutive ids. With 10,000 subjects, id 1 becomes Name 7919 and
    // id 2 Name 5838, so name order differs from id order and the search has real sorting to do.
    c.Execute("INSERT INTO SubjectDetails (SubjectID,LastName,FirstName,ID) SELECT SubjectID,"
              "CONCAT('Name ',(SubjectID*7919)%" +
              QByteArray::number(kSubjects) + "),CONCAT('First-',SubjectID),CONCAT('ID',SubjectID) FROM Subjects");
    c.Execute("INSERT INTO Offers (OfferKey) VALUES ('BOFF')");
    // LAST_INSERT_ID() refers to the offer inserted just before on this connection, so no other
    // insert may come between the two statements.
    c.Execute("INSERT INTO Packages (OfferID,PackageKey,Code,Name) VALUES (LAST_INSERT_ID(),'BPK','A','Package')");
    // Has to be read before the Products insert below, which replaces the connection's last id.
    g.packageId = static_cast<int>(c.LastInsertId());
    c.Execute("INSERT INTO Products (ProductKey,Type,TemplateKey) VALUES ('BPR',1,'tmpl')");
    g.productId = static_cast<int>(c.LastInsertId());
    // Numbered from 0, unlike the subjects, because MakeOrders names an item's image by its
    // zero-based index: IMG0 to IMG49.
    c.Execute("INSERT INTO Images (JobID,ImageKey) SELECT " + job + ",CONCAT('IMG',seq) FROM seq_0_to_" +
              QByteArray::number(kItemsPerOrder - 1));
    {
        auto rows = c.Execute("SELECT SubjectKey,SubjectID FROM Subjects");
        sql::Value key, id;
        while (rows->Next()) {
            rows->Get(0, &key);
            rows->Get(1, &id);
            g.subjectIds.insert(key.ToQString(), id.ToInt());
        }
        rows = c.Execute("SELECT ImageKey,ImageID FROM Images");
        while (rows->Next()) {
            rows->Get(0, &key);
            rows->Get(1, &id);
            g.imageIds.insert(key.ToQString(), id.ToInt());
        }
    }
    g.backend = OpenBenchJob(g.connection, nullptr, g.job, kJobKey);
}

// What a side read: candidates, the last one's id and the description bytes.
struct Walked {
    long candidates = 0;
    QString lastId;
    // Two walks match when they read equally many rows and ended on the same subject. The last id
    // makes the sort order count too, and it requires the candidate's key to be the SubjectID as
    // text.
    bool operator==(const Walked& o) const { return candidates == o.candidates && lastId == o.lastId; }
};

// Makes the search anew on each call, so its cost is part of the timed work, while WalkPlain runs
// a statement that was prepared beforehand.
Walked WalkOurs() {
    const COrderItemIdentifiySubject identify(QString::fromLatin1(kPrefix), QString(), QString(), QString(), QString());
    auto candidates = g.backend->Orders().FindIdentifyCandidates(identify);
    Walked walked;
    while (candidates->Next()) {
        ++walked.candidates;
        walked.lastId = candidates->GetObject().key;
        // The text is not used otherwise. Handing it to DoNotOptimize keeps the compiler from
        // dropping the work of building it.
        benchmark::DoNotOptimize(candidates->GetText());
    }
    return walked;
}

// Both parameters must already be bound. The statement is executed again on each call with the
// values it holds.
Walked WalkPlain(sql::PreparedStmt& statement) {
    Walked walked;
    // Declared outside the loop so that the same five values are refilled for each row.
    sql::Value values[5];
    auto result = statement.Execute();
    while (result->Next()) {
        for (unsigned i = 0; i < 5; ++i)
            result->Get(i, &values[i]);
        ++walked.candidates;
        walked.lastId = values[0].ToString();
        // Turns the four remaining columns into strings, so that this side also pays for producing
        // text and not just for fetching.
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
    // No candidates at all counts as a failure, because two empty walks would compare equal and
    // the benchmark would time nothing.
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
    // Candidates per iteration, counted once although both sides walk them.
    state.SetItemsProcessed(state.iterations() * ours.candidates);
}

// With manual time the library reports the durations handed to it for each iteration instead of
// timing the loop itself.
BENCHMARK(BM_FindIdentifyCandidatesVsPlainSelect)->UseManualTime()->Unit(benchmark::kMillisecond);

// Both sides store this same list. Keys and dates are fixed, so each run stores identical orders,
// and the orders must be deleted before they are stored again.
QList<OrderRecord> MakeOrders() {
    QList<OrderRecord> orders;
    for (int o = 0; o < kOrders; ++o) {
        OrderRecord order;
        order.OrderKey = QStringLiteral("BO%1").arg(o);
        order.Source = 1;
        order.OrderCreated = QDateTime(QDate(2026, 6, 1), QTime(10, 0), Qt::UTC);
        order.OrderDate = QDate(2026, 6, 1);
        order.Lastname = QStringLiteral("Buyer %1").arg(o);
        for (int i = 0; i < kItemsPerOrder; ++i) {
            OrderItemRecord item;
            item.OrderItemKey = QStringLiteral("BO%1-%2").arg(o).arg(i);
            item.TargetKind = OrderTargetSubject;
            // Walks through the subjects across orders and wraps at the end, staying within the
            // seeded K1 to K(kSubjects). Order 3, item 7 gives 1 + 157, so K158. With 200 orders
            // and 10,000 subjects each subject is used exactly once.
            item.TargetKey = QStringLiteral("K%1").arg(1 + (o * kItemsPerOrder + i) % kSubjects);
            item.PackageKey = QStringLiteral("BPK");
            item.Copies = 1;
            item.Cost = 2.5;
            OrderComponentRecord component;
            component.ProductKey = QStringLiteral("BPR");
            component.Copies = 1;
            component.Images = {{1, QStringLiteral("IMG%1").arg(i), QString()}};
            item.Components = {component};
            item.Texts[QStringLiteral("Line1")] = QStringLiteral("Hello");
            item.Texts[QStringLiteral("Line2")] = QStringLiteral("World %1").arg(i);
            order.Items.append(item);
        }
        orders.append(order);
    }
    return orders;
}

// The rows both sides leave: items, component images and item texts.
long StoredRows() {
    // Counts whole tables, not one side's rows, so the orders of the other side have to be gone
    // before this is called.
    auto result = g.connection->Execute(
            "SELECT (SELECT COUNT(*) FROM OrderItems)+(SELECT COUNT(*) FROM OrderComponentImages)+"
            "(SELECT COUNT(*) FROM OrderItemText)");
    sql::Value value;
    result->Next();
    result->Get(0, &value);
    return value.ToInt();
}

// Only Orders is named in the delete, yet the check in BM_AddOrderVsPlainInserts needs the item,
// image and text rows to go with it: leftovers would raise the second side's count. The backend is
// told afterwards because the delete, like the inserts of StorePlain, goes straight through the
// connection.
void DropOrders() {
    g.connection->Execute("DELETE FROM Orders");
    g.backend->Orders().MarkOrdersStale();
}

void StoreOurs(const QList<OrderRecord>& orders) {
    for (const OrderRecord& order : orders)
        g.backend->Orders().AddOrder(order);
}

// The ids of the query's rows (bound to its one parameter), in its order.
std::vector<sql::Value> ReadIdsOf(sql::PreparedStmt& query, const sql::Value& parameter) {
    query.BindValue(0, parameter);
    auto result = query.Execute();
    std::vector<sql::Value> ids;
    sql::Value value;
    while (result->Next()) {
        result->Get(0, &value);
        ids.push_back(value);
    }
    return ids;
}

// The same rows through array binding: each kind of row of an order in one
// execution, the new ids read back in insertion order.
void StorePlain(const QList<OrderRecord>& orders) {
    sql::Server& c = *g.connection;
    // Covers all orders, so there is a single commit at the end. The statements below are prepared
    // once per call and reused for each order, and preparing them is part of the timed work.
    sql::Transaction transaction(c);
    auto orderInsert = c.Prepare("INSERT INTO Orders (OrderKey,OrderCreated,OrderDate,Source,JobID,Lastname) "
                                 "VALUES (?,?,?,?,?,?)",
                                 6);
    auto itemInsert = c.Prepare(
            "INSERT INTO OrderItems (OrderID,OrderItemKey,SubjectID,PackageID,Copies,Cost) VALUES (?,?,?,?,?,?)", 6);
    // Ascending ids stand for insertion order, which lets StorePlain pair the n-th id with the
    // n-th item it sent. Without the ORDER BY, components and texts could land on the wrong items.
    auto itemIds = c.Prepare("SELECT OrderItemID FROM OrderItems WHERE OrderID=? ORDER BY OrderItemID", 1);
    auto componentInsert =
            c.Prepare("INSERT INTO OrderComponents (OrderItemID,ProductID,Copies,Status) VALUES (?,?,?,1)", 3);
    // Reads the components of the whole order in one query, as one flat list across its items.
    auto componentIds = c.Prepare("SELECT OrderComponentID FROM OrderComponents INNER JOIN OrderItems USING "
                                  "(OrderItemID) WHERE OrderID=? ORDER BY OrderComponentID",
                                  1);
    auto imageInsert = c.Prepare(
            "INSERT INTO OrderComponentImages (OrderComponentID,Sequence,ImageID,BackgroundID) VALUES (?,?,?,NULL)", 3);
    auto textInsert = c.Prepare("INSERT INTO OrderItemText (OrderItemID,Name,Value) VALUES (?,?,?)", 3);
    for (const OrderRecord& order : orders) {
        orderInsert->BindValue(0, sql::Value::FromText(order.OrderKey));
        orderInsert->BindValue(1, sql::Value::FromDateTime(order.OrderCreated));
        orderInsert->BindValue(2, sql::Value(order.OrderDate));
        orderInsert->BindValue(3, sql::Value(order.Source));
        orderInsert->BindValue(4, sql::Value(g.job));
        orderInsert->BindValue(5, sql::Value::FromText(order.Lastname));
        orderInsert->Execute();
        // Taken right after the order's insert, since the item batch that follows also changes the
        // connection's last id.
        const sql::Value orderId(static_cast<unsigned>(c.LastInsertId()));

        std::vector<sql::BatchRow> items;
        for (const OrderItemRecord& item : order.Items)
            items.push_back({orderId, sql::Value::FromText(item.OrderItemKey),
                             sql::Value(g.subjectIds.value(item.TargetKey)), sql::Value(g.packageId),
                             sql::Value(item.Copies), sql::Value(item.Cost)});
        itemInsert->ExecuteBatch(c, items);
        const std::vector<sql::Value> itemId = ReadIdsOf(*itemIds, orderId);

        // Components and texts need just the item ids, so one pass collects both. Images have to
        // wait until the component ids have been read back.
        std::vector<sql::BatchRow> components, texts;
        for (int i = 0; i < order.Items.size(); ++i) {
            const OrderItemRecord& item = order.Items[i];
            for (const OrderComponentRecord& component : item.Components)
                components.push_back({itemId[std::size_t(i)], sql::Value(g.productId), sql::Value(component.Copies)});
            for (const auto& text : item.Texts)
                texts.push_back(
                        {itemId[std::size_t(i)], sql::Value::FromText(text.first), sql::Value::FromText(text.second)});
        }
        componentInsert->ExecuteBatch(c, components);
        const std::vector<sql::Value> componentId = ReadIdsOf(*componentIds, orderId);
        std::vector<sql::BatchRow> images;
        // Position in the flat list of component ids. The loops below must visit items and
        // components in the same nesting as the loop that filled the component rows. With two
        // components per item, item 3 would start at index 6.
        std::size_t next = 0;
        for (const OrderItemRecord& item : order.Items)
            for (const OrderComponentRecord& component : item.Components) {
                for (const OrderComponentImageRecord& image : component.Images)
                    images.push_back({componentId[next], sql::Value(image.Sequence),
                                      sql::Value(g.imageIds.value(image.ImageKey))});
                // Advances per component, not per image, so a component with no images or several
                // still keeps the following ones aligned.
                ++next;
            }
        imageInsert->ExecuteBatch(c, images);
        textInsert->ExecuteBatch(c, texts);
    }
    transaction.Commit();
}

// Stores the orders once with each side before timing, dropping them in between, so that each
// count covers one side's rows alone.
void BM_AddOrderVsPlainInserts(benchmark::State& state) {
    const QList<OrderRecord> orders = MakeOrders();
    DropOrders();
    StoreOurs(orders);
    const long ours = StoredRows();
    DropOrders();
    StorePlain(orders);
    const long plain = StoredRows();
    DropOrders();
    // Each item leaves four counted rows: itself, one image and two texts. For 200 orders of 50
    // items that is 40,000. Comparing with this fixed number also catches both sides falling short
    // by the same amount.
    if (ours != static_cast<long>(kOrders) * kItemsPerOrder * 4 || ours != plain) {
        state.SkipWithError("the two sides stored different rows");
        return;
    }
    {
        SideBySide pair(state);
        for (auto _ : state) {
            pair.Ours([&] { StoreOurs(orders); });
            // Runs outside both timed lambdas, so the deletion is not measured, and the other side
            // can insert the same order keys into emptied tables.
            DropOrders();
            pair.Bound([&] { StorePlain(orders); });
            DropOrders();
        }
    }
    state.SetItemsProcessed(state.iterations() * kOrders * kItemsPerOrder);
}

// The iteration count is fixed at 3 instead of being chosen by the library, which bounds the
// untimed deletions as well.
BENCHMARK(BM_AddOrderVsPlainInserts)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    return RunOnBenchServer(
            argc, argv,
            [](unsigned port) {
                g_port = port;
                // Has to follow the port assignment, which it reads to connect, and precede the
                // benchmarks, which use the filled context.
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
