// Bringing a job database forward on the private test server: a database
// made by the build before the record of applied scripts, new scripts
// applied once, also by workstations opening it together, and a failing
// script.
#include "base/errors/Exception.h"
#include "base/sql/MySql.h"
#include "base/sql/Result.h"
#include "base/sql/SchemaScripts.h"
#include "base/sql/Server.h"
#include "base/sql/SqlScript.h"
#include "base/sql/Value.h"
#include "document/schema/JobDatabase.h"
#include "document/schema/JobSchema.h"
#include "document/schema/tests/support/EarlierBuild.h"
#include "tests/support/PrintQString.h"
#include "tests/support/TestDatabase.h"

#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {

QStringList SortedNames(QStringList names) {
    names.sort();
    return names;
}

int Count(sql::Server& connection, const QByteArray& query) {
    return connection.Execute(query)->GetScalar(true).ToInt();
}

QStringList AllScriptNames() {
    QStringList names;
    for (const QString& script : sql::JobSchemaScripts())
        names << sql::ScriptName(script);
    return names;
}

// The record as earlier releases made it, before they filled it.
const QByteArray kEmptyRecord = "CREATE TABLE SchemaScripts (ScriptName VARCHAR(190) NOT NULL, AppliedAt DATETIME "
                                "NOT NULL, PRIMARY KEY (ScriptName)) ENGINE=InnoDB";

class SchemaUpgradeTest : public testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(sql::InitLibrary()); }

    // A job database as the build before the record made it: the shipped
    // scripts applied, the version row, no record of scripts.
    void MakeEarlierBuildDatabase() { ASSERT_TRUE(testdb::MakeEarlierBuildSchema(m_scratch.Connection())); }

    // The program's scripts and further ones (name, text) after them.
    QStringList ScriptsWith(const QList<QPair<QString, QByteArray>>& added) {
        QStringList scripts = sql::JobSchemaScripts();
        for (const auto& script : added) {
            QFile file(m_folder.filePath(script.first));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(script.second);
            scripts << file.fileName();
        }
        return scripts;
    }

    QTemporaryDir m_folder;
    testdb::ScratchDatabase m_scratch{"jobdb_upgrade"};
};

TEST_F(SchemaUpgradeTest, AnEarlierBuildsDatabaseGetsOnlyWhatItLacksOnce) {
    MakeEarlierBuildDatabase();
    sql::Server& connection = m_scratch.Connection();
    connection.Execute("UPDATE Settings SET IntegerValue=2460220 WHERE KeyName='SchemaVersion'");
    const QStringList scripts = ScriptsWith({{"0800-extra.sql", "CREATE TABLE Extra (x INT) ENGINE=InnoDB;\n"
                                                                "ALTER TABLE Folders ADD COLUMN Extra INT NULL;\n"}});

    // The shipped scripts count as received (re-running them would fail on
    // their existing tables); only the later ones are applied.
    const QStringList later = testdb::ScriptsAfterTheRecord() + QStringList{"0800-extra.sql"};
    EXPECT_EQ(SortedNames(sql::UpgradeJobSchema(connection, scripts)), SortedNames(later));
    EXPECT_EQ(sql::AppliedScripts(connection), SortedNames(sql::ScriptsBeforeTheRecord() + later));
    EXPECT_EQ(Count(connection, "SELECT COUNT(*) FROM Extra"), 0);
    EXPECT_EQ(sql::CheckSchemaVersion(connection), sql::SchemaCompatible); // the number was raised

    // Opening again applies nothing; so does the program's own list.
    EXPECT_EQ(sql::UpgradeJobSchema(connection, scripts), QStringList());
    EXPECT_EQ(sql::UpgradeJobSchema(connection), QStringList());
    EXPECT_EQ(sql::AppliedScripts(connection).size(), sql::ScriptsBeforeTheRecord().size() + later.size());
}

