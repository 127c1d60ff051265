// Creating and upgrading a schema stopped at every statement: the
// connection is lost there (every later statement fails, the clean-up too,
// as when the program is killed), and the next opening on a new connection
// completes the schema.
#include "base/errors/Exception.h"
#include "base/sql/MySql.h"
#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/SchemaScripts.h"
#include "base/sql/Server.h"
#include "base/sql/Value.h"
#include "tests/support/TestDatabase.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A connection that works for its first statements and then is lost.
class LosingConnection : public sql::Server {
public:
    LosingConnection(sql::Server& inner, int statementsLeft) : m_inner(inner), m_left(statementsLeft) {}

    int Used() const { return m_used; }
    // Counts one statement sent; throws once the connection is lost.
    void Send() {
        if (m_left-- <= 0)
            throw sql::Error(2013, "Lost connection to server during query");
        ++m_used;
    }

    bool IsSqlite() const override { return false; }
    std::unique_ptr<sql::Result> Execute(const QByteArray& sql) override {
        Send();
        return m_inner.Execute(sql);
    }
    std::unique_ptr<sql::PreparedStmt> Prepare(const QByteArray& sql, int parameterCount) override;
    bool Owns(const sql::PreparedStmt*) const override { return true; }
    qint64 AffectedRows() override { return m_inner.AffectedRows(); }
    qint64 LastInsertId() override { return m_inner.LastInsertId(); }

private:
    sql::Server& m_inner;
    int m_left;
    int m_used = 0;
};

class LosingStatement : public sql::PreparedStmt {
public:
    LosingStatement(LosingConnection& connection, std::unique_ptr<sql::PreparedStmt> inner)
        : m_connection(connection), m_inner(std::move(inner)) {}
    void Bind(int index, const sql::ValueRef& reference, bool notNull) override {
        m_inner->Bind(index, reference, notNull);
    }
    void BindValue(int index, const sql::Value& value, bool notNull) override {
        m_inner->BindValue(index, value, notNull);
    }
    void ClearBindings() override { m_inner->ClearBindings(); }
    void SetOption(int key, int value) override { m_inner->SetOption(key, value); }
    std::unique_ptr<sql::Result> Execute() override {
        m_connection.Send();
        return m_inner->Execute();
    }
    int ExecuteBatch(sql::Server& connection, const std::vector<sql::BatchRow>& rows) override {
        m_connection.Send();
        return m_inner->ExecuteBatch(connection, rows);
    }

private:
    LosingConnection& m_connection;
    std::unique_ptr<sql::PreparedStmt> m_inner;
};

std::unique_ptr<sql::PreparedStmt> LosingConnection::Prepare(const QByteArray& sql, int parameterCount) {
    Send();
    return std::make_unique<LosingStatement>(*this, m_inner.Prepare(sql, parameterCount));
}

int Count(sql::Server& connection, const QByteArray& query) {
    return connection.Execute(query)->GetScalar(true).ToInt();
}

