// Reading orders on the real server: the order cache's reload and its
// failures, the order views, the items of an entity and what was ordered.
#include "base/sql/MySql.h"
#include "base/sql/Server.h"
#include "base/sql/Transaction.h"
#include "base/options/Options.h"
#include "document/orders/tests/db/OrderFixture.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Checks what backend->Orders() answers when it reads the rows seeded by the fixture: whole
// orders, key lists, items of an entity and ordered templates. Several tests take the difference
// of two Executions() readings, which pins how many statements a read costs and so whether an
// answer came from the cache. Rows are often changed with Exec behind the backend's back; the test
// then shows that the old answer stays, or takes a FreshBackend() to see the new rows. The view
// filter lives in the options and not in the backend, so it is put back after every test.
class OrderReadsDb : public OrderFixture {
protected:
    // OrderViews ends with the filter at 7. Resetting here and not at the end of that test also
    // covers a test that stops early on a fatal assertion or an exception.
    void TearDown() override { GetOptions().OrdersFilter = OrdersFilterAll; }
};

// Turns entries into "order/item" strings in the sequence returned, for example "O1/I1", so that
// one comparison checks which items came back and under which order each was filed.
QStringList ItemKeys(const OrderItemEntries& entries) {
    QStringList keys;
    for (const OrderItemEntry& entry : entries)
        keys << entry.OrderKey + "/" + entry.Item.OrderItemKey;
    return keys;
}

TEST_F(OrderReadsDb, OneReloadOfFiveStatementsFillsEveryOrder) {
    // The count is a running total of the session, so only differences to this reading mean
    // anything.
    const int before = Executions();
    const OrderRecord o1 = backend->Orders().GetOrder("O1");
    EXPECT_EQ(Executions() - before, 5);
    backend->Orders().GetOrder("O2");
    backend->Orders().GetOrderItem("I4"); // one look-up of the item's order, no reload
    // Still measured from the first reading: 5 for the reload, 0 for O2, which that reload had
    // already filled, and 1 for finding the order of I4.
    EXPECT_EQ(Executions() - before, 6);

    EXPECT_EQ(o1.Source, 1);
    EXPECT_EQ(o1.Owner, ObjectRef(ObjectKindCustomer, "900"));
    // This order has a customer as owner, and its entity stays empty; the order without a customer
    // in EdgeCasesOfTheCache takes both from its first item instead.
    EXPECT_EQ(o1.Entity, ObjectRef());
    EXPECT_EQ(o1.CustomerKey, "C900");
    EXPECT_EQ(o1.Lastname, "Holder");
    EXPECT_DOUBLE_EQ(o1.ProductsCost, 12.5);
    EXPECT_EQ(o1.OrderDate, QDate(2026, 5, 4));
    EXPECT_EQ(o1.PreOrderSetID, "60");
    ASSERT_EQ(o1.Items.size(), 3);

    const OrderItemRecord& i1 = o1.Items[0];
    EXPECT_EQ(i1.OrderItemKey, "I1");
    EXPECT_EQ(i1.TargetKind, OrderTargetSubject);
    EXPECT_EQ(i1.TargetKey, "S500");
    EXPECT_EQ(i1.OfferKey, "OFF1");
    EXPECT_EQ(i1.PackageCode, "PK");
    EXPECT_EQ(i1.Copies, 2);
    EXPECT_DOUBLE_EQ(i1.Cost, 3.5);
    EXPECT_EQ(i1.PreOrderID, "61");
    EXPECT_EQ(i1.IdentifyStatus, 0);
    EXPECT_EQ(i1.Contact.Name, "Ann");
    EXPECT_EQ(i1.Contact.Phone, "555");
    ASSERT_TRUE(i1.Identify);
    EXPECT_EQ(i1.Identify->GetKind(), ObjectKindFolder); // the folder row wins over family and subject
    ASSERT_EQ(i1.Components.size(), 2);
    const OrderComponentRecord& template31 = i1.Components[0];
    EXPECT_EQ(template31.ProductCode, "TPL");
    EXPECT_EQ(template31.DigitalDPI, 300);
    ASSERT_EQ(template31.Images.size(), 2); // the NULL sequence is left out
    EXPECT_EQ(template31.Images[0].Sequence, 0);
    EXPECT_EQ(template31.Images[0].BackgroundKey, "BG80");
    EXPECT_EQ(template31.Images[1].Sequence, 1);
    EXPECT_EQ(i1.Texts.size(), 1u);
    EXPECT_EQ(i1.Texts.at("NOTE"), "first");
    EXPECT_EQ(o1.Items[1].TargetKind, OrderTargetTicket);
    EXPECT_EQ(o1.Items[1].TargetKey, "T700");
    EXPECT_EQ(o1.Items[1].IdentifyStatus, IdentifyStatusNone);

    const OrderRecord o2 = backend->Orders().GetOrder("O2");
    ASSERT_EQ(o2.Items.size(), 1);
    EXPECT_EQ(o2.Items[0].IdentifyStatus, IdentifyStatusNone); // a status row alone is no identify data
    EXPECT_EQ(o2.Items[0].TargetKind, OrderTargetFolder);
}

