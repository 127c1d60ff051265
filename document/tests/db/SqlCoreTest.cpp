// The SQL back-end core on the real server: the statement cache, scope
// filters, code/description look-ups and deferred writes.
#include "base/sql/MySql.h"
#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Value.h"
#include "document/StatementCache.h"
#include "document/TheDocumentSQLHelpers.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using testdb::ScratchDatabase;

// A scratch database and a shared connection to it, as a back-end holds it.
class SqlCoreDb : public ::testing::Test {
protected:
  SqlCoreDb() : db("sqlcore"), connection(db.Connect()) {}

  sql::MySql& Mysql() { return static_cast<sql::MySql&>(*connection); }

  int Scalar(sql::PreparedStmt& statement)
  {
    return statement.Execute()->GetScalar(true).ToInt();
  }

  // Kills the connection's session from another one and waits until the
  // connection has come back by itself on a new session.
  void KillAndReconnect()
  {
    const int id = connection->Execute("SELECT CONNECTION_ID()")->GetScalar(true).ToInt();
    db.Connection().Execute("KILL " + QByteArray::number(id));
    for (int attempt = 0; attempt < 5; ++attempt) {
      try {
        if (connection->Execute("SELECT CONNECTION_ID()")->GetScalar(true).ToInt() != id)
          return;
      } catch (const sql::Error&) {
        // the first command after the kill fails; the next one reconnects
      }
    }
    FAIL() << "the connection did not come back";
  }

  ScratchDatabase db;
  std::shared_ptr<sql::Server> connection;
};

TEST_F(SqlCoreDb, StatementCacheExpandsCountedPlaceholdersButKeepsTheGivenText)
{
  connection->Execute("CREATE TABLE T (Id INT PRIMARY KEY)");
  connection->Execute("INSERT INTO T VALUES (1),(2),(3),(4),(5)");
  StatementCache cache(connection);

  const QByteArray text = "SELECT COUNT(*) FROM T WHERE Id IN (?:3) OR Id IN (?:2)";
  auto statement = cache.Prepare(text);
  for (int i = 0; i < 3; ++i)
    statement->BindValue(i, sql::Value(i + 1));
  statement->BindValue(3, sql::Value(5));
  statement->BindValue(4, sql::Value(9));
  EXPECT_EQ(Scalar(*statement), 4);

  EXPECT_TRUE(cache.Contains(text));
  EXPECT_FALSE(cache.Contains(StatementCache::ExpandPlaceholders(text)));
  EXPECT_EQ(cache.Prepare(text), statement);  // the same shared statement
  EXPECT_EQ(cache.Count(), 1);

  // A failing prepare leaves nothing behind.
  EXPECT_THROW(cache.Prepare("SELECT FROM WHERE"), sql::Error);
  EXPECT_FALSE(cache.Contains("SELECT FROM WHERE"));
  EXPECT_EQ(cache.Count(), 1);
}

TEST_F(SqlCoreDb, StatementCacheEvictsTheLeastRecentlyUsedAtItsLimit)
{
  quint32 tick = 0;
  StatementCache cache(connection, [&tick] { return ++tick; });
  auto textOf = [](int i) { return "SELECT " + QByteArray::number(i); };

  for (int i = 0; i < StatementCache::kMaxStatements; ++i)
    cache.Prepare(textOf(i));
  auto first = cache.Prepare(textOf(0));  // now the most recent
  cache.Prepare(textOf(1000));

  EXPECT_EQ(cache.Count(), StatementCache::kMaxStatements);
  EXPECT_TRUE(cache.Contains(textOf(1000)));
  EXPECT_FALSE(cache.Contains(textOf(1)));  // the oldest use went
  EXPECT_EQ(cache.Prepare(textOf(0)), first);
}

