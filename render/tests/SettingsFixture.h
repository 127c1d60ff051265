#pragma once
// A private program profile for each test, and the settings in memory put
// back afterwards.
#include "render/colour/ColorManagementSettings.h"
#include "render/PrintOutput.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

class SettingsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_profile.isValid());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_profile.path());
        m_enabled = ColorManagementSettings::Enabled();
    }
    void TearDown() override {
        ColorManagementSettings::SetEnabled(m_enabled);
        ColorManagementSettings::SetSoftProofing(false);
        ColorManagementSettings::SetIntent(kIntentPerceptual);
        SetPrintOutput(nullptr);
    }

    QString ProfileFile() const { return m_profile.filePath(QStringLiteral("Brevamont/Quenvar.ini")); }

private:
    QTemporaryDir m_profile;
    bool m_enabled = true;
};
