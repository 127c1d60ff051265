// Our prepared statements and results beside the same work done straight on
// the Connector/C API, the lower bound: fetching 100,000 rows of five typed
// columns against a raw streaming mysql_stmt_fetch loop (the rows not
// stored) that makes the same program types, timed by the client thread's
// CPU time (the server's share, the same on both sides, would otherwise hide
// what our layer adds); and inserting 10,000 rows in one transaction against
// array binding (STMT_ATTR_ARRAY_SIZE, one execution). Both sides end with
// the same program types (int, double, text bytes, QDateTime), run over the
// same kind of connection and are checked to have read or written the same
// rows before the pair reports.
#include "base/sql/MySql.h"
#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Value.h"
#include "bench/BenchServer.h"
#include "bench/BenchWorkload.h"
#include "bench/SideBySide.h"

#include <QByteArray>
#include <QDateTime>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <mysql.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

const int kFetchRows = BenchSize(100000, 10000);
const int kInsertRows = BenchSize(10000, 1000);
const char* const kUser = BenchServer::kUser;
const char* const kPassword = BenchServer::kPassword;
const char* const kDatabase = "quenvar_bench";
const char* const kSelect = "SELECT id, n, d, s, t FROM fetched";
const char* const kInsert = "INSERT INTO inserted (id, n, d, s, t) VALUES (?, ?, ?, ?, ?)";

unsigned g_port = 0;
sql::MySql* g_connection = nullptr;
MYSQL* g_raw = nullptr;

// Failures end the run through main, which stops the server on the way out.
[[noreturn]] void Fail(const std::string& what, MYSQL* handle) {
    throw std::runtime_error(what + ": " + mysql_error(handle));
}

void RawQuery(MYSQL* handle, const char* sql) {
    if (mysql_query(handle, sql) != 0)
        Fail(sql, handle);
    if (MYSQL_RES* result = mysql_store_result(handle))
        mysql_free_result(result);
}

