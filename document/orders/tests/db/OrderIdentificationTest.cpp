// Identifying order items on the real server: the stored decision, the
// retouch rows, the queue pages, the caches and the event.
#include "document/orders/OrderEvents.h"
#include "document/orders/tests/db/OrderFixture.h"
#include "document/queues/QueueEvents.h"

#include "base/sql/MySql.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace {

// Listens to the backend's events while the tests check the stored rows, so both sides of a
// decision can be compared. Removed pages pile up over a whole test, but the identified fields
// hold just the latest event.
class OrderIdentificationDb : public OrderFixture {
protected:
    void SetUp() override {
        OrderFixture::SetUp();
        events.onEvent = [this](Event* event) {
            // A page without a queue has an empty queueId, so page 41 is noted as ":41" and page
            // 42 of queue 7 as "7:42".
            if (auto removed = dynamic_cast<QueueRemoveEvent*>(event))
                removedPages << removed->queueId + ":" + removed->pageId;
            if (auto identified = dynamic_cast<OrderItemIdentifiedEvent*>(event)) {
                identifiedOrder = identified->orderKey;
                identifiedTarget = identified->target;
                identifiedStatus = identified->status;
            }
        };
    }

    // Gives the four target columns in a fixed order, with "-" for NULL; item 13 starts as
    // "-,500,-,-". Showing all four reveals a former target that was not cleared.
    QString Targets(const char* itemId) {
        return Text(QByteArray("SELECT CONCAT_WS(',',IFNULL(SubjectID,'-'),IFNULL(FamilyID,'-'),IFNULL(FolderID,'-'),"
                               "IFNULL(TicketID,'-')) FROM OrderItems WHERE OrderItemID=") +
                    itemId);
    }

    QStringList removedPages;
    QString identifiedOrder;
    // The start values differ from those the tests expect, so an event that never came cannot pass
    // for one with an empty target.
    ObjectRef identifiedTarget{-1, "unset"};
    int identifiedStatus = -9;
};

TEST_F(OrderIdentificationDb, IdentifyingASubject) {
    const OrderRecord before = backend->Orders().GetOrder("O1"); // a copy taken earlier keeps its values
    // This read and the next fill the caches for the old and the new subject, so the checks at the
    // end show that identifying brings cached answers up to date.
    ASSERT_EQ(backend->Orders().GetObjectOrderItems(ObjectRef(ObjectKindSubject, "500"), {}, {}).size(), 1);
    backend->Orders().GetOrderedTemplates(ObjectRef(ObjectKindSubject, "501"), 1); // cached empty

    const ObjectRef target(ObjectKindSubject, "501");
    backend->Orders().IdentifyOrderItem("I1", IdentifyStatusIdentified, target);

    EXPECT_EQ(Targets("11"), "501,-,-,-");
    EXPECT_EQ(Count("SELECT Status FROM OrderItemIdentifyStatus WHERE OrderItemID=11"), 1);
    EXPECT_EQ(Count("SELECT SubjectID FROM Retouches WHERE RetouchID=51"), 501);
    // Components 31 and 32 of item I1 own these two pages; page 43 belongs to item I3 and must be
    // the one left.
    EXPECT_EQ(removedPages, (QStringList{":41", "7:42"}));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM PackPages"), 1);
    EXPECT_EQ(events.Count("OrderItemIdentifiedEvent"), 1);
    EXPECT_EQ(identifiedOrder, "O1");
    EXPECT_EQ(identifiedTarget, target);
    EXPECT_EQ(identifiedStatus, IdentifyStatusIdentified);

    const OrderItemRecord item = backend->Orders().GetOrderItem("I1");
    EXPECT_EQ(item.TargetKind, OrderTargetSubject);
    EXPECT_EQ(item.TargetKey, "S501");
    EXPECT_EQ(item.IdentifyStatus, IdentifyStatusIdentified);
    // The record fetched before the decision still names the old subject, because it does not
    // share later changes with the cache.
    EXPECT_EQ(before.Items[0].TargetKey, "S500");
    EXPECT_TRUE(backend->Orders().GetObjectOrderItems(ObjectRef(ObjectKindSubject, "500"), {}, {}).isEmpty());
    EXPECT_EQ(backend->Orders().GetObjectOrderItems(target, {}, {}).size(), 1);
    // Component 31 uses template tmpl-a with 2 copies. The item's own 2 copies are not multiplied
    // in, which would give 4.
    EXPECT_EQ(backend->Orders().GetOrderedTemplates(target, 1), (OrderedTemplates{{"tmpl-a", 2}}));
}

