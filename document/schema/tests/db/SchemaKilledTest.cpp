// A program killed at a random moment while it makes a new job database, or
// brings an earlier release's database forward: the next opening completes
// the database, at the latest the one after.
#include "base/sql/MySql.h"
#include "base/sql/SchemaScripts.h"
#include "document/schema/JobDatabase.h"
#include "document/schema/JobSchema.h"
#include "document/schema/tests/support/EarlierBuild.h"
#include "tests/support/TestDatabase.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr int kTrials = 20;

// The opening program on the database; not yet started.
std::unique_ptr<QProcess> OpeningProgram(const QString& database) {
    auto program = std::make_unique<QProcess>();
    program->setProgram(QStringLiteral(QUENVAR_SCHEMA_OPEN_CHILD));
    program->setArguments({QString::number(testdb::Port()), testdb::User(), testdb::Password(), database});
    program->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    return program;
}

// Opens as the program does: the database readied, then the schema check.
// The error when it did not open.
QString OpenAgain(const QString& database) {
    auto connection = testdb::Connect(database);
    try {
        if (!sql::ReadyJobDatabase(*connection, database))
            return QStringLiteral("not taken for a job database");
        const int check = sql::CheckSchemaVersion(*connection);
        return check == sql::SchemaCompatible ? QString() : QStringLiteral("schema check %1").arg(check);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
}

QStringList ScriptNames(const QStringList& scripts) {
    QStringList names;
    for (const QString& script : scripts)
        names << sql::ScriptName(script);
    return names;
}

// Runs the opening program on databases made by prepare, kills it after a
// random time within an uninterrupted run's, and opens again.
void KillAtRandomAndOpenAgain(const char* prefix, const std::function<void(sql::Server&)>& prepare) {
    ASSERT_TRUE(sql::InitLibrary());
    qint64 runTime = 0;
    {
        testdb::ScratchDatabase scratch(prefix);
        prepare(scratch.Connection());
        auto program = OpeningProgram(scratch.Name());
        QElapsedTimer clock;
        clock.start();
        program->start();
        ASSERT_TRUE(program->waitForFinished(120000));
        runTime = clock.elapsed();
        ASSERT_EQ(program->exitCode(), 0) << "the opening program failed uninterrupted";
    }
    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    for (int trial = 0; trial < kTrials; ++trial) {
        const int delay = random.bounded(static_cast<int>(runTime) + 1);
        const std::string where = "trial " + std::to_string(trial) + ", killed after " + std::to_string(delay) +
                                  " ms of " + std::to_string(runTime) + " (seed " + std::to_string(seed) + ")";
        testdb::ScratchDatabase scratch(prefix);
        prepare(scratch.Connection());
        auto program = OpeningProgram(scratch.Name());
        program->start();
        ASSERT_TRUE(program->waitForStarted());
        QThread::msleep(static_cast<unsigned long>(delay));
        program->kill();
        program->waitForFinished();

        const QString first = OpenAgain(scratch.Name());
        const QString second = first.isEmpty() ? QString() : OpenAgain(scratch.Name());
        EXPECT_TRUE(second.isEmpty()) << where << ": the first opening said " << first.toStdString() << ", the second "
                                      << second.toStdString();
        EXPECT_EQ(sql::AppliedScripts(scratch.Connection()), ScriptNames(sql::JobSchemaScripts())) << where;
    }
}

TEST(SchemaKilledDb, AJobDatabaseWhoseCreationWasKilledOpens) {
    KillAtRandomAndOpenAgain("killed_create", [](sql::Server&) {});
}

TEST(SchemaKilledDb, AnEarlierReleasesDatabaseWhoseUpgradeWasKilledOpens) {
    KillAtRandomAndOpenAgain("killed_upgrade",
                             [](sql::Server& connection) { ASSERT_TRUE(testdb::MakeEarlierBuildSchema(connection)); });
}

} // namespace
