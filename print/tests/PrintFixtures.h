#pragma once
// A private program profile for each test, with the process-wide print
// settings back at their defaults before and after.
#include "print/PrintSettings.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

class PrintProfileFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_profile.isValid());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_profile.path());
        ResetSettings();
    }
    void TearDown() override { ResetSettings(); }

    static void ResetSettings() {
        CPrint& print = CPrint::Instance();
        static_cast<PrintSettingsValues&>(print) = PrintSettingsValues();
        print.SetPrinter(CPrinterSettings());
        print.IndexLine = false;
    }

    QString ProfileFile() const { return m_profile.filePath(QStringLiteral("Brevamont/Quenvar.ini")); }
    // Writes keys ("Section/Key") into the profile file.
    void Write(std::initializer_list<std::pair<const char*, QVariant>> values) {
        QSettings settings(ProfileFile(), QSettings::IniFormat);
        for (const auto& value : values)
            settings.setValue(QString::fromLatin1(value.first), value.second);
    }

private:
    QTemporaryDir m_profile;
};
