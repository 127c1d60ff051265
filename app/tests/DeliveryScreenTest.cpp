// The main window with the real Digital Delivery screen: F5 shows it with
// menu 117, and graying the menus leaves it usable.
#include "app/MainFrame.h"
#include "app/ScreenFactories.h"
#include "delivery/DigitalDeliveryQueueModel.h"
#include "delivery/ui/QuenvarDigitalDeliveryFrame.h"
#include "document/TheDocument.h"

#include <QAction>
#include <QMenuBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class DeliveryScreenTest : public testing::Test {
protected:
    void SetUp() override {
        m_previous = TheScreenFactories().delivery;
        TheScreenFactories().delivery = [](CTheDocument&, CQuenvar&, DigitalDeliveryQueueModel& queue) {
            return new QuenvarDigitalDeliveryFrame(&queue);
        };
    }
    void TearDown() override { TheScreenFactories().delivery = m_previous; }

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

} // namespace
