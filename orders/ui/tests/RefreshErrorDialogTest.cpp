// The refresh warning window behind its hook, over a main window.
#include "orders/ui/RefreshErrorDialog.h"

#include "base/Globals.h"
#include "base/options/Options.h"
#include "base/ProgramEvents.h"
#include "base/sql/ServerUnreachable.h"
#include "document/job/shell/FrameTitle.h"
#include "orders/engine/RefreshErrorReporter.h"
#include "orders/portal/RefreshWarning.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Finds the warning window among the children of the frame, and checks that repeated warnings have
// not made a second one. For an empty list value(0) gives a null pointer, so the callers can test
// for "no window yet".
CQuenvarRefreshErrorDlg* TheWindow(QWidget& frame) {
    const auto windows = frame.findChildren<CQuenvarRefreshErrorDlg*>();
    EXPECT_LE(windows.size(), 1);
    return windows.value(0);
}

// Follows one window through its life: no window without a main window, made by the first warning,
// hidden and emptied by HideRefreshWarning, then shown again by the next warning.
TEST(RefreshErrorDialogTest, TheFirstFailureMakesTheWindowAndACleanRefreshHidesIt) {
    RegisterRefreshErrorDialog();
    // Without a main window nothing shows.
    ShowRefreshWarning(QStringLiteral("lost"), QStringLiteral("details"));

    QMainWindow frame;
    frame.setWindowTitle(QStringLiteral("Quenvar - Spring"));
    frame.resize(800, 600);
    SetMainFrame(&frame);
    // The warning given before the frame was set is dropped, not kept back: setting the frame
    // brings up no window.
    ASSERT_EQ(TheWindow(frame), nullptr);

    ShowRefreshWarning(QStringLiteral("A problem has occurred."),
                       QStringLiteral("HTTP 401 - Unauthorized\r\n\r\nSign in"));
    CQuenvarRefreshErrorDlg* window = TheWindow(frame);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    // The window must not block the main window, because the refresh that can hide it again goes
    // on behind it.
    EXPECT_FALSE(window->isModal());
    // The caption is the frame's own title with " Warning" added, so the frame needs its title
    // before the warning is shown.
    EXPECT_EQ(window->windowTitle(), "Quenvar - Spring Warning");
    EXPECT_EQ(window->Message(), "A problem has occurred.");
    // The two CR LF pairs of the text come back as two plain line feeds.
    EXPECT_EQ(window->Details(), "HTTP 401 - Unauthorized\n\nSign in");

    const DialogBaseUnits base = SystemDialogBaseUnits();
    // The expected size goes through the same dialog unit helpers as the font-dependent layout, so
    // the check holds for whatever system font the test runs with.
    EXPECT_EQ(window->size(), QSize(HorizontalPixels(base, 3150), VerticalPixels(base, 1100)));
    const auto* icon = window->findChild<QLabel*>(QStringLiteral("icon"));
    ASSERT_NE(icon, nullptr);
    EXPECT_FALSE(icon->pixmap(Qt::ReturnByValue).isNull());
    const auto* details = window->findChild<QPlainTextEdit*>(QStringLiteral("details"));
    ASSERT_NE(details, nullptr);
    EXPECT_TRUE(details->isReadOnly());
    EXPECT_EQ(details->lineWrapMode(), QPlainTextEdit::NoWrap);

    // Hiding keeps the window object alive, so the pointer can still be asked for its texts, which
    // must both be empty.
    HideRefreshWarning();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(window->Message().isEmpty());
    EXPECT_TRUE(window->Details().isEmpty());

    // The same window comes back for the next failure.
    ShowRefreshWarning(QStringLiteral("Again."), QString());
    EXPECT_EQ(TheWindow(frame), window);
    EXPECT_TRUE(window->isVisible());
    // The frame is a local object; the program-wide pointer to it has to go before it is
    // destroyed, or the next test would meet a dangling frame.
    SetMainFrame(nullptr);
}

