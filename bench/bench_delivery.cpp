// The delivery queue's reload beside its lower bound: 2,000 queued orders of
// 20 jobs (3 digital components each), the reload's 500 rows merged by the
// controller into an empty model and into one already holding the same
// rows, against the same statement prepared once and streamed through
// Connector/C (mysql_stmt_execute, mysql_stmt_fetch) with a bare
// QStandardItemModel filled with the same 500 x 7 texts. Both sides are
// checked first to hold the same order ids in the same order.
#include "base/sql/MySql.h"
#include "bench/BenchJob.h"
#include "bench/BenchServer.h"
#include "bench/BenchWorkload.h"
#include "bench/SideBySide.h"
#include "delivery/QuenvarDigitalDelivery.h"
#include "delivery/DigitalDeliveryQueueModel.h"

#include <benchmark/benchmark.h>

#include <QStandardItemModel>

#include <mysql.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace {

const int kOrders = BenchSize(2000, 600);
constexpr int kJobs = 20;
constexpr int kLimit = CQuenvarDigitalDelivery::kQueueLimit;
const char* const kDatabase = "quenvar_bench_delivery";
const char* const kQueueRead =
        "SELECT OrderID,DigitalDeliveryQueue.Sequence,Orders.OrderKey,Jobs.JobKey,Jobs.Name,(SELECT COUNT(*) FROM "
        "Retouches WHERE OrderID=Orders.OrderID AND Status!=-1) AS Retouch FROM DigitalDeliveryQueue LEFT JOIN "
        "DigitalDelivery USING(OrderID) LEFT JOIN Orders USING(OrderID) LEFT JOIN Jobs USING(JobID) ORDER BY "
        "Sequence,OrderID LIMIT ?";

std::shared_ptr<sql::MySql> g_connection;

// A clock whose minute always passed: every refresh reloads.
class EveryPassReloads : public DeliveryClock {
public:
    qint64 MonotonicMs() const override { return m_ms += CQuenvarDigitalDelivery::kReloadIntervalMs; }

private:
    mutable qint64 m_ms = 0;
};

void PrepareData(unsigned port) {
    g_connection = MakeBenchDatabase(port, kDatabase, false);
    sql::MySql& c = *g_connection;
    const QByteArray orders = QByteArray::number(kOrders);
    c.Execute("INSERT INTO Jobs (JobID,JobKey,Name) SELECT seq,CONCAT('JOB',seq),CONCAT('Job ',seq) FROM seq_1_to_" +
              QByteArray::number(kJobs));
    c.Execute("INSERT INTO Products (ProductID,ProductKey,Description,Type) VALUES (1,'DL','Download',4)");
    c.Execute("INSERT INTO Orders (OrderID,OrderKey,Source,JobID) SELECT seq,CONCAT('WEB-',seq),2,1+seq%" +
              QByteArray::number(kJobs) + " FROM seq_1_to_" + orders);
    c.Execute("INSERT INTO OrderItems (OrderItemID,OrderID,OrderItemKey,JobID) SELECT seq,seq,CONCAT('I',seq),"
              "1+seq%" +
              QByteArray::number(kJobs) + " FROM seq_1_to_" + orders);
    c.Execute("INSERT INTO OrderComponents (OrderItemID,ProductID,Copies,DigitalDPI) SELECT 1+(seq-1) DIV 3,1,1,300 "
              "FROM seq_1_to_" +
              QByteArray::number(3 * kOrders));
    c.Execute("INSERT INTO DigitalDeliveryQueue (OrderID,Sequence) SELECT seq,seq FROM seq_1_to_" + orders);
    sql::GetConnection() = g_connection;
}

QList<int> ModelIds(const QAbstractItemModel& model, int idColumn, int role) {
    QList<int> ids;
    for (int row = 0; row < model.rowCount(); ++row)
        ids << model.data(model.index(row, idColumn), role).toInt();
    return ids;
}

QList<int> OurIds(const DigitalDeliveryQueueModel& model) {
    QList<int> ids;
    for (const auto& order : model.Root().orders)
        ids << order->orderId;
    return ids;
}

struct TextColumn {
    char buffer[256];
    unsigned long length = 0;
    my_bool isNull = 0;
    QString Text() const { return isNull ? QString() : QString::fromUtf8(buffer, static_cast<int>(length)); }
};

