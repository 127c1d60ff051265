// The colour-management dialog offscreen: the Printer page lists the
// installed printer, colour-space and display profiles (for bitmap files
// those of RGB data) with the texts LittleCMS reads from them, told apart
// where they repeat, then a separator and "Load..."; Enable without
// a profile and a picture named ".icc" are refused with their messages; a
// profile the print output cannot store changes nothing.
#include "render/ui/ColorManagementDialog.h"

#include "base/errors/ErrorReport.h"
#include "render/colour/ColorManagementSettings.h"
#include "render/PrintOutput.h"
#include "render/colour/ProfilePaths.h"
#include "render/ui/BrowseForColorProfile.h"
#include "render/ui/PrinterProfilePage.h"
#include "render/tests/ChosenPrintOutput.h"
#include "render/tests/LittleCmsTexts.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QSettings>
#include <QTemporaryDir>
#include <QAbstractItemView>
#include <QScreen>
#include <QScrollBar>

#include <algorithm>

namespace {

// Bitmap-file output whose profile starts unset.
class BitmapOutput : public fixtures::ChosenPrintOutput {
public:
    // The output starts without a profile, so a dialog opened on it has nothing chosen until a
    // test picks one.
    BitmapOutput() : ChosenPrintOutput(QString()) {}
    int GetOutputType() override { return kOutputBitmapFiles; }
};

// Gives each test a print output of its own, colour management switched off and settings kept in a
// temporary directory. A test that needs another output replaces it before it builds the dialog.
class ColorManagementDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_profile.isValid());
        // User-scope INI settings go to the temporary directory, so a run leaves the real ones
        // alone. Qt applies the path only to QSettings objects made afterwards, so it is set
        // before the settings are touched.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_profile.path());
        SetPrintOutput(std::make_shared<BitmapOutput>());
        ColorManagementSettings::SetEnabled(false);
    }
    void TearDown() override {
        ColorManagementSettings::SetEnabled(false);
        // The settings are static and outlive the test. SetUp does not set the intent, and the
        // last test expects it to be perceptual, so it is put back here.
        ColorManagementSettings::SetIntent(kIntentPerceptual);
        SetPrintOutput(nullptr);
    }

    QTemporaryDir m_profile;
};

// The description LittleCMS reads from a profile the page offers; empty
// for any other.
QString OfferedDescription(const QString& path) {
    QFile file(path);
    fixtures::OfferedTexts texts;
    // A file that cannot be read and one the page would leave out both answer with an empty
    // string. A profile that is offered but has no description therefore answers "(none)", or it
    // would be dropped from the expected list.
    if (!file.open(QIODevice::ReadOnly) || !fixtures::ReadOfferedTexts(file.readAll(), texts, true))
        return QString();
    return texts.desc.isEmpty() ? QStringLiteral("(none)") : texts.desc;
}

TEST_F(ColorManagementDialogTest, ListsTheInstalledProfilesThenLoad) {
    CColorManagementDlg dialog;
    const std::vector<PrinterProfileEntry>& entries = dialog.Printer()->Entries();
    // The checks below read the last two entries, so a shorter list must stop the test here. Three
    // means at least one profile besides the separator and "Load...".
    ASSERT_GE(entries.size(), 3u);
    EXPECT_EQ(entries.back().desc, QStringLiteral("Load..."));
    EXPECT_TRUE(entries[entries.size() - 2].name.isEmpty() && entries[entries.size() - 2].desc.isEmpty());

    QStringList expected;
    for (const QString& name : EnumColorProfileNames()) {
        // MakeColorDirAbsolute changes its argument, so it gets a copy; the list is compared by
        // the name as enumerated.
        QString path = name;
        MakeColorDirAbsolute(path);
        const QString description = OfferedDescription(path);
        if (!description.isEmpty())
            expected << name + QLatin1Char('|') + description;
    }
    QStringList listed;
    // Written as i + 2 < size() because size() is unsigned and size() - 2 would wrap on a short
    // list. The last two entries are the separator and "Load...".
    for (std::size_t i = 0; i + 2 < entries.size(); ++i)
        listed << entries[i].name + QLatin1Char('|') +
                          (entries[i].desc.isEmpty() ? QStringLiteral("(none)") : entries[i].desc.toLatin1());
    EXPECT_GT(listed.size(), 20) << "icc-profiles-free and colord-data are installed";
    // Joined in order, the strings also fix the sequence of the list: it must follow
    // EnumColorProfileNames. A missing, extra or moved profile shows in the message.
    EXPECT_EQ(listed.join(QLatin1Char('\n')).toStdString(), expected.join(QLatin1Char('\n')).toStdString());
    // One combo row for each entry, the separator included, so a row number is also an index into
    // Entries().
    EXPECT_EQ(dialog.Printer()->ProfileList()->count(), int(entries.size()));
}

