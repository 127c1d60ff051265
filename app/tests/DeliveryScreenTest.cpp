// The main window with the real Digital Delivery screen: F5 shows it with
// menu 117, and graying the menus leaves it usable.
#include "app/MainFrame.h"
#include "app/ScreenFactories.h"
#include "delivery/QuenvarDigitalDelivery.h"
#include "delivery/DigitalDeliveryQueueModel.h"
#include "delivery/ui/QuenvarDigitalDeliveryFrame.h"
#include "delivery/ui/QuenvarDigitalDeliveryToolsDlg.h"
#include "delivery/ui/QuenvarDigitalDeliveryWindow.h"
#include "document/TheDocument.h"
#include "orders/engine/QuenvarSettings.h"

#include <QAction>
#include <QCheckBox>
#include <QMenuBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Puts the real delivery screen into the main window and drives it by key and by check box. SetUp
// has to run before a WorkstationFrame is made, because the window asks the screen factories for
// its screens while it is constructed. Each test then makes its own document and window and
// fetches the screen by its id. The factories and the settings are program-wide, so TearDown puts
// the earlier factory back and the settings to their defaults.
class DeliveryScreenTest : public testing::Test {
protected:
    void SetUp() override {
        TheQuenvarSettings() = QuenvarSettings();
        m_previous = TheScreenFactories().delivery;
        // The screen gets the address of the queue model passed in, so it works on that model and
        // has none of its own here.
        TheScreenFactories().delivery = [](CTheDocument&, CQuenvar&, DigitalDeliveryQueueModel& queue) {
            return new QuenvarDigitalDeliveryFrame(&queue);
        };
    }
    void TearDown() override {
        TheScreenFactories().delivery = m_previous;
        TheQuenvarSettings() = QuenvarSettings();
    }

private:
    decltype(ScreenFactories::delivery) m_previous;
};

TEST_F(DeliveryScreenTest, FFiveShowsTheQueueWithItsMenuAndGrayingLeavesItEnabled) {
    CTheDocument document{std::shared_ptr<CTheDocumentImpl>()};
    WorkstationFrame frame(document);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    QTest::keyClick(&frame, Qt::Key_F5);
    ASSERT_EQ(frame.CurrentScreen(), ScreenDelivery);
    auto* screen = dynamic_cast<QuenvarDigitalDeliveryFrame*>(frame.Screen(ScreenDelivery));
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->GetScreenMenuId(), 117);
    EXPECT_TRUE(screen->isVisible());
    QStringList titles;
    for (QAction* action : frame.menuBar()->actions())
        titles << action->text();
    EXPECT_EQ(titles, (QStringList{"&File", "&View", "&Mode", "&Help"}));
    frame.GrayMenus(true);
    EXPECT_TRUE(screen->isEnabled());
    frame.GrayMenus(false);
}

TEST_F(DeliveryScreenTest, TheStartHandsTheBoxesToTheControllerAndConnectsThem) {
    CTheDocument document{std::shared_ptr<CTheDocumentImpl>()};
    WorkstationFrame frame(document);
    frame.OnStartupComplete();
    CQuenvarDigitalDelivery& delivery = frame.Delivery();
    EXPECT_TRUE(delivery.IsStarted());
    EXPECT_TRUE(delivery.IsAutoAdd());
    EXPECT_FALSE(delivery.IsEnabled());
    auto* screen = dynamic_cast<QuenvarDigitalDeliveryFrame*>(frame.Screen(ScreenDelivery));
    ASSERT_NE(screen, nullptr);
    // No further call goes to the controller from here on, so the new values can reach it only
    // through the boxes' signals. Both boxes are flipped from their starting state, as setChecked
    // with an unchanged state emits nothing.
    screen->Window()->Tools()->ProcessBox()->setChecked(true);
    screen->Window()->Tools()->AutoAddBox()->setChecked(false);
    EXPECT_TRUE(delivery.IsEnabled());
    EXPECT_FALSE(delivery.IsAutoAdd());
}

} // namespace
