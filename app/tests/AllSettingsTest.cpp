// The settings written at exit over a profile that another copy of the
// program or a script changed meanwhile.
#include "app/AllSettings.h"
#include "base/options/Options.h"
#include "imaging/codecs/PictureLimit.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Uses the same organisation and application names as the program, so the tests read and write the
// profile that the settings code uses.
QSettings Profile() {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Brevamont"),
                     QStringLiteral("Quenvar"));
}

// The options step alone, over a profile in a folder of its own.
class AllSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_folder.isValid());
        // Must come before a QSettings object is made, or the test would touch the user's real
        // profile.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_folder.path());
        const std::vector<SettingsStep> all = DefaultSettingsSteps();
        const auto options = std::find_if(all.begin(), all.end(),
                                          [](const SettingsStep& step) { return step.name == std::string("options"); });
        // Stops the test before the iterator is dereferenced below.
        ASSERT_NE(options, all.end());
        SettingsSteps() = {*options};
    }
    void TearDown() override { SettingsSteps() = m_saved; }

private:
    QTemporaryDir m_folder;
    // Filled when the fixture is constructed, before SetUp cuts the list down, so TearDown can put
    // the full list back.
    const std::vector<SettingsStep> m_saved = SettingsSteps();
};

// Covers three cases: a key changed only in the file keeps the file's value, a key changed only in
// memory is written, and a key added to the file after loading survives.
TEST_F(AllSettingsTest, ExitWritesOnlyWhatThisCopyChangedAndKeepsTheChangesMadeMeanwhile) {
    {
        // The inner scope matters: the destructor writes the values to the file before they are
        // loaded.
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
}

TEST_F(AllSettingsTest, TheProfilesPictureLimitReachesThePictureLoaders) {
    // "25" means 25 x 1,000,000 = 25,000,000 pixels. The two cases after it expect the default
    // again, which also shows that a reload replaces the earlier limit.
    for (const auto& [text, pixels] : {std::pair<const char*, qint64>{"25", 25'000'000},
                                       {"0", pmvImage::kDefaultPictureLimit},
                                       {"", pmvImage::kDefaultPictureLimit}}) {
        {
            QSettings profile = Profile();
            if (*text)
                profile.setValue("Settings/PictureLimitMegapixels", text);
            else
                profile.remove("Settings/PictureLimitMegapixels");
        }
        LoadAllSettings();
        EXPECT_EQ(pmvImage::pictureLimit(), pixels) << text;
    }
    // The limit outlives the fixture, so it is put back for the tests that follow.
    pmvImage::setPictureLimit(pmvImage::kDefaultPictureLimit);
}

} // namespace