TEST_F(OrderIdentificationDb, DeferAndVoidClearEveryTargetAndKeepTheRetouchRows) {
    const struct {
        const char* item;
        const char* itemId;
        int status;
    } cases[] = {{"I2", "12", IdentifyStatusDeferred}, {"I3", "13", IdentifyStatusVoided}};
    for (const auto& c : cases) {
        // Reset for each case, so the check below proves that this decision sent its own event
        // with an empty target.
        identifiedTarget = ObjectRef(-1, "unset");
        backend->Orders().IdentifyOrderItem(c.item, c.status, ObjectRef());
        EXPECT_EQ(Targets(c.itemId), "-,-,-,-") << c.item;
        EXPECT_EQ(identifiedTarget, ObjectRef()) << c.item;
        EXPECT_EQ(backend->Orders().GetOrderItem(c.item).TargetKind, OrderTargetNone);
    }
    // Neither item has a component of retouch product 21, so row 51 still has no subject, as the
    // fixture left it.
    EXPECT_TRUE(Scalar("SELECT SubjectID FROM Retouches WHERE RetouchID=51").IsNull());
    // A target of another kind clears them too; a ticket sets only TicketID.
    backend->Orders().IdentifyOrderItem("I1", IdentifyStatusIdentified, ObjectRef(ObjectKindImage, "5"));
    EXPECT_EQ(Targets("11"), "-,-,-,-");
    backend->Orders().IdentifyOrderItem("I1", IdentifyStatusIdentified, ObjectRef(ObjectKindTicket, "700"));
    EXPECT_EQ(Targets("11"), "-,-,-,700");
    EXPECT_EQ(backend->Orders().GetOrderItem("I1").TargetKey, "T700");
}

TEST_F(OrderIdentificationDb, AFailureInsideChangesNothing) {
    backend->Orders().GetOrder("O1");
    // The trigger makes every update of OrderItems fail, so whatever the call wrote before that
    // point has to be rolled back. The checks below also require that no event went out and that
    // the cached order, filled by the read above, still names the old subject.
    Exec("CREATE TRIGGER FailTarget BEFORE UPDATE ON OrderItems FOR EACH ROW "
         "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT='injected'");
    EXPECT_ANY_THROW(
            backend->Orders().IdentifyOrderItem("I1", IdentifyStatusIdentified, ObjectRef(ObjectKindSubject, "501")));
    EXPECT_EQ(Count("SELECT Status FROM OrderItemIdentifyStatus WHERE OrderItemID=11"), 0);
    EXPECT_EQ(Targets("11"), "500,-,-,-");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM PackPages"), 3);
    EXPECT_TRUE(removedPages.isEmpty());
    EXPECT_EQ(events.Count("OrderItemIdentifiedEvent"), 0);
    EXPECT_EQ(backend->Orders().GetOrderItem("I1").TargetKey, "S500");
}

