// The statements that nested transactions send, on a connection that only
// records them; the real servers are exercised by the db tests.
#include "base/sql/Server.h"
#include "base/sql/Transaction.h"

#include <QStringList>
#include <functional>
#include <gtest/gtest.h>

namespace {

class RecordingServer : public sql::Server {
public:
    bool IsSqlite() const override { return false; }
    std::unique_ptr<sql::Result> Execute(const QByteArray& sql) override {
        sent << QString::fromUtf8(sql);
        if (sql == failOn)
            throw sql::Error(1, "refused");
        return nullptr;
    }
    std::unique_ptr<sql::PreparedStmt> Prepare(const QByteArray&, int) override { return nullptr; }
    bool Owns(const sql::PreparedStmt*) const override { return false; }
    qint64 AffectedRows() override { return 0; }
    qint64 LastInsertId() override { return 0; }

    QStringList sent;
    QByteArray failOn;
    quint64 sessionId = 1;
    int started = 0;
    int ended = 0;

protected:
    quint64 ConnectionId() const override { return sessionId; }
    void TransactionStarted() override { ++started; }
    void TransactionEnded() override { ++ended; }
};

TEST(ServerTransaction, NestedLevelsUseSavepoints) {
    struct Case {
        const char* name;
        std::function<void(sql::Server&)> run;
        QStringList expected;
    };
    const Case cases[] = {
            {"commit both",
             [](sql::Server& s) {
                 s.Begin();
                 s.Begin();
                 s.Commit();
                 s.Commit();
             },
             {"START TRANSACTION", "SAVEPOINT sp1", "RELEASE SAVEPOINT sp1", "COMMIT"}},
            {"inner rolled back",
             [](sql::Server& s) {
                 s.Begin();
                 s.Begin();
                 s.Rollback();
                 s.Commit();
             },
             {"START TRANSACTION", "SAVEPOINT sp1", "ROLLBACK TO SAVEPOINT sp1", "COMMIT"}},
            {"three levels",
             [](sql::Server& s) {
                 s.Begin();
                 s.Begin();
                 s.Begin();
                 s.Commit();
                 s.Rollback();
                 s.Rollback();
             },
             {"START TRANSACTION", "SAVEPOINT sp1", "SAVEPOINT sp2", "RELEASE SAVEPOINT sp2",
              "ROLLBACK TO SAVEPOINT sp1", "ROLLBACK"}},
            {"guards unwinding",
             [](sql::Server& s) {
                 try {
                     sql::Transaction outer(s);
                     sql::Transaction inner(s);
                     throw std::runtime_error("store failed");
                 } catch (const std::runtime_error&) {
                 }
             },
             {"START TRANSACTION", "SAVEPOINT sp1", "ROLLBACK TO SAVEPOINT sp1", "ROLLBACK"}},
            {"guards committed",
             [](sql::Server& s) {
                 sql::Transaction outer(s);
                 {
                     sql::Transaction inner(s);
                     inner.Commit();
                 }
                 outer.Commit();
             },
             {"START TRANSACTION", "SAVEPOINT sp1", "RELEASE SAVEPOINT sp1", "COMMIT"}},
            {"chained",
             [](sql::Server& s) {
                 s.Begin();
                 s.CommitAndChain();
                 s.CommitAndChain();
                 s.Commit();
             },
             {"START TRANSACTION", "COMMIT AND CHAIN", "COMMIT AND CHAIN", "COMMIT"}},
            {"chained inside a savepoint",
             [](sql::Server& s) {
                 s.Begin();
                 s.Begin();
                 s.CommitAndChain();
                 s.Commit();
                 s.Commit();
             },
             {"START TRANSACTION", "SAVEPOINT sp1", "RELEASE SAVEPOINT sp1", "SAVEPOINT sp1", "RELEASE SAVEPOINT sp1",
              "COMMIT"}},
    };
    for (const Case& c : cases) {
        RecordingServer server;
        c.run(server);
        EXPECT_EQ(server.sent, c.expected) << c.name;
        EXPECT_EQ(server.TransactionDepth(), 0) << c.name;
        EXPECT_EQ(server.started, 1) << c.name;
        EXPECT_EQ(server.ended, 1) << c.name;
    }
}

TEST(ServerTransaction, CommitFailsWhenTheConnectionWasRemade) {
    for (const bool chain : {false, true}) {
        RecordingServer server;
        server.Begin();
        server.sessionId = 2; // the client reconnected inside the transaction
        EXPECT_THROW(chain ? server.CommitAndChain() : server.Commit(), sql::Error);
        EXPECT_EQ(server.sent, QStringList({"START TRANSACTION", "ROLLBACK"}));
        EXPECT_EQ(server.TransactionDepth(), 0);
        EXPECT_EQ(server.ended, 1);
    }
}

TEST(ServerTransaction, AFailedCommitEndsTheTransaction) {
    {
        RecordingServer server;
        server.failOn = "COMMIT AND CHAIN";
        server.Begin();
        EXPECT_THROW(server.CommitAndChain(), sql::Error);
        EXPECT_EQ(server.TransactionDepth(), 0);
        EXPECT_EQ(server.sent, QStringList({"START TRANSACTION", "COMMIT AND CHAIN", "ROLLBACK"}));
    }
    RecordingServer server;
    server.failOn = "COMMIT";
    {
        sql::Transaction transaction(server);
        EXPECT_THROW(transaction.Commit(), sql::Error);
        EXPECT_EQ(server.TransactionDepth(), 0);
    }
    // The guard adds nothing once its level has ended.
    EXPECT_EQ(server.sent, QStringList({"START TRANSACTION", "COMMIT", "ROLLBACK"}));
    server.failOn.clear();
    server.Begin();
    EXPECT_EQ(server.sent.last(), QStringLiteral("START TRANSACTION"));
}

} // namespace
