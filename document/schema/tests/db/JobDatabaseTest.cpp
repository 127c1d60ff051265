// Opening the job database on the private test server: the connect loop, the
// schema check and its messages, and creating the schema of an empty database.
#include "document/schema/tests/support/EarlierBuild.h"
#include "document/schema/JobDatabase.h"

#include "base/errors/ErrorReport.h"
#include "base/errors/Exception.h"
#include "base/errors/OperatorQuestion.h"
#include "base/Progress.h"
#include "document/schema/JobSchema.h"
#include "base/sql/MySql.h"
#include "base/sql/Result.h"
#include "base/sql/SchemaScripts.h"
#include "base/sql/Value.h"
#include "tests/support/TestDatabase.h"

#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <thread>
#include <vector>

namespace {

// The tests compare reports with this text whole. It is the answer to a version number below the
// program's, and also to a version row that is missing or NULL.
const QString kNewerMessage = QStringLiteral(
        "This application is newer than the database and is not compatible. You need to run a more recent "
        "version of Brevamont Administrator to update the database.");
// Expected when the database's SchemaCompatibility is above the program's own number, whatever
// else Settings holds.
const QString kOlderMessage = QStringLiteral(
        "This application is older than the database and is not compatible. You need to run a more recent version.");

// The connection that OpenDatabase opens and the tests share, separate from a scratch database's
// own Connection(). The cast is to a reference, so a server of another type throws std::bad_cast
// instead of yielding a null pointer.
sql::MySql& UiConnection() {
    return dynamic_cast<sql::MySql&>(*sql::GetConnection());
}

sql::Value Scalar(sql::Server& connection, const QByteArray& query) {
    return connection.Execute(query)->GetScalar(true);
}

// Runs OpenDatabase without a user: a test queues settings with Answer, calls OpenDatabase, then
// reads what happened from m_dialogCalls, m_shownHosts and Messages. The connection outlives each
// test, so TearDown has to close it.
class JobDatabaseTest : public testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(sql::InitLibrary()); }

    void SetUp() override {
        ASSERT_TRUE(m_profile.isValid());
        // The path is process-wide and applies to QSettings objects made after this call. It is
        // set first so that stored connection settings land in the temporary folder and not in the
        // profile of whoever runs the tests.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_profile.path());
        // The connect dialog confirms the queued settings, one per call, and
        // is cancelled when none is left.
        sql::SetConnectDialog([this](QWidget*, sql::ConnectionSettings& settings, const QString&) {
            // Counted before the queue is looked at, so a cancelled dialog counts too: one answer
            // that fails to open, followed by the cancel, makes 2.
            ++m_dialogCalls;
            // On entry the settings are what the dialog would be pre-filled with. They must be
            // noted here, before the queued answer overwrites them.
            m_shownHosts << settings.host;
            // The cancel is what ends the connect loop. Without it a test whose answers all fail
            // would be asked again for ever.
            if (m_answers.empty())
                return false;
            settings = m_answers.front();
            m_answers.pop_front();
            return true;
        });
    }

    // A connection left open would make the next test's OpenDatabase return true at once, without
    // a dialog. The dialog callback captures this fixture, so it is removed before the fixture is
    // destroyed.
    void TearDown() override {
        UiConnection().Close();
        sql::SetConnectDialog({});
    }

    // Queues one dialog answer. Only a null host selects the test server; a host that is given,
    // even an empty one, is passed on as it stands.
    void Answer(const QString& database, const QString& host = QString()) {
        const QString server = host.isNull() ? QStringLiteral("127.0.0.1:%1").arg(testdb::Port()) : host;
        m_answers.push_back({server, testdb::User(), testdb::Password(), database});
    }

    // The texts of the captured reports in the order they were raised, so that a test can compare
    // the whole list and notice an extra message.
    QStringList Messages() const {
        QStringList texts;
        for (const ErrorReport& report : m_reports.Reports())
            texts << report.text;
        return texts;
    }

    QTemporaryDir m_profile;
    ScopedReportCapture m_reports;
    // Used up from the front, one for each dialog. Queue them in the order in which the dialogs
    // are expected.
    std::deque<sql::ConnectionSettings> m_answers;
    int m_dialogCalls = 0;
    QStringList m_shownHosts; // the host each dialog showed
};

