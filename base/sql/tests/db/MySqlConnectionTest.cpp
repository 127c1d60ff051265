/*
 * Tests connections and plain statements against a running MySQL server, from connecting and
 * reconnecting to typed reads and connections for worker threads. Most tests create a
 * ScratchDatabase, send SQL through its connection and check single values with Scalar, or type
 * and value together with DescribeValue. Failures arrive in two ways: Connect returns false and
 * files a report, while Execute and NewConnection throw an error with the server's code.
 */
#include "base/errors/ErrorReport.h"
#include "base/errors/Exception.h"
#include "base/sql/MySql.h"
#include "base/sql/MySqlHost.h"
#include "base/sql/Result.h"
#include "base/sql/ServerUnreachable.h"
#include "base/sql/tests/db/MySqlColumnCases.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>
#include <thread>

namespace {

using testdb::ScratchDatabase;

// Asks GetScalar for a unique row, so a query that returns several rows gives a null value instead
// of passing with its first one.
sql::Value Scalar(sql::Server& server, const QByteArray& sql) {
    return server.Execute(sql)->GetScalar(true);
}

TEST(MySqlConnection, ConnectsThroughParsedHostAndPort) {
    testdb::Connect(); // makes the test account
    const sql::HostPort target = sql::ParseHostPort(QStringLiteral("127.0.0.1:%1").arg(testdb::Port()));
    sql::MySql connection;
    ASSERT_TRUE(connection.Connect(target.host, target.port, testdb::User(), testdb::Password(), QString()));
    EXPECT_TRUE(connection.IsOpen());
    // No default database was chosen.
    EXPECT_TRUE(Scalar(connection, "SELECT DATABASE()").IsNull());
}

TEST(MySqlConnection, FailedConnectionsReportAndReturnFalse) {
    struct Case {
        QString database;
        unsigned port;
        QString expectedStart;
    };
    const Case cases[] = {
            {QStringLiteral("no_such_database_here"), testdb::Port(), QStringLiteral("Database does not exist.")},
            {QString(), 1, QStringLiteral("Failed to connect to database: Error: ")},
    };
    // Called for the account that the cases log in with; without it the first case could fail on
    // the login instead of the missing database.
    testdb::Connect();
    for (const Case& c : cases) {
        // Made anew for each case, so the count of one report below covers this connect alone.
        ScopedReportCapture capture;
        sql::MySql connection;
        EXPECT_FALSE(connection.Connect(QStringLiteral("127.0.0.1"), c.port, testdb::User(), testdb::Password(),
                                        c.database));
        EXPECT_FALSE(connection.IsOpen());
        // Stops the test here when nothing was reported, since front() below needs a report to
        // read.
        ASSERT_EQ(capture.Count(), 1);
        EXPECT_TRUE(capture.Reports().front().text.startsWith(c.expectedStart))
                << capture.Reports().front().text.toStdString();
    }
}

// A lost session whose new connect is refused says why with the connect's
// own code and text, not as a lost connection.
TEST(MySqlConnection, ARefusedReconnectGivesTheConnectsOwnCodeAndText) {
    ScratchDatabase gone("reconnect");
    // A second session does the dropping and killing, so the one under test learns of neither
    // until its next statement.
    auto admin = testdb::Connect();
    sql::MySql& connection = gone.Connection();
    // Must be read while the session still lives, as KILL needs its id.
    const int session = Scalar(connection, "SELECT CONNECTION_ID()").ToInt();
    admin->Execute("DROP DATABASE " + admin->QuoteIdentifier(gone.Name()));
    admin->Execute("KILL " + QByteArray::number(session));
    try {
        // The session is gone, so this statement leads to a new connect, which names the dropped
        // database and is refused with 1049.
        connection.Execute("DO 0");
        FAIL() << "a statement ran without a session";
    } catch (const sql::Error& e) {
        EXPECT_EQ(e.Code(), 1049);
        // The server did answer and only refused the database, so the error must not be of the
        // type for an unreachable server. Catching by reference keeps the real type for this cast.
        EXPECT_EQ(dynamic_cast<const sql::ServerUnreachable*>(&e), nullptr);
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QStringLiteral("MySQL Error (1049): Unknown database")))
                << e.what();
    }
}

