// Our prepared statements and results beside the same work done straight on
// the Connector/C API: fetching 100,000 rows of five typed columns, and
// inserting 10,000 rows. Both sides end with the same program types (int,
// double, text bytes, QDateTime) and run over the same kind of connection.
#include "base/sql/MySql.h"
#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Value.h"
#include "bench/BenchServer.h"

#include <QByteArray>
#include <QDateTime>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <mysql.h>
#include <stdexcept>
#include <string>

namespace {

constexpr int kFetchRows = 100000;
constexpr int kInsertRows = 10000;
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

void BM_FetchLayer(benchmark::State& state) {
    auto statement = g_connection->Prepare(kSelect, 0);
    Row row;
    sql::Value value;
    for (auto _ : state) {
        auto result = statement->Execute();
        int rows = 0;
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
            ++rows;
        }
        benchmark::DoNotOptimize(row);
        if (rows != kFetchRows)
            state.SkipWithError("wrong row count");
    }
    state.SetItemsProcessed(state.iterations() * kFetchRows);
}

void BM_FetchRaw(benchmark::State& state) {
    MYSQL_STMT* statement = mysql_stmt_init(g_raw);
    mysql_stmt_prepare(statement, kSelect, std::strlen(kSelect));
    Row row;
    for (auto _ : state) {
        mysql_stmt_execute(statement);
        const my_bool updateMaxLength = 1;
        mysql_stmt_attr_set(statement, STMT_ATTR_UPDATE_MAX_LENGTH, &updateMaxLength);
        mysql_stmt_store_result(statement);
        MYSQL_RES* metadata = mysql_stmt_result_metadata(statement);
        const unsigned long textSize = mysql_fetch_field_direct(metadata, 3)->max_length;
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
        int rows = 0;
        while (mysql_stmt_fetch(statement) == 0) {
            row.id = id;
            row.n = n;
            row.d = d;
            row.s = QByteArray(text.data(), static_cast<int>(textLength));
            row.t = QDateTime(QDate(int(t.year), int(t.month), int(t.day)),
                              QTime(int(t.hour), int(t.minute), int(t.second)), Qt::UTC);
            ++rows;
        }
        benchmark::DoNotOptimize(row);
        mysql_stmt_free_result(statement);
        if (rows != kFetchRows)
            state.SkipWithError("wrong row count");
    }
    mysql_stmt_close(statement);
    state.SetItemsProcessed(state.iterations() * kFetchRows);
}

void BM_InsertLayer(benchmark::State& state) {
    auto insert = g_connection->Prepare(kInsert, 5);
    const QDateTime start(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC);
    for (auto _ : state) {
        g_connection->Begin();
        for (int i = 0; i < kInsertRows; ++i) {
            insert->BindValue(0, sql::Value(i));
            insert->BindValue(1, sql::Value(i * 7));
            insert->BindValue(2, sql::Value(i / 3.0));
            insert->BindValue(3, sql::Value::FromAnsi("subject name " + QByteArray::number(i)));
            insert->BindValue(4, sql::Value::FromDateTime(start.addSecs(i)));
            insert->Execute();
        }
        g_connection->Rollback();
    }
    state.SetItemsProcessed(state.iterations() * kInsertRows);
}

void BM_InsertRaw(benchmark::State& state) {
    MYSQL_STMT* statement = mysql_stmt_init(g_raw);
    mysql_stmt_prepare(statement, kInsert, std::strlen(kInsert));
    const QDateTime start(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC);
    for (auto _ : state) {
        RawQuery(g_raw, "START TRANSACTION");
        for (int i = 0; i < kInsertRows; ++i) {
            std::int32_t id = i, n = i * 7;
            double d = i / 3.0;
            const QByteArray s = "subject name " + QByteArray::number(i);
            unsigned long sLength = static_cast<unsigned long>(s.size());
            const QDateTime when = start.addSecs(i);
            MYSQL_TIME t{};
            t.year = unsigned(when.date().year());
            t.month = unsigned(when.date().month());
            t.day = unsigned(when.date().day());
            t.hour = unsigned(when.time().hour());
            t.minute = unsigned(when.time().minute());
            t.second = unsigned(when.time().second());
            t.time_type = MYSQL_TIMESTAMP_DATETIME;
            MYSQL_BIND binds[5] = {};
            binds[0].buffer_type = MYSQL_TYPE_LONG;
            binds[0].buffer = &id;
            binds[1].buffer_type = MYSQL_TYPE_LONG;
            binds[1].buffer = &n;
            binds[2].buffer_type = MYSQL_TYPE_DOUBLE;
            binds[2].buffer = &d;
            binds[3].buffer_type = MYSQL_TYPE_STRING;
            binds[3].buffer = const_cast<char*>(s.constData());
            binds[3].buffer_length = sLength;
            binds[3].length = &sLength;
            binds[4].buffer_type = MYSQL_TYPE_DATETIME;
            binds[4].buffer = &t;
            mysql_stmt_bind_param(statement, binds);
            if (mysql_stmt_execute(statement) != 0)
                state.SkipWithError(mysql_stmt_error(statement));
            mysql_stmt_store_result(statement);
            mysql_stmt_free_result(statement);
        }
        RawQuery(g_raw, "ROLLBACK");
    }
    mysql_stmt_close(statement);
    state.SetItemsProcessed(state.iterations() * kInsertRows);
}

BENCHMARK(BM_FetchLayer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FetchRaw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertLayer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertRaw)->Unit(benchmark::kMillisecond);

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
