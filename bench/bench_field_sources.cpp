// The order field source beside its lower bound, timed in the same
// iterations: an order of 100 or 500 items (each for its own subject, with
// one component showing the subject's image) read by a new COrderInfoSource,
// its items walked as the text formatter walks a repeated region, expanding
// "@item:packagename x@item:copies" at each, then "@items:shootname" and
// "@images"; against one prepared SELECT of the same items, components and
// component images with the columns those texts need, executed and fetched
// on the raw Connector/C API (mysql_stmt_execute, mysql_stmt_fetch) over the
// same connection. Both sides are checked first to make the same texts. The
// statements one expansion runs are reported as "com_select" and
// "stmt_executes" (session counters of the connection).
#include "base/sql/MySql.h"
#include "base/sql/Result.h"
#include "base/sql/Server.h"
#include "base/sql/Value.h"
#include "bench/BenchJob.h"
#include "bench/BenchServer.h"
#include "bench/BenchWorkload.h"
#include "bench/SideBySide.h"
#include "document/TheDocument.h"
#include "document/fields/FieldExpander.h"
#include "document/fields/OrderInfoSource.h"

#include <benchmark/benchmark.h>
#include <mysql.h>

#include <QMap>
#include <QStringList>

#include <cstring>
#include <set>
#include <stdexcept>
#include <vector>

