// The colour-management settings as the profile stores them: the intent's
// list position, and missing keys keeping the values in memory.
#include "document/job/shell/ColorManagementSwitch.h"
#include "render/tests/SettingsFixture.h"

#include <QVariant>

namespace {

class ColorManagementSettingsTest : public SettingsFixture {
protected:
    void Store(const QString& key, const QVariant& value) {
        QSettings settings(ProfileFile(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("Color Management/") + key, value);
    }
    QVariant Stored(const QString& key) {
        QSettings settings(ProfileFile(), QSettings::IniFormat);
        return settings.value(QStringLiteral("Color Management/") + key);
    }
};

} // namespace

TEST_F(ColorManagementSettingsTest, StoredIntentsReadAsTheirIcc) {
    struct Case {
        QVariant stored; // invalid: no key
        int intent;
    };
    const Case cases[] = {{0, kIntentPerceptual},           {-1, kIntentPerceptual},
                          {7, kIntentPerceptual},           {QVariant(), kIntentPerceptual},
                          {1, kIntentSaturation},           {2, kIntentRelativeColorimetric},
                          {3, kIntentAbsoluteColorimetric}, {QStringLiteral("two"), kIntentPerceptual}};
    for (const Case& c : cases) {
        ColorManagementSettings::SetIntent(kIntentAbsoluteColorimetric);
        {
            QSettings settings(ProfileFile(), QSettings::IniFormat);
            settings.remove(QStringLiteral("Color Management/Intent"));
        }
        if (c.stored.isValid())
            Store(QStringLiteral("Intent"), c.stored);
        ColorManagementSettings::Load();
        EXPECT_EQ(ColorManagementSettings::Intent(), c.intent) << c.stored.toString().toStdString();
    }
}

TEST_F(ColorManagementSettingsTest, SavingWritesTheListPosition) {
    const std::pair<int, int> cases[] = {{kIntentPerceptual, 0},
                                         {kIntentSaturation, 1},
                                         {kIntentRelativeColorimetric, 2},
                                         {kIntentAbsoluteColorimetric, 3}};
    for (const auto& [intent, position] : cases) {
        ColorManagementSettings::SetIntent(intent);
        ColorManagementSettings::Save();
        EXPECT_EQ(Stored(QStringLiteral("Intent")).toInt(), position) << intent;
    }
    EXPECT_EQ(ColorManagementSettings::StoredIntent(9), -1);
}

TEST_F(ColorManagementSettingsTest, MissingSwitchesKeepTheValuesInMemoryAndTheDocumentSwitchIsTheEnabledFlag) {
    for (bool inMemory : {false, true}) {
        ColorManagementSettings::SetEnabled(inMemory);
        ColorManagementSettings::SetSoftProofing(inMemory);
        ColorManagementSettings::Load();
        EXPECT_EQ(ColorManagementSettings::Enabled(), inMemory);
        EXPECT_EQ(ColorManagementSettings::SoftProofing(), inMemory);
    }
    Store(QStringLiteral("Enabled"), 0);
    Store(QStringLiteral("SoftProofing"), 5);
    ColorManagementSettings::Load();
    EXPECT_FALSE(IsColorManagementEnabled());
    EXPECT_TRUE(ColorManagementSettings::SoftProofing());

    SetColorManagementEnabled(true);
    ColorManagementSettings::Save();
    EXPECT_EQ(Stored(QStringLiteral("Enabled")).toInt(), 1);
    EXPECT_EQ(Stored(QStringLiteral("SoftProofing")).toInt(), 1);
}