TEST_F(ColorManagementDialogTest, BitmapProfilesAreToldApartInAListThatFits) {
    CColorManagementDlg dialog;
    // The dialog has to be on screen before the popup can open and the widths below mean anything.
    dialog.show();
    QComboBox& list = *dialog.Printer()->ProfileList();
    const std::vector<PrinterProfileEntry>& entries = dialog.Printer()->Entries();
    QStringList shown;
    int repeated = 0;
    for (std::size_t i = 0; i + 2 < entries.size(); ++i) {
        const QString text = list.itemText(int(i));
        shown << text;
        // The count includes the entry itself, so 1 means that its description is unique.
        const auto same = std::count_if(entries.begin(), entries.end(), [&](const PrinterProfileEntry& other) {
            return other.desc == entries[i].desc;
        });
        if (same > 1) {
            ++repeated;
            // For example, "sRGB" read from both a.icc and b.icc is shown as "sRGB (a.icc)" and
            // "sRGB (b.icc)".
            EXPECT_EQ(text, entries[i].desc + QStringLiteral(" (") + entries[i].name + QLatin1Char(')'));
        } else {
            EXPECT_EQ(text, entries[i].desc.isEmpty() ? entries[i].name : entries[i].desc);
        }
    }
    // Without a repeated description on the machine the branch above would never run and the test
    // would prove little.
    EXPECT_GT(repeated, 0) << "the installed sRGB profiles share their description";
    QStringList distinct = shown;
    distinct.removeDuplicates();
    EXPECT_EQ(distinct.size(), shown.size());

    // The open list shows a screenful at most and scrolls for the rest.
    list.showPopup();
    const QAbstractItemView& view = *list.view();
    // One row more than maxVisibleItems leaves room for the frame: with 10 rows of 20 pixels the
    // popup may be 220 high.
    EXPECT_LE(view.window()->height(), view.sizeHintForRow(0) * (list.maxVisibleItems() + 1));
    EXPECT_TRUE(view.verticalScrollBar()->isVisible());
    EXPECT_LE(list.width(), dialog.screen()->availableGeometry().width() / 2);
    list.hidePopup();
}

TEST_F(ColorManagementDialogTest, EnableNeedsAProfileAndAPictureIsNoProfile) {
    // Made before the dialog so that it catches every message; its count runs on through the test,
    // first 1, then 2.
    ScopedReportCapture reports;
    CColorManagementDlg dialog;
    EXPECT_TRUE(dialog.Printer()->ChosenProfile().isEmpty());
    dialog.Basics()->EnableBox()->setChecked(true);
    EXPECT_FALSE(dialog.ApplySettings());
    ASSERT_EQ(reports.Count(), 1);
    EXPECT_EQ(reports.Reports().at(0).text,
              QStringLiteral("A printer profile is required when color management is enabled."));
    // The box is ticked but the setting is still off: a refused ApplySettings must not write it.
    EXPECT_FALSE(ColorManagementSettings::Enabled());

    // A picture renamed ".icc", chosen through "Load...": refused, nothing chosen.
    QTemporaryDir dir;
    const QString fake = dir.filePath(QStringLiteral("picture.icc"));
    // The format is named because Qt would otherwise guess it from the suffix, and ".icc" is no
    // picture format.
    QImage(8, 8, QImage::Format_RGB32).save(fake, "PNG");
    // Stands in for the file dialog and answers as if the user had picked the file. The lambda
    // refers to the local `fake`, so the previous browser must be put back before this test ends.
    const ColorProfileBrowser previous = ColorProfileBrowsers().Set([&](QString& name, QWidget*) {
        name = fake;
        return true;
    });
    QComboBox* list = dialog.Printer()->ProfileList();
    // "Load..." is the last row; choosing it calls the browser at once, within setCurrentIndex, so
    // the browser can be restored on the next line.
    list->setCurrentIndex(list->count() - 1);
    ColorProfileBrowsers().Set(previous);
    ASSERT_EQ(reports.Count(), 2);
    EXPECT_EQ(reports.Reports().at(1).text, QStringLiteral("Sorry, that is not a valid ICC color profile."));
    EXPECT_TRUE(dialog.Printer()->ChosenProfile().isEmpty());

    // A real one is taken and stored for the output.
    dialog.Printer()->SelectProfile(QStringLiteral("sRGB.icc"), true, false);
    // The Enable box is still ticked from the refused attempt, so only the profile has changed.
    EXPECT_TRUE(dialog.ApplySettings());
    EXPECT_TRUE(ColorManagementSettings::Enabled());
    EXPECT_EQ(CurrentPrintOutput()->GetIcmProfile(kOutputBitmapFiles), QStringLiteral("sRGB.icc"));

    // Off, an empty profile is accepted.
    dialog.Basics()->EnableBox()->setChecked(false);
    dialog.Printer()->ProfileList()->setCurrentIndex(-1);
    EXPECT_TRUE(dialog.ApplySettings());
    EXPECT_FALSE(ColorManagementSettings::Enabled());
}

// A print output that cannot store a profile.
class RefusingOutput : public fixtures::ChosenPrintOutput {
public:
    // Starts with a valid profile, so the dialog gets past the check for a missing one and fails
    // only at storing.
    RefusingOutput() : ChosenPrintOutput(QStringLiteral("sRGB.icc")) {}
    bool SetIcmProfile(int, const QString&) override { return false; }
};

TEST_F(ColorManagementDialogTest, AProfileThatCannotBeStoredChangesNothing) {
    // Replaces the output from SetUp before the dialog is built, as the dialog takes its current
    // profile from it.
    SetPrintOutput(std::make_shared<RefusingOutput>());
    ScopedReportCapture reports;
    CColorManagementDlg dialog;
    EXPECT_EQ(dialog.Printer()->ChosenProfile(), QStringLiteral("sRGB.icc"));
    dialog.Basics()->EnableBox()->setChecked(true);
    dialog.Basics()->IntentList()->setCurrentIndex(2); // relative colorimetric
    dialog.accept();
    // Rejected is also the result of a dialog that was never closed, so this shows that accept()
    // returned without finishing.
    EXPECT_EQ(dialog.result(), QDialog::Rejected) << "the dialog stays open";
    EXPECT_EQ(reports.Count(), 1);
    EXPECT_FALSE(ColorManagementSettings::Enabled());
    // Neither the ticked box nor the chosen intent may reach the settings when storing the profile
    // fails.
    EXPECT_EQ(ColorManagementSettings::Intent(), kIntentPerceptual);
}

} // namespace