MYSQL* RawConnect() {
    MYSQL* handle = mysql_init(nullptr);
    mysql_options(handle, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    if (!mysql_real_connect(handle, "127.0.0.1", kUser, kPassword, kDatabase, g_port, nullptr, 0))
        Fail("connect", handle);
    return handle;
}

void PrepareData() {
    MYSQL* root = mysql_init(nullptr);
    if (!mysql_real_connect(root, "127.0.0.1", kUser, kPassword, nullptr, g_port, nullptr, 0))
        Fail("connect", root);
    RawQuery(root, "DROP DATABASE IF EXISTS quenvar_bench");
    RawQuery(root, "CREATE DATABASE quenvar_bench CHARACTER SET utf8mb4");
    RawQuery(root, "USE quenvar_bench");
    const char* columns = "(id INT PRIMARY KEY, n INT, d DOUBLE, s VARCHAR(40), t DATETIME) ENGINE=InnoDB";
    RawQuery(root, (std::string("CREATE TABLE fetched ") + columns).c_str());
    RawQuery(root, (std::string("CREATE TABLE inserted ") + columns).c_str());
    RawQuery(root, ("INSERT INTO fetched SELECT seq, seq * 7, seq / 3, CONCAT('subject name ', seq),"
                    " '2024-01-01' + INTERVAL seq SECOND FROM seq_1_to_" +
                    std::to_string(kFetchRows))
                           .c_str());
    mysql_close(root);
}

// What both sides make of a row.
struct Row {
    int id;
    int n;
    double d;
    QByteArray s;
    QDateTime t;
};

// A digest of the rows one side made, to check that both did the same work.
struct Digest {
    long long rows = 0;
    long long ids = 0;
    long long ns = 0;
    double d = 0;
    long long textBytes = 0;
    long long seconds = 0;

    void Add(const Row& row) {
        ++rows;
        ids += row.id;
        ns += row.n;
        d += row.d;
        textBytes += row.s.size();
        seconds += row.t.toSecsSinceEpoch();
    }
    bool operator==(const Digest& o) const {
        return rows == o.rows && ids == o.ids && ns == o.ns && d == o.d && textBytes == o.textBytes &&
               seconds == o.seconds;
    }
};

Digest FetchOurs(sql::PreparedStmt& statement) {
    Digest digest;
    Row row;
    sql::Value value;
    auto result = statement.Execute();
    while (result->Next()) {
        result->Get(0, &value);
        row.id = value.GetInt32();
        result->Get(1, &value);
        row.n = value.GetInt32();
        result->Get(2, &value);
        row.d = value.GetDouble();
        result->Get(3, &value);
        row.s = value.GetText().Bytes();
        result->Get(4, &value);
        row.t = value.GetDateTime();
        digest.Add(row);
    }
    return digest;
}

// The lower bound: rows fetched one by one from the connection as they
// arrive, into buffers sized by the columns' declared lengths.
Digest FetchStreaming(MYSQL_STMT* statement) {
    Digest digest;
    if (mysql_stmt_execute(statement) != 0)
        return digest;
    MYSQL_RES* metadata = mysql_stmt_result_metadata(statement);
    const unsigned long textSize = mysql_fetch_field_direct(metadata, 3)->length;
    mysql_free_result(metadata);
    std::vector<char> text(textSize + 1);
    std::int32_t id = 0, n = 0;
    double d = 0;
    MYSQL_TIME t{};
    unsigned long textLength = 0;
    my_bool isNull[5] = {};
    MYSQL_BIND binds[5] = {};
    binds[0].buffer_type = MYSQL_TYPE_LONG;
    binds[0].buffer = &id;
    binds[1].buffer_type = MYSQL_TYPE_LONG;
    binds[1].buffer = &n;
    binds[2].buffer_type = MYSQL_TYPE_DOUBLE;
    binds[2].buffer = &d;
    binds[3].buffer_type = MYSQL_TYPE_STRING;
    binds[3].buffer = text.data();
    binds[3].buffer_length = static_cast<unsigned long>(text.size());
    binds[3].length = &textLength;
    binds[4].buffer_type = MYSQL_TYPE_DATETIME;
    binds[4].buffer = &t;
    for (int i = 0; i < 5; ++i)
        binds[i].is_null = &isNull[i];
    mysql_stmt_bind_result(statement, binds);
    Row row;
    while (mysql_stmt_fetch(statement) == 0) {
        row.id = id;
        row.n = n;
        row.d = d;
        row.s = QByteArray(text.data(), static_cast<int>(textLength));
        row.t = QDateTime(QDate(int(t.year), int(t.month), int(t.day)),
                          QTime(int(t.hour), int(t.minute), int(t.second)), Qt::UTC);
        digest.Add(row);
    }
    mysql_stmt_free_result(statement);
    return digest;
}

void BM_FetchVsStreamingLoop(benchmark::State& state) {
    auto statement = g_connection->Prepare(kSelect, 0);
    MYSQL_STMT* raw = mysql_stmt_init(g_raw);
    mysql_stmt_prepare(raw, kSelect, std::strlen(kSelect));
    const Digest ours = FetchOurs(*statement);
    if (ours.rows != kFetchRows || !(ours == FetchStreaming(raw))) {
        state.SkipWithError("the two sides read different rows");
        mysql_stmt_close(raw);
        return;
    }
    {
        // The server's share of the time is the same on both sides: the
        // client thread's CPU time is what our layer adds to.
        SideBySide pair(state, SideBySide::Clock::ThreadCpu);
        for (auto _ : state) {
            pair.Ours([&] { benchmark::DoNotOptimize(FetchOurs(*statement)); });
            pair.Bound([&] { benchmark::DoNotOptimize(FetchStreaming(raw)); });
        }
    }
    mysql_stmt_close(raw);
    state.SetItemsProcessed(state.iterations() * kFetchRows);
}

const QDateTime kStart(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC);

QByteArray SubjectName(int i) {
    return "subject name " + QByteArray::number(i);
}

// What the inserted rows add up to, read inside the inserting transaction.
std::string InsertedDigest(MYSQL* handle) {
    const char* sql = "SELECT CONCAT_WS(' ', COUNT(*), SUM(id), SUM(n), SUM(d), SUM(LENGTH(s)),"
                      " SUM(UNIX_TIMESTAMP(t))) FROM inserted";
    if (mysql_query(handle, sql) != 0)
        Fail(sql, handle);
    MYSQL_RES* result = mysql_store_result(handle);
    MYSQL_ROW row = mysql_fetch_row(result);
    std::string digest = row && row[0] ? row[0] : "";
    mysql_free_result(result);
    return digest;
}

// Our batch: the rows as values, one ExecuteBatch in the caller's
// transaction. With digest, what the rows add up to before the rollback.
void InsertOurs(sql::PreparedStmt& insert, std::string* digest) {
    std::vector<sql::BatchRow> rows;
    rows.reserve(kInsertRows);
    for (int i = 0; i < kInsertRows; ++i)
        rows.push_back({sql::Value(i), sql::Value(i * 7), sql::Value(i / 3.0), sql::Value::FromAnsi(SubjectName(i)),
                        sql::Value::FromDateTime(kStart.addSecs(i))});
    g_connection->Begin();
    insert.ExecuteBatch(*g_connection, rows);
    if (digest)
        *digest = InsertedDigest(g_connection->Handle());
    g_connection->Rollback();
}

// The lower bound: column arrays bound once, one execution for all rows.
void InsertArrays(MYSQL_STMT* statement, std::string* digest) {
    std::vector<std::int32_t> ids(kInsertRows), ns(kInsertRows);
    std::vector<double> ds(kInsertRows);
    std::vector<QByteArray> texts(kInsertRows);
    std::vector<const char*> textPointers(kInsertRows);
    std::vector<unsigned long> textLengths(kInsertRows);
    std::vector<MYSQL_TIME> times(kInsertRows);
    std::vector<MYSQL_TIME*> timePointers(kInsertRows);
    for (int i = 0; i < kInsertRows; ++i) {
        ids[i] = i;
        ns[i] = i * 7;
        ds[i] = i / 3.0;
        texts[i] = SubjectName(i);
        textPointers[i] = texts[i].constData();
        textLengths[i] = static_cast<unsigned long>(texts[i].size());
        const QDateTime when = kStart.addSecs(i);
        MYSQL_TIME& t = times[i];
        t.year = unsigned(when.date().year());
        t.month = unsigned(when.date().month());
        t.day = unsigned(when.date().day());
        t.hour = unsigned(when.time().hour());
        t.minute = unsigned(when.time().minute());
        t.second = unsigned(when.time().second());
        t.time_type = MYSQL_TIMESTAMP_DATETIME;
        timePointers[i] = &t;
    }
    MYSQL_BIND binds[5] = {};
    binds[0].buffer_type = MYSQL_TYPE_LONG;
    binds[0].buffer = ids.data();
    binds[1].buffer_type = MYSQL_TYPE_LONG;
    binds[1].buffer = ns.data();
    binds[2].buffer_type = MYSQL_TYPE_DOUBLE;
    binds[2].buffer = ds.data();
    binds[3].buffer_type = MYSQL_TYPE_STRING;
    binds[3].buffer = textPointers.data();
    binds[3].length = textLengths.data();
    binds[4].buffer_type = MYSQL_TYPE_DATETIME;
    binds[4].buffer = timePointers.data();
    RawQuery(g_raw, "START TRANSACTION");
    unsigned rows = kInsertRows;
    mysql_stmt_attr_set(statement, STMT_ATTR_ARRAY_SIZE, &rows);
    if (mysql_stmt_bind_param(statement, binds) != 0 || mysql_stmt_execute(statement) != 0)
        throw std::runtime_error(mysql_stmt_error(statement));
    if (digest)
        *digest = InsertedDigest(g_raw);
    RawQuery(g_raw, "ROLLBACK");
}

void BM_InsertBatchVsArrayBinding(benchmark::State& state) {
    auto insert = g_connection->Prepare(kInsert, 5);
    MYSQL_STMT* raw = mysql_stmt_init(g_raw);
    mysql_stmt_prepare(raw, kInsert, std::strlen(kInsert));
    std::string ours, bound;
    InsertOurs(*insert, &ours);
    InsertArrays(raw, &bound);
    if (ours.empty() || ours != bound || ours.rfind(std::to_string(kInsertRows) + " ", 0) != 0) {
        state.SkipWithError(("the two sides wrote different rows: " + ours + " / " + bound).c_str());
        mysql_stmt_close(raw);
        return;
    }
    {
        SideBySide pair(state);
        for (auto _ : state) {
            pair.Ours([&] { InsertOurs(*insert, nullptr); });
            pair.Bound([&] { InsertArrays(raw, nullptr); });
        }
    }
    mysql_stmt_close(raw);
    state.SetItemsProcessed(state.iterations() * kInsertRows);
}

// Row by row, for comparison: one execution per row.
void BM_InsertRowByRow(benchmark::State& state) {
    auto insert = g_connection->Prepare(kInsert, 5);
    for (auto _ : state) {
        g_connection->Begin();
        for (int i = 0; i < kInsertRows; ++i) {
            insert->BindValue(0, sql::Value(i));
            insert->BindValue(1, sql::Value(i * 7));
            insert->BindValue(2, sql::Value(i / 3.0));
            insert->BindValue(3, sql::Value::FromAnsi(SubjectName(i)));
            insert->BindValue(4, sql::Value::FromDateTime(kStart.addSecs(i)));
            insert->Execute();
        }
        g_connection->Rollback();
    }
    state.SetItemsProcessed(state.iterations() * kInsertRows);
}

BENCHMARK(BM_FetchVsStreamingLoop)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_InsertBatchVsArrayBinding)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_InsertRowByRow)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    BenchServer server;
    if (!server.Start())
        return 1;
    g_port = server.Port();
    try {
        sql::InitLibrary();
        PrepareData();
        sql::MySql connection;
        if (!connection.Connect(QStringLiteral("127.0.0.1"), g_port, QString::fromLatin1(kUser),
                                QString::fromLatin1(kPassword), QString::fromLatin1(kDatabase)))
            return 1;
        g_connection = &connection;
        g_raw = RawConnect();
        // Bring the rows into the server's buffer pool before anything is timed.
        RawQuery(g_raw, kSelect);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        mysql_close(g_raw);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    sql::EndLibrary();
    return 0;
}