TEST_F(OrderReadsDb, EdgeCasesOfTheCache) {
    // An order without items has none, not one with an empty key.
    EXPECT_TRUE(backend->Orders().GetOrder("O3").Items.isEmpty());
    // Studio order without customer: owner and entity are the first item's.
    Exec("UPDATE Orders SET Source=0 WHERE OrderID=2");
    // Reading O3 has already filled the cache of the first backend with every order, so it would
    // still answer O2 as it was before the UPDATE.
    auto fresh = FreshBackend();
    const OrderRecord o2 = fresh->Orders().GetOrder("O2");
    // Folder 300 is the target of I4, the first item of O2.
    EXPECT_EQ(o2.Owner, ObjectRef(ObjectKindFolder, "300"));
    EXPECT_EQ(o2.Entity, ObjectRef(ObjectKindFolder, "300"));
    // No record hides under the empty key, in a job with orders or without.
    EXPECT_THROW(fresh->Orders().GetOrder(""), std::invalid_argument);
    Exec("DELETE FROM Orders");
    auto empty = FreshBackend();
    EXPECT_THROW(empty->Orders().GetOrder(""), std::invalid_argument);
    EXPECT_TRUE(empty->Orders().GetAllOrderKeys().isEmpty());
}

// A miss on a filled cache cannot tell a wrong key from an order added elsewhere since, so it
// costs one full reload before the key is refused.
TEST_F(OrderReadsDb, AMissingKeyRaisesAfterOneReload) {
    backend->Orders().GetOrder("O1");
    const int before = Executions();
    // Written out instead of EXPECT_THROW because the message is compared too. FAIL() leaves the
    // test at once, so the checks below run only after the expected exception.
    try {
        backend->Orders().GetOrder("NOPE");
        FAIL() << "no exception";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Invalid argument for CTheDocumentSQL::COrderCache::operator[]()");
    }
    // Five statements are exactly one reload; a second attempt for the same key would make it 10.
    EXPECT_EQ(Executions() - before, 5);
    // An order another workstation added is found by that reload.
    Exec("INSERT INTO Orders (OrderID,OrderKey,Source,JobID) VALUES (4,'O4',1,{J})");
    EXPECT_EQ(backend->Orders().GetOrder("O4").OrderKey, "O4");
}

TEST_F(OrderReadsDb, DatabaseErrorsOfTheReloadPropagate) {
    // Fills the cache first, so that the failure below is that of a reload and not of the first
    // load.
    backend->Orders().GetOrder("O1");
    Exec("RENAME TABLE OrderItemText TO OrderItemTextAway");
    // A miss on the fresh cache reloads, and the failing reload is no
    // empty order.
    EXPECT_THROW(backend->Orders().GetOrder("NOPE"), sql::Error);
    // O1 was read successfully at the start, but the failed reload must not leave the old or
    // half-read orders behind as a valid cache.
    EXPECT_THROW(backend->Orders().GetOrder("O1"), sql::Error); // still stale: read again
    Exec("RENAME TABLE OrderItemTextAway TO OrderItemText");
    // The same backend recovers once the table is back, and all three items show that nothing of
    // the failed reload was kept.
    EXPECT_EQ(backend->Orders().GetOrder("O1").Items.size(), 3);
}

TEST_F(OrderReadsDb, AKilledConnectionsErrorPropagates) {
    // The KILL has to come from a second session, so that the backend's own connection meets the
    // loss only when GetOrder sends its next statement.
    auto other = std::shared_ptr<sql::Server>(db.Connect());
    const QByteArray id = Text("SELECT CONNECTION_ID()").toLatin1();
    sql::Transaction transaction(*connection); // no reconnect inside a transaction
    other->Execute("KILL " + id);
    EXPECT_THROW(backend->Orders().GetOrder("O1"), sql::Error);
}

