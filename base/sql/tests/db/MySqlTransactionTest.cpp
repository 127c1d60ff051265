#include "base/sql/MySql.h"
#include "base/sql/StatementBatch.h"
#include "base/sql/Transaction.h"
#include "base/sql/Value.h"
#include "tests/support/TestDatabase.h"

#include <QList>
#include <gtest/gtest.h>

namespace {

using testdb::ScratchDatabase;

class MySqlTransaction : public ::testing::Test {
protected:
    MySqlTransaction() : db(::testing::UnitTest::GetInstance()->current_test_info()->name()) {
        Connection().Execute("CREATE TABLE t (v INT) ENGINE=InnoDB");
        observer = db.Connect();
    }

    sql::MySql& Connection() { return db.Connection(); }

    void Insert(int v) { Connection().Execute("INSERT INTO t VALUES (" + QByteArray::number(v) + ")"); }

    // The committed rows, as another session sees them.
    QList<int> Committed() {
        QList<int> values;
        auto result = observer->Execute("SELECT v FROM t ORDER BY v");
        while (result->Next()) {
            sql::Value value;
            result->Get(0, &value);
            values << value.ToInt();
        }
        return values;
    }

    void KillSession(sql::MySql& victim) {
        const int id = victim.Execute("SELECT CONNECTION_ID()")->GetScalar(true).ToInt();
        observer->Execute("KILL " + QByteArray::number(id));
    }