TEST(MySqlConnection, SessionSettings) {
    auto connection = testdb::Connect();
    // The value is in seconds, a little under 25 days of idling before the server ends the
    // session.
    EXPECT_EQ(Scalar(*connection, "SELECT @@session.wait_timeout").ToInt(), 2147483);
    // Compares the whole list, so an extra mode fails as well as a missing one. With
    // STRICT_TRANS_TABLES, a value that does not fit its column is an error instead of being cut
    // to fit.
    EXPECT_EQ(Scalar(*connection, "SELECT @@session.sql_mode").ToQString(),
              QStringLiteral("STRICT_TRANS_TABLES,NO_ENGINE_SUBSTITUTION"));
    // MySQL's utf8mb4 takes characters of four bytes, which the emoji in the column cases needs.
    EXPECT_EQ(Scalar(*connection, "SELECT @@session.character_set_connection").ToQString(), QStringLiteral("utf8mb4"));
}

TEST(MySqlConnection, QuoteIdentifierDoublesBackticks) {
    ScratchDatabase db("quote");
    sql::MySql& connection = db.Connection();
    EXPECT_EQ(connection.QuoteIdentifier(QStringLiteral("a`b")), QByteArray("`a``b`"));
    // An empty name is not refused; it gives just the two enclosing backticks.
    EXPECT_EQ(connection.QuoteIdentifier(QString()), QByteArray("``"));
    // The quoted name is one identifier on the server, whatever it holds.
    const QByteArray table = connection.QuoteIdentifier(QStringLiteral("odd` name; DROP TABLE x"));
    connection.Execute("CREATE TABLE " + table + " (id INT)");
    connection.Execute("INSERT INTO " + table + " VALUES (7)");
    EXPECT_EQ(Scalar(connection, "SELECT id FROM " + table).ToInt(), 7);
}

TEST(MySqlConnection, ResultsOfStatementsWithAndWithoutRows) {
    ScratchDatabase db("results");
    sql::MySql& connection = db.Connection();
    connection.Execute("CREATE TABLE t (id INT PRIMARY KEY AUTO_INCREMENT, v INT)");
    connection.Execute("INSERT INTO t (v) VALUES (1), (2), (3)");
    EXPECT_EQ(connection.LastInsertId(), 1); // the first id of a multi-row insert

    // Of the values 1, 2 and 3, two match and change, which gives the count of 2 below; the table
    // then holds 1, 3 and 4.
    auto update = connection.Execute("UPDATE t SET v = v + 1 WHERE v >= 2");
    // A plain statement without rows still returns a result object, but one that is not valid. A
    // prepared one reports itself valid in the same case.
    EXPECT_FALSE(update->IsValid());
    EXPECT_EQ(update->ColumnCount(), 0);
    EXPECT_FALSE(update->Next());
    EXPECT_EQ(update->RowsAffected(), 2);
    EXPECT_EQ(connection.AffectedRows(), 2);

    auto select = connection.Execute("SELECT id, v FROM t ORDER BY id");
    EXPECT_TRUE(select->IsValid());
    // Rows read are not rows affected: a SELECT gives -1, which cannot be mistaken for an UPDATE
    // that matched nothing.
    EXPECT_EQ(select->RowsAffected(), -1);
    ASSERT_EQ(select->ColumnCount(), 2);
    ASSERT_TRUE(select->Next());
    EXPECT_TRUE(select->Get(1, nullptr));
    try {
        // Columns count from 0, so with two of them index 2 is the first past the end. A null
        // target, as in the call before, only asks whether the column holds a value.
        select->Get(2, nullptr);
        ADD_FAILURE() << "a column past the end was read";
    } catch (const CMyException& e) {
        EXPECT_EQ(e.GetHResult(), E_INVALIDARG);
    }

    // GetScalar: the first column of the first row; unique asks for one row.
    EXPECT_EQ(connection.Execute("SELECT v FROM t ORDER BY id")->GetScalar(false).ToInt(), 1);
    // Three rows where one was asked for give a null value, not an error; no row at all gives the
    // same, so a caller cannot tell these from a stored NULL.
    EXPECT_TRUE(connection.Execute("SELECT v FROM t")->GetScalar(true).IsNull());
    EXPECT_TRUE(connection.Execute("SELECT v FROM t WHERE v > 100")->GetScalar(false).IsNull());
}

