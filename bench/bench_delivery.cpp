// The delivery queue's reload beside its lower bound: 2,000 queued orders of
// 20 jobs (3 digital components each), the reload's 500 rows merged by the
// controller into an empty model and into one already holding the same
// rows, against the same statement prepared once and streamed through
// Connector/C (mysql_stmt_execute, mysql_stmt_fetch): into an empty plain
// row vector (the texts decoded), and compared with the rows held, where a
// row that did not change costs nothing more. Both sides are checked first
// to hold the same order ids in the same order.
#include "base/sql/MySql.h"
#include "bench/BenchJob.h"
#include "bench/BenchServer.h"
#include "bench/BenchWorkload.h"
#include "bench/SideBySide.h"
#include "delivery/QuenvarDigitalDelivery.h"
#include "delivery/DigitalDeliveryQueueModel.h"

#include <benchmark/benchmark.h>

#include <mysql.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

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

QList<int> OurIds(const DigitalDeliveryQueueModel& model) {
    QList<int> ids;
    for (const auto& order : model.Root().orders)
        ids << order->orderId;
    return ids;
}

// One queued order as the plain read holds it: the values as fetched, the
// texts also decoded (order key, job key, job name).
struct PlainRow {
    std::int32_t orderId = 0;
    std::int32_t sequence = 0;
    bool retouch = false;
    QByteArray bytes[3]; // null for NULL
    QString texts[3];
};

struct TextColumn {
    char buffer[256];
    unsigned long length = 0;
    my_bool isNull = 0;

    bool Equals(const QByteArray& held) const {
        if (isNull)
            return held.isNull();
        return !held.isNull() && static_cast<unsigned long>(held.size()) == length &&
               std::memcmp(held.constData(), buffer, length) == 0;
    }
    QByteArray Bytes() const { return isNull ? QByteArray() : QByteArray(buffer, static_cast<int>(length)); }
};

// The statement streamed into the rows held: a fetched row equal to the one
// held in its place changes nothing, any other is decoded into that place,
// and rows past the last one fetched go.
void StreamPlain(MYSQL_STMT* statement, std::vector<PlainRow>& rows) {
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
    std::size_t count = 0;
    while (mysql_stmt_fetch(statement) == 0) {
        if (count < rows.size()) {
            const PlainRow& held = rows[count];
            if (held.orderId == orderId && held.sequence == sequence && held.retouch == (retouch != 0) &&
                texts[0].Equals(held.bytes[0]) && texts[1].Equals(held.bytes[1]) && texts[2].Equals(held.bytes[2])) {
                ++count;
                continue;
            }
        } else {
            rows.emplace_back();
        }
        PlainRow& row = rows[count++];
        row.orderId = orderId;
        row.sequence = sequence;
        row.retouch = retouch != 0;
        for (int i = 0; i < 3; ++i) {
            row.bytes[i] = texts[i].Bytes();
            row.texts[i] = texts[i].isNull ? QString() : QString::fromUtf8(row.bytes[i]);
        }
    }
    mysql_stmt_free_result(statement);
    rows.resize(count);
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
    std::vector<PlainRow> rows;
    {
        CQuenvarDigitalDelivery check(&clock);
        check.RefreshQueue();
        const QList<int> ours = OurIds(*check.Model());
        StreamPlain(raw, rows);
        QList<int> plain;
        for (const PlainRow& row : rows)
            plain << row.orderId;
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
            // An empty model's rows are released outside the timing on both
            // sides (ours with its controller).
            if (!holdingTheRows)
                rows = std::vector<PlainRow>();
            pair.Bound([&] { StreamPlain(raw, rows); });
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