    ScratchDatabase db;
    std::unique_ptr<sql::MySql> observer;
};

TEST_F(MySqlTransaction, NestedLevelsCommitAndRollBack) {
    Connection().Begin();
    Insert(1);
    Connection().Begin();
    Insert(2);
    Connection().Commit();
    EXPECT_EQ(Connection().TransactionDepth(), 1);
    EXPECT_EQ(Committed(), QList<int>()); // the inner commit only released its savepoint
    Connection().Begin();
    Insert(3);
    Connection().Rollback();
    Insert(4);
    Connection().Commit();
    EXPECT_EQ(Committed(), QList<int>({1, 2, 4}));

    // The outer level takes committed inner levels with it.
    Connection().Begin();
    Insert(5);
    Connection().Begin();
    Insert(6);
    Connection().Commit();
    Connection().Rollback();
    EXPECT_EQ(Connection().TransactionDepth(), 0);
    EXPECT_EQ(Committed(), QList<int>({1, 2, 4}));
}

TEST_F(MySqlTransaction, GuardsRollBackOnUnwind) {
    try {
        sql::Transaction outer(Connection());
        Insert(1);
        {
            sql::Transaction inner(Connection());
            Insert(2);
            inner.Commit();
        }
        sql::Transaction failing(Connection());
        Insert(3);
        throw std::runtime_error("the store failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(Connection().TransactionDepth(), 0);
    EXPECT_EQ(Committed(), QList<int>());

    {
        sql::Transaction outer(Connection());
        Insert(7);
        outer.Commit();
    }
    EXPECT_EQ(Committed(), QList<int>({7}));
}

TEST_F(MySqlTransaction, AKilledConnectionFailsTheTransaction) {
    Connection().Begin();
    Insert(1);
    KillSession(Connection());
    // Nothing may run, let alone commit, on a new session.
    EXPECT_THROW(Insert(2), sql::MySql::Error);
    EXPECT_THROW(Connection().Commit(), sql::MySql::Error);
    EXPECT_EQ(Connection().TransactionDepth(), 0);
    EXPECT_EQ(Committed(), QList<int>());

    // Afterwards the connection comes back by itself, with its session settings.
    Insert(3);
    EXPECT_EQ(Committed(), QList<int>({3}));
    EXPECT_EQ(Connection().Execute("SELECT @@session.wait_timeout")->GetScalar(true).ToInt(), 2147483);
}

TEST_F(MySqlTransaction, AKilledConnectionInsideAGuardUnwinds) {
    try {
        sql::Transaction outer(Connection());
        Insert(1);
        sql::Transaction inner(Connection());
        KillSession(Connection());
        Insert(2);
        ADD_FAILURE() << "an insert ran on a killed session";
    } catch (const sql::MySql::Error&) {
    }
    EXPECT_EQ(Connection().TransactionDepth(), 0);
    Insert(5);
    EXPECT_EQ(Committed(), QList<int>({5}));
}

TEST_F(MySqlTransaction, ClosingTheConnectionEndsTheTransaction) {
    Connection().Begin();
    Connection().Begin();
    Insert(1);
    Connection().Close();
    EXPECT_EQ(Connection().TransactionDepth(), 0);
    ASSERT_TRUE(Connection().Connect(QStringLiteral("127.0.0.1"), testdb::Port(), testdb::User(), testdb::Password(),
                                     db.Name()));
    {
        sql::Transaction transaction(Connection()); // a new outermost level
        Insert(2);
        transaction.Commit();
    }
    EXPECT_EQ(Committed(), QList<int>({2}));
}

TEST_F(MySqlTransaction, OutsideATransactionTheClientReconnects) {
    auto statement = Connection().Prepare("SELECT COUNT(*) FROM t", 0);
    EXPECT_TRUE(Connection().Owns(statement.get()));
    KillSession(Connection());
    Insert(1);
    EXPECT_EQ(Committed(), QList<int>({1}));
    // Statements of the old session must be prepared again.
    EXPECT_FALSE(Connection().Owns(statement.get()));
}

// Several statements to one query: a failing one stops the rest, the ones
// before it stay; the mode outlives a reconnect and ends when asked to.
TEST_F(MySqlTransaction, StatementsSentTogetherStopAtTheFirstFailure) {
    std::size_t completed = 99;
    sql::ExecuteAll(Connection(), {"INSERT INTO t VALUES (1)", "SET @x=2", "INSERT INTO t VALUES (@x)"}, &completed);
    EXPECT_EQ(completed, 3u);
    EXPECT_THROW(
            sql::ExecuteAll(Connection(),
                            {"INSERT INTO t VALUES (3)", "INSERT INTO nowhere VALUES (4)", "INSERT INTO t VALUES (5)"},
                            &completed),
            sql::MySql::Error);
    EXPECT_EQ(completed, 1u);
    EXPECT_EQ(Committed(), QList<int>({1, 2, 3}));

    KillSession(Connection());
    sql::ExecuteAll(Connection(), {"INSERT INTO t VALUES (6)", "INSERT INTO t VALUES (7)"});
    sql::EndExecuteAll(Connection());
    // With the mode ended, two statements in one text are a syntax error.
    EXPECT_THROW(Connection().Execute("INSERT INTO t VALUES (8); INSERT INTO t VALUES (9)"), sql::MySql::Error);
    EXPECT_EQ(Committed(), QList<int>({1, 2, 3, 6, 7}));
}

// The mode is the session's: neither a reconnect nor a connection made
// anew keeps it, and ExecuteAll turns it on again for the new session.
TEST_F(MySqlTransaction, TheSeveralStatementsModeEndsWithItsSession) {
    sql::ExecuteAll(Connection(), {"INSERT INTO t VALUES (1)", "INSERT INTO t VALUES (2)"});
    EXPECT_TRUE(Connection().MultiStatementsOn());
    EXPECT_FALSE(observer->MultiStatementsOn());

    KillSession(Connection());
    Connection().Execute("DO 0"); // the client reconnects
    EXPECT_FALSE(Connection().MultiStatementsOn());
    sql::ExecuteAll(Connection(), {"INSERT INTO t VALUES (3)", "INSERT INTO t VALUES (4)"});
    EXPECT_TRUE(Connection().MultiStatementsOn());

    const QString database = Connection().DatabaseName();
    Connection().Close();
    ASSERT_TRUE(Connection().TryConnect(QStringLiteral("127.0.0.1"), testdb::Port(), testdb::User(), testdb::Password(),
                                        database));
    EXPECT_FALSE(Connection().MultiStatementsOn());
    sql::ExecuteAll(Connection(), {"INSERT INTO t VALUES (5)", "INSERT INTO t VALUES (6)"});
    EXPECT_EQ(Committed(), QList<int>({1, 2, 3, 4, 5, 6}));
}

// Groups each committed by the COMMIT AND CHAIN after it: a failing
// statement leaves the groups before its own committed, and its own group
// rolled back with the transaction ended.
TEST_F(MySqlTransaction, ChainedGroupsCommitUpToTheFailingOne) {
    const std::vector<QByteArray> good = {"INSERT INTO t VALUES (1)", "INSERT INTO t VALUES (2)"};
    const std::vector<QByteArray> bad = {"INSERT INTO t VALUES (3)", "INSERT INTO nowhere VALUES (0)"};
    const std::vector<QByteArray> later = {"INSERT INTO t VALUES (4)"};
    std::exception_ptr failure;
    EXPECT_THROW(sql::ExecuteChained(Connection(), {good}, &failure), std::logic_error); // no transaction open

    Connection().Begin();
    EXPECT_EQ(sql::ExecuteChained(Connection(), {good, bad, later}, &failure), 1u);
    EXPECT_TRUE(failure);
    EXPECT_EQ(Connection().TransactionDepth(), 0);
    EXPECT_EQ(Committed(), QList<int>({1, 2}));

    failure = nullptr;
    Connection().Begin();
    EXPECT_EQ(sql::ExecuteChained(Connection(), {later}, &failure), 1u);
    EXPECT_FALSE(failure);
    EXPECT_EQ(Connection().TransactionDepth(), 1); // the chained successor
    Insert(5);
    Connection().Rollback();
    EXPECT_EQ(Committed(), QList<int>({1, 2, 4}));

    // A session lost since the transaction began commits nothing.
    Connection().Begin();
    KillSession(Connection());
    EXPECT_EQ(sql::ExecuteChained(Connection(), {{"INSERT INTO t VALUES (6)"}}, &failure), 0u);
    EXPECT_TRUE(failure);
    EXPECT_EQ(Connection().TransactionDepth(), 0);
    EXPECT_EQ(Committed(), QList<int>({1, 2, 4}));
}

// Wherever the failing group stands, and whether its statement fails when it
// runs or cannot even be compiled, the groups before it are committed and
// counted, the error names that group's statement, and the groups after it
// do not run. The cases run one after another on one session: a failure
// leaves nothing that miscounts the next.
TEST_F(MySqlTransaction, AFailingGroupIsFoundWhereverItStandsAndHowEverItFails) {
    const struct {
        int failing;
        QByteArray statement;
    } cases[] = {
            {2, "INSERT INTO nowhere VALUES (0)"},
            {0, "INSERT INTO t VALUES ((SELECT v FROM (SELECT 1 AS v UNION SELECT 2) AS two))"},
            {1, "INSERT INTO t VALUES (("}, // not even compiled
            {0, "INSERT INTO t VALUES (DATE'2026-13-45')"},
            {2, "INSERT INTO t VALUES ("},
    };
    int next = 1;
    QList<int> committed;
    for (const auto& c : cases) {
        std::vector<std::vector<QByteArray>> groups;
        for (int group = 0; group < 3; ++group) {
            const QByteArray row = "INSERT INTO t VALUES (" + QByteArray::number(next++) + ")";
            groups.push_back(group == c.failing ? std::vector<QByteArray>{row, c.statement}
                                                : std::vector<QByteArray>{row});
            if (group < c.failing)
                committed << next - 1;
        }
        Connection().Begin();
        std::exception_ptr failure;
        EXPECT_EQ(sql::ExecuteChained(Connection(), groups, &failure), std::size_t(c.failing)) << c.statement.data();
        ASSERT_TRUE(failure);
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find(c.statement.toStdString()), std::string::npos) << e.what();
        }
        EXPECT_EQ(Connection().TransactionDepth(), 0);
        EXPECT_EQ(Committed(), committed) << c.statement.data();
    }
}

// The same groups sent without waiting: the answer read later, or, when
// the query is dropped unread, before the connection serves anything else.
TEST_F(MySqlTransaction, AChainedQueryIsAnsweredWhenFinishedOrDropped) {
    std::exception_ptr failure;
    Connection().Begin();
    {
        sql::ChainedQuery query(Connection(), {{"INSERT INTO t VALUES (1)"}, {"INSERT INTO nowhere VALUES (0)"}});
        EXPECT_EQ(query.Finish(&failure), 1u);
        EXPECT_TRUE(failure);
        EXPECT_EQ(Connection().TransactionDepth(), 0);
    }
    Connection().Begin();
    { sql::ChainedQuery dropped(Connection(), {{"INSERT INTO t VALUES (2)"}, {"INSERT INTO t VALUES (3)"}}); }
    EXPECT_EQ(Connection().TransactionDepth(), 1);
    Insert(4);
    Connection().Rollback();
    EXPECT_EQ(Committed(), QList<int>({1, 2, 3}));
}

} // namespace
