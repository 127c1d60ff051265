// The main window with the Orders screen of the start-up's factory: menu
// 115, the one engine that the screens show and Print walks, and the print
// driver's switch of the queue's timed refresh.
#include "app/MainFrame.h"
#include "app/ScreenFactories.h"
#include "app/Startup.h"
#include "base/options/ProfileSection.h"
#include "controls/frames/ProfileSplitter.h"
#include "orders/ui/screen/QuenvarPreviewView.h"
#include "controls/frames/AlphaToolBar.h"
#include "document/TheDocument.h"
#include "document/job/references/JobSelectDialog.h"
#include "document/queues/QueueStatisticsDialog.h"
#include "orders/engine/Quenvar.h"
#include "orders/ui/screen/QuenvarFrame.h"
#include "orders/ui/screen/QuenvarQueueView.h"
#include "orders/ui/tools/QuenvarToolsDlg.h"
#include "print/PrintEngine.h"
#include "print/PrintWindow.h"

#include <QAction>
#include <QDockWidget>
#include <QRadioButton>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

class OrdersScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        StartupServices().RegisterFactories();
        window = std::make_unique<WorkstationFrame>(document);
    }
    void TearDown() override {
        window.reset();
        TheScreenFactories() = StandInScreenFactories();
    }
    CQuenvarFrame* Orders() const { return dynamic_cast<CQuenvarFrame*>(window->Screen(ScreenOrders)); }
    // Compares the texts exactly, with their "&" marks, and looks only at the direct entries of
    // the named menu, not into submenus. A missing item gives null, so callers that are to report
    // it have to check before they use the result.
    QAction* Item(const QString& menu, const QString& text) const {
        for (QAction* title : window->menuBar()->actions())
            if (title->text() == menu)
                for (QAction* item : title->menu()->actions())
                    if (item->text() == text)
                        return item;
        return nullptr;
    }

    // Members are destroyed in reverse order, so the document, declared first, outlives the window
    // built on it.
    CTheDocument document{std::shared_ptr<CTheDocumentImpl>()};
    std::unique_ptr<WorkstationFrame> window;
};

TEST_F(OrdersScreenTest, TheMenusAreThoseOfTheOrdersScreen) {
    ASSERT_NE(Orders(), nullptr);
    QStringList titles;
    for (QAction* title : window->menuBar()->actions())
        titles << title->text();
    EXPECT_EQ(titles, QStringList({"&File", "&Edit", "&View", "&Subjects", "&Tools", "&Mode", "&Help"}));
    struct Case {
        const char* menu;
        const char* text;
        const char* key;
    };
    // An empty key stands for no shortcut: it gives an empty QKeySequence, which equals that of an
    // action without one.
    for (const Case& c :
         {Case{"&File", "&Open specific job ...", "Ctrl+O"}, Case{"&File", "Close open job", "Ctrl+Shift+O"},
          Case{"&File", "&Identify order entities ...", "Ctrl+I"}, Case{"&File", "&Open job...", ""},
          Case{"&File", "&Delete job", ""}, Case{"&Edit", "&Edit image ...", "Ctrl+E"},
          Case{"&Edit", "&Notes read", "Ctrl+Shift+N"}, Case{"&Edit", "Resend &digital email", "Ctrl+Shift+D"},
          Case{"&Edit", "Remove order", "Ctrl+Shift+Z"}, Case{"&View", "&Refresh", "Ctrl+R"},
          Case{"&View", "&Sort", "Ctrl+J"}}) {
        QAction* item = Item(c.menu, c.text);
        ASSERT_NE(item, nullptr) << c.text;
        EXPECT_EQ(item->shortcut(), QKeySequence(QString::fromLatin1(c.key))) << c.text;
    }
    // The toolbar: Edit image, Export orders, Print and Background printing.
    QList<int> buttons;
    // Separators are written as 0, so one list comparison covers the buttons, their order and the
    // place of the gap.
    for (QAction* action : Orders()->ToolBar()->actions())
        buttons << (action->isSeparator() ? 0 : action->data().toInt());
    EXPECT_EQ(buttons, QList<int>({33003, 35406, 0, 32822, 32847}));
    // Refresh and Sort are always there; the queue statistics need a job.
    document.Commands().UpdateActions();
    EXPECT_TRUE(Item("&View", "&Refresh")->isEnabled());
    EXPECT_TRUE(Item("&View", "&Sort")->isEnabled());
    QAction* statistics = Item("&Tools", "View &queue statistics ...");
    ASSERT_NE(statistics, nullptr);
    EXPECT_EQ(statistics->data().toInt(), ID_QUEUE_STATISTICS);
    EXPECT_FALSE(statistics->isEnabled());
}