namespace {

const int kSizes[] = {BenchSize(100, 20), BenchSize(500, 50)};
const char* const kDatabase = "quenvar_bench_fields";
const char* const kJobKey = "BENCHFLD";
const QString kItemText = QStringLiteral("@item:packagename x@item:copies");
const QString kShootNames = QStringLiteral("@items:shootname");
const QString kImages = QStringLiteral("@images");

// The items of an order in the order's item order, with their component
// images; the subject's names and the image's file name for the texts.
const char* const kPlainSelect =
        "SELECT i.OrderItemID,p.Name,i.Copies,d.FirstName,d.LastName,img.Filename FROM OrderItems i"
        " LEFT JOIN Packages p ON p.PackageID=i.PackageID"
        " LEFT JOIN SubjectDetails d ON d.SubjectID=i.SubjectID"
        " LEFT JOIN OrderComponents c ON c.OrderItemID=i.OrderItemID"
        " LEFT JOIN OrderComponentImages ci ON ci.OrderComponentID=c.OrderComponentID"
        " LEFT JOIN Images img ON img.ImageID=ci.ImageID"
        " WHERE i.OrderID=? ORDER BY i.OrderItemID,c.OrderComponentID,ci.Sequence";

struct Context {
    std::shared_ptr<sql::MySql> connection;
    std::shared_ptr<BenchBackend> backend;
    CTheDocument* document = nullptr;
    int job = 0;
    QMap<int, int> orderIds; // by item count
};
Context g;

void PrepareData(unsigned port) {
    g.connection = MakeBenchDatabase(port, kDatabase, false);
    sql::Server& c = *g.connection;
    const QByteArray job = QByteArray::number(g.job = AddBenchJob(c, kJobKey));
    const QByteArray most = QByteArray::number(kSizes[1]);
    c.Execute("ALTER TABLE SubjectDetails ADD LastName VARCHAR(64) NULL, ADD FirstName VARCHAR(64) NULL");
    c.Execute("INSERT INTO Fields (FieldSet,Name,Type,Special) VALUES (3,'LastName',0,3),(3,'FirstName',0,2)");
    c.Execute("INSERT INTO Folders (JobID,FolderKey,Name) VALUES (" + job + ",'F1','Class 1')");
    c.Execute("INSERT INTO Subjects (JobID,FolderID,SubjectKey) SELECT " + job +
              ",LAST_INSERT_ID(),CONCAT('K',seq) FROM seq_1_to_" + most);
    c.Execute("INSERT INTO SubjectDetails (SubjectID,LastName,FirstName) SELECT SubjectID,"
              "CONCAT('Last ',SubjectID % 97),CONCAT('First ',SubjectID) FROM Subjects");
    c.Execute("INSERT INTO Images (JobID,ImageKey,Type,Number,Path,Filename) SELECT " + job +
              ",CONCAT('IMG',seq),-1,seq,'/photos',CONCAT('IMG_',LPAD(seq,4,'0'),'.JPG') FROM seq_1_to_" + most);
    c.Execute("INSERT INTO Offers (OfferKey) VALUES ('BOFF')");
    c.Execute("INSERT INTO Packages (OfferID,PackageKey,Code,Name) SELECT LAST_INSERT_ID(),CONCAT('BPK',seq),"
              "CONCAT('P',seq),CONCAT('Package ',seq) FROM seq_0_to_2");
    c.Execute("INSERT INTO Products (ProductKey,Code,Type) VALUES ('BPR','PR',1)");
    for (const int size : kSizes) {
        const QByteArray count = QByteArray::number(size);
        c.Execute("INSERT INTO Orders (OrderKey,Source,JobID,Lastname) VALUES ('BO" + count + "',1," + job +
                  ",'Buyer')");
        const QByteArray order = QByteArray::number(c.LastInsertId());
        g.orderIds.insert(size, order.toInt());
        c.Execute("INSERT INTO OrderItems (OrderID,OrderItemKey,SubjectID,PackageID,Copies) SELECT " + order +
                  ",CONCAT('BO" + count +
                  "-',seq),(SELECT MIN(SubjectID) FROM Subjects)+seq-1,(SELECT MIN(PackageID) FROM Packages)+seq%3,"
                  "1+seq%2 FROM seq_1_to_" +
                  count);
        c.Execute("INSERT INTO OrderComponents (OrderItemID,ProductID,Copies) SELECT OrderItemID,(SELECT "
                  "MIN(ProductID) FROM Products),1 FROM OrderItems WHERE OrderID=" +
                  order);
        c.Execute("INSERT INTO OrderComponentImages (OrderComponentID,Sequence,ImageID) SELECT "
                  "c.OrderComponentID,1,(SELECT MIN(ImageID) FROM Images)+i.SubjectID-(SELECT MIN(SubjectID) FROM "
                  "Subjects) FROM OrderComponents c JOIN OrderItems i USING (OrderItemID) WHERE i.OrderID=" +
                  order);
    }
}

// What one side made: the text of each item, then the two lists.
struct Expanded {
    QStringList items;
    QString shootNames;
    QString images;
    bool operator==(const Expanded& o) const {
        return items == o.items && shootNames == o.shootNames && images == o.images;
    }
};

Expanded ExpandOurs(int orderId) {
    COrderInfoSource order(g.document, QString::number(orderId));
    Expanded out;
    order.ResetIteration();
    while (order.NextItem())
        out.items << ExpandFields(order, kItemText);
    order.EndIteration();
    out.shootNames = ExpandFields(order, kShootNames);
    out.images = ExpandFields(order, kImages);
    return out;
}

// A text column's bytes with the length the fetch gave; empty for NULL.
struct TextColumn {
    char buffer[256];
    unsigned long length = 0;
    my_bool isNull = 0;
    QString Text() const { return isNull ? QString() : QString::fromUtf8(buffer, static_cast<int>(length)); }
};

Expanded ExpandBound(MYSQL_STMT* statement, int orderId) {
    std::int32_t order = orderId;
    MYSQL_BIND parameter[1] = {};
    parameter[0].buffer_type = MYSQL_TYPE_LONG;
    parameter[0].buffer = &order;
    if (mysql_stmt_bind_param(statement, parameter) != 0 || mysql_stmt_execute(statement) != 0)
        throw std::runtime_error(mysql_stmt_error(statement));
    std::int32_t itemId = 0, copies = 0;
    my_bool itemNull = 0, copiesNull = 0;
    TextColumn package, first, last, file;
    MYSQL_BIND columns[6] = {};
    columns[0].buffer_type = MYSQL_TYPE_LONG;
    columns[0].buffer = &itemId;
    columns[0].is_null = &itemNull;
    columns[2].buffer_type = MYSQL_TYPE_LONG;
    columns[2].buffer = &copies;
    columns[2].is_null = &copiesNull;
    TextColumn* texts[] = {&package, &first, &last, &file};
    const int textColumns[] = {1, 3, 4, 5};
    for (int i = 0; i < 4; ++i) {
        MYSQL_BIND& bind = columns[textColumns[i]];
        bind.buffer_type = MYSQL_TYPE_STRING;
        bind.buffer = texts[i]->buffer;
        bind.buffer_length = sizeof texts[i]->buffer;
        bind.length = &texts[i]->length;
        bind.is_null = &texts[i]->isNull;
    }
    mysql_stmt_bind_result(statement, columns);
    Expanded out;
    std::set<QString> names, images;
    std::int32_t previous = -1;
    while (mysql_stmt_fetch(statement) == 0) {
        if (itemId != previous) {
            previous = itemId;
            out.items << package.Text() + QStringLiteral(" x") + QString::number(copies);
            const QString firstName = first.Text();
            names.insert(firstName.isEmpty() ? last.Text() : firstName + QLatin1Char(' ') + last.Text());
        }
        if (!file.isNull) {
            const QString name = file.Text();
            images.insert(name.left(name.lastIndexOf(QLatin1Char('.'))));
        }
    }
    mysql_stmt_free_result(statement);
    out.shootNames = QStringList(names.begin(), names.end()).join(QLatin1String("; "));
    out.images = QStringList(images.begin(), images.end()).join(QLatin1String("; "));
    return out;
}

int SessionCounter(const char* name) {
    auto rows = g.connection->Execute(QByteArray("SHOW SESSION STATUS LIKE '") + name + "'");
    sql::Value value;
    return rows->Next() && rows->Get(1, &value) ? value.ToInt() : -1;
}

// The statements of the kind one expansion runs, without the counter's own.
int StatementsOfOneExpansion(const char* counter, int orderId) {
    const int first = SessionCounter(counter);
    const int reading = SessionCounter(counter) - first;
    const int before = SessionCounter(counter);
    benchmark::DoNotOptimize(ExpandOurs(orderId));
    return SessionCounter(counter) - before - reading;
}

void BM_OrderFieldsVsPlainSelect(benchmark::State& state) {
    const int size = static_cast<int>(state.range(0));
    const int orderId = g.orderIds.value(size);
    MYSQL_STMT* raw = mysql_stmt_init(g.connection->Handle());
    if (mysql_stmt_prepare(raw, kPlainSelect, std::strlen(kPlainSelect)) != 0) {
        state.SkipWithError(mysql_stmt_error(raw));
        mysql_stmt_close(raw);
        return;
    }
    const Expanded ours = ExpandOurs(orderId); // also fills the stores' caches, as a print run has them
    if (ours.items.size() != size || ours.images.isEmpty() || !(ours == ExpandBound(raw, orderId))) {
        state.SkipWithError("the two sides made different texts");
        mysql_stmt_close(raw);
        return;
    }
    state.counters["com_select"] = StatementsOfOneExpansion("Com_select", orderId);
    state.counters["stmt_executes"] = StatementsOfOneExpansion("Com_stmt_execute", orderId);
    {
        SideBySide pair(state);
        for (auto _ : state) {
            pair.Ours([&] { benchmark::DoNotOptimize(ExpandOurs(orderId)); });
            pair.Bound([&] { benchmark::DoNotOptimize(ExpandBound(raw, orderId)); });
        }
    }
    mysql_stmt_close(raw);
    state.SetItemsProcessed(state.iterations() * size);
}

BENCHMARK(BM_OrderFieldsVsPlainSelect)->Arg(kSizes[0])->Arg(kSizes[1])->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunOnBenchServer(
            argc, argv,
            [](unsigned port) {
                PrepareData(port);
                RunBenchmarksInDocument(g.backend, g.connection, g.job, kJobKey, g.document);
            },
            [] {
                g.backend.reset();
                g.connection.reset();
            });
}
