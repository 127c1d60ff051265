#pragma once
// How every workstation test on the real server starts and ends: the
// program's parts registered as at start-up, the database library started,
// a profile of the test's own (no test reads or writes the user's
// settings), and the UI connection opened as the operator opens it.
#include "app/Registrations.h"
#include "base/errors/OperatorQuestion.h"
#include "base/sql/MySql.h"
#include "document/schema/JobDatabase.h"
#include "document/schema/JobSchema.h"
#include "tests/support/TestDatabase.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

class WorkstationFixture : public testing::Test {
protected:
    void SetUp() override {
        RegisterWorkstationParts();
        ASSERT_TRUE(sql::InitLibrary());
        ASSERT_TRUE(m_profile.isValid());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_profile.path());
    }

    void TearDown() override {
        dynamic_cast<sql::MySql&>(*sql::GetConnection()).Close();
        if (!m_auxiliary.isEmpty()) {
            auto admin = testdb::Connect();
            admin->Execute("DROP DATABASE IF EXISTS " + admin->QuoteIdentifier(m_auxiliary));
        }
        sql::SetConnectDialog({});
    }

    // Opens the UI connection on the database through the connect dialog,
    // answered with the test account on the host (the test server when
    // empty); a database the server lacks is made, and a new one gets the
    // schema and its shared auxiliary database (dropped when the test ends).
    bool OpenWorkstationDatabase(const QString& database, const QString& host = QString()) {
        const QString server = host.isEmpty() ? QStringLiteral("127.0.0.1:%1").arg(testdb::Port()) : host;
        sql::SetConnectDialog([server, database](QWidget*, sql::ConnectionSettings& settings, const QString&) {
            settings = {server, testdb::User(), testdb::Password(), database};
            return true;
        });
        if (host.isEmpty())
            m_auxiliary = sql::AuxiliaryDatabaseName(database);
        ScopedQuestionAnswer createIt(true);
        return sql::OpenDatabase(nullptr);
    }

    // The start of a test on a database of its own: SetUp, then the
    // database opened (a fatal failure when it cannot be).
    void SetUpOn(const QString& database) {
        WorkstationFixture::SetUp();
        if (!HasFatalFailure()) {
            ASSERT_TRUE(OpenWorkstationDatabase(database));
        }
    }

    QTemporaryDir m_profile;

private:
    QString m_auxiliary; // on the test server
};