TEST(MySqlConnection, ErrorsNameTheStatementAndKeepTheConnection) {
    ScratchDatabase db("errors");
    sql::MySql& connection = db.Connection();
    try {
        connection.Execute("SELEC 1");
        ADD_FAILURE() << "no error";
    } catch (const sql::MySql::Error& e) {
        EXPECT_EQ(e.Code(), 1064);
        const std::string message = e.what();
        // Searching backwards from position 0 can match only at the start, so this checks the
        // prefix.
        EXPECT_EQ(message.rfind("MySQL Error (1064): ", 0), 0u) << message;
        EXPECT_NE(message.find("; Cause: Statement \"SELEC 1\" "), std::string::npos) << message;
    }
    // The same connection must still answer after the syntax error.
    EXPECT_EQ(Scalar(connection, "SELECT 1").ToInt(), 1);
}

TEST(MySqlConnection, TypedReadsOfEveryColumnKind) {
    ScratchDatabase db("plain_types");
    sql::MySql& connection = db.Connection();
    const auto& cases = testdb::ColumnCases();
    QByteArray columns, values;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // Builds "c0 TINYINT, c1 TINYINT UNSIGNED" and so on; SELECT * returns columns in this
        // order, so result column i belongs to case i.
        columns += (i ? ", c" : "c") + QByteArray::number(int(i)) + ' ' + cases[i].definition;
        values += (i ? ", " : "") + QByteArray(cases[i].literal);
    }
    connection.Execute("CREATE TABLE t (" + columns + ")");
    connection.Execute("INSERT INTO t VALUES (" + values + ")");

    auto result = connection.Execute("SELECT * FROM t");
    ASSERT_TRUE(result->Next());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // Starts with an old text so that a Get which leaves its target untouched is noticed,
        // above all for the NULL column, which has to overwrite it.
        sql::Value value = sql::Value::FromText(QStringLiteral("stale"));
        const bool stored = result->Get(unsigned(i), &value);
        EXPECT_EQ(testdb::DescribeValue(value), QString::fromUtf8(cases[i].expected)) << cases[i].definition;
        // Get returns false only for an SQL NULL. The TIME '25:00:00' counts as stored, because
        // its type is still Time.
        EXPECT_EQ(stored, value.GetType() != sql::Value::Null) << cases[i].definition;
    }
    EXPECT_FALSE(result->Next());
}

// The server types expressions over long columns as the sized blob kinds
// (TINY_BLOB, MEDIUM_BLOB, LONG_BLOB), which read like BLOB.
TEST(MySqlConnection, ExpressionsOverLongColumnsReadLikeTheirColumns) {
    ScratchDatabase db("blob_kinds");
    sql::MySql& connection = db.Connection();
    connection.Execute("CREATE TABLE t (tb TINYBLOB, b BLOB, mb MEDIUMBLOB, lb LONGBLOB, tt TINYTEXT, t TEXT, "
                       "mt MEDIUMTEXT, lt LONGTEXT)");
    connection.Execute("INSERT INTO t VALUES (X'01', X'0203', X'04', X'05', 'tiny', 'text', 'medium', 'long')");
    // HEX turns bytes into text, so X'0203' reads as "0203". The IFNULL fallbacks are not used, as
    // no column is NULL; the call just makes the column an expression.
    const struct {
        const char* expression;
        const char* expected;
    } cases[] = {
            {"tb", "Blob:01"},
            {"mb", "Blob:04"},
            {"lb", "Blob:05"},
            {"HEX(b)", "Text:0203"},
            {"HEX(mb)", "Text:04"},
            {"HEX(lb)", "Text:05"},
            {"IFNULL(tt,'')", "Text:tiny"},
            {"IFNULL(t,'')", "Text:text"},
            {"IFNULL(mt,'')", "Text:medium"},
            {"IFNULL(lt,'')", "Text:long"},
            {"IFNULL(lb,X'')", "Blob:05"},
    };
    for (const auto& c : cases) {
        auto result = connection.Execute(QByteArray("SELECT ") + c.expression + " FROM t");
        ASSERT_TRUE(result->Next()) << c.expression;
        sql::Value value;
        EXPECT_TRUE(result->Get(0, &value)) << c.expression;
        EXPECT_EQ(testdb::DescribeValue(value), QString::fromUtf8(c.expected)) << c.expression;
    }
}