// Two scripts an earlier release shipped and two later ones, with every
// kind of statement whose second run answers that its work is there: a
// table, a column, a foreign key added to a table that exists, a routine,
// rows.
class SchemaInterruptedTest : public testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(sql::InitLibrary()); }

    void SetUp() override {
        ASSERT_TRUE(m_folder.isValid());
        m_released =
                QStringList{Write("0010-settings.sql", "CREATE TABLE Settings (KeyName VARCHAR(64) PRIMARY KEY, "
                                                       "IntegerValue INT) ENGINE=InnoDB;\n"
                                                       "INSERT INTO Settings VALUES ('SchemaVersion',1);\n"),
                            Write("0100-parents.sql", "CREATE TABLE Parents (ParentID INT PRIMARY KEY) ENGINE=InnoDB;\n"
                                                      "CREATE TABLE Children (ChildID INT PRIMARY KEY, ParentID INT "
                                                      "NULL) ENGINE=InnoDB;\n")};
        m_later = QStringList{Write("0200-keys.sql", "ALTER TABLE Children ADD CONSTRAINT Children_Parent FOREIGN KEY "
                                                     "(ParentID) REFERENCES Parents (ParentID);\n"
                                                     "ALTER TABLE Children ADD COLUMN Name VARCHAR(40) NULL;\n"
                                                     "CREATE INDEX Children_Name ON Children (Name);\n"),
                              Write("0300-rows.sql",
                                    "INSERT INTO Parents VALUES (1),(2);\n"
                                    "DELIMITER //\nCREATE FUNCTION Two() RETURNS INT DETERMINISTIC BEGIN "
                                    "RETURN 2; END//\nDELIMITER ;\n"
                                    "CREATE TABLE Extra (x INT) ENGINE=InnoDB;\n")};
    }

    QString Write(const QString& name, const QByteArray& text) {
        QFile file(m_folder.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return file.fileName();
    }

    QStringList AllScripts() const { return m_released + m_later; }

    // What opening does: create an empty database, else bring it forward;
    // the schema number is raised after the scripts. A database with
    // Settings but no record received the released scripts.
    void Open(sql::Server& connection) const {
        const auto raise = [](sql::Server& server) {
            server.Execute("UPDATE Settings SET IntegerValue=2 WHERE KeyName='SchemaVersion'");
        };
        const QStringList released = Names(m_released);
        sql::CreateSchema(connection, AllScripts(), raise);
        sql::UpgradeSchema(
                connection, AllScripts(),
                [&](sql::Server& server) -> std::optional<QStringList> {
                    if (Count(server, "SELECT COUNT(*) FROM information_schema.TABLES WHERE "
                                      "TABLE_SCHEMA=DATABASE() AND TABLE_NAME='Settings'") == 0)
                        return std::nullopt;
                    return released;
                },
                raise);
    }

    static QStringList Names(const QStringList& scripts) {
        QStringList names;
        for (const QString& script : scripts)
            names << sql::ScriptName(script);
        return names;
    }

    // The whole schema is there, recorded, numbered, nothing twice.
    void ExpectComplete(sql::Server& connection, const std::string& stop) const {
        EXPECT_EQ(sql::AppliedScripts(connection), Names(AllScripts())) << stop;
        EXPECT_EQ(Count(connection, "SELECT IntegerValue FROM Settings WHERE KeyName='SchemaVersion'"), 2) << stop;
        EXPECT_EQ(Count(connection, "SELECT COUNT(*) FROM Parents"), 2) << stop;
        EXPECT_EQ(Count(connection, "SELECT Two()"), 2) << stop;
        EXPECT_EQ(Count(connection, "SELECT COUNT(*) FROM information_schema.REFERENTIAL_CONSTRAINTS WHERE "
                                    "CONSTRAINT_SCHEMA=DATABASE() AND CONSTRAINT_NAME='Children_Parent'"),
                  1)
                << stop;
        EXPECT_EQ(Count(connection, "SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA=DATABASE() "
                                    "AND TABLE_NAME='SchemaScriptsStarting'"),
                  0)
                << stop;
    }

    // Runs opening on a connection lost after each number of statements in
    // turn, from none to all an uninterrupted opening sends, each on a
    // database made by prepare; then opens once more on a new connection.
    void StopAtEveryStatement(const char* prefix, const std::function<void(sql::Server&)>& prepare) {
        int total = 0;
        {
            testdb::ScratchDatabase scratch(prefix);
            prepare(scratch.Connection());
            LosingConnection counting(scratch.Connection(), 1 << 30);
            Open(counting);
            total = counting.Used();
            ExpectComplete(scratch.Connection(), "uninterrupted");
        }
        ASSERT_GT(total, 10);
        for (int stop = 0; stop <= total; ++stop) {
            const std::string where = std::string(prefix) + " stopped after statement " + std::to_string(stop);
            testdb::ScratchDatabase scratch(prefix);
            prepare(scratch.Connection());
            {
                // Its own session: losing it ends its transaction and lock.
                auto lost = scratch.Connect();
                LosingConnection losing(*lost, stop);
                try {
                    Open(losing);
                } catch (const std::exception&) {
                }
            }
            auto next = scratch.Connect();
            try {
                Open(*next);
            } catch (const std::exception& e) {
                ADD_FAILURE() << where << ": the next opening failed: " << e.what();
                continue;
            }
            ExpectComplete(*next, where);
        }
    }

    QTemporaryDir m_folder;
    QStringList m_released;
    QStringList m_later;
};

TEST_F(SchemaInterruptedTest, ACreationStoppedAnywhereIsCompletedByTheNextOpening) {
    StopAtEveryStatement("schema_create_stop", [](sql::Server&) {});
}

TEST_F(SchemaInterruptedTest, AnUpgradeStoppedAnywhereIsCompletedByTheNextOpening) {
    // An earlier release's database: its scripts, no record.
    StopAtEveryStatement("schema_upgrade_stop", [this](sql::Server& connection) {
        ASSERT_TRUE(sql::CreateSchema(connection, m_released));
        connection.Execute("DROP TABLE SchemaScripts");
        connection.Execute("DROP TABLE SchemaScriptSteps");
    });
}

// A foreign key that took effect while its step was not recorded answers a
// second run with 1005 (errno 121), not 1826: it counts as applied, as
// the first statement to run again only.
TEST_F(SchemaInterruptedTest, AForeignKeyAddedButNotRecordedIsTakenAsApplied) {
    testdb::ScratchDatabase scratch("schema_fk_again");
    sql::Server& connection = scratch.Connection();
    ASSERT_TRUE(sql::CreateSchema(connection, m_released));
    connection.Execute("ALTER TABLE Children ADD CONSTRAINT Children_Parent FOREIGN KEY (ParentID) REFERENCES "
                       "Parents (ParentID)");
    connection.Execute("INSERT INTO SchemaScriptSteps VALUES ('0200-keys.sql',0)");
    EXPECT_EQ(sql::UpgradeSchema(connection, AllScripts(), {}), Names(m_later));

    // A new script whose key clashes with one there is still refused.
    const QString clash = Write("0400-clash.sql", "ALTER TABLE Children ADD CONSTRAINT Children_Parent FOREIGN KEY "
                                                  "(ParentID) REFERENCES Parents (ParentID);\n");
    EXPECT_THROW(sql::UpgradeSchema(connection, AllScripts() << clash, {}), CMyException);
}

} // namespace