TEST_F(OrderReadsDb, OrderViews) {
    const struct {
        int filter;
        QStringList keys;
    } cases[] = {
            {OrdersFilterAll, {"O1", "O2", "O3"}},
            {OrdersFilterFromPreOrders, {"O1", "O2"}},
            {OrdersFilterFromPreOrdersOfNoSet, {"O2"}},
            {OrdersFilterOnline, {"O1"}},
            {OrdersFilterStudio, {"O2"}},
            {7, {"O1", "O2", "O3"}}, // an unknown view shows every order
    };
    for (const auto& c : cases) {
        // The same backend serves every case, so the filter has to take effect at each call and
        // must not be fixed when the orders are first read.
        GetOptions().OrdersFilter = c.filter;
        QStringList keys = backend->Orders().GetOrderKeys();
        // The sequence of a view is not what this test checks, so both sides are compared in
        // sorted form.
        keys.sort();
        EXPECT_EQ(keys, c.keys) << c.filter;
    }
}

TEST_F(OrderReadsDb, ItemsOfAnEntityWithChannelAndKindFilters) {
    // Subject and family share the id 500 on purpose: I1 must come back for the subject alone and
    // I3 for the family alone, which fails if the kind is ignored.
    const ObjectRef subject(ObjectKindSubject, "500"), folder(ObjectKindFolder, "300");
    const ObjectRef ticket(ObjectKindTicket, "700"), family(ObjectKindFamily, "500");
    // An empty channel or kind list sets no limit.
    EXPECT_EQ(ItemKeys(backend->Orders().GetObjectOrderItems(subject, {}, {})), QStringList{"O1/I1"});
    EXPECT_EQ(ItemKeys(backend->Orders().GetObjectOrderItems(ticket, {}, {})), QStringList{"O1/I2"});
    EXPECT_EQ(ItemKeys(backend->Orders().GetObjectOrderItems(family, {}, {})), QStringList{"O1/I3"});
    EXPECT_EQ(ItemKeys(backend->Orders().GetObjectOrderItems(folder, {}, {})), QStringList{"O2/I4"});
    EXPECT_TRUE(backend->Orders().GetObjectOrderItems(folder, {0, 1}, {}).isEmpty()); // Source 3 is channel 2
    // Both filters have to match together: the order of I4 is of channel 2 and of kind 1.
    EXPECT_EQ(backend->Orders().GetObjectOrderItems(folder, {2}, {1}).size(), 1);
    EXPECT_TRUE(backend->Orders().GetObjectOrderItems(subject, {}, {2}).isEmpty()); // Source 1 is kind 1
    // An entity that nothing was ordered for gives an empty list, not an error.
    EXPECT_TRUE(backend->Orders().GetObjectOrderItems(ObjectRef(ObjectKindSubject, "501"), {}, {}).isEmpty());
}

TEST_F(OrderReadsDb, KeyAndIdLookUps) {
    EXPECT_EQ(backend->Orders().GetOrderId("O2"), "2");
    EXPECT_EQ(backend->Orders().GetOrderItemId("I3"), "13");
    // Unlike GetOrder, which raises, the plain look-ups answer an unknown key with an empty id, or
    // with 0 for a job.
    EXPECT_EQ(backend->Orders().GetOrderItemId("NOPE"), "");
    EXPECT_EQ(backend->Orders().GetOrderItemKey("14"), "I4");
    EXPECT_EQ(backend->Orders().GetOrderKey("1"), "O1");
    // Compared without sorting, so here the sequence of the keys is part of the check.
    EXPECT_EQ(backend->Orders().GetAllOrderKeys(), (QStringList{"O1", "O2", "O3"}));
    EXPECT_TRUE(backend->Orders().OrderExists("O1"));
    EXPECT_FALSE(backend->Orders().OrderExists("NOPE"));
    EXPECT_EQ(backend->Orders().GetOrderJobId("O1"), jobId);
    EXPECT_EQ(backend->Orders().GetOrderJobId("NOPE"), 0);
}