TEST(MySqlConnection, MediumIntReadsAsInt32) {
    ScratchDatabase db("mediumint");
    sql::MySql& connection = db.Connection();
    // Kept out of the shared column cases because a prepared SELECT of a MEDIUMINT is refused, as
    // the prepared statement tests check.
    connection.Execute("CREATE TABLE t (m MEDIUMINT)");
    connection.Execute("INSERT INTO t VALUES (-8000000)");
    EXPECT_EQ(testdb::DescribeValue(Scalar(connection, "SELECT m FROM t")), QStringLiteral("Int32:-8000000"));
}

TEST(MySqlConnection, NewConnectionReachesTheSameDatabase) {
    ScratchDatabase db("newconn");
    auto worker = db.Connection().NewConnection();
    ASSERT_TRUE(worker->IsOpen());
    EXPECT_EQ(Scalar(*worker, "SELECT DATABASE()").ToQString(), db.Name());
    EXPECT_NE(Scalar(*worker, "SELECT CONNECTION_ID()").ToInt(),
              Scalar(db.Connection(), "SELECT CONNECTION_ID()").ToInt());

    sql::MySql unconnected;
    // A connection that was never opened gives a closed one, neither a null pointer nor an
    // exception.
    EXPECT_FALSE(unconnected.NewConnection()->IsOpen());

    // The way a worker uses it: made here, used and ended on its own thread.
    bool threadReady = false;
    int answer = 0;
    std::thread thread([&] {
        // Has to come before the thread's first use of the connection.
        threadReady = sql::InitThread();
        answer = worker->Execute("SELECT 41 + 1")->GetScalar(true).ToInt();
        // Ends the connection while the thread is still set up for the client library; EndThread
        // must come last.
        worker.reset();
        sql::EndThread();
    });
    // Both captured results are read only after the join, when the thread has finished writing
    // them.
    thread.join();
    EXPECT_TRUE(threadReady);
    EXPECT_EQ(answer, 42);
}

// A worker's connection is made on a pass the operator did not ask for: a
// connect that fails throws its own code and text, and shows no box.
TEST(MySqlConnection, ANewConnectionThatCannotConnectThrowsAndShowsNothing) {
    ScratchDatabase gone("newconnfail");
    auto admin = testdb::Connect();
    admin->Execute("DROP DATABASE " + admin->QuoteIdentifier(gone.Name()));
    // Opened after the drop, so it counts only what NewConnection reports. Connect would have
    // filed one report for the same missing database.
    ScopedReportCapture capture;
    try {
        gone.Connection().NewConnection();
        ADD_FAILURE() << "a connection to a database that is gone";
    } catch (const sql::Error& e) {
        EXPECT_EQ(e.Code(), 1049) << e.what();
    }
    EXPECT_EQ(capture.Count(), 0);
}

TEST(MySqlConnection, OnlyTheUiThreadGetsTheSharedConnection) {
    // Held by reference so that the address check below can show that a second call returns the
    // very same pointer object.
    std::shared_ptr<sql::Server>& ui = sql::GetConnection();
    ASSERT_TRUE(ui);
    EXPECT_FALSE(ui->IsSqlite());
    EXPECT_EQ(&sql::GetConnection(), &ui);
    // Starts as true, so the test passes only if the worker really ran and got an empty pointer.
    bool workerGotOne = true;
    std::thread worker([&] { workerGotOne = static_cast<bool>(sql::GetConnection()); });
    worker.join();
    EXPECT_FALSE(workerGotOne);
}

} // namespace
