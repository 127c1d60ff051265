// Values written into statement text read back as the same values bound as
// parameters, whatever the text holds and whatever the session's SQL mode.
#include "base/sql/MySql.h"
#include "base/sql/PreparedStmt.h"
#include "base/sql/SqlLiteral.h"
#include "base/sql/StatementBatch.h"
#include "base/sql/Value.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Each case is stored twice, bound as row n and as literal text as row n+100 (rows 1 and 101 for
// the first), and the server itself compares the pairs.
TEST(SqlLiteral, ReadsBackAsTheBoundValue) {
    testdb::ScratchDatabase db("sql_literal");
    sql::MySql& c = db.Connection();
    c.Execute("CREATE TABLE t (n INT, tx VARCHAR(64), k VARCHAR(64) COLLATE utf8mb4_unicode_ci, d DOUBLE, "
              "dt DATETIME, dd DATE, b BLOB)");
    // Under utf8mb4_unicode_ci ß equals ss, so this row is found by STRASSE only if the literal
    // takes the collation of column k.
    c.Execute("INSERT INTO t (n,k) VALUES (0,'Straße')");
    const sql::Value cases[][2] = {
            // tx, d
            {sql::Value::FromText(QStringLiteral("O'B\\ \"x\" ;--")), sql::Value(0.1)},
            {sql::Value::FromText(QString::fromUtf8("caf\xC3\xA9 \xF0\x9F\x98\x80")), sql::Value(60.45)},
            {sql::Value::FromText(QString()), sql::Value(-1.0e-300)},
            {sql::Value(), sql::Value(std::numeric_limits<double>::max())},
            {sql::Value::FromText(QStringLiteral("Main Street 5, \"B\" %_;--")), sql::Value(2.5)},
    };
    // The second mode makes a backslash an ordinary character and double quotes mark identifiers,
    // so a literal built on either would fail or change there.
    for (const char* mode : {"STRICT_TRANS_TABLES", "STRICT_TRANS_TABLES,NO_BACKSLASH_ESCAPES,ANSI_QUOTES"}) {
        SCOPED_TRACE(mode);
        c.Execute(QByteArray("SET SESSION sql_mode='") + mode + "'");
        // Clears the pairs of the previous mode, which would add to the count, but keeps row 0 for
        // the collation check.
        c.Execute("DELETE FROM t WHERE n>0");
        auto bound = c.Prepare("INSERT INTO t (n,tx,d,dt,dd,b) VALUES (?,?,?,?,?,?)");
        const QDateTime when(QDate(2026, 5, 4), QTime(13, 20, 7), Qt::UTC);
        // The explicit length keeps the leading zero byte, at which a plain C string would end.
        const QByteArray bytes("\x00'\\\xff", 4);
        int n = 1;
        for (const auto& row : cases) {
            const std::vector<sql::Value> values = {sql::Value(n),
                                                    row[0],
                                                    row[1],
                                                    sql::Value::FromDateTime(when),
                                                    sql::Value(when.date()),
                                                    sql::Value::FromBlob(bytes)};
            for (int i = 0; i < 6; ++i)
                bound->BindValue(i, values[i], values[i].GetType() != sql::Value::Null);
            bound->Execute();
            QByteArray text = "INSERT INTO t (n,tx,d,dt,dd,b) VALUES (" + QByteArray::number(n + 100);
            for (int i = 1; i < 6; ++i)
                text += "," + sql::MySqlLiteral(values[i]);
            // The second statement makes this a text of several statements, where a semicolon or
            // -- that got out of its quotes would split or cut it.
            sql::ExecuteAll(c, {text + ")", "DO 0"});
            ++n;
        }
        // The null tx of the fourth case needs <=>, since = would yield NULL and drop the pair;
        // BINARY also catches differences in case or accent that a collation may ignore.
        EXPECT_EQ(c.Execute("SELECT COUNT(*) FROM t a JOIN t b ON b.n=a.n+100 WHERE a.tx<=>b.tx AND a.d=b.d AND "
                            "a.dt=b.dt AND a.dd=b.dd AND a.b=b.b AND BINARY a.tx<=>BINARY b.tx")
                          ->GetScalar(false)
                          .ToInt(),
                  int(std::size(cases)));
        // A text literal compares under the column's collation, as a bound text does.
        EXPECT_EQ(c.Execute("SELECT COUNT(*) FROM t WHERE k=" +
                            sql::MySqlLiteral(sql::Value::FromText(QStringLiteral("STRASSE"))))
                          ->GetScalar(false)
                          .ToInt(),
                  1);
    }
    // SQL has no numeric literal for infinity, so the conversion throws instead of writing text
    // the server would misread.
    EXPECT_THROW(sql::MySqlLiteral(sql::Value(std::numeric_limits<double>::infinity())), std::invalid_argument);
}

} // namespace