// Covers the two other ways the window goes away: the operator's click on OK, and an idle pass
// after background refresh was switched off.
TEST(RefreshErrorDialogTest, OkClosesItAndSwitchingBackgroundRefreshOffDoes) {
    RegisterRefreshErrorDialog();
    QMainWindow frame;
    SetMainFrame(&frame);
    COptions& options = GetOptions();
    // The options are shared by the whole program, so the value found here is put back at the end
    // of the test.
    const bool refresh = options.YxoPortalEnableRefresh;
    // Fires the idle event by hand, as no event loop runs here. The window looks at the refresh
    // option during such a pass, not at the moment the option changes.
    const auto idlePass = [] {
        IdleTimeEvent idle;
        ProgramEventSource().Fire(idle);
    };

    options.YxoPortalEnableRefresh = true;
    ShowRefreshWarning(QStringLiteral("A problem has occurred."), QStringLiteral("details"));
    CQuenvarRefreshErrorDlg* window = TheWindow(frame);
    ASSERT_NE(window, nullptr);
    // A command failing for the same reason brings it forward while it shows.
    EXPECT_TRUE(RaiseRefreshWarning());
    QTest::mouseClick(window->OkButton(), Qt::LeftButton);
    EXPECT_FALSE(window->isVisible());
    // Once the window is closed there is nothing to raise, and the false result tells the caller
    // so.
    EXPECT_FALSE(RaiseRefreshWarning());

    ShowRefreshWarning(QStringLiteral("Again."), QString());
    idlePass();
    EXPECT_TRUE(window->isVisible()) << "refresh still on";
    // Changing the option alone does nothing yet; the idle pass that follows hides the window and
    // clears its message.
    options.YxoPortalEnableRefresh = false;
    idlePass();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(window->Message().isEmpty());

    // A refresh asked for while background refresh is off shows its failure.
    ShowRefreshWarning(QStringLiteral("By hand."), QString());
    // The option was already off when this warning came, so the pass leaves it alone. What closes
    // the window is the change from on to off, not the off state itself.
    idlePass();
    EXPECT_TRUE(window->isVisible());

    options.YxoPortalEnableRefresh = refresh;
    HideRefreshWarning();
    SetMainFrame(nullptr);
}

// Every message the window is made for, the longest included, is read whole
// above the details in the fonts a desktop gives: its last line is neither
// cut off nor under the details box, which keeps its own height below it.
TEST(RefreshErrorDialogTest, TheWholeMessageShowsAboveTheDetails) {
    RegisterRefreshErrorDialog();
    QMainWindow frame;
    SetMainFrame(&frame);
    // Each round below changes the font of the whole application, so the first one is kept to be
    // restored after the loops.
    const QFont applicationFont = QApplication::font();
    const QString query = QStringLiteral(
            "A problem has occurred retrieving orders from the database. The list may be incomplete.\n\nThis error "
            "will disappear automatically once the list of orders has been successfully refreshed.");
    // Two fixed texts and two taken from the code that produces them, so a longer wording there is
    // measured here as well.
    const QString messages[] = {QStringLiteral("A problem has occurred."), RefreshErrorReporter::FetchMessage(), query,
                                sql::ServerUnreachable(2002, "gone", "").OperatorText()};
    const struct {
        const char* family;
        int points;
    } fonts[] = {{"DejaVu Sans", 9}, {"DejaVu Sans", 11}, {"DejaVu Serif", 10}, {"Liberation Sans", 13}};
    // Four fonts with four messages give sixteen windows, each built anew under its own font.
    for (const auto& font : fonts) {
        QApplication::setFont(QFont(QString::fromLatin1(font.family), font.points));
        for (const QString& message : messages) {
            SCOPED_TRACE(font.family + (" " + std::to_string(font.points)) + ": " + message.toStdString());
            ShowRefreshWarning(message, QStringLiteral("HTTP 500 - Internal Server Error\n\nThe details"));
            CQuenvarRefreshErrorDlg* window = TheWindow(frame);
            ASSERT_NE(window, nullptr);
            const auto* label = window->findChild<QLabel*>(QStringLiteral("message"));
            const auto* details = window->findChild<QPlainTextEdit*>(QStringLiteral("details"));
            ASSERT_NE(label, nullptr);
            ASSERT_NE(details, nullptr);
            // heightForWidth tells how tall the wrapped text is at the width the label really got.
            // If that is more than the label's height, the last line is cut off.
            EXPECT_LE(label->heightForWidth(label->width()), label->height());
            EXPECT_LE(label->geometry().bottom(), details->geometry().top());
            EXPECT_TRUE(window->rect().contains(details->geometry()));
            // A long message may not take its room from the details box, which must keep at least
            // 480 units of height, converted with the font in use.
            EXPECT_GE(details->height(), VerticalPixels(SystemDialogBaseUnits(), 480));
            HideRefreshWarning();
            delete window; // the next font's window measures its own units
        }
    }
    QApplication::setFont(applicationFont);
    SetMainFrame(nullptr);
}

} // namespace
