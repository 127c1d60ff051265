// The main window with its three real screens: each screen's keys are its
// own whichever screen was shown before, and the Orders screen's commands
// run from the Digital Delivery screen, as the operator presses their keys.
#include "app/MainFrame.h"
#include "app/ScreenFactories.h"
#include "app/Startup.h"
#include "base/Event.h"
#include "base/ProgramEvents.h"
#include "base/ui/ModalDialog.h"
#include "delivery/DigitalDeliveryQueueModel.h"
#include "delivery/ui/QuenvarDigitalDeliveryFrame.h"
#include "designer/ui/DesignFrame.h"
#include "document/TheDocument.h"
#include "orders/engine/Quenvar.h"
#include "orders/engine/QuenvarEvents.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <memory>

namespace {

using KeyTable = std::map<QString, QList<int>>; // key text → the ids of the actions holding it

KeyTable Table(std::initializer_list<std::pair<const char*, int>> keys) {
    KeyTable table;
    // Going through QKeySequence gives a key the same spelling that LiveKeys reads from an action:
    // "Shift+Ctrl+P" and "Ctrl+Shift+P" both end up as one text.
    for (const auto& [key, id] : keys)
        table[QKeySequence(QLatin1String(key)).toString()] << id;
    return table;
}

// The keys of the menus shown and of the window's own key actions.
KeyTable LiveKeys(WorkstationFrame& frame) {
    KeyTable table;
    // Menus are read one level deep, so what a submenu holds is not collected. An action found
    // both on the window and in a menu is listed twice and gives its key two ids, which fails the
    // comparison.
    QList<QAction*> actions = frame.actions();
    for (QAction* title : frame.menuBar()->actions())
        if (QMenu* menu = title->menu())
            actions << menu->actions();
    // shortcut() gives just an action's primary key. Where a table has two keys for one id, such
    // as Ctrl+V and Shift+Ins for 57637, two actions must carry that id.
    for (QAction* action : actions)
        if (!action->shortcut().isEmpty())
            table[action->shortcut().toString()] << action->data().toInt();
    return table;
}

// The tables are built on the first call and live until the program ends, so the returned
// reference stays valid. A screen that is neither Orders nor Delivery gets the designer's table.
const KeyTable& ExpectedKeys(int screen) {
    // The same three screen keys on every screen.
    static const KeyTable orders = Table({{"Ctrl+O", 32851},       {"Ctrl+Shift+O", 32852},  {"Ctrl+I", 35420},
                                          {"Ctrl+N", 57600},       {"Ctrl+P", 32822},        {"Ctrl+Shift+R", 32850},
                                          {"Ctrl+Shift+P", 32847}, {"Ctrl+Q", 57665},        {"Ctrl+E", 33003},
                                          {"Ctrl+Shift+N", 34924}, {"Ctrl+Shift+D", 32849},  {"Ctrl+Shift+Z", 32848},
                                          {"Ctrl+R", 35404},       {"Ctrl+J", 35421},        {"F4", 33200},
                                          {"F5", 35213},           {"F10", 33201},           {"Ctrl+Ins", 57634},
                                          {"Shift+Del", 57635},    {"Ctrl+V", 57637},        {"Shift+Ins", 57637},
                                          {"Ctrl+A", 57642},       {"Alt+Backspace", 57643}, {"Ctrl+Z", 57643}});
    static const KeyTable delivery = Table(
            {{"Ctrl+R", 35404}, {"Ctrl+J", 35421}, {"Ctrl+P", 32822}, {"F4", 33200}, {"F5", 35213}, {"F10", 33201}});
    // Some of these keys have another id on the Orders screen: Ctrl+O is 33606 here and 32851
    // there, Ctrl+Shift+Z is 57644 here and 32848 there. An Orders action left behind would add
    // its id to the list and fail the comparison.
    static const KeyTable designer = Table({{"Ctrl+N", 33605},
                                            {"Ctrl+O", 33606},
                                            {"Ctrl+S", 33607},
                                            {"Ctrl+Z", 57643},
                                            {"Alt+Backspace", 57643},
                                            {"Ctrl+Y", 57644},
                                            {"Ctrl+Shift+Z", 57644},
                                            {"Ctrl+X", 57635},
                                            {"Shift+Del", 57635},
                                            {"Ctrl+C", 57634},
                                            {"Ctrl+Ins", 57634},
                                            {"Ctrl+V", 57637},
                                            {"Shift+Ins", 57637},
                                            {"Ctrl+Shift+PgUp", 33617},
                                            {"Ctrl+Shift+PgDown", 33616},
                                            {"Ctrl+Shift+Home", 33615},
                                            {"Ctrl+Shift+End", 33614},
                                            {"Ctrl+Shift+L", 33664},
                                            {"Ctrl+Shift+R", 33665},
                                            {"Ctrl+Shift+T", 33666},
                                            {"Ctrl+Shift+B", 33667},
                                            {"Ctrl+Shift+Y", 33668},
                                            {"Ctrl+Shift+X", 33669},
                                            {"Ctrl+Shift+W", 33670},
                                            {"Ctrl+Shift+H", 33671},
                                            {"Ctrl+Shift+S", 33672},
                                            {"Ctrl+Shift+A", 33673},
                                            {"F4", 33200},
                                            {"F5", 35213},
                                            {"F10", 33201}});
    return screen == ScreenOrders ? orders : screen == ScreenDelivery ? delivery : designer;
}

class RefreshCounter : public EventSink {
public:
    // Counts by the event's type and ignores the source, so one sink can serve both sources.
    long OnEvent(EventSource*, Event* event) override {
        if (EventIs<QuenvarRefreshBeginEvent>(event))
            ++refreshes;
        if (EventIs<DeliveryQueueRefreshEvent>(event))
            ++deliveryReloads;
        return 0;
    }
    int refreshes = 0;
    int deliveryReloads = 0; // asked of the delivery controller
};

class ScreenKeysTest : public ::testing::Test {
protected:
    void SetUp() override {
        StartupServices().RegisterFactories();
        // Set after RegisterFactories() so that these two entries have the last word.
        TheScreenFactories().delivery = [](CTheDocument&, CQuenvar&, DigitalDeliveryQueueModel& queue) {
            return new QuenvarDigitalDeliveryFrame(&queue);
        };
        TheScreenFactories().designer = [](CTheDocument& document) { return new CDesignFrame(&document); };
    }
    // The factories are global, so without this reset later tests in the same program would build
    // the real screens.
    void TearDown() override { TheScreenFactories() = StandInScreenFactories(); }

