/*
 * Tests prepared statements against a running MySQL server: parameters are bound by value or by
 * reference, Execute sends them, and the outcome is read from the statement's own result or by a
 * plain query through Rows. Each test has a scratch database named after it. Bindings stay in
 * place between executions until replaced. A new execution cuts off the result of the one before,
 * whereas destroying the statement leaves its result readable.
 */
#include "base/errors/Exception.h"
#include "base/sql/MySql.h"
#include "base/sql/MySqlPreparedStmt.h"
#include "base/sql/tests/db/MySqlColumnCases.h"
#include "tests/support/TestDatabase.h"

#include <QList>
#include <QLocale>
#include <gtest/gtest.h>

namespace {

using testdb::ScratchDatabase;

// The rows of a plain query, each as its DescribeValue texts joined by "|".
QStringList Rows(sql::Server& server, const QByteArray& sql) {
    QStringList rows;
    auto result = server.Execute(sql);
    while (result->Next()) {
        QStringList row;
        for (int i = 0; i < result->ColumnCount(); ++i) {
            sql::Value value;
            // The return value can be ignored: a NULL column sets the value's type to Null, which
            // shows in the text.
            result->Get(unsigned(i), &value);
            row << testdb::DescribeValue(value);
        }
        rows << row.join(QLatin1Char('|'));
    }
    return rows;
}

class MySqlPreparedStmt : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test and already knows the running test by then, so
    // its name can go to the database. That lets nearly every test call its table t without
    // meeting another's.
    MySqlPreparedStmt() : db(::testing::UnitTest::GetInstance()->current_test_info()->name()) {}
    sql::MySql& Connection() { return db.Connection(); }
    ScratchDatabase db;
};

TEST_F(MySqlPreparedStmt, TypedReadsOfEveryColumnKind) {
    const auto& cases = testdb::ColumnCases();
    QByteArray columns, values;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        columns += (i ? ", c" : "c") + QByteArray::number(int(i)) + ' ' + cases[i].definition;
        values += (i ? ", " : "") + QByteArray(cases[i].literal);
    }
    Connection().Execute("CREATE TABLE t (" + columns + ")");
    // Inserts the same row twice, so the second fetch has to deliver each column as completely as
    // the first.
    Connection().Execute("INSERT INTO t VALUES (" + values + "), (" + values + ")");

    // The second argument is the number of parameters, none here.
    auto statement = Connection().Prepare("SELECT * FROM t", 0);
    auto result = statement->Execute();
    ASSERT_EQ(result->ColumnCount(), int(cases.size()));
    for (int row = 0; row < 2; ++row) {
        // Every row reads whole: no value is cut or converted on the way.
        ASSERT_TRUE(result->Next());
        for (std::size_t i = 0; i < cases.size(); ++i) {
            sql::Value value = sql::Value::FromText(QStringLiteral("stale"));
            const bool stored = result->Get(unsigned(i), &value);
            // For YEAR this picks "Int16:2024" over the plain "Int32:2024"; cases without their
            // own prepared text use the shared one.
            const char* expected = cases[i].preparedExpected ? cases[i].preparedExpected : cases[i].expected;
            EXPECT_EQ(testdb::DescribeValue(value), QString::fromUtf8(expected)) << cases[i].definition;
            EXPECT_EQ(stored, value.GetType() != sql::Value::Null) << cases[i].definition;
            // Asking again without a target must give the same answer, so reading a column does
            // not use it up.
            EXPECT_EQ(result->Get(unsigned(i), nullptr), stored) << cases[i].definition;
        }
    }
    EXPECT_FALSE(result->Next());
    try {
        result->Get(unsigned(cases.size()), nullptr);
        ADD_FAILURE() << "a column past the end was read";
    } catch (const CMyException& e) {
        EXPECT_EQ(e.GetHResult(), E_INVALIDARG);
    }
}

TEST_F(MySqlPreparedStmt, UnboundParametersAndGapsAreNull) {
    Connection().Execute("CREATE TABLE t (id INT AUTO_INCREMENT PRIMARY KEY, a INT, b INT, c INT, d INT)");
    // With the count given, and without it: every marker gets a buffer.
    for (int count : {4, -1}) {
        auto insert = Connection().Prepare("INSERT INTO t (a, b, c, d) VALUES (?, ?, ?, ?)", count);
        // Parameters count from 0, so this fills column c. The gap before it (a and b) and the
        // unbound d after it must arrive as NULL, not as leftovers or an error.
        insert->BindValue(2, sql::Value(7));
        EXPECT_EQ(insert->Execute()->RowsAffected(), 1);
    }
    EXPECT_EQ(Rows(Connection(), "SELECT a, b, c, d FROM t"),
              QStringList({"Null|Null|Int32:7|Null", "Null|Null|Int32:7|Null"}));
}