TEST_F(OrderIdentificationDb, AStaleOrIncompleteCacheStillRemovesThePages) {
    // Stale: nothing read yet.
    backend->Orders().IdentifyOrderItem("I1", IdentifyStatusDeferred, ObjectRef());
    EXPECT_EQ(removedPages.size(), 2);
    EXPECT_EQ(identifiedOrder, "O1");
    // Fresh, but an order added behind the cache's back: the pages go and the
    // event comes before the cache's error.
    backend->Orders().GetOrder("O1");
    // These rows go in by plain SQL, so the order cache filled just above does not know item I5.
    Exec("INSERT INTO Orders (OrderID,OrderKey,Source,JobID) VALUES (5,'O5',1,{J})");
    Exec("INSERT INTO OrderItems (OrderItemID,OrderID,OrderItemKey) VALUES (15,5,'I5')");
    Exec("INSERT INTO OrderComponents (OrderComponentID,OrderItemID) VALUES (35,15)");
    Exec("INSERT INTO PackPages (PackPageID,JobID,OrderComponentID) VALUES (45,{J},35)");
    // The exception does not mean that the decision was lost: it is already stored, the page is
    // removed and the event sent. Only the cached order could not be updated, and the next read
    // finds the new target.
    EXPECT_THROW(
            backend->Orders().IdentifyOrderItem("I5", IdentifyStatusIdentified, ObjectRef(ObjectKindSubject, "500")),
            std::invalid_argument);
    EXPECT_EQ(removedPages.last(), ":45");
    EXPECT_EQ(identifiedOrder, "O5");
    EXPECT_EQ(backend->Orders().GetOrderItem("I5").TargetKey, "S500"); // read again
}

TEST_F(OrderIdentificationDb, IdentifiedLookups) {
    backend->Orders().AddIdentifiedLookup("sig-a", ObjectRef(ObjectKindSubject, "500"));
    backend->Orders().AddIdentifiedLookup("sig-a", ObjectRef(ObjectKindFolder, "300")); // repeats the key: skipped
    // Family 500 and subject 500 share the number, so the stored lookup must keep the kind as well
    // as the id.
    backend->Orders().AddIdentifiedLookup("sig-b", ObjectRef(ObjectKindFamily, "500"));
    const IdentifiedLookups lookups = backend->Orders().GetIdentifiedLookups();
    EXPECT_EQ(lookups.size(), 2u);
    EXPECT_EQ(lookups.at("sig-a"), ObjectRef(ObjectKindSubject, "500"));
    EXPECT_EQ(lookups.at("sig-b"), ObjectRef(ObjectKindFamily, "500"));
}

TEST_F(OrderIdentificationDb, RemovingAnEntityMarksTheOrderCachesStale) {
    // Fills the cache first; otherwise the empty answer after the removal could come from a first
    // read and would prove nothing about stale caches.
    ASSERT_EQ(backend->Orders().GetObjectOrderItems(ObjectRef(ObjectKindFolder, "300"), {}, {}).size(), 1);
    backend->Folders().RemoveFolder("300");
    EXPECT_TRUE(backend->Orders().GetObjectOrderItems(ObjectRef(ObjectKindFolder, "300"), {}, {}).isEmpty());
    // I4 was the only item of O2 and pointed at the removed folder, so the order stays but reads
    // back without items.
    EXPECT_TRUE(backend->Orders().GetOrder("O2").Items.isEmpty());
}

// The retouch rows here name an order, a product and a subject but no item. When an item moves,
// its row therefore has to be picked by the subject the item had before, and just one such row may
// move.
TEST_F(OrderIdentificationDb, EachRetouchRowFollowsItsOwnItem) {
    // Two items of one retouch product, for Ann (500) and Bob (501); Carla
    // (502) joins the job.
    Exec("INSERT INTO Subjects (SubjectID,JobID,SubjectKey) VALUES (502,{J},'S502')");
    Exec("UPDATE OrderItems SET FamilyID=NULL,SubjectID=501 WHERE OrderItemID=13");
    Exec("INSERT INTO OrderComponents (OrderComponentID,OrderItemID,ProductID,Copies) VALUES (34,13,21,1)");
    // Now row 51 stands for Ann's item I1 and row 52 for Bob's item I3.
    Exec("UPDATE Retouches SET SubjectID=500 WHERE RetouchID=51");
    Exec("INSERT INTO Retouches (RetouchID,OrderID,ProductID,SubjectID) VALUES (52,1,21,501)");
    const auto rows = [this] {
        return Text("SELECT GROUP_CONCAT(RetouchID,':',IFNULL(SubjectID,'-') ORDER BY RetouchID) FROM Retouches");
    };

    // I1 moves from 500 to 502, so the row with subject 500 follows. Updating every row of the
    // order and product would turn 52 into 502 as well.
    backend->Orders().IdentifyOrderItem("I1", IdentifyStatusIdentified, ObjectRef(ObjectKindSubject, "502"));
    EXPECT_EQ(rows(), "51:502,52:501");
    backend->Orders().IdentifyOrderItem("I3", IdentifyStatusIdentified, ObjectRef(ObjectKindSubject, "500"));
    EXPECT_EQ(rows(), "51:502,52:500");
    // Two items on one subject keep a row each: moving one of them away takes
    // one row along and leaves the other's.
    backend->Orders().IdentifyOrderItem("I1", IdentifyStatusIdentified, ObjectRef(ObjectKindSubject, "500"));
    // Both rows name subject 500 at this point. Moving I1 to 501 may change one of them, and row
    // 52 stays for I3.
    backend->Orders().IdentifyOrderItem("I1", IdentifyStatusIdentified, ObjectRef(ObjectKindSubject, "501"));
    EXPECT_EQ(rows(), "51:501,52:500");
}