TEST_F(JobDatabaseTest, EmptyDatabaseGetsTheSchemaAndOpens) {
    testdb::ScratchDatabase scratch("jobdb_empty");
    Answer(scratch.Name());
    ASSERT_TRUE(sql::OpenDatabase(nullptr)) << Messages().join('\n').toStdString();
    EXPECT_TRUE(Messages().isEmpty());
    EXPECT_EQ(sql::OpenDatabaseName(), scratch.Name());
    EXPECT_EQ(sql::CheckSchemaVersion(UiConnection()), sql::SchemaCompatible);
    // Counts the tables that break the rule, so 0 means that none does. A view has NULL in both
    // columns, which makes the condition NULL and leaves the view out of the count.
    EXPECT_EQ(Scalar(UiConnection(), "SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA=DATABASE() "
                                     "AND (ENGINE<>'InnoDB' OR TABLE_COLLATION NOT LIKE 'utf8mb4%')")
                      .ToInt(),
              0);

    // The shared auxiliary database beside it, with its tables.
    EXPECT_EQ(Scalar(UiConnection(),
                     "SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA='" +
                             sql::AuxiliaryDatabaseName(scratch.Name()).toUtf8() +
                             "' AND TABLE_NAME IN ('ImageSizes','Images','Backgrounds','Masks','Graphics')")
                      .ToInt(),
              5);
    // Making the auxiliary database must not leave the session switched to it, since unqualified
    // table names resolve against the current database.
    EXPECT_EQ(Scalar(UiConnection(), "SELECT DATABASE()").ToQString(), scratch.Name());

    // Open already: no dialog, no second check.
    EXPECT_TRUE(sql::OpenDatabase(nullptr));
    // Still the 1 from the first opening. The queue is empty by now, so a second dialog would have
    // been cancelled and OpenDatabase would have returned false.
    EXPECT_EQ(m_dialogCalls, 1);

    // The password is kept for the session only, never in the settings file.
    sql::StoreConnectionSettings({"db1", "operator", "not-on-disk-42", scratch.Name()});
    // Within the session the password is still handed back, although the file read below must not
    // hold it.
    EXPECT_EQ(sql::LoadConnectionSettings().password, "not-on-disk-42");
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, "Brevamont", "Quenvar");
    // The file is read as raw bytes, so the password would be found under whatever key it was
    // written. Finding "operator" shows that the settings did reach this file, without which the
    // missing password would prove nothing.
    QFile file(settings.fileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray stored = file.readAll();
    EXPECT_TRUE(stored.contains("operator"));
    EXPECT_FALSE(stored.contains("not-on-disk-42"));
}