// Earlier releases made the record of such a database before they filled
// it; one stopped in between left the record empty beside the tables. The
// first opening recognises what is there and completes the upgrade.
TEST_F(SchemaUpgradeTest, AnEarlierBuildsDatabaseWithAnEmptyRecordOpensAtOnce) {
    MakeEarlierBuildDatabase();
    sql::Server& connection = m_scratch.Connection();
    connection.Execute(kEmptyRecord);
    ASSERT_TRUE(sql::ReadyJobDatabase(connection, m_scratch.Name()));
    EXPECT_EQ(sql::AppliedScripts(connection), AllScriptNames());
    EXPECT_EQ(sql::CheckSchemaVersion(connection), sql::SchemaCompatible);
    EXPECT_EQ(Count(connection, "SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA=DATABASE() AND "
                                "TABLE_NAME LIKE 'SchemaScripts%'"),
              2); // the record and the steps, nothing left over
}

// Tables beside an empty record that are not an earlier job database's:
// refused with a message that says so, and nothing is applied.
TEST_F(SchemaUpgradeTest, AnEmptyRecordBesideTablesOfAnotherSchemaIsRefused) {
    sql::Server& connection = m_scratch.Connection();
    connection.Execute("CREATE TABLE Other (x INT) ENGINE=InnoDB");
    connection.Execute(kEmptyRecord);
    try {
        sql::UpgradeJobSchema(connection);
        ADD_FAILURE() << "scripts were applied to an unknown database";
    } catch (const CMyException& e) {
        EXPECT_EQ(e.GetText().toStdString(),
                  QStringLiteral("The database \"%1\" has tables but an empty record of its schema scripts (table "
                                 "SchemaScripts), and its tables are not those of a database of this program: "
                                 "nothing tells which scripts it has, so it is left as it is. Restore it from a "
                                 "backup, or choose another database.")
                          .arg(m_scratch.Name())
                          .toStdString());
    }
    EXPECT_EQ(Count(connection, "SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA=DATABASE()"), 2);
}

// A creation stopped in its first script leaves the record empty too, with
// that script begun: it is completed, never taken for an earlier database.
TEST_F(SchemaUpgradeTest, ACreationStoppedInItsFirstScriptIsCompleted) {
    sql::Server& connection = m_scratch.Connection();
    connection.Execute(kEmptyRecord);
    connection.Execute("CREATE TABLE SchemaScriptSteps (ScriptName VARCHAR(190) NOT NULL, StatementsApplied INT NOT "
                       "NULL, PRIMARY KEY (ScriptName)) ENGINE=InnoDB");
    connection.Execute("INSERT INTO SchemaScriptSteps VALUES ('0010-settings.sql',0)");
    // Its one statement took effect, unrecorded.
    connection.Execute(sql::SplitSqlScript(sql::ReadScript(sql::JobSchemaScripts().first())).front());
    EXPECT_EQ(sql::UpgradeJobSchema(connection), AllScriptNames());
    EXPECT_EQ(sql::CheckSchemaVersion(connection), sql::SchemaCompatible);
}

TEST_F(SchemaUpgradeTest, TheProgramsScriptsAreTheFrozenListOfTheEarlierBuild) {
    // A new script goes beside them, so an earlier build's database lacks it.
    QStringList names;
    for (const QString& script : sql::JobSchemaScripts())
        names << sql::ScriptName(script);
    for (const QString& shipped : sql::ScriptsBeforeTheRecord())
        EXPECT_TRUE(names.contains(shipped)) << shipped.toStdString();

    ASSERT_TRUE(sql::CreateJobSchema(m_scratch.Connection()));
    EXPECT_EQ(sql::AppliedScripts(m_scratch.Connection()), names); // a new database records what it got
    EXPECT_EQ(sql::UpgradeJobSchema(m_scratch.Connection()), QStringList());
}

TEST_F(SchemaUpgradeTest, WorkstationsOpeningTogetherApplyEachScriptOnce) {
    MakeEarlierBuildDatabase();
    const QStringList scripts = ScriptsWith({{"0800-extra.sql", "CREATE TABLE Extra (x INT) ENGINE=InnoDB;\n"},
                                             {"0810-more.sql", "INSERT INTO Extra VALUES (1);\n"}});
    std::vector<std::unique_ptr<sql::MySql>> connections;
    for (int i = 0; i < 4; ++i)
        connections.push_back(m_scratch.Connect());
    std::atomic<int> applied{0}, failed{0};
    std::vector<std::thread> workstations;
    for (auto& connection : connections) {
        workstations.emplace_back([&, server = connection.get()] {
            sql::InitThread();
            try {
                applied += sql::UpgradeJobSchema(*server, scripts).size();
            } catch (...) {
                ++failed;
            }
            sql::EndThread();
        });
    }
    for (std::thread& workstation : workstations)
        workstation.join();
    EXPECT_EQ(applied, 2 + testdb::ScriptsAfterTheRecord().size());
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(Count(m_scratch.Connection(), "SELECT COUNT(*) FROM Extra"), 1);
}

