#include "base/ui/Busy.h"
#include "tests/support/PrintQString.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QProgressDialog>

#include <gtest/gtest.h>

#include <vector>

namespace {

class BusyTest : public ::testing::Test {
protected:
    void SetUp() override {
        CBusyApp::SetMainWindow(&window);
        CBusyApp::SetGrayMenus([this](bool gray) { grayCalls.push_back(gray); });
    }
    void TearDown() override {
        CBusyApp::SetMainWindow(nullptr);
        CBusyApp::SetGrayMenus(nullptr);
    }

    QMainWindow window;
    std::vector<bool> grayCalls;
};

} // namespace

TEST_F(BusyTest, NestedLevelsStackTheirTextAndRestoreTheOuterRange) {
    {
        CBusyApp outer(QStringLiteral("A"), 1);
        QProgressDialog* dialog = CBusyApp::Dialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->labelText(), QStringLiteral("A"));
        EXPECT_EQ(dialog->minimumDuration(), 1000);
        EXPECT_EQ(dialog->maximum(), 0); // indeterminate until a percentage comes
        EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
        EXPECT_FALSE(dialog->autoClose());
        EXPECT_FALSE(dialog->autoReset());

        outer.SetPercent(40);
        EXPECT_EQ(dialog->maximum(), 100);
        EXPECT_EQ(dialog->value(), 40);
        {
            CBusyApp inner(QStringLiteral("B"));
            EXPECT_EQ(CBusyApp::Dialog(), dialog);
            EXPECT_EQ(CBusyApp::Level(), 2);
            EXPECT_EQ(dialog->labelText(), QStringLiteral("A\nB"));
            inner.SetPercent(70);
            outer.SetText(QStringLiteral("C")); // the innermost line, whoever asks
            EXPECT_EQ(dialog->labelText(), QStringLiteral("A\nC"));
            EXPECT_EQ(dialog->value(), 70);
        }
        EXPECT_EQ(dialog->labelText(), QStringLiteral("A"));
        EXPECT_EQ(dialog->minimum(), 0);
        EXPECT_EQ(dialog->maximum(), 100);
        EXPECT_EQ(dialog->value(), 40);
    }
    EXPECT_EQ(CBusyApp::Dialog(), nullptr);
    EXPECT_EQ(CBusyApp::Level(), 0);
}

TEST_F(BusyTest, MainWindowIsDisabledAndMenusGrayedWhileBusy) {
    EXPECT_TRUE(window.isEnabled());
    {
        CBusyApp outer(QStringLiteral("A"));
        EXPECT_FALSE(window.isEnabled());
        // The dialog is not a child of the disabled window.
        EXPECT_TRUE(CBusyApp::Dialog()->isEnabled());
        CBusyApp inner(QStringLiteral("B"));
        EXPECT_FALSE(window.isEnabled());
    }
    EXPECT_TRUE(window.isEnabled());
    EXPECT_EQ(grayCalls, (std::vector<bool>{true, false}));

    // A window that was disabled before stays disabled.
    window.setEnabled(false);
    { CBusyApp busy(QStringLiteral("A")); }
    EXPECT_FALSE(window.isEnabled());
}

TEST_F(BusyTest, CancelHidesTheDialogButKeepsTheBusyState) {
    CBusyApp busy(QStringLiteral("Compacting file ... please wait."));
    EXPECT_FALSE(busy.IsCancelled());
    CBusyApp::Dialog()->cancel();
    EXPECT_TRUE(busy.IsCancelled());
    EXPECT_FALSE(CBusyApp::Dialog()->isVisible());
    EXPECT_FALSE(window.isEnabled());
}

// Without a main window (the job database made at start-up) the dialog
// stands in the middle of the screen, not in its corner.
TEST(BusyWithoutWindowTest, TheDialogIsCentredOnTheScreen) {
    CBusyApp busy(QStringLiteral("Creating the job database"));
    QProgressDialog* dialog = CBusyApp::Dialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(QGuiApplication::primaryScreen(), nullptr);
    EXPECT_EQ(dialog->parentWidget()->geometry(), QGuiApplication::primaryScreen()->availableGeometry());
}

TEST(ProgressTest, BaseAcceptsEverythingAndNeverCancels) {
    CProgress progress;
    progress.SetText(QStringLiteral("x"));
    progress.SetPercent(50);
    EXPECT_FALSE(progress.IsCancelled());
    EXPECT_EQ(CBusyApp::Dialog(), nullptr);
}