// Subject 500 and family 500 share their row id: the target's kind picks
// the table. An item without a row still answers its target's job.
TEST_F(OrderReadsDb, AnItemsPlaceAndItsTargetsJobInOneStatement) {
    const int other = InsertJob(QStringLiteral("Other"), QStringLiteral("OTHERJOB"));
    // With subject 500 in the other job and family 500 still in the open one, a look-up in the
    // wrong table gives the wrong job instead of passing by chance.
    Exec(QByteArray("UPDATE Subjects SET JobID=" + QByteArray::number(other) + " WHERE SubjectID=500").constData());
    const struct {
        const char* item;
        ObjectRef target;
        OrderItemPlace place;
    } cases[] = {
            {"11", {ObjectKindSubject, "500"}, {"I1", "1", "O1", other}},
            {"13", {ObjectKindFamily, "500"}, {"I3", "1", "O1", jobId}},
            {"14", {ObjectKindFolder, "300"}, {"I4", "2", "O2", jobId}},
            {"12", {ObjectKindTicket, "700"}, {"I2", "1", "O1", jobId}},
            {"11", {}, {"I1", "1", "O1", 0}},
            {"11", {ObjectKindSubject, "999"}, {"I1", "1", "O1", 0}},
            {"999", {ObjectKindFolder, "300"}, {"", "", "", jobId}},
            {"", {}, {"", "", "", 0}},
    };
    for (const auto& c : cases) {
        const int before = Executions();
        // The item's place and the target's job are found independently of each other. Item 11
        // with the unknown subject 999 still gives I1 and O1 but job 0, while the unknown item 999
        // with folder 300 gives empty keys but the folder's job.
        const OrderItemPlace place = backend->Orders().GetOrderItemPlace(c.item, c.target);
        EXPECT_EQ(Executions() - before, 1) << c.item;
        EXPECT_EQ(place.orderItemKey, c.place.orderItemKey) << c.item;
        EXPECT_EQ(place.orderId, c.place.orderId) << c.item;
        EXPECT_EQ(place.orderKey, c.place.orderKey) << c.item;
        // The target key is printed as well because item 11 occurs in three of the cases.
        EXPECT_EQ(place.targetJobId, c.place.targetJobId) << c.item << " " << c.target.key.toStdString();
    }
}

TEST_F(OrderReadsDb, OrderedTemplatesKeepASubjectAndAFamilyOfOneIdApart) {
    const OrderedTemplates subject = backend->Orders().GetOrderedTemplates(ObjectRef(ObjectKindSubject, "500"), 1);
    const OrderedTemplates family = backend->Orders().GetOrderedTemplates(ObjectRef(ObjectKindFamily, "500"), 1);
    // If the two were mixed up by their common id, both would count 2 + 5 = 7.
    EXPECT_EQ(subject, (OrderedTemplates{{"tmpl-a", 2}}));
    EXPECT_EQ(family, (OrderedTemplates{{"tmpl-a", 5}}));

    const OrderedProductOptions options =
            backend->Orders().GetOrderedProductOptions(ObjectRef(ObjectKindSubject, "500"), 1);
    ASSERT_EQ(options.size(), 1u);
    EXPECT_EQ(options.at("a").at("V1"), 2); // the item's options override the product's, any case
    EXPECT_TRUE(backend->Orders().GetOrderedProductOptions(ObjectRef(ObjectKindFamily, "500"), 1).at("S").count("v1"));
}

TEST_F(OrderReadsDb, AFreezeForARefreshReadsTheOrdersAgain) {
    ASSERT_EQ(backend->Orders().GetAllOrderKeys().size(), 3);
    backend->Orders().GetOrder("O1");
    Exec("INSERT INTO Orders (OrderID,OrderKey,Source,JobID) VALUES (4,'O4',1,{J})");
    Exec("UPDATE Orders SET Lastname='Changed' WHERE OrderID=1");
    // The rows have changed but the cached answers have not, which proves that the new values
    // further down come from the freeze and not from an ordinary read.
    EXPECT_EQ(backend->Orders().GetAllOrderKeys().size(), 3);
    EXPECT_EQ(backend->Orders().GetOrder("O1").Lastname, "Holder");
    // Freeze and Unfreeze belong together as a pair; after them both the key list and the orders
    // themselves are read again.
    backend->Freeze(1);
    backend->Unfreeze(1);
    EXPECT_EQ(backend->Orders().GetAllOrderKeys().size(), 4);
    EXPECT_EQ(backend->Orders().GetOrder("O1").Lastname, "Changed");
}

TEST_F(OrderReadsDb, RemovingAFamilyOrDeletingTheJobTakesItsOrderRows) {
    // Asked once before the removal, so that an answer remembered from here would show up in the
    // same question below.
    ASSERT_EQ(backend->Orders().GetObjectOrderItems(ObjectRef(ObjectKindFamily, "500"), {}, {}).size(), 1);
    backend->Families().RemoveFamily("500");
    // O1 loses only I3, the item of the family, and keeps the two others.
    EXPECT_EQ(backend->Orders().GetOrder("O1").Items.size(), 2);
    EXPECT_TRUE(backend->Orders().GetObjectOrderItems(ObjectRef(ObjectKindFamily, "500"), {}, {}).isEmpty());

    EXPECT_TRUE(backend->Jobs().DeleteJob());
    // The counts name no job, so a row left behind under any job, or under none, would be noticed.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Orders"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM OrderItems"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM PreOrders"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Tickets"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Customers"), 0);
}

} // namespace