TEST_F(SchemaUpgradeTest, AFailingScriptIsNamedAndLeavesTheRecordAsItWas) {
    MakeEarlierBuildDatabase();
    sql::Server& connection = m_scratch.Connection();
    // The record is made and the program's later scripts applied.
    ASSERT_EQ(SortedNames(sql::UpgradeJobSchema(connection)), SortedNames(testdb::ScriptsAfterTheRecord()));
    const QStringList before = sql::AppliedScripts(connection);

    const QStringList broken = ScriptsWith({{"0800-broken.sql", "CREATE TABLE Broken (;\n"}});
    try {
        sql::UpgradeJobSchema(connection, broken);
        ADD_FAILURE() << "the broken script was reported as applied";
    } catch (const CMyException& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(
                "The schema script 0800-broken.sql could not be applied: its statement 1 of 1 (CREATE TABLE Broken () "
                "failed: "))
                << e.what();
    }
    EXPECT_EQ(sql::AppliedScripts(connection), before);

    // The scripts before a failing one stay applied and recorded, each in
    // its own step; the failing one is tried again on the next opening.
    const QStringList goodThenBroken = ScriptsWith({{"0790-good.sql", "CREATE TABLE Good (x INT) ENGINE=InnoDB;\n"},
                                                    {"0800-broken.sql", "CREATE TABLE Broken (;\n"}});
    EXPECT_THROW(sql::UpgradeJobSchema(connection, goodThenBroken), CMyException);
    EXPECT_EQ(sql::AppliedScripts(connection), SortedNames(before + QStringList{"0790-good.sql"}));
}

// Schema statements commit on their own: a script that stops half-way must
// not stop every later opening on its own first statements.
TEST_F(SchemaUpgradeTest, AScriptThatFailedHalfWayGoesOnWhereItStoppedOnceTheCauseIsGone) {
    MakeEarlierBuildDatabase();
    sql::Server& connection = m_scratch.Connection();
    ASSERT_EQ(SortedNames(sql::UpgradeJobSchema(connection)), SortedNames(testdb::ScriptsAfterTheRecord()));
    const QStringList scripts = ScriptsWith({{"9000-halves.sql", "CREATE TABLE FirstHalf (x INT) ENGINE=InnoDB;\n"
                                                                 "ALTER TABLE Folders ADD COLUMN FirstHalf INT NULL;\n"
                                                                 "INSERT INTO Needed SELECT x FROM FirstHalf;\n"
                                                                 "CREATE TABLE SecondHalf (x INT) ENGINE=InnoDB;\n"}});
    try {
        sql::UpgradeJobSchema(connection, scripts);
        ADD_FAILURE() << "the half-applied script was reported as applied";
    } catch (const CMyException& e) {
        const QString message = QString::fromUtf8(e.what());
        EXPECT_TRUE(message.startsWith("The schema script 9000-halves.sql could not be applied: its statement 3 of 4 "
                                       "(INSERT INTO Needed SELECT x FROM FirstHalf) failed: "))
                << e.what();
        EXPECT_TRUE(message.contains("Needed")) << e.what();
    }
    EXPECT_FALSE(sql::AppliedScripts(connection).contains("9000-halves.sql"));

    // Every opening while the cause is there fails at the same statement.
    EXPECT_THROW(sql::UpgradeJobSchema(connection, scripts), CMyException);

    // Once the cause is gone, the next opening brings the database forward.
    connection.Execute("CREATE TABLE Needed (x INT) ENGINE=InnoDB");
    EXPECT_EQ(sql::UpgradeJobSchema(connection, scripts), QStringList{"9000-halves.sql"});
    EXPECT_TRUE(sql::AppliedScripts(connection).contains("9000-halves.sql"));
    EXPECT_EQ(Count(connection, "SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA=DATABASE() AND "
                                "TABLE_NAME IN ('FirstHalf','SecondHalf')"),
              2);
    EXPECT_EQ(sql::UpgradeJobSchema(connection, scripts), QStringList());
}