TEST_F(SqlCoreDb, StatementCacheWithEqualTicksEvictsTheFirstByText)
{
  StatementCache cache(connection, [] { return 7u; });
  for (int i = 10; i < 10 + StatementCache::kMaxStatements; ++i)
    cache.Prepare("SELECT " + QByteArray::number(i));
  cache.Prepare("SELECT 99");
  EXPECT_EQ(cache.Count(), StatementCache::kMaxStatements);
  EXPECT_FALSE(cache.Contains("SELECT 10"));
  EXPECT_TRUE(cache.Contains("SELECT 99"));
}

TEST_F(SqlCoreDb, StatementCachePurgesEveryStatementAfterAReconnect)
{
  StatementCache cache(connection);
  auto one = cache.Prepare("SELECT 1");
  cache.Prepare("SELECT 2");
  cache.Prepare("SELECT ?:2");
  ASSERT_EQ(cache.Count(), 3);

  KillAndReconnect();
  EXPECT_FALSE(connection->Owns(one.get()));

  auto again = cache.Prepare("SELECT 1");
  EXPECT_NE(again, one);
  EXPECT_EQ(cache.Count(), 1);  // the other old statements went with it
  EXPECT_TRUE(connection->Owns(again.get()));
  EXPECT_EQ(Scalar(*again), 1);
}

TEST_F(SqlCoreDb, LastInsertIdText)
{
  connection->Execute("CREATE TABLE A (Id INT AUTO_INCREMENT PRIMARY KEY, V INT)");
  StatementCache cache(connection);
  EXPECT_EQ(cache.GetLastInsertIdText(), QString());  // nothing inserted yet
  auto insert = cache.Prepare("INSERT INTO A (V) VALUES (?)");
  insert->BindValue(0, sql::Value(1));
  insert->Execute();
  EXPECT_EQ(cache.GetLastInsertIdText(), QStringLiteral("1"));
}

TEST_F(SqlCoreDb, ScopeFilterSelectsTheRowsThatApplyToAJob)
{
  connection->Execute(
      "CREATE TABLE Scoped (Id INT PRIMARY KEY, SeasonID INT NULL, WorkspaceID INT NULL, AccountID INT NULL, "
      "JobID INT NULL)");
  connection->Execute(
      "INSERT INTO Scoped VALUES (1,NULL,NULL,NULL,NULL), (2,3,NULL,NULL,NULL), (3,4,NULL,NULL,NULL), "
      "(4,NULL,5,NULL,NULL), (5,NULL,NULL,6,NULL), (6,3,5,NULL,NULL), (7,3,NULL,6,NULL), (8,NULL,NULL,NULL,7), "
      "(9,NULL,NULL,NULL,8), (10,3,5,6,NULL), (11,3,NULL,NULL,7)");
  auto selected = [this](const QByteArray& filter) {
    auto result = connection->Execute("SELECT Id FROM Scoped WHERE " + filter + " ORDER BY Id");
    QList<int> ids;
    sql::Value id;
    while (result->Next() && result->Get(0, &id))
      ids.append(id.ToInt());
    return ids;
  };

  const struct {
    int s, w, a, j;
    QList<int> ids;
  } cases[] = {
      {0, 0, 0, 0, {1}},
      {3, 0, 0, 7, {1, 2, 8, 11}},
      {3, 5, 0, 0, {1, 2, 4, 6}},
      {0, 0, 6, 0, {1, 5}},
      {0, 5, 6, 8, {1, 4, 5, 9}},
      {3, 5, 6, 7, {1, 2, 4, 5, 6, 7, 8, 10, 11}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(selected(MakeScopeFilter(c.s, c.w, c.a, c.j)), c.ids) << c.s << c.w << c.a << c.j;

  // One exact scope, with the ids bound in order.
  StatementCache cache(connection);
  auto exact = cache.Prepare("SELECT Id FROM Scoped WHERE " + MakeScopeCondition(true, false, true, false));
  exact->BindValue(0, sql::Value(3));
  exact->BindValue(1, sql::Value(6));
  EXPECT_EQ(Scalar(*exact), 7);
}

}  // namespace
