// The Digital Delivery screen offscreen: the columns shown, the two boxes'
// first state, their way to the controller and into the profile.
#include "delivery/QueueRow.h"
#include "delivery/QuenvarDigitalDelivery.h"
#include "delivery/DigitalDeliveryQueueModel.h"
#include "delivery/ui/QuenvarDigitalDeliveryFrame.h"
#include "delivery/ui/QuenvarDigitalDeliveryToolsDlg.h"
#include "delivery/ui/QuenvarDigitalDeliveryWindow.h"
#include "orders/engine/QuenvarSettings.h"

#include <QCheckBox>
#include <QDir>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

// The settings object is shared by the whole process, so it is put back to its defaults both
// before and after a test; otherwise one test's boxes would decide another's first state. The
// profile folder and the controller are members, so each test gets its own.
class DeliveryScreenTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(profile.isValid());
        // This has to come before anything opens a QSettings, because QSettings objects that exist
        // already keep their old path. It keeps the test away from the user's real profile.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, profile.path());
        ASSERT_TRUE(QDir(profile.path()).mkpath(QStringLiteral("Brevamont")));
        TheQuenvarSettings() = QuenvarSettings();
    }
    void TearDown() override { TheQuenvarSettings() = QuenvarSettings(); }

    QTemporaryDir profile;
    CQuenvarDigitalDelivery controller;
};

TEST_F(DeliveryScreenTest, TheTreeShowsNameStatusAndProgress) {
    QuenvarDigitalDeliveryFrame frame(controller.Model().get());
    EXPECT_EQ(frame.GetScreenMenuId(), 117);
    QTreeView* tree = frame.Window()->Tree();
    QList<int> shown;
    // The list is compared whole, so a column that wrongly becomes visible fails the test just as
    // a missing one does.
    for (int column = 0; column < DeliveryColumnCount; ++column) {
        if (!tree->isColumnHidden(column))
            shown << column;
    }
    EXPECT_EQ(shown, QList<int>({0, 3, 5, 6}));
}

TEST_F(DeliveryScreenTest, TheBoxesStartFromTheSettingsAndReachTheControllerAndTheProfile) {
    QuenvarDigitalDeliveryFrame frame(controller.Model().get());
    // A first start: orders are added, not processed.
    EXPECT_TRUE(frame.IsAutoAddChecked());
    EXPECT_FALSE(frame.IsProcessChecked());
    // Text-based SIGNAL and SLOT names are matched at run time, so a misspelt one shows up only in
    // the returned bool. ASSERT stops here, since the checks below mean nothing without the
    // connections.
    ASSERT_TRUE(frame.ConnectWindow(SIGNAL(enabledChanged(bool)), &controller, SLOT(enable(bool))));
    ASSERT_TRUE(frame.ConnectWindow(SIGNAL(autoAddChanged(bool)), &controller, SLOT(autoAddToQueue(bool))));
    // Connecting does not pass on a box's present state, so the controller is set by hand to match
    // the ticked box. The later check for false then proves that the change arrived.
    controller.autoAddToQueue(true);

    QuenvarDigitalDeliveryToolsDlg* tools = frame.Window()->Tools();
    // Both calls flip the box's first state; a setChecked that changes nothing would send no
    // signal.
    tools->ProcessBox()->setChecked(true);
    tools->AutoAddBox()->setChecked(false);
    EXPECT_TRUE(controller.IsEnabled());
    EXPECT_FALSE(controller.IsAutoAdd());

    SaveQuenvarSettings();
    // A second INI parser reads the file, so a mistake shared by the program's own save and load
    // cannot hide. Setting optionxform to str keeps the case of the keys, which configparser would
    // otherwise lower.
    const char* script = R"(
import configparser, sys
ini = configparser.ConfigParser(interpolation=None)
ini.optionxform = str
ini.read(sys.argv[1])
q = ini["Quenvar"]
print(q["DigitalDeliveryEnabled"] + "," + q["DigitalDeliveryAutoAdd"])
)";
    QProcess python;
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromUtf8(script),
                                             profile.filePath(QStringLiteral("Brevamont/Quenvar.ini"))});
    // False covers both a python3 that did not start and one still running after 30 seconds.
    ASSERT_TRUE(python.waitForFinished(30000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    EXPECT_EQ(python.readAllStandardOutput().trimmed(), "1,0");

    // The next start shows what was saved.
    TheQuenvarSettings() = QuenvarSettings();
    // The defaults just restored are the opposite of the saved 1,0, so the new frame can pass only
    // with values read from the file.
    LoadQuenvarSettings();
    QuenvarDigitalDeliveryFrame again(controller.Model().get());
    EXPECT_TRUE(again.IsProcessChecked());
    EXPECT_FALSE(again.IsAutoAddChecked());
}

} // namespace
