// The main window offscreen: the title, the screens with their menus and
// keys, background printing, graying, the template report's job check and
// the capture channel's refusal of other users.
#include "app/CaptureChannel.h"
#include "app/MainFrame.h"
#include "app/ScreenFactories.h"
#include "base/CommandTable.h"
#include "app/TemplateReport.h"
#include "base/errors/ErrorReport.h"
#include "base/Globals.h"
#include "base/options/Options.h"
#include "base/ProgramEvents.h"
#include "document/TheDocument.h"
#include "document/job/shell/FrameTitle.h"
#include "tests/support/WaitFor.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Drives the main window and its capture channel without a user: tests build a window over a
// document with an empty implementation, send it keys, calls or socket data and read the visible
// state back. The document is declared before the window, so the window is destroyed first.
// Options, screen factories and program event sinks are program-wide; a test that changes them
// puts them back before it ends. The job check of the template report is tested with plain
// functions in place of orders.
QStringList MenuTitles(WorkstationFrame& frame) {
    QStringList titles;
    for (QAction* action : frame.menuBar()->actions())
        titles << action->text();
    return titles;
}

TEST(MainFrameTest, TitleNamesTheDatabaseAndTheJob) {
    // The option outlives this test, so its value is kept here and written back at the end; the
    // title assertion is an EXPECT, which lets that last line run even when it fails.
    const QString previous = GetOptions().SqlDbName;
    GetOptions().SqlDbName = QStringLiteral("prod");
    CTheDocument document{std::shared_ptr<CTheDocumentImpl>()};
    WorkstationFrame frame(document);
    SetFrameTitle(&frame, QStringLiteral("Spring"));
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("Quenvar: prod - Spring"));
    GetOptions().SqlDbName = previous;
}

TEST(MainFrameTest, ScreensSwitchWithTheirMenusAndKeys) {
    CTheDocument document{std::shared_ptr<CTheDocumentImpl>()};
    WorkstationFrame frame(document);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    EXPECT_EQ(frame.CurrentScreen(), ScreenOrders);
    EXPECT_EQ(MenuTitles(frame), (QStringList{"&File", "&Edit", "&View", "&Subjects", "&Tools", "&Mode", "&Help"}));

    EXPECT_TRUE(frame.ShowScreen(ScreenDelivery));
    EXPECT_EQ(MenuTitles(frame), (QStringList{"&File", "&View", "&Mode", "&Help"}));
    // Showing the screen that is already shown succeeds and must not add its menus a second time,
    // which the comparison with this copy would reveal.
    const QStringList before = MenuTitles(frame);
    EXPECT_TRUE(frame.ShowScreen(ScreenDelivery));
    EXPECT_EQ(MenuTitles(frame), before);
    // An id without a screen is answered with false, and the current screen stays: delivery is
    // still shown afterwards.
    EXPECT_FALSE(frame.ShowScreen(4));
    EXPECT_EQ(frame.CurrentScreen(), ScreenDelivery);

    QTest::keyClick(&frame, Qt::Key_F4);
    EXPECT_EQ(frame.CurrentScreen(), ScreenOrders);
    QTest::keyClick(&frame, Qt::Key_F10);
    EXPECT_EQ(frame.CurrentScreen(), ScreenDesigner);
    QTest::keyClick(&frame, Qt::Key_F5);
    EXPECT_EQ(frame.CurrentScreen(), ScreenDelivery);
    // The current id alone would not prove the switch, so the widgets are asked too: the new
    // screen is visible and an earlier one is hidden.
    EXPECT_TRUE(frame.Screen(ScreenDelivery)->isVisible());
    EXPECT_FALSE(frame.Screen(ScreenOrders)->isVisible());
}

// A screen with its own commands: undo and one command of the document's.
class ScreenWithCommands : public StandInScreen {
public:
    ScreenWithCommands() : StandInScreen(MenuDesigner, QStringLiteral("designer")) {
        m_commands.Add(57643, [this] { ++undos; });
    }
    // The window gets this table from the shown screen; a command found in it runs in place of the
    // document's command with the same id.
    CommandTable* GetScreenCommands() override { return &m_commands; }
    int undos = 0;

private:
    CommandTable m_commands;
};

