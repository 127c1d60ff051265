// The print output's default, before print output registers itself: the
// printer output with the profiles it is told, nothing kept in the profile.
#include "render/RenderDevices.h"
#include "render/tests/SettingsFixture.h"

#include <QFile>

namespace {
class PrintOutputDefault : public SettingsFixture {};
} // namespace

TEST_F(PrintOutputDefault, HoldsTheProfileOfEachOutputTypeAndKeepsNothing) {
    {
        QSettings settings(ProfileFile(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("Print/ToScript"), kOutputPdf);
        settings.setValue(QStringLiteral("Print/IcmProfile"), QStringLiteral("old.icc"));
        settings.setValue(QStringLiteral("Index Line/Height"), 30);
    }
    const std::shared_ptr<PrintOutput> output = CurrentPrintOutput();
    EXPECT_EQ(output->GetOutputType(), kOutputPrinter) << "the profile belongs to the print settings";
    EXPECT_TRUE(output->GetIcmProfile(kOutputBitmapFiles).isEmpty());
    for (const int type : {kOutputPrinter, kOutputPrintJobFile, kOutputBitmapFiles, kOutputBitmapDump, kOutputPdf}) {
        const QString name = QStringLiteral("profile-%1.icc").arg(type);
        EXPECT_TRUE(output->SetIcmProfile(type, name)) << type;
        EXPECT_EQ(output->GetIcmProfile(type), name) << type;
    }
    EXPECT_EQ(output->GetIcmProfile(), QStringLiteral("profile-0.icc"));
    EXPECT_EQ(output->GetAlign(), 1);
    EXPECT_EQ(output->GetIndexLineSettings().height, 12);
    const QSettings settings(ProfileFile(), QSettings::IniFormat);
    EXPECT_FALSE(settings.contains(QStringLiteral("Print/Printer/ICMProfile")));
    EXPECT_FALSE(settings.contains(QStringLiteral("Print/IcmProfileBitmap")));
    for (const int type : {kOutputPrinter, kOutputPrintJobFile, kOutputBitmapFiles, kOutputBitmapDump, kOutputPdf})
        output->SetIcmProfile(type, QString());
}

TEST_F(PrintOutputDefault, TheCurrentTypesProfileIsTheDevicesOutputProfile) {
    const std::shared_ptr<PrintOutput> output = CurrentPrintOutput();
    output->SetIcmProfile(QStringLiteral("sRGB.icc"));
    EXPECT_EQ(CurrentOutputProfile()->FullPath(), QStringLiteral("/usr/share/color/icc/sRGB.icc"));
    output->SetIcmProfile(QString());
}