TEST_F(MySqlPreparedStmt, EmptyTextIsSentAsTextAndNotNullFalseAsNull) {
    Connection().Execute("CREATE TABLE t (id INT AUTO_INCREMENT PRIMARY KEY, v VARCHAR(10))");
    auto insert = Connection().Prepare("INSERT INTO t (v) VALUES (?)", 1);
    // Even a null QString counts as empty text here, so the row holds '' and not NULL.
    insert->BindValue(0, sql::Value::FromText(QString()));
    insert->Execute();
    // The false marks the parameter as NULL and wins over the text given with it.
    insert->BindValue(0, sql::Value::FromText(QStringLiteral("kept")), false);
    insert->Execute();
    // This factory is the one that turns empty text into NULL, unlike FromText above.
    insert->BindValue(0, sql::Value::FromTextOrNull(QString()));
    insert->Execute();
    // Selecting v IS NULL as well gives the server's own view of each row: 0 for the empty text, 1
    // for the other two.
    EXPECT_EQ(Rows(Connection(), "SELECT v IS NULL, v FROM t ORDER BY id"),
              QStringList({"Int32:0|Text:", "Int32:1|Null", "Int32:1|Null"}));
}

TEST_F(MySqlPreparedStmt, ReferencesAreReadAtEveryExecution) {
    Connection().Execute("CREATE TABLE t (id INT AUTO_INCREMENT PRIMARY KEY, n INT, s VARCHAR(20), d DATETIME,"
                         " b VARBINARY(10), f TINYINT)");
    std::int32_t number = 1;
    sql::EncodedText text(sql::CP_UTF8, "first");
    QDateTime when(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::UTC);
    // The length is given because the zero byte in the middle would otherwise end the data after
    // one byte.
    QByteArray bytes("\x01\x00\x02", 3);
    bool flag = true;
    auto insert = Connection().Prepare("INSERT INTO t (n, s, d, b, f) VALUES (?, ?, ?, ?, ?)", 5);
    // From here on the statement refers to the variables themselves, so they must outlive its last
    // Execute.
    insert->Bind(0, sql::ValueRef(&number));
    insert->Bind(1, sql::ValueRef(&text));
    insert->Bind(2, sql::ValueRef(&when));
    insert->Bind(3, sql::ValueRef(&bytes));
    insert->Bind(4, sql::ValueRef(&flag));
    insert->Execute();
    // Nothing is bound again before the next Execute; the second row can only hold the new values
    // if the references are read at that moment.
    number = 2;
    text.SetWide(QStringLiteral("zweite \u00fc"));
    // Adds one day and one second, so 2024-01-02T03:04:05 becomes 2024-01-03T03:04:06.
    when = when.addSecs(3600 * 24 + 1);
    bytes = QByteArray("\xff", 1);
    flag = false;
    insert->Execute();
    // A null reference binds NULL.
    insert->Bind(0, sql::ValueRef(&number), false);
    // Only the first parameter was replaced. The other four still follow their variables, so the
    // third row repeats the second except for n, which is NULL although number is still 2.
    insert->Execute();
    EXPECT_EQ(Rows(Connection(), "SELECT n, s, d, b, f FROM t ORDER BY id"),
              QStringList(
                      {"Int32:1|Text:first|DateTime:2024-01-02T03:04:05Z|Blob:010002|Int16:1",
                       QString::fromUtf8("Int32:2|Text:zweite \xc3\xbc|DateTime:2024-01-03T03:04:06Z|Blob:ff|Int16:0"),
                       QString::fromUtf8("Null|Text:zweite \xc3\xbc|DateTime:2024-01-03T03:04:06Z|Blob:ff|Int16:0")}));
}