// An attempt cut short right after a statement took effect, before its step
// was recorded: the next attempt finds its work there and goes on.
TEST_F(SchemaUpgradeTest, AStatementAppliedButNotRecordedIsTakenAsApplied) {
    MakeEarlierBuildDatabase();
    sql::Server& connection = m_scratch.Connection();
    ASSERT_EQ(SortedNames(sql::UpgradeJobSchema(connection)), SortedNames(testdb::ScriptsAfterTheRecord()));
    const QStringList scripts = ScriptsWith({{"9000-cut.sql", "CREATE TABLE CutA (x INT) ENGINE=InnoDB;\n"
                                                              "ALTER TABLE Folders ADD COLUMN CutB INT NULL;\n"
                                                              "CREATE TABLE CutC (x INT) ENGINE=InnoDB;\n"}});
    // The first statement was recorded; the second took effect unrecorded.
    connection.Execute("CREATE TABLE CutA (x INT) ENGINE=InnoDB");
    connection.Execute("ALTER TABLE Folders ADD COLUMN CutB INT NULL");
    connection.Execute("INSERT INTO SchemaScriptSteps (ScriptName,StatementsApplied) VALUES ('9000-cut.sql',1)");
    EXPECT_EQ(sql::UpgradeJobSchema(connection, scripts), QStringList{"9000-cut.sql"});
    EXPECT_EQ(Count(connection, "SELECT COUNT(*) FROM CutC"), 0);

    // Only that one statement is given this benefit: a fresh script whose
    // first statement finds its table there still fails.
    const QStringList clash = ScriptsWith({{"9010-clash.sql", "CREATE TABLE CutC (x INT) ENGINE=InnoDB;\n"}});
    EXPECT_THROW(sql::UpgradeJobSchema(connection, clash), CMyException);
}

// The earlier build filled Jobs.OfferID without an offers table; the key
// that the order store adds must not make such a database unopenable.
TEST_F(SchemaUpgradeTest, AnEarlierBuildsOfferIdWithoutAnOfferIsKeptApartAndTheDatabaseOpens) {
    MakeEarlierBuildDatabase();
    sql::Server& connection = m_scratch.Connection();
    connection.Execute(
            "INSERT INTO Jobs (JobKey,Name,OfferID) VALUES ('OFFER7AB','Offered',7),('PLAIN234','Plain',NULL)");
    EXPECT_EQ(SortedNames(sql::UpgradeJobSchema(connection)), SortedNames(testdb::ScriptsAfterTheRecord()));
    QStringList all;
    for (const QString& script : sql::JobSchemaScripts())
        all << sql::ScriptName(script);
    EXPECT_EQ(sql::AppliedScripts(connection), all);
    EXPECT_EQ(sql::CheckSchemaVersion(connection), sql::SchemaCompatible);

    // The id names no offer: kept beside the job, cleared in it.
    EXPECT_EQ(Count(connection, "SELECT COUNT(*) FROM Jobs WHERE OfferID IS NOT NULL"), 0);
    EXPECT_EQ(Count(connection, "SELECT EarlierJobOffers.OfferID FROM EarlierJobOffers JOIN Jobs USING (JobID) "
                                "WHERE JobKey='OFFER7AB'"),
              7);
    EXPECT_EQ(Count(connection, "SELECT COUNT(*) FROM EarlierJobOffers"), 1);
    // The key is in place now.
    EXPECT_THROW(connection.Execute("UPDATE Jobs SET OfferID=7 WHERE JobKey='PLAIN234'"), sql::Error);
    // A deleted job takes its kept id with it.
    connection.Execute("DELETE FROM Jobs WHERE JobKey='OFFER7AB'");
    EXPECT_EQ(Count(connection, "SELECT COUNT(*) FROM EarlierJobOffers"), 0);
}

