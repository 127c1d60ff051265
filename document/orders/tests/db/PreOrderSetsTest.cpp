// The pre-order sets on the real server: adding, renaming, removing with the
// orders made from them, moving pre-orders between sets, and the open
// pre-orders of a set with the locks they take.
#include "base/sql/Server.h"
#include "base/sql/Transaction.h"
#include "document/orders/OrderEvents.h"
#include "document/orders/tests/db/OrderFixture.h"

#include <gtest/gtest.h>

namespace {

// Changes pre-order sets through the order backend and then compares the tables, the backend's
// caches and the events raised. The tests start from the fixture's pre-order 61 of subject 500 in
// set 60 and 62 of subject 501 in no set. Reads made before a change fill the caches, so a change
// that misses them shows up as an old answer. The last tests ask whether a set has open pre-orders
// and use a second connection to show that the rows asked about stay locked.
class PreOrderSetsDb : public OrderFixture {
protected:
    // The first pre-order set of the entity in the caches, "-" for none.
    QString CachedSet(const ObjectRef& object) {
        const ObjectPreOrders preOrders = backend->Orders().GetObjectPreOrders(object);
        // An empty string means the first pre-order belongs to no set, which is not the same as
        // having no pre-order.
        return preOrders.empty() ? QStringLiteral("-") : preOrders.begin()->first.first;
    }

    const ObjectRef subject{ObjectKindSubject, "500"};
    const ObjectRef other{ObjectKindSubject, "501"};
};

TEST_F(PreOrderSetsDb, AddRenameAndRemoveWithTheOrdersMadeFromTheSet) {
    Exec("INSERT INTO PreOrderItems (PreOrderID,Sequence,PackageCode) VALUES (61,0,'A'),(62,0,'B')");
    EXPECT_EQ(backend->Orders().GetPreOrderSets(), IdList({"60"}));
    const QString autumn = backend->Orders().AddPreOrderSet("Autumn");
    backend->Orders().RenamePreOrderSet(autumn, "Fall");
    EXPECT_EQ(backend->Orders().GetPreOrderSets(), IdList({"60", autumn}));
    EXPECT_EQ(backend->Orders().GetPreOrderSetName(autumn), "Fall");
    // A new backend has no earlier reads to answer from, so this checks the name in the database.
    EXPECT_EQ(FreshBackend()->Orders().GetPreOrderSetName(autumn), "Fall");

    // A set without orders: its pre-orders leave the caches with it.
    backend->Orders().PlacePreOrder(other, {ItemSpec::Parse(QString(), "C", QString(), 1)}, "900", autumn);
    // Two places: 62 under no set and the new pre-order under the added set. Removing the set
    // leaves the first.
    EXPECT_EQ(backend->Orders().GetObjectPreOrders(other).size(), 2u);
    backend->Orders().RemovePreOrderSet(autumn);
    EXPECT_EQ(CachedSet(other), "");
    EXPECT_EQ(backend->Orders().GetObjectPreOrders(other).size(), 1u);

    // Set 60: order O1 was made from its pre-order 61; O2 from a pre-order of no set.
    events.Clear();
    backend->Orders().RemovePreOrderSet("60");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM PreOrderSets WHERE JobID=" + QByteArray::number(jobId)), 0);
    EXPECT_EQ(Text("SELECT GROUP_CONCAT(OrderKey ORDER BY OrderKey) FROM Orders"), "O2,O3");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM PreOrders WHERE PreOrderID=61"), 0);
    EXPECT_TRUE(backend->Orders().GetPreOrderSets().isEmpty());
    EXPECT_EQ(CachedSet(subject), "-");
    EXPECT_EQ(events.Names().last(), "RemoveOrderSetEvent");
    EXPECT_EQ(events.Count("ProcessOrdersBeginEvent"), 1);
}

TEST_F(PreOrderSetsDb, AFailedRemovalKeepsTheSetAndItsOrders) {
    // The trigger refuses the deletion of the set row itself, so whatever the removal has deleted
    // by then must come back.
    Exec("CREATE TRIGGER FailSet BEFORE DELETE ON PreOrderSets FOR EACH ROW "
         "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT='injected'");
    Exec("INSERT INTO PreOrderItems (PreOrderID,Sequence,PackageCode) VALUES (61,0,'A')");
    // These two reads come before the failure, so that repeating them afterwards would show a
    // cache entry changed too early.
    EXPECT_EQ(backend->Orders().GetOrder("O1").Items.size(), 3);
    EXPECT_EQ(CachedSet(subject), "60");

    EXPECT_THROW(backend->Orders().RemovePreOrderSet("60"), sql::Error);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Orders WHERE OrderKey='O1'"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM PreOrders WHERE PreOrderID=61"), 1);
    EXPECT_EQ(backend->Orders().GetOrder("O1").Items.size(), 3);
    EXPECT_EQ(CachedSet(subject), "60");
    EXPECT_EQ(backend->Orders().GetPreOrderSets(), IdList({"60"}));
    EXPECT_FALSE(events.Names().contains("RemoveOrderSetEvent"));
}

