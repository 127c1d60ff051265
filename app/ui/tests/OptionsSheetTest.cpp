// The Options sheet on the offscreen platform, driven as the operator would.
#include "app/ui/OptionsEmailPage.h"
#include "app/ui/OptionsGeneralPage.h"
#include "app/ui/OptionsSheet.h"
#include "base/options/Options.h"
#include "base/ProgramEvents.h"
#include "base/SearchLists.h"
#include "base/ui/ModalDialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

void ClickOk(QDialog& sheet) {
    QTest::mouseClick(sheet.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
}

// Counts the option changes announced while it exists. It signs on in the constructor and off in
// the destructor, so the event source is not left with a pointer to a dead sink.
class OptionsChangeCount : public EventSink {
public:
    OptionsChangeCount() { ProgramEventSource().Advise(this); }
    ~OptionsChangeCount() override { ProgramEventSource().Unadvise(this); }
    long OnEvent(EventSource*, Event* event) override {
        count += EventIs<OptionsChange>(event) ? 1 : 0;
        return 0;
    }
    int count = 0;
};

// Options and template folders are shared by the whole process, so each test starts from default
// options and leaves both reset for the next.
class OptionsSheetTest : public testing::Test {
protected:
    void SetUp() override { GetOptions() = COptions(); }
    void TearDown() override {
        GetOptions() = COptions();
        SearchLists::SetWorkstationFolders(SearchKind::Templates, {});
    }
};

// 11 inches are 279.4 mm, shown as 279. Reading 279 back gives 279 / 25.4 = 10.984 inches, shown
// as 11.0 and stored as 10.98, so confirming in millimetres changes the stored size although no
// new one was typed.
TEST_F(OptionsSheetTest, MillimetresShowWholeAndReadBackToTheHundredth) {
    SheetOptions values;
    values.ViewSizeWidth = 11;
    values.ViewSizeHeight = 11;
    COptionsDlg sheet(nullptr, 0, values);
    COptionsGeneralPpg& page = *sheet.GeneralPage();
    EXPECT_EQ(page.HeightField()->text(), "11.0");
    // The width cannot be typed in this state, yet the unit buttons convert it as well.
    EXPECT_FALSE(page.WidthField()->isEnabled());

    QTest::mouseClick(page.Metric(), Qt::LeftButton);
    EXPECT_EQ(page.HeightField()->text(), "279");
    EXPECT_EQ(page.WidthField()->text(), "279");
    // Back to inches and to millimetres again: each step converts what is shown.
    QTest::mouseClick(page.Imperial(), Qt::LeftButton);
    EXPECT_EQ(page.HeightField()->text(), "11.0");
    QTest::mouseClick(page.Metric(), Qt::LeftButton);

    sheet.show();
    ClickOk(sheet);
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    EXPECT_TRUE(values.UseMetricUnits);
    EXPECT_DOUBLE_EQ(values.ViewSizeHeight, 10.98);
    EXPECT_DOUBLE_EQ(values.ViewSizeWidth, 10.98);
}

TEST_F(OptionsSheetTest, TheEmailPageSaysWhichJobsItsAddressesServe) {
    COptionsEmailPpg page;
    const QLabel* explanation = page.findChild<QLabel*>();
    ASSERT_NE(explanation, nullptr);
    EXPECT_EQ(explanation->text(), "These are the email From/BCC addresses used when sending digital delivery emails "
                                   "for jobs that are not uploaded to the Internet Ordering web site.");
}

TEST_F(OptionsSheetTest, AHeightEnteredInMillimetresComesBackAfterARestart) {
    QTemporaryDir profile;
    ASSERT_TRUE(profile.isValid());
    // User-scope INI settings opened from here on go to the temporary folder, which is deleted
    // together with profile.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, profile.path());
    for (const char* entered : {"250", "279", "1", "1000", "127"}) {
        SCOPED_TRACE(entered);
        COptions& options = GetOptions();
        options.UseMetricUnits = true;
        {
            COptionsDlg sheet(nullptr, 0, options);
            sheet.GeneralPage()->HeightField()->setText(QString::fromLatin1(entered));
            sheet.show();
            ClickOk(sheet);
            ASSERT_EQ(sheet.result(), QDialog::Accepted);
        }
        options.Save();
        // A new object has nothing from the sheet, so the height it shows must have come through
        // Save and Load.
        COptions restarted;
        restarted.Load();
        COptionsDlg sheet(nullptr, 0, restarted);
        EXPECT_EQ(sheet.GeneralPage()->HeightField()->text(), QString::fromLatin1(entered));
    }
}

// A refused size must hold back the whole sheet: the editor path typed along with it may not reach
// the values either. The last part enters 9.5 and finds both taken, the path still being the one
// typed in the loop.
TEST_F(OptionsSheetTest, OkWithASizeNotAboveZeroStaysOpenWithTheFocusOnIt) {
    SheetOptions values;
    values.EditImageEXE = QStringLiteral("/usr/bin/gimp");
    COptionsDlg sheet(nullptr, 1, values); // opens on the Email page
    sheet.show();
    COptionsGeneralPpg& page = *sheet.GeneralPage();
    for (const char* entered : {"0", "-2", "abc"}) {
        SCOPED_TRACE(entered);
        page.HeightField()->setText(QString::fromLatin1(entered));
        page.EditorField()->setText(QStringLiteral("/usr/bin/krita"));
        ClickOk(sheet);
        EXPECT_TRUE(sheet.isVisible());
        EXPECT_NE(sheet.result(), QDialog::Accepted);
        // The sheet opened on the Email page, so the focus has to be brought over to the General
        // page's field.
        EXPECT_EQ(sheet.focusWidget(), page.HeightField());
        EXPECT_EQ(values.ViewSizeHeight, 11.0);
        EXPECT_EQ(values.EditImageEXE, "/usr/bin/gimp");
    }
    page.HeightField()->setText(QStringLiteral("9.5"));
    ClickOk(sheet);
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(values.ViewSizeHeight, 9.5);
    EXPECT_EQ(values.EditImageEXE, "/usr/bin/krita");
}

TEST_F(OptionsSheetTest, ConfirmingTakesTheValuesRescansChangedTemplateFoldersAndSaysSoOnce) {
    RegisterOptionsSheet();
    ScopedAnsweredModalDialogs answered;
    int rescans = 0;
    // The handler refers to the local counter, so the previous one has to be put back before the
    // test returns.
    const TemplateFoldersChangedHandler previous = SetTemplateFoldersChangedHandler([&rescans] { ++rescans; });
    OptionsChangeCount changes;
    SearchLists::SetWorkstationFolders(SearchKind::Templates, {QStringLiteral("/templates/school")});

    // While the sheet is open, act on it as the operator (or another part of
    // the program) would, then close it.
    const auto whileOpen = [](std::function<void(COptionsDlg&)> act) {
        // RunDialog blocks until the sheet closes, so the action is queued before each call and
        // runs from the sheet's own event loop.
        QTimer::singleShot(0, [act] {
            auto* sheet = qobject_cast<COptionsDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(sheet, nullptr);
            act(*sheet);
        });
    };

    whileOpen([](COptionsDlg& sheet) {
        sheet.GeneralPage()->EditorField()->setText(QStringLiteral("/usr/bin/gimp"));
        sheet.EmailPage()->FromAddressField()->setText(QStringLiteral("lab@example.com"));
        // The folders change while the sheet is open, from school to sports; confirming must
        // notice this and rescan once.
        SearchLists::SetWorkstationFolders(SearchKind::Templates, {QStringLiteral("/templates/sports")});
        ClickOk(sheet);
    });
    EXPECT_TRUE(GetOptions().RunDialog(nullptr, 0));
    EXPECT_EQ(GetOptions().EditImageEXE, "/usr/bin/gimp");
    EXPECT_EQ(GetOptions().EmailFromAddress, "lab@example.com");
    EXPECT_EQ(rescans, 1);
    EXPECT_EQ(changes.count, 1);

    // The same folders in other letters are the same folders.
    whileOpen([](COptionsDlg& sheet) {
        SearchLists::SetWorkstationFolders(SearchKind::Templates, {QStringLiteral("/Templates/Sports")});
        ClickOk(sheet);
    });
    EXPECT_TRUE(GetOptions().RunDialog(nullptr, 0));
    EXPECT_EQ(rescans, 1);
    // Confirming still announces the options, so this count rises to 2 while the rescans stay at
    // 1.
    EXPECT_EQ(changes.count, 2);

    // Cancel changes nothing and says nothing.
    whileOpen([](COptionsDlg& sheet) {
        sheet.GeneralPage()->EditorField()->setText(QStringLiteral("/usr/bin/krita"));
        sheet.reject();
    });
    EXPECT_FALSE(GetOptions().RunDialog(nullptr, 0));
    EXPECT_EQ(GetOptions().EditImageEXE, "/usr/bin/gimp");
    EXPECT_EQ(changes.count, 2);
    SetTemplateFoldersChangedHandler(previous);
}

} // namespace