// The statement streamed into a bare model of 7 text columns (the order id
// under the user role of column 0, for the check).
std::unique_ptr<QStandardItemModel> StreamPlain(MYSQL_STMT* statement) {
    int limit = kLimit;
    MYSQL_BIND parameter[1] = {};
    parameter[0].buffer_type = MYSQL_TYPE_LONG;
    parameter[0].buffer = &limit;
    if (mysql_stmt_bind_param(statement, parameter) != 0 || mysql_stmt_execute(statement) != 0)
        throw std::runtime_error(mysql_stmt_error(statement));
    std::int32_t orderId = 0, sequence = 0;
    long long retouch = 0;
    TextColumn texts[3];
    MYSQL_BIND columns[6] = {};
    columns[0].buffer_type = MYSQL_TYPE_LONG;
    columns[0].buffer = &orderId;
    columns[1].buffer_type = MYSQL_TYPE_LONG;
    columns[1].buffer = &sequence;
    for (int i = 0; i < 3; ++i) {
        columns[i + 2].buffer_type = MYSQL_TYPE_STRING;
        columns[i + 2].buffer = texts[i].buffer;
        columns[i + 2].buffer_length = sizeof texts[i].buffer;
        columns[i + 2].length = &texts[i].length;
        columns[i + 2].is_null = &texts[i].isNull;
    }
    columns[5].buffer_type = MYSQL_TYPE_LONGLONG;
    columns[5].buffer = &retouch;
    mysql_stmt_bind_result(statement, columns);
    auto model = std::make_unique<QStandardItemModel>(0, 7);
    const QString waiting = QStringLiteral("Waiting in queue");
    const QString held = QStringLiteral("Held: Requires Retouching");
    while (mysql_stmt_fetch(statement) == 0) {
        const QString key = texts[0].Text();
        QList<QStandardItem*> row;
        auto* name = new QStandardItem(QStringLiteral("Order #") + key);
        name->setData(orderId, Qt::UserRole);
        name->setToolTip(QStringLiteral("Job #%1: %2").arg(texts[1].Text(), texts[2].Text()));
        row << name << new QStandardItem(key) << new QStandardItem(QString::number(retouch ? 0 : -1))
            << new QStandardItem() << new QStandardItem(QStringLiteral("true"))
            << new QStandardItem(retouch ? held : waiting) << new QStandardItem();
        model->appendRow(row);
    }
    mysql_stmt_free_result(statement);
    return model;
}

MYSQL_STMT* PreparePlain() {
    MYSQL_STMT* raw = mysql_stmt_init(g_connection->Handle());
    if (mysql_stmt_prepare(raw, kQueueRead, static_cast<unsigned long>(strlen(kQueueRead))) != 0) {
        const std::string error = mysql_stmt_error(raw);
        mysql_stmt_close(raw);
        throw std::runtime_error(error);
    }
    return raw;
}

void ReloadSideBySide(benchmark::State& state, bool holdingTheRows) {
    EveryPassReloads clock;
    MYSQL_STMT* raw = PreparePlain();
    {
        CQuenvarDigitalDelivery check(&clock);
        check.RefreshQueue();
        const QList<int> ours = OurIds(*check.Model());
        const QList<int> plain = ModelIds(*StreamPlain(raw), 0, Qt::UserRole);
        if (ours != plain || ours.size() != kLimit) {
            state.SkipWithError("the reload and the plain read hold different orders");
            mysql_stmt_close(raw);
            return;
        }
    }
    auto holding = std::make_unique<CQuenvarDigitalDelivery>(&clock);
    holding->RefreshQueue();
    {
        SideBySide pair(state, SideBySide::Clock::Wall);
        for (auto _ : state) {
            auto fresh = std::make_unique<CQuenvarDigitalDelivery>(&clock);
            CQuenvarDigitalDelivery& controller = holdingTheRows ? *holding : *fresh;
            pair.Ours([&] { controller.RefreshQueue(); });
            pair.Bound([&] { benchmark::DoNotOptimize(StreamPlain(raw)); });
        }
    }
    mysql_stmt_close(raw);
    state.SetItemsProcessed(state.iterations() * kLimit);
}

void BM_ReloadIntoAnEmptyModel(benchmark::State& state) {
    ReloadSideBySide(state, false);
}

void BM_ReloadIntoAModelHoldingTheRows(benchmark::State& state) {
    ReloadSideBySide(state, true);
}

BENCHMARK(BM_ReloadIntoAnEmptyModel)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReloadIntoAModelHoldingTheRows)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunOnBenchServer(
            argc, argv,
            [](unsigned port) {
                PrepareData(port);
                benchmark::RunSpecifiedBenchmarks();
                benchmark::Shutdown();
            },
            [] {
                sql::GetConnection().reset();
                g_connection.reset();
            });
}
