// The delivery queue on the real server: what the idle passes add and keep,
// and what one order's reload reads or takes out of the queue.
#include "base/ProgramEvents.h"
#include "delivery/DeliveryOrderDetails.h"
#include "delivery/DigitalDeliveryQueueModel.h"
#include "delivery/QueuedOrderRow.h"
#include "delivery/tests/db/DeliveryFixture.h"
#include "orders/engine/Quenvar.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

using DeliveryQueueTest = DeliveryFixture;

// Reaches the controller through the program's event source, as an idle moment does, so the
// controller under test must exist before this is called.
void IdlePass() {
    IdleTimeEvent idle;
    ProgramEventSource().Fire(idle);
}

TEST_F(DeliveryQueueTest, TheFirstPassAddsTheDigitalOrdersAndLaterPassesKeepTheirSequence) {
    auto controller = MakeController(true);
    IdlePass();
    QSet<int> sequences;
    for (int order : {60, 61, 62}) {
        // Order 5 is already queued with sequence 7, so added orders must line up behind it. The
        // set then shows that the three numbers differ.
        EXPECT_GT(SequenceOf(order), 7) << order;
        sequences << SequenceOf(order);
    }
    EXPECT_EQ(sequences.size(), 3);
    EXPECT_EQ(SequenceOf(63), -1); // print only
    EXPECT_EQ(SequenceOf(64), -1); // delivered
    EXPECT_EQ(SequenceOf(5), 7);
    // Order 5 and the three added ones.
    EXPECT_EQ(controller->Model()->rowCount(), 4);
    EXPECT_FALSE(controller->HasTask()); // processing is off

    const QList<int> before = {SequenceOf(60), SequenceOf(61), SequenceOf(62)};
    // Without this step the second pass would come too early to reload, and unchanged sequences
    // would prove nothing.
    clock.Advance(CQuenvarDigitalDelivery::kReloadIntervalMs);
    IdlePass();
    EXPECT_EQ(QList<int>({SequenceOf(60), SequenceOf(61), SequenceOf(62)}), before);
}

TEST_F(DeliveryQueueTest, WithoutAutoAddThePassOnlyReloads) {
    auto controller = MakeController(false);
    IdlePass();
    EXPECT_EQ(Count("SELECT COUNT(*) FROM DigitalDeliveryQueue"), 1);
    EXPECT_EQ(controller->Model()->rowCount(), 1);
    // A reload comes only a minute later.
    Exec("INSERT INTO DigitalDeliveryQueue (OrderID,Sequence) VALUES (60,8)");
    // The clock has not moved, so the table now holds two orders while the model still shows one.
    IdlePass();
    EXPECT_EQ(controller->Model()->rowCount(), 1);
    clock.Advance(CQuenvarDigitalDelivery::kReloadIntervalMs);
    IdlePass();
    EXPECT_EQ(controller->Model()->rowCount(), 2);
}

// The operator's resend of an order's e-mail, or Refresh: the next pass
// reloads at once, not a minute after the last reload.
TEST_F(DeliveryQueueTest, AResendOrARefreshReloadsOnTheNextPass) {
    // The clock is never advanced in this test, so a change in the model can only come from a
    // reload that was asked for.
    auto controller = MakeController(true);
    IdlePass();
    ASSERT_EQ(controller->Model()->FindOrderRow(64), nullptr); // delivered

    CQuenvar engine(connection);
    engine.ResendDigital(QStringLiteral("64"));
    IdlePass();
    const delivery::QueuedOrderRow* resent = controller->Model()->FindOrderRow(64);
    ASSERT_NE(resent, nullptr);
    EXPECT_EQ(resent->status, DeliveryNotProcessed);

    // Order 63 is print only and the pass would not add it by itself, so its row is written
    // directly.
    Exec("INSERT INTO DigitalDeliveryQueue (OrderID,Sequence) VALUES (63,30)");
    DeliveryQueueRefreshEvent refresh;
    ProgramEventSource().Fire(refresh);
    IdlePass();
    EXPECT_NE(controller->Model()->FindOrderRow(63), nullptr);
    // The minute counts again from that reload.
    Exec("DELETE FROM DigitalDeliveryQueue WHERE OrderID=63");
    // The order is gone from the table but still in the model, which shows that this pass did not
    // reload.
    IdlePass();
    EXPECT_NE(controller->Model()->FindOrderRow(63), nullptr);
}

