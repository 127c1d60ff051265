// Which order the delivery controller picks: fresh work before retries,
// failed components after 300 s, failed orders after 120 s (also across a
// queue reload), never held or unqueued rows.
#include "delivery/QuenvarDigitalDelivery.h"
#include "delivery/DigitalDeliveryQueueModel.h"
#include "delivery/tests/ManualDeliveryClock.h"

#include <gtest/gtest.h>

namespace {

// The sequence equals the id, so the queue runs in id order and a lower id is met first.
DeliveryOrderEntry ScheduledOrder(int orderId, int status = DeliveryNotProcessed) {
    DeliveryOrderEntry entry;
    entry.sequence = orderId;
    entry.orderId = orderId;
    entry.status = status;
    return entry;
}

// Without a date the status date is invalid, which the retry rule counts as long ago.
DeliveryComponentEntry ScheduledComponent(int id, int status, const QDateTime& date = QDateTime()) {
    DeliveryComponentEntry entry;
    entry.componentId = id;
    entry.status = status;
    entry.statusDate = date;
    return entry;
}

class SchedulingTest : public testing::Test {
protected:
    // Puts the orders in the queue with their details loaded.
    void Feed(const std::vector<DeliveryOrderEntry>& orders) {
        // The merge comes first because it creates the rows that the loop then looks up. The
        // update afterwards fills in the components, which is what marks the details as loaded.
        model.MergeOrders(orders);
        for (const auto& entry : orders) {
            int row = -1;
            model.FindOrderRow(entry.orderId, &row)->Update(model, row, entry);
        }
    }
    // Turns "nothing to do" into 0, an id that no order in these tests has.
    int Picked(const QDateTime& time) const {
        const delivery::QueuedOrderRow* order = PickNextOrder(model, time);
        return order ? order->orderId : 0;
    }
    QDateTime Now() const { return clock.CurrentUtc(); }
    QDateTime SecondsAgo(int seconds) const { return Now().addSecs(-seconds); }

    ManualDeliveryClock clock;
    DigitalDeliveryQueueModel model{clock};
};

// The time passed in selects the kind of work. The zero date asks for fresh work only, so order 1
// is passed over although it is first in the queue. The current time also admits retries that are
// due: the failure is 400 s old, more than the 300 needed, so order 1 wins by its place. Within
// order 2 the finished component is skipped.
TEST_F(SchedulingTest, FreshWorkGoesBeforeAFailedComponent) {
    DeliveryOrderEntry failed = ScheduledOrder(1);
    failed.components = {ScheduledComponent(11, DeliveryFailed, SecondsAgo(400))};
    DeliveryOrderEntry fresh = ScheduledOrder(2);
    fresh.components = {ScheduledComponent(21, DeliveryFinished), ScheduledComponent(22, DeliveryNotProcessed)};
    Feed({failed, fresh});
    EXPECT_EQ(Picked(DeliveryZeroDate()), 2);
    EXPECT_EQ(Picked(Now()), 1);
    EXPECT_EQ(model.FindOrderRow(2)->NextComponent(DeliveryZeroDate()), 22);
}

// The limit itself counts: 299 s is too early, 300 s is enough.
TEST_F(SchedulingTest, AFailedComponentWaitsThreeHundredSeconds) {
    const struct {
        QDateTime failedAt;
        int picked;
    } cases[] = {
            {SecondsAgo(299), 0},
            {SecondsAgo(300), 1},
            {DeliveryZeroDate().addMSecs(400), 1}, // equal to the zero date: at once
            {QDateTime(), 1},                      // an unreadable date counts as long ago
    };
    for (const auto& c : cases) {
        DeliveryOrderEntry order = ScheduledOrder(1);
        order.components = {ScheduledComponent(11, DeliveryFailed, c.failedAt)};
        // Empties the queue first, so no row or status from the previous case is carried into this
        // one.
        model.MergeOrders({});
        Feed({order});
        EXPECT_EQ(Picked(Now()), c.picked) << c.failedAt.toString(Qt::ISODateWithMs).toStdString();
        // No failed component is fresh work, whatever its date, not even one that equals the zero
        // date.
        EXPECT_EQ(Picked(DeliveryZeroDate()), 0);
    }
}

// The failure is timed by the test's clock. After 119 s the order still waits, and one more second
// makes 120 and frees it. Had the reload reset the failed status, the order would be picked at
// once as fresh work.
TEST_F(SchedulingTest, AFailedOrderWaitsOneHundredTwentySecondsAlsoAcrossAReload) {
    DeliveryOrderEntry order = ScheduledOrder(1);
    order.components = {ScheduledComponent(11, DeliveryFinished)};
    Feed({order});
    EXPECT_EQ(model.FindOrderRow(1)->NextComponent(Now()), 0); // every component done: the e-mail is due
    EXPECT_EQ(Picked(DeliveryZeroDate()), 1);
    model.SetResult(1, 0, false, QStringLiteral("portal down"));
    model.MergeOrders({ScheduledOrder(1)}); // the queue reload reads "not processed"
    EXPECT_EQ(Picked(DeliveryZeroDate()), 0);
    clock.Advance(119000);
    EXPECT_EQ(Picked(Now()), 0);
    clock.Advance(1000);
    EXPECT_EQ(Picked(Now()), 1);
}

// Both orders have an unprocessed component, so only the held status and the queued flag keep them
// from being picked.
TEST_F(SchedulingTest, HeldUnqueuedAndUnloadedRows) {
    DeliveryOrderEntry held = ScheduledOrder(1, DeliveryHeld);
    held.components = {ScheduledComponent(11, DeliveryNotProcessed)};
    DeliveryOrderEntry unqueued = ScheduledOrder(2);
    unqueued.queued = false;
    unqueued.components = {ScheduledComponent(21, DeliveryNotProcessed)};
    Feed({held, unqueued});
    EXPECT_EQ(Picked(Now()), 0);
    // Order 4 is merged but never updated. With its components unknown it still counts as fresh
    // work, so an order isn't stuck for want of its details.
    model.MergeOrders({held, unqueued, ScheduledOrder(4)}); // 4: details never loaded
    EXPECT_EQ(Picked(DeliveryZeroDate()), 4);
}

// The tolerance works in both directions, and an invalid date is not the zero date. The seconds
// are the second time minus the first, so an earlier second time gives a negative number.
TEST(DeliveryDatesTest, DatesWithinHalfASecondAreEqual) {
    const QDateTime t(QDate(2026, 5, 4), QTime(10, 0), Qt::UTC);
    EXPECT_TRUE(DeliveryDatesEqual(t, t.addMSecs(400)));
    EXPECT_FALSE(DeliveryDatesEqual(t, t.addMSecs(600)));
    EXPECT_TRUE(IsDeliveryZeroDate(DeliveryZeroDate().addMSecs(-400)));
    EXPECT_FALSE(IsDeliveryZeroDate(QDateTime()));
    EXPECT_EQ(DeliverySecondsBetween(t, t.addMSecs(119500)), 120); // half away from zero
    EXPECT_EQ(DeliverySecondsBetween(t, t.addMSecs(-119500)), -120);
}

} // namespace