TEST_F(PreOrderSetsDb, MovesTheJobsPreOrdersBetweenSets) {
    Exec("INSERT INTO PreOrderItems (PreOrderID,Sequence,PackageCode) VALUES (61,0,'A'),(62,0,'B')");
    const int otherJob = InsertJob("Other", "OTHER");
    connection->Execute("INSERT INTO Subjects (SubjectID,JobID,SubjectKey) VALUES (950," +
                        QByteArray::number(otherJob) + ",'S950')");
    Exec("INSERT INTO PreOrders (PreOrderID,SubjectID) VALUES (90,950)");
    EXPECT_EQ(CachedSet(other), "");

    // The first argument is the target set, the second the source.
    backend->Orders().MovePreOrders("60", ""); // only those of no set, only this job's
    EXPECT_EQ(Text("SELECT GROUP_CONCAT(PreOrderID ORDER BY PreOrderID) FROM PreOrders WHERE PreOrderSetID=60"),
              "61,62");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM PreOrders WHERE PreOrderID=90 AND PreOrderSetID IS NULL"), 1);
    EXPECT_EQ(CachedSet(other), "60");

    backend->Orders().MovePreOrders("", "60");
    // Three rows: 61, 62 and the other job's 90. Pre-order 61 began in set 60 but leaves it with
    // 62, since the move takes whatever the source set holds.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM PreOrders WHERE PreOrderSetID IS NULL"), 3);
    EXPECT_EQ(CachedSet(subject), "");
    EXPECT_EQ(events.Count("MoveOrderSetEvent"), 2);
}

TEST_F(PreOrderSetsDb, OpenPreOrdersOfASet) {
    const struct {
        const char* processed; // pre-orders turned into orders
        const char* setId;
        bool open;
    } cases[] = {
            {"0", "60", true}, {"61", "60", false}, {"61", "", true}, {"61,62", "", false}, {"0", "61", false},
    };
    for (const auto& c : cases) {
        // Each case writes Processed on every row, so no case depends on the one before. With 0 no
        // id matches and both stay open; with 61, set 60 has nothing open while 62 keeps the empty
        // set open. The last case passes 61 as a set id, which names no set.
        connection->Execute("UPDATE PreOrders SET Processed=PreOrderID IN (" + QByteArray(c.processed) + ")");
        EXPECT_EQ(backend->Orders().HasOpenPreOrders(c.setId), c.open) << c.processed << " / " << c.setId;
    }
    Exec("DELETE FROM PreOrders");
    EXPECT_FALSE(backend->Orders().HasOpenPreOrders(""));
}

TEST_F(PreOrderSetsDb, CountedPreOrdersStayLockedUntilTheTransactionEnds) {
    auto second = std::shared_ptr<sql::Server>(db.Connect());
    // A short wait makes the blocked update below fail after one second instead of holding up the
    // test.
    second->Execute("SET SESSION innodb_lock_wait_timeout=1");
    {
        // Row locks last until the transaction ends. Without it they would go with the counting
        // statement, and the update below would get through.
        sql::Transaction transaction(*connection);
        EXPECT_TRUE(backend->Orders().HasOpenPreOrders("60"));
        try {
            second->Execute("UPDATE PreOrders SET Processed=1 WHERE PreOrderID=61");
            ADD_FAILURE() << "the counted pre-order was not locked";
        } catch (const sql::Error& error) {
            EXPECT_EQ(error.Code(), 1205) << error.what(); // lock wait timeout
        }
    }
    // The transaction ended with the block above, so the same update now gets its lock.
    second->Execute("UPDATE PreOrders SET Processed=1 WHERE PreOrderID=61");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM PreOrders WHERE PreOrderID=61 AND Processed=1"), 1);
}

} // namespace