// The order is not in the queue, so the read must work from the order's own tables. It must find
// components under items that name another job or only a ticket, and still report the order's job
// key, not 'OTHER'.
TEST_F(DeliveryQueueTest, AnOrdersReloadReadsItsDigitalComponents) {
    const int other = InsertJob(QStringLiteral("Other job"), QStringLiteral("OTHER"));
    // Items identified only to a job (another one than the order's) or a ticket.
    Exec("INSERT INTO Orders (OrderID,OrderKey,Source,JobID) VALUES (65,'O65',2,{J})");
    Exec(QByteArray("INSERT INTO OrderItems (OrderItemID,OrderID,OrderItemKey,JobID,TicketID) VALUES "
                    "(650,65,'I650',") +
         QByteArray::number(other) + ",NULL),(651,65,'I651',NULL,700)");
    // Component 653 is inserted first but expected second, so the result must not depend on
    // insertion order. Its DigitalDPI is NULL and it still counts as a digital component.
    Exec("INSERT INTO OrderComponents (OrderComponentID,OrderItemID,ProductID,Copies,DigitalDPI) VALUES "
         "(653,651,22,1,NULL),(652,650,20,1,300)");
    // Only 652 gets a delivery row, and its Status 1 reads as DeliveryFailed. Component 653 has
    // none and must come back as DeliveryNotProcessed, not be left out.
    Exec("INSERT INTO DigitalDeliveryComponents (OrderComponentID,Status,StatusDate,ErrorLog) VALUES "
         "(652,1,'2026-05-04 09:00:00','timed out')");
    const DeliveryOrderDetails details = ReadDeliveryOrder(*connection, 65);
    ASSERT_TRUE(details.found);
    EXPECT_FALSE(details.delivered);
    EXPECT_FALSE(details.entry.queued);
    EXPECT_EQ(details.entry.jobKey, "FIXTURE2");
    ASSERT_EQ(details.entry.components.size(), 2u);
    const DeliveryComponentEntry& failed = details.entry.components[0];
    EXPECT_EQ(failed.componentId, 652);
    EXPECT_EQ(failed.status, DeliveryFailed);
    // The stored date has no time zone and must be read as UTC.
    EXPECT_EQ(failed.statusDate, QDateTime(QDate(2026, 5, 4), QTime(9, 0), Qt::UTC));
    EXPECT_EQ(failed.errorLog, "timed out");
    EXPECT_EQ(details.entry.components[1].status, DeliveryNotProcessed);
    EXPECT_EQ(details.entry.components[1].description, "Download");
}

// ReloadOrder returns true when the order stays. When it returns false, the order must be gone
// from both the table and the model, so that the two do not drift apart.
TEST_F(DeliveryQueueTest, AnOrderWithNothingLeftOrDeliveredLeavesQueueAndModel) {
    Exec("INSERT INTO DigitalDeliveryQueue (OrderID,Sequence) VALUES (60,8),(63,9),(64,10)");
    // Auto-add is off, so the model holds just what the table has: order 5 and the three inserted
    // above.
    auto controller = MakeController(false);
    IdlePass();
    ASSERT_EQ(controller->Model()->rowCount(), 4);
    EXPECT_TRUE(controller->ReloadOrder(60));
    EXPECT_TRUE(controller->Model()->FindOrderRow(60)->detailsLoaded);
    for (int order : {63, 64}) { // 63 has no digital component; 64 was e-mailed by another workstation
        EXPECT_FALSE(controller->ReloadOrder(order)) << order;
        EXPECT_EQ(SequenceOf(order), -1) << order;
        EXPECT_EQ(controller->Model()->FindOrderRow(order), nullptr) << order;
    }
    // Orders 5 and 60 remain.
    EXPECT_EQ(controller->Model()->rowCount(), 2);
}

} // namespace