// The same id, 57643, is registered in the document and in the designer screen, each with its own
// counter. Ctrl+Z on the Orders screen raises the document's counter to 1; after the switch to the
// designer it raises the screen's to 1 and the document's stays at 1. F4 has no entry in the
// screen's table and still works, so the lookup falls back for each id.
TEST(MainFrameTest, TheShownScreensOwnCommandsTakeItsKeys) {
    ScreenWithCommands* screen = nullptr;
    const auto previous = TheScreenFactories().designer;
    // The lambda keeps the pointer in the local variable as it returns it, which gives the test
    // access to the counter of the screen the window received.
    TheScreenFactories().designer = [&screen](CTheDocument&) { return screen = new ScreenWithCommands; };
    CTheDocument document{std::shared_ptr<CTheDocumentImpl>()};
    int documentUndos = 0;
    document.Commands().Add(57643, [&] { ++documentUndos; });
    {
        // The inner block ends the window's life before the document's command is removed and
        // before the counter that the command refers to goes.
        WorkstationFrame frame(document);
        // The factory has done its work once the window is constructed, so it can be put back at
        // once; a failing ASSERT further down then can't leave it changed for other tests.
        TheScreenFactories().designer = previous;
        frame.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
        ASSERT_TRUE(screen);
        QTest::keyClick(&frame, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(documentUndos, 1) << "the Orders screen has no table of its own";
        EXPECT_TRUE(frame.ShowScreen(ScreenDesigner));
        QTest::keyClick(&frame, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(screen->undos, 1);
        EXPECT_EQ(documentUndos, 1);
        QTest::keyClick(&frame, Qt::Key_F4);
        EXPECT_EQ(frame.CurrentScreen(), ScreenOrders) << "ids the screen lacks stay the document's";
    }
    document.Commands().Remove(57643);
}

// Qt does not trigger an action whose shortcut is ambiguous in the same window, so a second action
// with Ctrl+Shift+R could leave the key without effect. The loop looks at every action below the
// window, counts those with the key and checks the id of each.
TEST(MainFrameTest, BackgroundRefreshAloneHasControlShiftR) {
    CTheDocument document{std::shared_ptr<CTheDocumentImpl>()};
    WorkstationFrame frame(document);
    int withKey = 0;
    for (QAction* action : frame.findChildren<QAction*>()) {
        if (action->shortcut() == QKeySequence(QStringLiteral("Ctrl+Shift+R"))) {
            ++withKey;
            EXPECT_EQ(action->data().toInt(), ID_REFRESH_IN_BACKGROUND);
        }
    }
    EXPECT_EQ(withKey, 1);
}

// The return value is the state before the call, not the new one. Starting from off, the calls on,
// on, off, off answer false, true, true, false, so a caller can keep the answer and later restore
// what it found.
TEST(MainFrameTest, BackgroundPrintingAnswersWhetherItRan) {
    CTheDocument document{std::shared_ptr<CTheDocumentImpl>()};
    WorkstationFrame frame(document);
    EXPECT_FALSE(frame.EnableBackgroundPrinting(true));
    EXPECT_TRUE(frame.EnableBackgroundPrinting(true));
    EXPECT_TRUE(frame.IsBackgroundPrinting());
    EXPECT_TRUE(frame.EnableBackgroundPrinting(false));
    EXPECT_FALSE(frame.EnableBackgroundPrinting(false));
}

// Graying is a state and not a counter: after two calls with true a single call with false enables
// the menus again. The delivery screen is left out of it and stays enabled while the other two are
// disabled.
TEST(MainFrameTest, GrayingTwiceActsOnceAndLeavesDeliveryAlone) {
    CTheDocument document{std::shared_ptr<CTheDocumentImpl>()};
    WorkstationFrame frame(document);
    frame.GrayMenus(true);
    frame.GrayMenus(true);
    for (QAction* menu : frame.menuBar()->actions())
        EXPECT_FALSE(menu->isEnabled()) << menu->text().toStdString();
    EXPECT_FALSE(frame.Screen(ScreenOrders)->isEnabled());
    EXPECT_FALSE(frame.Screen(ScreenDesigner)->isEnabled());
    EXPECT_TRUE(frame.Screen(ScreenDelivery)->isEnabled());
    frame.GrayMenus(false);
    for (QAction* menu : frame.menuBar()->actions())
        EXPECT_TRUE(menu->isEnabled());
    EXPECT_TRUE(frame.Screen(ScreenOrders)->isEnabled());
}

TEST(MainFrameTest, AnExitRefusedByASinkKeepsTheWindow) {
    struct Refuser : EventSink {
        long OnEvent(EventSource*, Event* event) override {
            // EventAs gives null for events of another type, so the sink touches only the exit
            // event. The window reads the veto after the sinks were told and refuses to close when
            // it is set.
            if (auto* exiting = EventAs<ExitingEvent>(event))
                exiting->veto = refuse;
            return 0;
        }
        bool refuse = true;
    } refuser;
    ProgramEventSource().Advise(&refuser);
    CTheDocument document{std::shared_ptr<CTheDocumentImpl>()};
    WorkstationFrame frame(document);
    frame.show();
    EXPECT_FALSE(frame.close());
    EXPECT_TRUE(frame.isVisible());
    refuser.refuse = false;
    EXPECT_TRUE(frame.close());
    // The event source lives longer than this function's local sink, so the sink has to be taken
    // out before it goes out of scope.
    ProgramEventSource().Unadvise(&refuser);
}

TEST(TemplateReportTest, OneJobOnlyAndStaleKeysSkipped) {
    // Stands in for the lookup of a key's job: the first character is the job id, so "1a" gives 1
    // and "2a" gives 2, while "gone" throws as a key without an order would.
    const auto jobOf = [](const QString& key) {
        if (key == QLatin1String("gone"))
            throw std::out_of_range("no such order");
        return key.left(1).toInt();
    };
    struct Case {
        QStringList orders, items;
        std::set<int> jobs;
    };
    // In the last case "1a" gives job 1, the exception for "gone" is swallowed and the item "1c"
    // gives job 1 again, so the set is {1}. Two different jobs both stay in the set, {1, 2}, which
    // lets the caller see that the selection is not of one job.
    const Case cases[] = {
            {{"1a", "1b"}, {}, {1}},
            {{"1a", "2a"}, {}, {1, 2}},
            {{}, {}, {}},
            {{"1a", "gone"}, {"1c"}, {1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SelectedJobIds(c.orders, c.items, jobOf, jobOf), c.jobs);
}

TEST(CaptureChannelTest, AnotherUsersConnectionIsRefusedAndItsDataNotDelivered) {
    CTheDocument document{std::shared_ptr<CTheDocumentImpl>()};
    WorkstationFrame frame(document);
    auto* channel = frame.findChild<CaptureChannel*>();
    ASSERT_NE(channel, nullptr);
    ASSERT_TRUE(channel->IsListening());

    struct Catcher : QObject {
        QStringList seen;
        bool eventFilter(QObject*, QEvent* event) override {
            // The event type is compared before the cast, as the static_cast itself checks
            // nothing. Returning false afterwards lets the event go on to the screen.
            if (event->type() == RegisteredMessage(TovanelBitmapMessage()))
                seen << static_cast<CaptureDeviceEvent*>(event)->message;
            return false;
        }
    } catcher;
    frame.Screen(ScreenOrders)->installEventFilter(&catcher);

    const auto send = [](const QByteArray& bytes) {
        // The name of the message comes first, then a line feed, then the data. A failed ASSERT in
        // here leaves only the lambda, not the test.
        QLocalSocket socket;
        socket.connectToServer(CaptureChannel::CaptureSocketPath());
        ASSERT_TRUE(socket.waitForConnected(2000));
        socket.write(bytes);
        socket.waitForBytesWritten(2000);
        socket.disconnectFromServer();
    };
    send("TovanelBitmap\nPICTURE");
    // The accepted message is checked first; without it the later count of 1 could also come from
    // a channel that delivers nothing at all.
    EXPECT_TRUE(testsupport::WaitFor([&catcher] { return !catcher.seen.isEmpty(); }));
    EXPECT_EQ(catcher.seen, QStringList{"TovanelBitmap"});

    // The channel closes a refused connection: the sign that it was dealt
    // with (an accepted one stays open until its sender closes it).
    channel->SetExpectedUser(geteuid() + 1);
    QLocalSocket refused;
    refused.connectToServer(CaptureChannel::CaptureSocketPath());
    ASSERT_TRUE(refused.waitForConnected(2000));
    refused.write("TovanelBitmap\nPICTURE");
    refused.flush();
    EXPECT_TRUE(testsupport::WaitFor([&refused] { return refused.state() == QLocalSocket::UnconnectedState; }));
    EXPECT_EQ(catcher.seen.size(), 1) << "a peer of another user is refused";
}

// A killed copy's socket stays in the folder; the next copy's channel
// removes it, but not the socket of a copy that runs nor a file of another
// kind.
TEST(CaptureChannelTest, TheSocketsOfCopiesThatEndedAreRemoved) {
    const auto endedProcess = [] {
        // The child ends at once through _exit, which skips the exit handlers and buffers copied
        // from the test program. The waitpid matters too: an ended child that nobody waited for
        // still holds its process id and could pass for a running copy.
        const pid_t child = ::fork();
        if (child == 0)
            ::_exit(0);
        ::waitpid(child, nullptr, 0);
        return child;
    };
    const QDir folder(CaptureChannel::CaptureSocketFolder());
    const QString stale = folder.filePath(QStringLiteral("quenvar-capture-%1").arg(endedProcess()));
    const QString live = folder.filePath(QStringLiteral("quenvar-capture-1")); // the system's first process runs
    // The name has the same form and an ended process's id, just as the stale socket's has, so
    // only its being an ordinary file can save it from removal.
    const QString file = folder.filePath(QStringLiteral("quenvar-capture-%1").arg(endedProcess()));
    for (const QString& path : {stale, live}) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The address was zeroed and at most size minus one bytes are copied, so the path is
        // always terminated.
        std::strncpy(address.sun_path, QFile::encodeName(path).constData(), sizeof address.sun_path - 1);
        // bind creates the socket's file in the folder and fails if the path already exists.
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << path.toStdString();
        ::close(fd); // the socket's file stays, as after a kill
    }
    QFile plain(file);
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();

    QWidget window;
    // The constructor does the clean-up and opens the channel's own socket, so all files have to
    // be in place before this line and can be checked right after it.
    CaptureChannel channel(&window);
    EXPECT_FALSE(QFileInfo::exists(stale));
    EXPECT_TRUE(QFileInfo::exists(live));
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_TRUE(QFileInfo::exists(CaptureChannel::CaptureSocketPath()));
    // The channel spares these two, so the test removes them. The live name is the same on each
    // run, and a leftover would make the next bind fail.
    QFile::remove(live);
    QFile::remove(file);
}

} // namespace
