// Batches of a prepared statement on the real MariaDB server (array binding)
// and on a SQLite file (one statement stepped in a transaction), from one
// table of cases.
#include "base/errors/ErrorReport.h"
#include "base/errors/Exception.h"
#include "base/sql/MySql.h"
#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Sqlite.h"
#include "base/sql/Value.h"
#include "tests/support/TestDatabase.h"

#include <QDateTime>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using sql::BatchRow;
using sql::Value;

const QByteArray kInsert = "INSERT INTO t (id, name, amount, stamp) VALUES (?, ?, ?, ?)";

Value Text(const char* utf8) {
    return Value::FromText(QString::fromUtf8(utf8));
}
Value Stamp(int second) {
    return Value::FromDateTime(QDateTime(QDate(2024, 5, 6), QTime(7, 8, second), Qt::UTC));
}

// The rows of the table as "id|name|amount|stamp" lines, NULL as "NULL".
std::string TableRows(sql::Server& connection) {
    QStringList rows;
    auto select = connection.Prepare("SELECT id, name, amount, stamp FROM t ORDER BY id", 0);
    auto result = select->Execute();
    while (result->Next()) {
        QStringList row;
        Value value;
        for (unsigned column = 0; column < 4; ++column) {
            value = Value();
            result->Get(column, &value);
            if (value.IsNull())
                row << QStringLiteral("NULL");
            else if (column == 3) // SQLite keeps date-times as the ISO text they were sent as
                row << (value.ToDateTime().isValid() ? value.ToDateTime()
                                                     : QDateTime::fromString(value.ToQString(), Qt::ISODate))
                                .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            else
                row << value.ToQString();
        }
        rows << row.join(QLatin1Char('|'));
    }
    return rows.join(QLatin1Char('\n')).toStdString();
}

struct BatchCase {
    const char* name;
    std::vector<BatchRow> rows;
    bool fails;
    QStringList expected; // the table afterwards
};

const std::vector<BatchCase>& Cases() {
    static const std::vector<BatchCase> cases = {
            {"all rows in",
             {{Value(1), Text("Anna"), Value(1.5), Stamp(1)},
              {Value(2), Text("Ben"), Value(2.25), Stamp(2)},
              {Value(3), Text("Cleo"), Value(-3.0), Stamp(3)}},
             false,
             {"1|Anna|1.5|2024-05-06 07:08:01", "2|Ben|2.25|2024-05-06 07:08:02", "3|Cleo|-3|2024-05-06 07:08:03"}},
            {"a failing row in the middle leaves nothing",
             {{Value(1), Text("Anna"), Value(1.0), Stamp(1)},
              {Value(1), Text("Anna again"), Value(2.0), Stamp(2)}, // duplicate key
              {Value(3), Text("Cleo"), Value(3.0), Stamp(3)}},
             true,
             {}},
            {"NULLs, quotes and emoji",
             {{Value(1), Text("O'Brien; DROP TABLE t; --"), Value(), Value()},
              {Value(2), Text("say \"hi\" \\ back"), Value(0.5), Stamp(9)},
              {Value(3), Text("Zoë 😀 👨‍👩‍👧"), Value(), Stamp(10)},
              {Value(4), Value()}}, // parameters past the row's end are NULL
             false,
             {"1|O'Brien; DROP TABLE t; --|NULL|NULL", "2|say \"hi\" \\ back|0.5|2024-05-06 07:08:09",
              QString::fromUtf8("3|Zoë 😀 👨‍👩‍👧|NULL|2024-05-06 07:08:10"), "4|NULL|NULL|NULL"}},
            {"a column of mixed value types", // sent row by row, still all or nothing
             {{Value(1), Text("one"), Value(1), Stamp(1)}, {Value(2), Value(22), Value(2.5), Stamp(2)}},
             false,
             {"1|one|1|2024-05-06 07:08:01", "2|22|2.5|2024-05-06 07:08:02"}},
            {"no rows", {}, false, {}},
    };
    return cases;
}

// Runs every case on fresh tables of the connection.
void RunCases(sql::Server& connection, const std::function<void()>& makeTable) {
    for (const BatchCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        connection.Execute("DROP TABLE IF EXISTS t");
        makeTable();
        auto insert = connection.Prepare(kInsert, 4);
        if (c.fails) {
            EXPECT_THROW(insert->ExecuteBatch(connection, c.rows), sql::Error);
        } else {
            EXPECT_EQ(insert->ExecuteBatch(connection, c.rows), int(c.rows.size()));
        }
        EXPECT_EQ(connection.TransactionDepth(), 0);
        EXPECT_EQ(TableRows(connection), c.expected.join(QLatin1Char('\n')).toStdString());
        // The statement is as usable afterwards as before.
        insert->BindValue(0, Value(100));
        insert->BindValue(1, Text("after"));
        EXPECT_EQ(insert->Execute()->RowsAffected(), 1);
    }
}

// Inside an open transaction the batch is a savepoint: its failure takes back
// its own rows only, and the caller's bindings stay as they were.
void RunNested(sql::Server& connection) {
    auto insert = connection.Prepare(kInsert, 4);
    connection.Begin();
    insert->BindValue(0, Value(50));
    insert->BindValue(1, Text("outer"));
    insert->Execute();
    EXPECT_THROW(insert->ExecuteBatch(connection, {{Value(60)}, {Value(50)}}), sql::Error);
    EXPECT_EQ(connection.TransactionDepth(), 1);
    EXPECT_EQ(insert->ExecuteBatch(connection, {{Value(61)}, {Value(62)}}), 2);
    connection.Commit();
    EXPECT_EQ(TableRows(connection), "50|outer|NULL|NULL\n61|NULL|NULL|NULL\n62|NULL|NULL|NULL");
    insert->BindValue(0, Value(70)); // the name binding "outer" is still there
    insert->Execute();
    EXPECT_NE(TableRows(connection).find("70|outer|NULL|NULL"), std::string::npos);
}

TEST(Batch, TableOfCasesOnMariaDb) {
    testdb::ScratchDatabase db("batch");
    sql::MySql& connection = db.Connection();
    const auto makeTable = [&] {
        connection.Execute("CREATE TABLE t (id INT PRIMARY KEY, name VARCHAR(100), amount DOUBLE, stamp DATETIME)"
                           " ENGINE=InnoDB CHARACTER SET utf8mb4");
    };
    RunCases(connection, makeTable);
    connection.Execute("DROP TABLE t");
    makeTable();
    RunNested(connection);
}

TEST(Batch, TableOfCasesOnSqlite) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto connection = sql::Sqlite::Create(dir.filePath(QStringLiteral("batch.sqlite")));
    ASSERT_TRUE(connection);
    const auto makeTable = [&] {
        connection->Execute("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT, amount REAL, stamp DATETIME)");
    };
    ScopedReportCapture reports; // SQLite failures are also shown; keep them off the screen
    RunCases(*connection, makeTable);
    connection->Execute("DROP TABLE t");
    makeTable();
    RunNested(*connection);
}

TEST(Batch, AnotherConnectionsStatementIsRefused) {
    testdb::ScratchDatabase db("batch_owner");
    auto other = db.Connect();
    db.Connection().Execute("CREATE TABLE t (id INT)");
    auto insert = db.Connection().Prepare("INSERT INTO t (id) VALUES (?)", 1);
    EXPECT_THROW(insert->ExecuteBatch(*other, {{Value(1)}}), CMyException);
}

} // namespace
