// Prepared results read their rows from the connection as the caller goes;
// whatever else the caller sends meanwhile must not cost it a row.
#include "base/sql/MySql.h"
#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Value.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

namespace {

using sql::Value;

class MySqlStreaming : public ::testing::Test {
protected:
    MySqlStreaming() : db("streaming") {
        Connection().Execute("CREATE TABLE t (id INT PRIMARY KEY, note LONGTEXT, data MEDIUMBLOB)");
        auto insert = Connection().Prepare("INSERT INTO t VALUES (?, ?, ?)", 3);
        std::vector<sql::BatchRow> rows;
        for (int i = 1; i <= kRows; ++i)
            rows.push_back({Value(i), Value::FromAnsi(Note(i)), Value::FromBlob(Data(i))});
        insert->ExecuteBatch(Connection(), rows);
    }
    sql::MySql& Connection() { return db.Connection(); }

    static constexpr int kRows = 6;
    // Every other row holds values longer than any column buffer.
    static QByteArray Note(int i) { return i % 2 ? "short " + QByteArray::number(i) : QByteArray(100000 + i, 'n'); }
    static QByteArray Data(int i) { return i % 2 ? QByteArray(3, char(i)) : QByteArray(70000 + i, char(i)); }

    testdb::ScratchDatabase db;
};

TEST_F(MySqlStreaming, LongValuesReadWholeBesideShortOnes) {
    auto select = Connection().Prepare("SELECT id, note, data FROM t ORDER BY id", 0);
    auto result = select->Execute();
    Value value;
    for (int i = 1; i <= kRows; ++i) {
        ASSERT_TRUE(result->Next());
        result->Get(1, &value);
        EXPECT_EQ(value.GetText().Bytes(), Note(i)) << i;
        result->Get(2, &value);
        EXPECT_EQ(value.GetBlob(), Data(i)) << i;
    }
    EXPECT_FALSE(result->Next());
}

// Other statements in the middle of a read: the result keeps its present
// row and every row after it.
TEST_F(MySqlStreaming, OtherStatementsWhileAResultIsReadLoseNoRow) {
    auto select = Connection().Prepare("SELECT id, note FROM t ORDER BY id", 0);
    auto count = Connection().Prepare("SELECT COUNT(*) FROM t WHERE id <= ?", 1);
    auto result = select->Execute();
    Value value;
    int seen = 0;
    while (result->Next()) {
        ++seen;
        result->Get(0, &value);
        EXPECT_EQ(value.GetInt32(), seen);
        // A nested prepared query, a plain statement and a transaction.
        count->BindValue(0, Value(seen));
        EXPECT_EQ(count->Execute()->GetScalar(true).ToInt(), seen);
        Connection().Begin();
        Connection().Execute("UPDATE t SET data = NULL WHERE id = 0");
        Connection().Commit();
        result->Get(1, &value); // the present row is still whole
        EXPECT_EQ(value.GetText().Bytes(), Note(seen));
    }
    EXPECT_EQ(seen, kRows);
    EXPECT_FALSE(result->Next());
}

TEST_F(MySqlStreaming, AResultLeftUnfinishedFreesTheConnection) {
    auto select = Connection().Prepare("SELECT id FROM t ORDER BY id", 0);
    {
        auto result = select->Execute();
        ASSERT_TRUE(result->Next());
    }
    EXPECT_EQ(Connection().Execute("SELECT COUNT(*) FROM t")->GetScalar(true).ToInt(), kRows);
    // The same statement again, its earlier result still alive: that one
    // is out of date and says so.
    auto first = select->Execute();
    ASSERT_TRUE(first->Next());
    auto second = select->Execute();
    EXPECT_THROW(first->Next(), sql::MySql::Error);
    int rows = 0;
    while (second->Next())
        ++rows;
    EXPECT_EQ(rows, kRows);
}

} // namespace