// Ctrl+O and Ctrl+Shift+O act as the tools bar's "Specific" and "All".
TEST_F(OrdersScreenTest, TheJobKeysActAsTheToolsBarsChoices) {
    ASSERT_NE(Orders(), nullptr);
    CQuenvarToolsDlg* bar = Orders()->ToolsBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(Orders()->ToolsDock()->isAncestorOf(bar));
    QStringList titles;
    // A runner takes the place of the modal dialog, which would wait for a user. It notes the
    // title and answers with job 7; the earlier runner comes back as the return value and is
    // restored at the end.
    const JobSelectDialogRunner previous =
            SetJobSelectDialog([&titles](const JobSelectRequest& request, JobSelectResult& result) {
                titles << request.title;
                result.name = QStringLiteral("Spring");
                result.jobId = 7;
                return true;
            });
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // Qt ignores the shortcut of a disabled action, so the enabled states are brought up to date
    // before each key.
    document.Commands().UpdateActions();
    QTest::keyClick(window.get(), Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(titles, QStringList{"Job orders"});
    // The dialog's answer, 7, has become the engine's job filter, and the radio button follows.
    // Ctrl+Shift+O later sets the filter to 0, which means all jobs, without asking for a title
    // again.
    EXPECT_EQ(window->Engine().GetJobFilter(), 7u);
    EXPECT_TRUE(bar->JobsRadio(CQuenvarToolsDlg::JobsSpecific)->isChecked());
    document.Commands().UpdateActions();
    QTest::keyClick(window.get(), Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(window->Engine().GetJobFilter(), 0u);
    EXPECT_TRUE(bar->JobsRadio(CQuenvarToolsDlg::JobsAll)->isChecked());
    SetJobSelectDialog(previous);
}

// Without stored sizes the queue takes 70 % of the height and the previews
// share the lower row equally.
TEST_F(OrdersScreenTest, WithoutStoredSizesTheQueueTakesSeventyPerCent) {
    ProfileSection split(QStringLiteral("Main Frame\\Split\\"));
    for (const char* key : {"Row0 Size", "Row0 Minumum", "Row1 Size", "Row1 Minumum"})
        split.Remove(QString::fromLatin1(key));
    // The window from SetUp was built before the stored sizes were removed, so a new one is
    // needed. The reset comes first because the assignment alone would construct the new window
    // while the old one still exists.
    window.reset();
    window = std::make_unique<WorkstationFrame>(document);
    window->resize(1000, 800);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // Lets the events still pending after the window appeared, such as layout changes, run before
    // the sizes are read.
    QTest::qWait(20);
    const QList<int> rows = Orders()->MainSplitter().sizes();
    ASSERT_EQ(rows.size(), 2);
    // The share is taken from the sum of both rows, which leaves the splitter's handle out: rows
    // of 560 and 240 would give 560 * 100 / 800 = 70. One point either way allows for rounding to
    // whole pixels.
    EXPECT_NEAR(rows[0] * 100.0 / (rows[0] + rows[1]), 70.0, 1.0);
    auto* lower = qobject_cast<QSplitter*>(Orders()->PrintPreview().parentWidget());
    ASSERT_NE(lower, nullptr);
    const QList<int> columns = lower->sizes();
    ASSERT_EQ(columns.size(), 2);
    // An odd width can't be halved in whole pixels, so a difference of one is allowed.
    EXPECT_LE(std::abs(columns[0] - columns[1]), 1);
}

// Follows one engine through the program: the selection is set on the window's engine and read
// back through the current print engine, in the order given, "15" before "12". The keys are passed
// in the second list; the first stays empty.
TEST_F(OrdersScreenTest, PrintWalksTheEngineTheScreenStarted) {
    window->OnStartupComplete();
    EXPECT_TRUE(Orders()->QueueView().IsStarted());
    const std::shared_ptr<PrintEngine> printing = CurrentPrintEngine();
    ASSERT_NE(printing, nullptr);
    window->Engine().SetSelection({}, {"15", "12"});
    EXPECT_EQ(printing->GetSelectedItemKeys(), QStringList({"15", "12"}));

    // The print driver switches the timed refresh off and on again.
    CQuenvarQueueView& queue = Orders()->QueueView();
    // The switch is thrown through the print window and read from the queue view, which shows that
    // the two are connected. The reference to the view is valid only until the window is reset
    // below.
    CurrentPrintWindow()->EnableQueueView(false);
    EXPECT_FALSE(queue.IsViewEnabled());
    CurrentPrintWindow()->RestoreQueueView();
    EXPECT_TRUE(queue.IsViewEnabled());

    window.reset();
    // The local pointer still holds the print engine here, so the null shows that the window's end
    // withdrew it as the current one, not merely that the object was deleted.
    EXPECT_EQ(CurrentPrintEngine(), nullptr);
}

// Each toolbar button tells what it does: its tool tip, and its prompt in
// the main window's status bar while the pointer rests on it.
TEST_F(OrdersScreenTest, TheToolbarButtonsShowTheirToolTipsAndPrompts) {
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    struct Case {
        int id;
        const char* toolTip;
        const char* status;
    };
    CAlphaToolBar* bar = Orders()->ToolBar();
    for (const Case& c : {Case{33003, "Edit image", "Edit image with editing program"},
                          Case{35406, "Export Orders", "Export downloaded orders to file"}, Case{32822, "Print", ""},
                          Case{32847, "Background printing", ""}}) {
        QAction* action = bar->ActionFor(c.id);
        ASSERT_NE(action, nullptr) << c.id;
        // The tip is read from the button and not from its action, as the button is what the
        // pointer rests on.
        QWidget* button = bar->widgetForAction(action);
        ASSERT_NE(button, nullptr) << c.id;
        EXPECT_EQ(button->toolTip(), QString::fromLatin1(c.toolTip)) << c.id;
        if (*c.status == 0)
            continue; // print and background printing have a tip only
        // Moving onto the button brings up its prompt, and moving on to the menu bar has to clear
        // it, so each pass starts with an empty status bar.
        QTest::mouseMove(button);
        EXPECT_EQ(window->statusBar()->currentMessage(), QString::fromLatin1(c.status)) << c.id;
        QTest::mouseMove(window->menuBar());
        EXPECT_EQ(window->statusBar()->currentMessage(), QString()) << "the prompt goes with the pointer";
    }
    // The menu items of the Edit menu carry the same prompts.
    for (const char* text : {"&Retouching completed", "&Notes read", "Remove order", "Resend &digital email"}) {
        QAction* item = Item("&Edit", QString::fromLatin1(text));
        ASSERT_NE(item, nullptr) << text;
        EXPECT_FALSE(item->statusTip().isEmpty()) << text;
    }
    // Compared letter for letter with the wording that CommandPromptsTest.cpp lists for 34924, so
    // a change to either text has to be made in both tests.
    EXPECT_EQ(Item("&Edit", "&Notes read")->statusTip(), "Read order noyes/component");
    EXPECT_EQ(Item("&Edit", "&Notes read")->toolTip(), "Read notes");
}

} // namespace