    CTheDocument document{std::shared_ptr<CTheDocumentImpl>()};
};

TEST_F(ScreenKeysTest, EachScreenHasItsOwnKeysWhicheverScreenCameBefore) {
    // next_permutation reaches all six orders only from an ascending start, so the screens must be
    // listed by increasing value.
    std::array<int, 3> order = {ScreenOrders, ScreenDelivery, ScreenDesigner};
    do {
        // The window starts on the Orders screen: every screen is reached
        // from each of the others in one of the orders.
        WorkstationFrame frame(document);
        QString path = QStringLiteral("Orders");
        for (int screen : order) {
            ASSERT_TRUE(frame.ShowScreen(screen));
            path += QStringLiteral(" > %1").arg(screen);
            const KeyTable live = LiveKeys(frame);
            const KeyTable& expected = ExpectedKeys(screen);
            // This direction finds missing keys, which compare as an empty list, and keys with a
            // wrong or second id. The loop after it finds live keys that the table does not know.
            for (const auto& [key, ids] : expected) {
                EXPECT_EQ(live.count(key) ? live.at(key) : QList<int>(), ids)
                        << key.toStdString() << " after " << path.toStdString();
            }
            for (const auto& [key, ids] : live)
                EXPECT_TRUE(expected.count(key))
                        << "a key of no table: " << key.toStdString() << " after " << path.toStdString();
        }
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST_F(ScreenKeysTest, RefreshAndSortOfTheDeliveryScreenRunOnTheOrdersScreensEngine) {
    WorkstationFrame frame(document);
    RefreshCounter counter;
    frame.Engine().Advise(&counter);
    ProgramEventSource().Advise(&counter);
    frame.show();
    // Key shortcuts are matched for a window that is on the screen, so the clicks wait for it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    QTest::keyClick(&frame, Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(counter.refreshes, 1) << "from the Orders screen";

    QTest::keyClick(&frame, Qt::Key_F5);
    ASSERT_EQ(frame.CurrentScreen(), ScreenDelivery);
    // Called by hand so that the enabled state read below is the one after an idle pass.
    frame.OnIdle();
    QAction* refresh = nullptr;
    // Looked up after the switch, so that the menu is the one shown with the Digital Delivery
    // screen. value(0) gives null for an empty menu, which the ASSERT below catches.
    for (QAction* title : frame.menuBar()->actions())
        if (title->text() == QLatin1String("&View"))
            refresh = title->menu()->actions().value(0);
    ASSERT_NE(refresh, nullptr);
    EXPECT_EQ(refresh->data().toInt(), 35404);
    EXPECT_TRUE(refresh->isEnabled());
    QTest::keyClick(&frame, Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(counter.refreshes, 2) << "from the Digital Delivery screen, by its key";
    refresh->trigger();
    EXPECT_EQ(counter.refreshes, 3) << "and by its menu item";
    // One reload for each of the three refreshes: the key on Orders, the key on Digital Delivery
    // and the menu item.
    EXPECT_EQ(counter.deliveryReloads, 3) << "each Refresh reloads the delivery queue too";

    // Ctrl+J: the Orders screen's sort dialog, over the one engine.
    ScopedAnsweredModalDialogs answered;
    QString sortTitle;
    // Queued before the key is pressed, because the click does not return while the modal dialog
    // is open. The timer fires inside the dialog's own event loop, notes the title and closes it.
    // If no dialog comes up, the title stays empty and the check below fails.
    QTimer::singleShot(0, [&sortTitle] {
        if (QWidget* dialog = QApplication::activeModalWidget()) {
            sortTitle = dialog->windowTitle();
            if (auto* modal = qobject_cast<QDialog*>(dialog))
                modal->reject();
        }
    });
    QTest::keyClick(&frame, Qt::Key_J, Qt::ControlModifier);
    EXPECT_EQ(sortTitle, QStringLiteral("Orders Sort"));
    EXPECT_EQ(frame.CurrentScreen(), ScreenDelivery);
    // The counter was declared after the frame and is destroyed before it, so it must leave both
    // sources while it still exists.
    frame.Engine().Unadvise(&counter);
    ProgramEventSource().Unadvise(&counter);
}

} // namespace