TEST_F(MySqlPreparedStmt, ValuesOfEveryParameterKindRoundTrip) {
    Connection().Execute("CREATE TABLE t (i8 TINYINT, u8 TINYINT UNSIGNED, i16 SMALLINT, u16 SMALLINT UNSIGNED,"
                         " i32 INT, u32 INT UNSIGNED, f FLOAT, d DOUBLE, b TINYINT, s TEXT, dt DATETIME,"
                         " dd DATE, tt TIME, cy DECIMAL(19,4), bl LONGBLOB)");
    auto insert = Connection().Prepare("INSERT INTO t VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)", 15);
    // The order matters: values[i] goes to marker i and so to column i of the table, whose type it
    // must suit.
    const sql::Value values[] = {
            sql::Value::FromInt8(-100),
            sql::Value::FromUInt8(250),
            sql::Value(short(-32000)),
            sql::Value::FromUInt16(65000),
            sql::Value(-2000000000),
            sql::Value(4000000000u),
            sql::Value(1.5f),
            sql::Value(2.25),
            sql::Value::FromBool(true),
            sql::Value::FromQString(QString::fromUtf8("\xf0\x9f\x98\x80 emoji")),
            sql::Value::FromDateTime(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9), Qt::UTC)),
            sql::Value(QDate(1999, 12, 31)),
            sql::Value(QTime(23, 59, 58)),
            sql::Value::FromCurrency(CY{125000}),
            // Beyond the 16 MB packets that client libraries allow by default.
            sql::Value::FromBlob(QByteArray(24 * 1024 * 1024, '\x5a')),
    };
    for (int i = 0; i < 15; ++i)
        insert->BindValue(i, values[i]);
    insert->Execute();
    // The blob is checked on the server instead of being sent back: 24 * 1024 * 1024 is 25165824
    // bytes, and byte 0x5a is the letter Z. Both TINYINT columns read as Int16, whether signed or
    // not.
    const QStringList rows = Rows(Connection(), "SELECT i8, u8, i16, u16, i32, u32, f, d, b, s, dt, dd, tt, cy,"
                                                " LENGTH(bl), bl = REPEAT('Z', 25165824) FROM t");
    EXPECT_EQ(rows, QStringList({QString::fromUtf8(
                            "Int16:-100|Int16:250|Int16:-32000|UInt16:65000|Int32:-2000000000|UInt32:4000000000|"
                            "Float:1.5|Double:2.25|Int16:1|Text:\xf0\x9f\x98\x80 emoji|DateTime:2024-03-05T14:07:09Z|"
                            "Date:1999-12-31|Time:23:59:58|Decimal:12.5|Int32:25165824|Int32:1")}));
}

TEST_F(MySqlPreparedStmt, CurrencyIsSentAsDecimalTextWhateverTheLocale) {
    // A default-constructed QLocale is a copy of the current default, kept here to be put back
    // after the inserts.
    const QLocale previous;
    // German writes a decimal comma, so text formatted by the default locale would come out as
    // 12,5000.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // Column s keeps the text just as it was sent, which a DECIMAL would hide; v shows that the
    // server takes the same parameter as a number.
    Connection().Execute("CREATE TABLE t (v DECIMAL(19,4), s VARCHAR(30))");
    auto insert = Connection().Prepare("INSERT INTO t VALUES (?, ?)", 2);
    // The units are ten-thousandths: 125000 is 12.5000. The case -5 must keep its sign although
    // its whole part is 0, and the largest 64-bit value, 922337203685477.5807, just fills the 19
    // digits of the column.
    for (std::int64_t units : {125000LL, -5LL, 0LL, 9223372036854775807LL}) {
        insert->BindValue(0, sql::Value::FromCurrency(CY{units}));
        insert->BindValue(1, sql::Value::FromCurrency(CY{units}));
        insert->Execute();
    }
    QLocale::setDefault(previous);
    EXPECT_EQ(Rows(Connection(), "SELECT s FROM t"),
              QStringList({"Text:12.5000", "Text:-0.0005", "Text:0.0000", "Text:922337203685477.5807"}));
}

TEST_F(MySqlPreparedStmt, ADecimalParameterIsRefused) {
    auto statement = Connection().Prepare("SELECT ?", 1);
    // Binding succeeds; the refusal comes only from Execute, as an E_INVALIDARG error. Currency is
    // the kind that can be sent.
    statement->BindValue(0, sql::Value(sql::ToDecimal(1.5)));
    try {
        statement->Execute();
        ADD_FAILURE() << "a decimal parameter was sent";
    } catch (const CMyException& e) {
        EXPECT_EQ(e.GetHResult(), E_INVALIDARG);
    }
}

TEST_F(MySqlPreparedStmt, FailuresKeepTheStatementUsable) {
    Connection().Execute("CREATE TABLE t (id INT PRIMARY KEY, m MEDIUMINT)");
    Connection().Execute("INSERT INTO t VALUES (1, 5)");
    auto insert = Connection().Prepare("INSERT INTO t (id) VALUES (?)", 1);
    // Row 1 already exists, so the first Execute breaks the primary key and gives error 1062.
    insert->BindValue(0, sql::Value(1));
    try {
        insert->Execute();
        ADD_FAILURE() << "a duplicate key was inserted";
    } catch (const sql::MySql::Error& e) {
        EXPECT_EQ(e.Code(), 1062);
        EXPECT_EQ(std::string(e.what()).rfind("MySQL Error (1062): ", 0), 0u) << e.what();
    }
    // The same statement, not a new one, must work once its parameter is replaced.
    insert->BindValue(0, sql::Value(2));
    EXPECT_EQ(insert->Execute()->RowsAffected(), 1);

    // No prepared buffer is agreed for MEDIUMINT: the result is refused.
    auto select = Connection().Prepare("SELECT m FROM t WHERE id = ?", 1);
    select->BindValue(0, sql::Value(1));
    try {
        // The SQL itself is valid, so this is not a MySql::Error with a server code but an E_FAIL
        // raised on the client side, at Execute and not at Prepare.
        select->Execute();
        ADD_FAILURE() << "a MEDIUMINT column was fetched";
    } catch (const CMyException& e) {
        EXPECT_EQ(e.GetHResult(), E_FAIL);
    }
    // Also shows that the connection still works after the refused result. Row 2 comes from the
    // repeated insert above.
    auto byId = Connection().Prepare("SELECT id FROM t WHERE id = ?", 1);
    byId->BindValue(0, sql::Value(2));
    EXPECT_EQ(byId->Execute()->GetScalar(true).ToInt(), 2);
    EXPECT_EQ(byId->Execute()->GetScalar(true).ToInt(), 2); // again, after the first result ended
}

