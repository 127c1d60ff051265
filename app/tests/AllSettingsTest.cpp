// The settings written at exit over a profile that another copy of the
// program or a script changed meanwhile.
#include "app/AllSettings.h"
#include "base/options/Options.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

QSettings Profile() {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Brevamont"),
                     QStringLiteral("Quenvar"));
}

TEST(AllSettingsTest, ExitWritesOnlyWhatThisCopyChangedAndKeepsTheChangesMadeMeanwhile) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder.path());
    const std::vector<SettingsStep> saved = SettingsSteps();
    const std::vector<SettingsStep> all = DefaultSettingsSteps();
    const auto options = std::find_if(all.begin(), all.end(),
                                      [](const SettingsStep& step) { return step.name == std::string("options"); });
    ASSERT_NE(options, all.end());
    SettingsSteps() = {*options};
    {
        QSettings profile = Profile();
        profile.setValue("Settings/YxoPortalUrl", "https://127.0.0.1:4001/");
        profile.setValue("Settings/SQL/Host", "localhost");
    }

    LoadAllSettings();
    ASSERT_EQ(GetOptions().YxoPortalUrl, QStringLiteral("https://127.0.0.1:4001/"));
    {
        // A script moves the portal while the program runs; the program
        // changes the host; another copy names a quenvarer this one never
        // read.
        QSettings profile = Profile();
        profile.setValue("Settings/YxoPortalUrl", "https://127.0.0.1:4555/");
        profile.setValue("Settings/YxoPortalQuenvarer", "North");
    }
    GetOptions().SqlHost = QStringLiteral("db.lab");
    SaveAllSettings();

    QSettings profile = Profile();
    profile.sync();
    EXPECT_EQ(profile.value("Settings/YxoPortalUrl").toString(), QStringLiteral("https://127.0.0.1:4555/"));
    EXPECT_EQ(profile.value("Settings/SQL/Host").toString(), QStringLiteral("db.lab"));
    EXPECT_EQ(profile.value("Settings/YxoPortalQuenvarer").toString(), QStringLiteral("North"));
    SettingsSteps() = saved;
}

} // namespace