TEST_F(JobDatabaseTest, MissingDatabaseIsCreatedWithTheSchemaOnlyWhenTheOperatorAgrees) {
    // The process id keeps two test runs on one server from using the same name. The drop below
    // removes a leftover database, which would keep the question from being asked.
    const QString name = QStringLiteral("jobdb_missing_%1").arg(QCoreApplication::applicationPid());
    auto admin = testdb::Connect();
    admin->Execute("DROP DATABASE IF EXISTS " + admin->QuoteIdentifier(name));
    const QString host = QStringLiteral("127.0.0.1:%1").arg(testdb::Port());
    const QByteArray exists =
            "SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME='" + name.toUtf8() + "'";

    // Declined: nothing is made and the connect dialog comes back (here
    // cancelled).
    {
        ScopedQuestionAnswer no(false);
        Answer(name);
        EXPECT_FALSE(sql::OpenDatabase(nullptr));
        ASSERT_EQ(no.Questions().size(), 1);
        EXPECT_TRUE(no.Questions()[0].contains(QLatin1Char('"') + name + QLatin1Char('"')));
        EXPECT_TRUE(no.Questions()[0].contains(host));
        // The first dialog gives the name; after the refusal the second finds the queue empty and
        // cancels, which ends OpenDatabase.
        EXPECT_EQ(m_dialogCalls, 2);
        EXPECT_EQ(Scalar(*admin, exists).ToInt(), 0);
        EXPECT_FALSE(UiConnection().IsOpen());
    }

    // Nobody to ask (the default on this platform): the answer is no.
    Answer(name);
    EXPECT_FALSE(sql::OpenDatabase(nullptr));
    EXPECT_EQ(Scalar(*admin, exists).ToInt(), 0);

    ScopedQuestionAnswer yes(true);
    Answer(name);
    const bool opened = sql::OpenDatabase(nullptr);
    // The check needs an open connection, so -2 takes its place when opening failed and the test
    // can go on to drop the database.
    const int check = opened ? sql::CheckSchemaVersion(UiConnection()) : -2;
    // Read before the drop below, which removes the database's row from information_schema. The
    // expectations come after the drop, so a failed one leaves no database behind.
    const QString charset =
            Scalar(*admin, "SELECT DEFAULT_CHARACTER_SET_NAME FROM information_schema.SCHEMATA WHERE SCHEMA_NAME='" +
                                   name.toUtf8() + "'")
                    .ToQString();
    admin->Execute("DROP DATABASE IF EXISTS " + admin->QuoteIdentifier(name));
    EXPECT_TRUE(opened) << Messages().join('\n').toStdString();
    EXPECT_EQ(yes.Questions().size(), 1);
    EXPECT_EQ(check, sql::SchemaCompatible);
    EXPECT_EQ(charset, "utf8mb4");
    EXPECT_EQ(sql::OpenDatabaseName(), name);
    EXPECT_EQ(sql::OpenDatabaseHost(), host);
}