TEST_F(MySqlPreparedStmt, PrepareErrorNamesTheStatement) {
    try {
        // The server looks up the tables while preparing, so error 1146 comes without any Execute.
        Connection().Prepare("SELECT * FROM missing_table", 0);
        ADD_FAILURE() << "prepared";
    } catch (const sql::MySql::Error& e) {
        EXPECT_EQ(e.Code(), 1146);
        EXPECT_NE(std::string(e.what()).find("; Cause: Statement \"SELECT * FROM missing_table\" "), std::string::npos)
                << e.what();
    }
}

TEST_F(MySqlPreparedStmt, StatementsWithoutRows) {
    Connection().Execute("CREATE TABLE t (v INT)");
    Connection().Execute("INSERT INTO t VALUES (1), (2), (3)");
    auto update = Connection().Prepare("UPDATE t SET v = v * 10 WHERE v > ?", 1);
    update->BindValue(0, sql::Value(1));
    auto result = update->Execute();
    // Unlike a plain UPDATE, whose result is not valid, a prepared one says it is valid, so
    // IsValid does not tell whether there are rows; ColumnCount does.
    EXPECT_TRUE(result->IsValid());
    EXPECT_EQ(result->RowsAffected(), 2);
    EXPECT_EQ(result->ColumnCount(), 0);
    EXPECT_FALSE(result->Next());
    EXPECT_TRUE(result->GetScalar(false).IsNull());
}

TEST_F(MySqlPreparedStmt, AnEarlierResultCannotFetchAfterTheNextExecution) {
    Connection().Execute("CREATE TABLE t (v INT)");
    Connection().Execute("INSERT INTO t VALUES (1), (2)");
    auto select = Connection().Prepare("SELECT v FROM t ORDER BY v", 0);
    auto first = select->Execute();
    // Leaves the first result halfway, with one of its two rows still to come, when the statement
    // runs again.
    ASSERT_TRUE(first->Next());
    auto second = select->Execute();
    // The rows now belong to the second result. The first must throw, because a plain false would
    // look like a normal end and a row would be one of the other's.
    EXPECT_THROW(first->Next(), sql::MySql::Error);
    first.reset(); // must leave the later rows alone
    QList<int> values;
    while (second->Next()) {
        sql::Value value;
        second->Get(0, &value);
        values << value.ToInt();
    }
    // Both rows, from the start: neither the failed fetch nor the end of the first result took any
    // away.
    EXPECT_EQ(values, QList<int>({1, 2}));
}

TEST_F(MySqlPreparedStmt, AResultOutlivesItsStatement) {
    Connection().Execute("CREATE TABLE t (v INT)");
    Connection().Execute("INSERT INTO t VALUES (1), (2)");
    auto statement = Connection().Prepare("SELECT v FROM t ORDER BY v", 0);
    auto result = statement->Execute();
    // Dropped before the first fetch, so the result itself has to keep alive what both calls of
    // Next need.
    statement.reset();
    sql::Value value;
    ASSERT_TRUE(result->Next());
    ASSERT_TRUE(result->Next());
    result->Get(0, &value);
    EXPECT_EQ(value.ToInt(), 2);
}

TEST_F(MySqlPreparedStmt, BelongsToTheConnectionThatPreparedIt) {
    auto statement = Connection().Prepare("SELECT 1", 0);
    EXPECT_TRUE(Connection().Owns(statement.get()));
    // Another connection to the same scratch database.
    auto other = db.Connect();
    // Ownership goes by the connection that prepared the statement; the same SQL text and the same
    // database do not count.
    EXPECT_FALSE(other->Owns(statement.get()));
    // The temporary statement lives until the end of the full expression, so its pointer is still
    // good while Owns looks at it.
    EXPECT_TRUE(other->Owns(other->Prepare("SELECT 1", 0).get()));
}

} // namespace