// The shape of a database, table by table: each table's definition without
// its next generated id.
QMap<QString, QString> TableDefinitions(sql::Server& connection) {
    QMap<QString, QString> tables;
    auto names = connection.Execute("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA=DATABASE()");
    QStringList list;
    sql::Value name;
    while (names->Next()) {
        names->Get(0, &name);
        list << name.ToQString();
    }
    names.reset();
    static const QRegularExpression nextId(QStringLiteral(" AUTO_INCREMENT=\\d+"));
    for (const QString& table : list) {
        auto shown = connection.Execute("SHOW CREATE TABLE " + connection.QuoteIdentifier(table));
        sql::Value definition;
        shown->Next();
        shown->Get(1, &definition);
        tables.insert(table, definition.ToQString().remove(nextId));
    }
    return tables;
}

// The two databases have the same tables, neither one more, each with the
// same definition.
void ExpectSameTables(sql::Server& upgraded, sql::Server& created) {
    const QMap<QString, QString> upgradedTables = TableDefinitions(upgraded);
    const QMap<QString, QString> createdTables = TableDefinitions(created);
    EXPECT_EQ(upgradedTables.keys(), createdTables.keys());
    for (auto it = createdTables.begin(); it != createdTables.end(); ++it)
        EXPECT_EQ(upgradedTables.value(it.key()), it.value()) << it.key().toStdString();
}

TEST_F(SchemaUpgradeTest, AnUpgradedDatabaseHasTheTablesOfANewOne) {
    MakeEarlierBuildDatabase();
    ASSERT_FALSE(sql::UpgradeJobSchema(m_scratch.Connection()).isEmpty());
    testdb::ScratchDatabase made("jobdb_new");
    ASSERT_TRUE(sql::CreateJobSchema(made.Connection()));
    ExpectSameTables(m_scratch.Connection(), made.Connection());
}

// An earlier release's shared auxiliary database has every auxiliary script
// there is, so an upgrade applies none; it still gets the tables of a new
// one, and the next opening may skip the checks.
TEST_F(SchemaUpgradeTest, AnUpgradedAuxiliaryDatabaseHasTheTablesOfANewOne) {
    testdb::ScratchDatabase made("jobdb_new");
    ASSERT_TRUE(sql::CreateJobSchema(made.Connection()));
    ASSERT_TRUE(sql::CreateAuxiliarySchema(made.Connection(), made.Name()));
    const std::unique_ptr<sql::MySql> created = testdb::Connect(sql::AuxiliaryDatabaseName(made.Name()));

    sql::Server& job = m_scratch.Connection();
    ASSERT_TRUE(sql::CreateJobSchema(job));
    const QString auxiliary = sql::AuxiliaryDatabaseName(m_scratch.Name());
    const struct {
        const char* name;
        std::function<void()> make;
    } cases[] = {
            {"made before the record",
             [&] { ASSERT_TRUE(testdb::MakeEarlierBuildAuxiliarySchema(job, m_scratch.Name())); }},
            {"recorded before the steps were kept",
             [&] {
                 ASSERT_TRUE(sql::CreateAuxiliarySchema(job, m_scratch.Name()));
                 testdb::Connect(auxiliary)->Execute(QByteArray("DROP TABLE ") + sql::kScriptStepsTable);
             }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        job.Execute("DROP DATABASE IF EXISTS " + job.QuoteIdentifier(auxiliary));
        c.make();
        EXPECT_FALSE(sql::IsJobSchemaCurrent(job, m_scratch.Name()));
        EXPECT_EQ(sql::UpgradeAuxiliarySchema(job, m_scratch.Name()), QStringList());
        ExpectSameTables(*testdb::Connect(auxiliary), *created);
        EXPECT_TRUE(sql::IsJobSchemaCurrent(job, m_scratch.Name()));
    }
}

TEST_F(SchemaUpgradeTest, ADatabaseOfAnotherSchemaIsLeftAlone) {
    sql::Server& connection = m_scratch.Connection();
    connection.Execute("CREATE TABLE Settings (KeyName VARCHAR(64) PRIMARY KEY, IntegerValue INT) ENGINE=InnoDB");
    EXPECT_EQ(sql::UpgradeJobSchema(connection), QStringList());
    EXPECT_EQ(Count(connection, "SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA=DATABASE()"), 1);
    EXPECT_TRUE(sql::AppliedScripts(connection).isEmpty());
}

} // namespace