// Two threads, each with its own backend, make decisions on one order at the same time. No call
// may fail, for example on a lock conflict that reaches the caller, and the last decision has to
// be what the database holds.
TEST_F(OrderIdentificationDb, TwoWorkstationsIdentifyingAtOnceLoseNoDecision) {
    Exec("UPDATE OrderItems SET FamilyID=NULL,SubjectID=501 WHERE OrderItemID=13");
    Exec("INSERT INTO OrderComponents (OrderComponentID,OrderItemID,ProductID,Copies) VALUES (34,13,21,1)");
    Exec("INSERT INTO Retouches (RetouchID,OrderID,ProductID,SubjectID) VALUES (52,1,21,501)");
    Exec("DELETE FROM PackPages"); // only the decisions count here
    // The same item on both, and the two items of one order.
    const struct {
        const char* first;
        const char* second;
    } cases[] = {{"I1", "I1"}, {"I1", "I3"}};
    // The count must be even: the targets alternate from 501, so the last round, i = 23, is odd
    // and picks subject 500, which the check after the joins expects.
    const int decisions = 24;
    for (const auto& c : cases) {
        auto one = FreshBackend();
        auto two = FreshBackend();
        std::atomic<int> ready{0};
        QStringList failures;
        std::mutex failuresMutex;
        // Everything is captured by reference, so both threads must be joined before the locals of
        // this loop pass go away.
        auto identify = [&](JobTestBackend* workstation, const QString& item) {
            // The database client needs its own set-up in each thread, paired with EndThread at
            // the end of the same thread.
            sql::InitThread();
            ++ready;
            // Each thread waits until both have arrived, so the loops overlap instead of one
            // finishing while the other still starts. With fewer than two threads this would spin
            // forever.
            while (ready < 2) {
            }
            for (int i = 0; i < decisions; ++i) {
                // An exception leaving a thread's function would end the whole test program, so
                // failures are collected and reported after the joins. The mutex is needed because
                // both threads append to the same list.
                try {
                    workstation->Orders().IdentifyOrderItem(item, IdentifyStatusIdentified,
                                                            ObjectRef(ObjectKindSubject, i % 2 ? "500" : "501"));
                } catch (const std::exception& e) {
                    std::lock_guard<std::mutex> lock(failuresMutex);
                    failures << QString::fromUtf8(e.what());
                }
            }
            sql::EndThread();
        };
        std::thread first(identify, one.get(), QString::fromLatin1(c.first));
        std::thread second(identify, two.get(), QString::fromLatin1(c.second));
        first.join();
        second.join();
        // Both threads have ended here, so the list can be read without the lock.
        EXPECT_TRUE(failures.isEmpty()) << c.first << "/" << c.second << ": " << failures.join("\n").toStdString();
        // The last decision of each stands: subject 500.
        EXPECT_EQ(Targets("11"), "500,-,-,-") << c.first << "/" << c.second;
        // Concurrent first decisions must not leave a second status row for the item.
        EXPECT_EQ(Count("SELECT COUNT(*) FROM OrderItemIdentifyStatus WHERE OrderItemID=11 AND Status=1"), 1);
    }
}

} // namespace