// One state of the Settings table with the result expected both from the check itself and from
// opening the database.
struct SchemaCase {
    const char* name;
    const char* rows; // the Settings rows, as an INSERT's VALUES list; empty for none
    int check;
    // Doubles as the expected outcome: empty means that OpenDatabase returns true and leaves the
    // connection open, any text means that it returns false and closes it.
    QString message; // shown by OpenDatabase; empty when it opens
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in a failure,
// where it would otherwise dump the bytes of the struct.
void PrintTo(const SchemaCase& c, std::ostream* out) {
    *out << c.name;
}

// WithParamInterface adds only GetParam. TestWithParam would bring in testing::Test a second time,
// next to the one JobDatabaseTest already derives from.
class SchemaCheckTest : public JobDatabaseTest, public testing::WithParamInterface<SchemaCase> {};

// Each case is checked twice: directly on the scratch connection, then through OpenDatabase, which
// must turn the same result into the operator's message.
TEST_P(SchemaCheckTest, ComparesTheProgramWithTheDatabase) {
    const SchemaCase& c = GetParam();
    testdb::ScratchDatabase scratch("jobdb_check");
    ASSERT_TRUE(sql::CreateJobSchema(scratch.Connection()));
    // The new schema comes with version rows of its own. They are cleared so that the case's rows
    // are the only ones, and a missing row is really missing.
    scratch.Connection().Execute("DELETE FROM Settings");
    // With no rows the INSERT would end after VALUES, which is a syntax error.
    if (*c.rows)
        scratch.Connection().Execute(QByteArray("INSERT INTO Settings (KeyName,IntegerValue) VALUES ") + c.rows);

    EXPECT_EQ(sql::CheckSchemaVersion(scratch.Connection()), c.check);

    Answer(scratch.Name());
    EXPECT_EQ(sql::OpenDatabase(nullptr), c.message.isEmpty());
    EXPECT_EQ(Messages(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
    EXPECT_EQ(UiConnection().IsOpen(), c.message.isEmpty()); // closed after a mismatch
}

// The program's number is 2460221. A database at 2460300 that is compatible down to 2460100 opens,
// since 2460221 is not below 2460100. Version 2460220 is one too low for the program, and
// compatibility 2460222 is one more than the program offers. A missing or NULL version counts as a
// database that is too old.
INSTANTIATE_TEST_SUITE_P(
        Cases, SchemaCheckTest,
        testing::Values(SchemaCase{"Same",
                                   "('SchemaVersion',2460221),('SchemaCompatibility',2460221)",
                                   sql::SchemaCompatible,
                                   {}},
                        SchemaCase{"NewerDatabaseStillCompatible",
                                   "('SchemaVersion',2460300),('SchemaCompatibility',2460100)",
                                   sql::SchemaCompatible,
                                   {}},
                        SchemaCase{"OlderDatabase", "('SchemaVersion',2460220),('SchemaCompatibility',2460220)",
                                   sql::SchemaProgramNewer, kNewerMessage},
                        SchemaCase{"ProgramTooOld", "('SchemaVersion',2460222),('SchemaCompatibility',2460222)",
                                   sql::SchemaProgramOlder, kOlderMessage},
                        SchemaCase{"MissingVersionRow", "('SchemaCompatibility',2460221)", sql::SchemaProgramNewer,
                                   kNewerMessage},
                        SchemaCase{"NullVersion", "('SchemaVersion',NULL),('SchemaCompatibility',2460221)",
                                   sql::SchemaProgramNewer, kNewerMessage}),
        [](const testing::TestParamInfo<SchemaCase>& info) { return std::string(info.param.name); });

TEST_F(JobDatabaseTest, AWorkstationThatFindsTheDatabaseMadeMeanwhileUsesIt) {
    const QString name = QStringLiteral("jobdb_raced_%1").arg(QCoreApplication::applicationPid());
    auto admin = testdb::Connect();
    admin->Execute("DROP DATABASE IF EXISTS " + admin->QuoteIdentifier(name));
    // While this operator reads the question, another workstation makes the
    // database.
    const QuestionHandler previous = SetQuestionHandler([&](const OperatorQuestion&) {
        // Runs inside OpenDatabase, after the database was found missing and before the program
        // creates it, so the program's own creation meets a name that is already taken.
        admin->Execute("CREATE DATABASE " + admin->QuoteIdentifier(name) + " CHARACTER SET utf8mb4");
        return true;
    });
    Answer(name);
    const bool opened = sql::OpenDatabase(nullptr);
    // Put back as soon as the opening is over, because the handler refers to local variables of
    // this test.
    SetQuestionHandler(previous);
    UiConnection().Close();
    admin->Execute("DROP DATABASE IF EXISTS " + admin->QuoteIdentifier(name));
    // The auxiliary database is a separate one on the server; dropping the job database does not
    // remove it.
    admin->Execute("DROP DATABASE IF EXISTS " + admin->QuoteIdentifier(sql::AuxiliaryDatabaseName(name)));

    EXPECT_TRUE(opened) << Messages().join('\n').toStdString();
    // One dialog only: finding the database already there must not count as a failed attempt that
    // sends the operator back to the settings.
    EXPECT_EQ(m_dialogCalls, 1);
    EXPECT_TRUE(Messages().isEmpty());
}

// The statements the server has counted for the connection's session.
int SessionStatements(sql::Server& connection) {
    // The SHOW statement is itself counted. Both sessions that are compared are read this way, so
    // it cancels out.
    auto result = connection.Execute("SHOW SESSION STATUS LIKE 'Questions'");
    sql::Value name, count;
    EXPECT_TRUE(result->Next());
    result->Get(0, &name);
    result->Get(1, &count);
    return count.ToQString().toInt();
}

TEST_F(JobDatabaseTest, ACurrentDatabaseOpensWithOneQueryInsteadOfTheChecks) {
    testdb::ScratchDatabase scratch("jobdb_current");
    Answer(scratch.Name());
    ASSERT_TRUE(sql::OpenDatabase(nullptr)) << Messages().join('\n').toStdString();
    // Closed so that the next opening starts a new session, whose statement count begins from
    // zero, and so that OpenDatabase does not return early.
    UiConnection().Close();
    sql::Server& admin = scratch.Connection();
    EXPECT_TRUE(sql::IsJobSchemaCurrent(admin, scratch.Name()));

    // Opened again, the session runs what a bare connection runs and the one
    // query; the checks take dozens of statements.
    const int bare = SessionStatements(*scratch.Connect());
    Answer(scratch.Name());
    ASSERT_TRUE(sql::OpenDatabase(nullptr)) << Messages().join('\n').toStdString();
    // The one query alone gives bare + 1, and the bound leaves room for one statement more. The
    // full checks would go far beyond it.
    EXPECT_LE(SessionStatements(UiConnection()), bare + 2);
    UiConnection().Close();

    // Anything short of current leaves the decision to the full checks.
    const QByteArray aux = admin.QuoteIdentifier(sql::AuxiliaryDatabaseName(scratch.Name()));
    // Each change spoils one condition for a current database and its undo restores exactly that,
    // since the cases share one database and run in turn.
    const struct {
        const char* name;
        QByteArray change;
        QByteArray undo;
    } cases[] = {
            {"a job script unrecorded", "DELETE FROM SchemaScripts WHERE ScriptName='9900-schema-version.sql'",
             "INSERT INTO SchemaScripts VALUES ('9900-schema-version.sql',UTC_TIMESTAMP())"},
            {"an auxiliary script unrecorded",
             "RENAME TABLE " + aux + ".SchemaScripts TO " + aux + ".SchemaScriptsAway",
             "RENAME TABLE " + aux + ".SchemaScriptsAway TO " + aux + ".SchemaScripts"},
            {"an older database", "UPDATE Settings SET IntegerValue=2460220 WHERE KeyName='SchemaVersion'",
             "UPDATE Settings SET IntegerValue=2460221 WHERE KeyName='SchemaVersion'"},
            {"a program too old", "UPDATE Settings SET IntegerValue=2460222 WHERE KeyName='SchemaCompatibility'",
             "UPDATE Settings SET IntegerValue=2460221 WHERE KeyName='SchemaCompatibility'"},
            {"no version row", "DELETE FROM Settings WHERE KeyName='SchemaVersion'",
             "INSERT INTO Settings (KeyName,IntegerValue) VALUES ('SchemaVersion',2460221)"},
    };
    // The check after the undo matters as much as the one before it: it shows that the next case's
    // false comes from its own change and not from remains of this one.
    for (const auto& c : cases) {
        admin.Execute(c.change);
        EXPECT_FALSE(sql::IsJobSchemaCurrent(admin, scratch.Name())) << c.name;
        admin.Execute(c.undo);
        EXPECT_TRUE(sql::IsJobSchemaCurrent(admin, scratch.Name())) << c.name;
    }
    // Comes last because nothing restores the auxiliary database afterwards.
    admin.Execute("DROP DATABASE " + aux);
    EXPECT_FALSE(sql::IsJobSchemaCurrent(admin, scratch.Name()));
}

// A database that is neither empty nor ours: another program's tables, or a
// Settings table without the record of scripts (the schema check alone
// would read its number as missing and send the operator to an update).
TEST_F(JobDatabaseTest, DatabaseWithOtherTablesIsNeverAltered) {
    // The name is also the name of the table made, which the last expectation of the loop relies
    // on.
    const struct {
        const char* name;
        QByteArray table;
    } cases[] = {
            {"Other", "CREATE TABLE Other (x INT) ENGINE=InnoDB"},
            {"Settings", "CREATE TABLE Settings (KeyName VARCHAR(64) PRIMARY KEY, IntegerValue INT) ENGINE=InnoDB"},
    };
    for (const auto& c : cases) {
        // QString::arg fills the lowest marker left in the text. If the message were built by
        // inserting the name first and the counts with later calls, the %1 within the name would
        // be filled with a number.
        testdb::ScratchDatabase scratch("jobdb_foreign%1"); // the operator's name, markers and all
        scratch.Connection().Execute(c.table);
        // The refusal is a return value of false, not an exception.
        EXPECT_FALSE(sql::CreateJobSchema(scratch.Connection())) << c.name;

        // The operator is told what was found, not sent to an update.
        m_reports.Clear();
        Answer(scratch.Name());
        EXPECT_FALSE(sql::OpenDatabase(nullptr)) << c.name;
        EXPECT_EQ(Messages(),
                  QStringList{QStringLiteral("The database \"%1\" is not empty (1 tables, 0 routines) but has "
                                             "no record of this program's schema scripts (no table "
                                             "SchemaScripts): it is not a job database of this program, "
                                             "and it is left as it is. Choose another database, or an "
                                             "empty one.")
                                      .arg(scratch.Name())})
                << c.name;
        EXPECT_FALSE(UiConnection().IsOpen()) << c.name;
        // Joins the names of all tables into one string. Equality with the one name shows that no
        // table was added and that the foreign one was not dropped.
        EXPECT_EQ(Scalar(scratch.Connection(), "SELECT GROUP_CONCAT(TABLE_NAME) FROM information_schema.TABLES WHERE "
                                               "TABLE_SCHEMA=DATABASE()")
                          .ToQString(),
                  c.name);
    }
}

// A test for emptiness that counted tables alone would take this database for a new one and put
// the schema into it.
TEST_F(JobDatabaseTest, DatabaseWithOnlyARoutineIsNotEmpty) {
    testdb::ScratchDatabase scratch("jobdb_routine");
    scratch.Connection().Execute("CREATE FUNCTION Two() RETURNS INT DETERMINISTIC RETURN 2");
    EXPECT_FALSE(sql::IsDatabaseEmpty(scratch.Connection()));
    EXPECT_FALSE(sql::CreateJobSchema(scratch.Connection()));
    // The function still answers, so the refused creation did not clear it away either.
    EXPECT_EQ(Scalar(scratch.Connection(), "SELECT Two()").ToInt(), 2);
}

TEST_F(JobDatabaseTest, WorkstationsStartingTogetherCreateTheSchemaOnce) {
    testdb::ScratchDatabase scratch("jobdb_race");
    // One connection for each thread, because a MySQL connection cannot carry statements of two
    // threads at once. They are made before any thread starts, so that the calls to
    // CreateJobSchema fall close together.
    std::vector<std::unique_ptr<sql::MySql>> connections;
    for (int i = 0; i < 4; ++i)
        connections.push_back(scratch.Connect());
    std::atomic<int> created{0}, failed{0};
    std::vector<std::thread> workstations;
    for (auto& connection : connections) {
        // The raw pointer stays valid because the vector is not changed after this loop and
        // outlives the joins below.
        workstations.emplace_back([&created, &failed, server = connection.get()] {
            sql::InitThread();
            // An exception that leaves a thread's function ends the whole process, so it is caught
            // and counted here, and the main thread reports it.
            try {
                created += sql::CreateJobSchema(*server) ? 1 : 0;
            } catch (...) {
                ++failed;
            }
            sql::EndThread();
        });
    }
    for (std::thread& workstation : workstations)
        workstation.join();
    // One caller makes the schema. The other three must get false without an error, having found
    // it made.
    EXPECT_EQ(created, 1);
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(sql::CheckSchemaVersion(scratch.Connection()), sql::SchemaCompatible);
}

// MySQL commits each CREATE at once, so a rollback cannot undo the first script. The database ends
// up empty only if what was made is dropped again.
TEST_F(JobDatabaseTest, FailedSchemaCreationLeavesTheDatabaseEmpty) {
    testdb::ScratchDatabase scratch("jobdb_halfway");
    QTemporaryDir scripts;
    // The file object closes when the lambda returns, which flushes the text to disk before
    // CreateSchema reads it by the returned path.
    auto write = [&](const QString& name, const QByteArray& text) {
        QFile file(scripts.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return file.fileName();
    };
    // The first script leaves tables, a view and a function to be removed, and its foreign key
    // keeps Parent from being dropped before Child while key checks are on. The second fails on
    // its syntax once all of that exists.
    const QStringList files = {
            write("1.sql", "CREATE TABLE Parent (id INT PRIMARY KEY) ENGINE=InnoDB;\n"
                           "CREATE TABLE Child (id INT, FOREIGN KEY (id) REFERENCES Parent (id)) ENGINE=InnoDB;\n"
                           "CREATE VIEW Kids AS SELECT id FROM Child;\n"
                           "DELIMITER //\nCREATE FUNCTION Two() RETURNS INT DETERMINISTIC BEGIN RETURN 2; END//\n"),
            write("2.sql", "CREATE TABLE Broken (;"),
    };
    EXPECT_THROW(sql::CreateSchema(scratch.Connection(), files), CMyException);
    EXPECT_TRUE(sql::IsDatabaseEmpty(scratch.Connection()));
    EXPECT_EQ(Scalar(scratch.Connection(),
                     "SELECT COUNT(*) FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA=DATABASE()")
                      .ToInt(),
              0);
}

TEST_F(JobDatabaseTest, OpeningAnEarlierBuildsDatabaseRecordsItsScripts) {
    testdb::ScratchDatabase scratch("jobdb_earlier");
    ASSERT_TRUE(testdb::MakeEarlierBuildSchema(scratch.Connection()));

    Answer(scratch.Name());
    EXPECT_TRUE(sql::OpenDatabase(nullptr));
    EXPECT_EQ(Messages(), QStringList());
    // The scripts from before the record was kept cannot have been recorded when they ran, so
    // opening has to add them as well as apply and record the later ones. The list is sorted to
    // match the order AppliedScripts returns.
    QStringList expected = sql::ScriptsBeforeTheRecord() + testdb::ScriptsAfterTheRecord();
    expected.sort();
    EXPECT_EQ(sql::AppliedScripts(scratch.Connection()), expected);
    // The later scripts reached it: its text columns are all utf8mb4.
    EXPECT_EQ(Scalar(scratch.Connection(), "SELECT COUNT(*) FROM information_schema.COLUMNS WHERE "
                                           "TABLE_SCHEMA=DATABASE() AND CHARACTER_SET_NAME<>'utf8mb4'")
                      .ToInt(),
              0);
}

TEST_F(JobDatabaseTest, BadHostIsShownAndTheDialogComesBack) {
    testdb::ScratchDatabase scratch("jobdb_host");
    sql::CreateJobSchema(scratch.Connection());
    // A port with no host before it. The second answer is good, so the single report expected
    // below can only come from this one.
    Answer(scratch.Name(), QStringLiteral(":3306"));
    Answer(scratch.Name());
    EXPECT_TRUE(sql::OpenDatabase(nullptr));
    EXPECT_EQ(m_dialogCalls, 2);
    // Asserted, not merely expected, because front() on an empty list is undefined.
    ASSERT_EQ(m_reports.Count(), 1);
    EXPECT_EQ(m_reports.Reports().front().text, "':3306' is not a valid host:port name");
    EXPECT_EQ(m_reports.Reports().front().icon, ReportIcon::Warning);
}

// A misspelt host or database must not come back pre-filled at the next
// start: what was entered is kept once it opened a database, not before.
TEST_F(JobDatabaseTest, SettingsAreStoredOnlyOnceTheyOpenedTheDatabase) {
    testdb::ScratchDatabase scratch("jobdb_settings");
    sql::CreateJobSchema(scratch.Connection());
    const QString good = QStringLiteral("127.0.0.1:%1").arg(testdb::Port());
    // Values that no answer below uses, so that the test can tell the stored settings from the
    // entered ones.
    sql::StoreConnectionSettings({QStringLiteral("stored-host"), QStringLiteral("stored"), QString(), "stored_db"});

    // A host where no server listens, then a database the operator does not
    // want made: each time the dialog comes back with what was entered.
    ScopedQuestionAnswer no(false);
    // Port 1 makes the connection itself fail, while the next answer reaches the server and fails
    // only on the missing database.
    Answer(scratch.Name(), QStringLiteral("127.0.0.1:1"));
    Answer(QStringLiteral("jobdb_misspelt_%1").arg(QCoreApplication::applicationPid()));
    EXPECT_FALSE(sql::OpenDatabase(nullptr));
    // The first dialog shows the stored host, the second the unreachable one just entered, and the
    // third the test server from the second answer. The third finds no answer left and cancels.
    EXPECT_EQ(m_shownHosts, QStringList({"stored-host", "127.0.0.1:1", good}));
    const sql::ConnectionSettings kept = sql::LoadConnectionSettings();
    // The failed entries were shown again in the dialogs but did not replace what was stored.
    EXPECT_EQ(kept.host, "stored-host");
    EXPECT_EQ(kept.database, "stored_db");

    Answer(scratch.Name());
    ASSERT_TRUE(sql::OpenDatabase(nullptr));
    EXPECT_EQ(sql::LoadConnectionSettings().host, good);
    EXPECT_EQ(sql::LoadConnectionSettings().database, scratch.Name());
}

// The busy states begun and what they showed.
struct BusyLog {
    // Only ever goes up, so a second busy state would show as 2 even after the first has ended.
    int begun = 0;
    // Goes up with each busy state and down when it is destroyed; 0 means that none was left on
    // the screen.
    int live = 0;
    QStringList texts;
};

// Writes to a log that belongs to the test, because the busy state itself is destroyed before the
// test can look at it. The log must outlive it.
class RecordedBusy : public CProgress {
public:
    explicit RecordedBusy(BusyLog& log) : m_log(log) {
        ++m_log.begun;
        ++m_log.live;
    }
    ~RecordedBusy() override { --m_log.live; }
    void SetText(const QString& text) override { m_log.texts << text; }

private:
    BusyLog& m_log;
};

// A new job database takes a while (over a hundred tables): the busy state
// names the script being applied; a database that needs nothing shows none.
TEST_F(JobDatabaseTest, MakingTheSchemaShowsTheScriptBeingApplied) {
    BusyLog log;
    const BusyFactory previous =
            SetBusyFactory([&log](const QString&, int) { return std::make_unique<RecordedBusy>(log); });
    testdb::ScratchDatabase scratch("jobdb_busy");
    Answer(scratch.Name());
    ASSERT_TRUE(sql::OpenDatabase(nullptr));
    // One busy state covers the whole creation and changes its text for each script.
    EXPECT_EQ(log.begun, 1);
    EXPECT_EQ(log.live, 0);
    const int count = sql::JobSchemaScripts().size();
    // One text for each job script and no more, so the auxiliary database's scripts are not
    // announced. Asserted because first() and last() need a list that is not empty.
    ASSERT_EQ(log.texts.size(), count);
    const QString heading = QStringLiteral("Creating the job database \"%1\" ...\n").arg(scratch.Name());
    EXPECT_EQ(log.texts.first(), heading + QStringLiteral("Applying 0010-settings.sql (1 of %1)").arg(count));
    // The first arg puts the script's name at %1; the second fills both places of %2, so the last
    // text counts up to the full number, as in "5 of 5" for five scripts.
    EXPECT_EQ(log.texts.last(), heading + QStringLiteral("Applying %1 (%2 of %2)")
                                                  .arg(sql::ScriptName(sql::JobSchemaScripts().last()))
                                                  .arg(count));

    // With the connection still open OpenDatabase would return before it looked at the database,
    // and the unchanged count below would prove nothing.
    UiConnection().Close();
    Answer(scratch.Name());
    ASSERT_TRUE(sql::OpenDatabase(nullptr));
    EXPECT_EQ(log.begun, 1);
    SetBusyFactory(previous);
}

// No answer is queued, so the very first dialog cancels. That is the operator's choice and not an
// error, hence no message.
TEST_F(JobDatabaseTest, CancelledDialogLeavesTheConnectionClosed) {
    EXPECT_FALSE(sql::OpenDatabase(nullptr));
    EXPECT_EQ(m_dialogCalls, 1);
    EXPECT_FALSE(UiConnection().IsOpen());
    EXPECT_TRUE(Messages().isEmpty());
}

} // namespace
