#pragma once
// How every workstation test on the real server starts: the program's parts
// registered as at start-up, the database library started, and a profile of
// the test's own, so that no test reads or writes the user's settings.
#include "app/Registrations.h"
#include "base/sql/MySql.h"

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

    QTemporaryDir m_profile;
};
