/*
 * Drives the setup dialog by setting texts in its fields and calling accept() or reject()
 * directly, then checks messages, focus, stored settings and the profile file. The fixture sends
 * the user's ini files to a temporary folder and resets the process-wide settings around each
 * test, so no test sees another's values. Fields are found by the object names the dialog's
 * constructor gives them, so the two have to change together. The last test follows the values
 * beyond the settings into the profile, which is written when the print settings are saved.
 */
#include "base/errors/ErrorReport.h"
#include "print/PrintSettings.h"
#include "print/backends/PrintToScript.h"
#include "print/backends/ScrCutter.h"
#include "print/ui/ScrCutterSetupDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class ScrCutterSetup : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_profile.isValid());
        // Affects only QSettings objects made afterwards, so it has to run before a test opens the
        // profile.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_profile.path());
        TheScrCutterSettings() = ScrCutterSettings();
    }
    void TearDown() override { TheScrCutterSettings() = ScrCutterSettings(); }

    // Gives null for a name the dialog does not use, and callers use the result unchecked, so a
    // misspelt name crashes the test.
    QLineEdit* Edit(ScrCutterSetupDialog& dialog, const char* name) {
        return dialog.findChild<QLineEdit*>(QString::fromLatin1(name));
    }
    QString ProfileFile() const { return m_profile.filePath(QStringLiteral("Brevamont/Quenvar.ini")); }

private:
    QTemporaryDir m_profile;
};

} // namespace

// Each check shows its message and keeps the dialog open on its field.
TEST_F(ScrCutterSetup, ChecksShowTheirMessagesAndFocusTheirFields) {
    // The first two rows miss a limit by one. In the third, next lies outside the range too, but
    // from is reported because its check comes first.
    const struct {
        const char *from, *to, *next;
        const char* message;
        const char* focus;
    } cases[] = {
            {"32766", "65530", "32767", "Batch number 'from' must be >= 32767", "batchFrom"},
            {"32767", "65531", "32767", "Batch number 'to' must be <= 65530", "batchTo"},
            {"40000", "35000", "40000", "Batch number 'from' must be < 'to'", "batchFrom"},
            {"32767", "40000", "32766", "'next' batch number be between 'from' - 'to' range", "batchNext"},
            {"32767", "40000", "x", "Please enter a positive integer.", "batchNext"},
    };
    for (const auto& c : cases) {
        // Made anew for each case, so the count of 1 below covers this case's message alone.
        ScopedReportCapture reports;
        ScrCutterSetupDialog dialog;
        // Shown so that isVisible() can tell afterwards whether accept() left it open.
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        Edit(dialog, "batchFrom")->setText(c.from);
        Edit(dialog, "batchTo")->setText(c.to);
        Edit(dialog, "batchNext")->setText(c.next);
        dialog.accept();
        EXPECT_TRUE(dialog.isVisible()) << c.message;
        ASSERT_EQ(1, reports.Count()) << c.message;
        EXPECT_EQ(QString::fromLatin1(c.message), reports.Reports()[0].text);
        ASSERT_NE(nullptr, dialog.focusWidget());
        EXPECT_EQ(QString::fromLatin1(c.focus), dialog.focusWidget()->objectName()) << c.message;
        // Still the starting value, even in the case where from was 40000: a refused dialog stores
        // nothing.
        EXPECT_EQ(32767, TheScrCutterSettings().BatchFrom);
    }
}

// OK stores the values, which reach the profile when the cutter goes;
// Cancel changes nothing; from equal to to is accepted.
TEST_F(ScrCutterSetup, OkStoresAndCancelKeeps) {
    // Registered first so that the print settings have a cutter, through which the save below
    // writes the values.
    RegisterPrintJobFileOutput();
    CPrint& print = CPrint::Instance();
    ASSERT_NE(nullptr, print.GetCutter());
    {
        ScrCutterSetupDialog dialog;
        Edit(dialog, "path")->setText("/srv/cut");
        Edit(dialog, "batchFrom")->setText("40000");
        Edit(dialog, "batchTo")->setText("40000");
        Edit(dialog, "batchNext")->setText("40000");
        dialog.findChild<QCheckBox*>("otherSide")->setChecked(true);
        Edit(dialog, "line2")->setText("@name");
        // The values are the same valid ones that are accepted below, so only the Cancel keeps
        // them from being stored.
        dialog.reject();
        EXPECT_EQ(QString(), TheScrCutterSettings().Path);
    }
    ScopedReportCapture reports;
    ScrCutterSetupDialog dialog;
    EXPECT_EQ(QStringLiteral("Print barcode on opposite side"), dialog.findChild<QCheckBox*>("otherSide")->text());
    Edit(dialog, "path")->setText("/srv/cut");
    Edit(dialog, "batchFrom")->setText("40000");
    Edit(dialog, "batchTo")->setText("40000");
    Edit(dialog, "batchNext")->setText("40000");
    dialog.findChild<QCheckBox*>("otherSide")->setChecked(true);
    Edit(dialog, "line2")->setText("@name");
    dialog.accept();
    EXPECT_EQ(0, reports.Count());
    EXPECT_EQ(QDialog::Accepted, dialog.result());
    EXPECT_EQ(QStringLiteral("/srv/cut"), TheScrCutterSettings().Path);
    // OK changes the settings in memory only; the file must not have the key yet.
    EXPECT_FALSE(QSettings(ProfileFile(), QSettings::IniFormat).contains("Print/Cutter/SCR/Path"));

    print.Save(); // the cutter goes and writes its settings
    QSettings stored(ProfileFile(), QSettings::IniFormat);
    EXPECT_EQ(QStringLiteral("/srv/cut"), stored.value("Print/Cutter/SCR/Path").toString());
    EXPECT_EQ(40000, stored.value("Print/Cutter/SCR/Batch From").toInt());
    EXPECT_EQ(40000, stored.value("Print/Cutter/SCR/Batch To").toInt());
    EXPECT_EQ(40000, stored.value("Print/Cutter/SCR/Batch Next").toInt());
    EXPECT_EQ(1, stored.value("Print/Cutter/SCR/Other Side").toInt());
    // The four lines are joined by three tabs. Only the second is filled, so one tab comes before
    // it and two after.
    EXPECT_EQ(QStringLiteral("\t@name\t\t"), stored.value("Print/Cutter/SCR/Lines").toString());
}
