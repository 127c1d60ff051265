// The print output's default, before print output exists: the profile of
// each output type kept under the print settings' own keys.
#include "render/RenderDevices.h"
#include "render/tests/SettingsFixture.h"

namespace {
class PrintOutputDefault : public SettingsFixture {};
} // namespace

TEST_F(PrintOutputDefault, KeepsTheProfileOfEachOutputTypeUnderItsKey) {
    {
        QSettings settings(ProfileFile(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("Print/IcmProfile"), QStringLiteral("old.icc"));
    }
    const std::shared_ptr<PrintOutput> output = CurrentPrintOutput();
    EXPECT_EQ(output->GetIcmProfile(kOutputBitmapFiles), QStringLiteral("old.icc")) << "the older key is the default";
    struct Case {
        int type;
        const char* key;
    };
    const Case cases[] = {{kOutputPrinter, "Print/Printer/ICMProfile"},
                          {kOutputPrintJobFile, "Print/IcmProfileWQD"},
                          {kOutputBitmapFiles, "Print/IcmProfileBitmap"},
                          {kOutputPdf, "Print/IcmProfilePDF"}};
    for (const Case& c : cases) {
        const QString name = QStringLiteral("profile-%1.icc").arg(c.type);
        EXPECT_TRUE(output->SetIcmProfile(c.type, name)) << c.key;
        EXPECT_EQ(output->GetIcmProfile(c.type), name) << c.key;
        QSettings settings(ProfileFile(), QSettings::IniFormat);
        EXPECT_EQ(settings.value(QString::fromLatin1(c.key)).toString(), name) << c.key;
    }
    EXPECT_FALSE(output->SetIcmProfile(kOutputBitmapDump, QStringLiteral("plugin.icc")));
    EXPECT_TRUE(output->GetIcmProfile(kOutputBitmapDump).isEmpty()) << "no plug-in before print output exists";
    output->SetIcmProfile(kOutputPrinter, QString());
    QSettings settings(ProfileFile(), QSettings::IniFormat);
    EXPECT_FALSE(settings.contains(QStringLiteral("Print/Printer/ICMProfile")));
}

TEST_F(PrintOutputDefault, TheCurrentTypesProfileIsTheDevicesOutputProfile) {
    {
        QSettings settings(ProfileFile(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("Print/ToScript"), kOutputPdf);
        settings.setValue(QStringLiteral("Print/IcmProfilePDF"), QStringLiteral("sRGB.icc"));
        settings.setValue(QStringLiteral("Index Line/Position"), 7);
        settings.setValue(QStringLiteral("Index Line/Align"), 2);
    }
    EXPECT_EQ(CurrentPrintOutput()->GetOutputType(), kOutputPdf);
    EXPECT_EQ(CurrentOutputProfile()->FullPath(), QStringLiteral("/usr/share/color/icc/sRGB.icc"));
    EXPECT_EQ(CurrentPrintOutput()->GetAlign(), 1);
    const IndexLineSettings line = CurrentPrintOutput()->GetIndexLineSettings();
    EXPECT_EQ(line.position, 0);
    EXPECT_EQ(line.align, 2);
    EXPECT_EQ(line.height, 12);
}
