// Storing, replacing and removing orders and setting item texts on the real
// server: the rows written, NULL rules, the job limit of key look-ups, and
// what a failed replace keeps.
#include "document/orders/OrderEvents.h"
#include "document/orders/tests/db/OrderFixture.h"
#include "document/queues/QueueEvents.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Stores, replaces and removes orders through backend->Orders(), then compares three things: the
// rows in the tables, what the backend's caches answer, and the events raised on the way. NewOrder
// supplies a valid order and each test changes just the field it is about. Caches are often filled
// before a write, since only a filled cache can show a stale answer afterwards. The event hook set
// in SetUp adds the page ids of queue removals, because the recorded event names alone do not tell
// which pages were meant.
class OrderWritersDb : public OrderFixture {
protected:
    // The base set-up has to run first; the hook is added to what it prepared.
    void SetUp() override {
        OrderFixture::SetUp();
        events.onEvent = [this](Event* event) {
            // The cast gives null for every other kind of event, so those are passed over here and
            // are seen through events.Names() only.
            if (auto removed = dynamic_cast<QueueRemoveEvent*>(event))
                removedPages << removed->pageId;
        };
    }

    // Builds an order with one item, whose key is derived from the order's: "N1" gets the item
    // "N1-1". Its customer, subject, package and product keys name rows of the fixture, so the
    // tests that need a failed look-up change a key themselves.
    static OrderRecord NewOrder(const QString& key) {
        OrderRecord order;
        order.OrderKey = key;
        order.Source = 1;
        order.OrderCreated = QDateTime(QDate(2026, 6, 1), QTime(10, 0), Qt::UTC);
        order.OrderDate = QDate(2026, 6, 1);
        order.CustomerKey = "C900";
        order.Lastname = "Holder";
        // Given in full so that the tests can see the masking: of the 16 digits, 12 become stars
        // and the last four stay.
        order.PmtCcNumber = "4111111111111234";
        order.Costs = {{"SHIP", 4.5}};
        order.Taxes = {{"VAT", 0.2, 10, 2}};
        OrderItemRecord item;
        item.OrderItemKey = key + "-1";
        item.TargetKind = OrderTargetSubject;
        item.TargetKey = "S500";
        item.PackageKey = "P10";
        item.Copies = 1;
        item.Contact.Notes = "call after six"; // notes alone write no contact row
        OrderComponentRecord component;
        component.ProductKey = "PR20";
        component.Copies = 1;
        component.Images = {{1, "IMG-A", ""}};
        item.Components = {component};
        item.Texts["Name"] = "Ann";
        order.Items = {item};
        return order;
    }

    QString Of(const char* query) { return Text(QByteArray(query)); }

    QStringList removedPages;
};

TEST_F(OrderWritersDb, StoresANewOrderWithItsNullRules) {
    // Another job holds a subject and an image of the same keys.
    const int other = InsertJob("Other", "OTHER");
    // The open job has no S777, so the item's SubjectID must stay NULL; a look-up that ignored the
    // job would store 900.
    connection->Execute("INSERT INTO Subjects (SubjectID,JobID,SubjectKey) VALUES (900," + QByteArray::number(other) +
                        ",'S777')");
    // The same trap for the image: without the job limit the component's ImageID would become 901.
    connection->Execute("INSERT INTO Images (ImageID,JobID,ImageKey) VALUES (901," + QByteArray::number(other) +
                        ",'IMG-A')");
    OrderRecord order = NewOrder("N1");
    order.Items[0].TargetKey = "S777";
    // NewOrder sets no notes; these are given for the OrderNoteReads row counted below.
    order.Notes = "gift wrap";
    backend->Orders().AddOrder(order);

    EXPECT_EQ(Of("SELECT CustomerID FROM Orders WHERE OrderKey='N1'"), "900");
    EXPECT_EQ(Of("SELECT PmtCcNumber FROM Orders WHERE OrderKey='N1'"), "************1234");
    // IFNULL makes a NULL visible as text, so that it cannot be mistaken for an empty value.
    EXPECT_EQ(Of("SELECT IFNULL(CcSurcharge,'null') FROM Orders WHERE OrderKey='N1'"), "null");
    EXPECT_EQ(Of("SELECT IFNULL(PmtAmount,'null') FROM Orders WHERE OrderKey='N1'"), "null");
    // Not every amount left out becomes NULL: the discount is stored as 0, unlike the surcharge
    // and the payment amount above.
    EXPECT_EQ(Of("SELECT Discount FROM Orders WHERE OrderKey='N1'"), "0");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM OrderNoteReads JOIN Orders USING (OrderID) WHERE OrderKey='N1'"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM OrderCosts JOIN Orders USING (OrderID) WHERE OrderKey='N1'"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM OrderTaxes JOIN Orders USING (OrderID) WHERE OrderKey='N1'"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM OrderItemIdentifyContacts JOIN OrderItems USING (OrderItemID)"
                    " WHERE OrderItemKey='N1-1'"),
              0);
    // An unknown target does not refuse the order; the item is stored with no subject.
    EXPECT_EQ(Of("SELECT IFNULL(SubjectID,'null') FROM OrderItems WHERE OrderItemKey='N1-1'"), "null");
    EXPECT_EQ(Of("SELECT IFNULL(ImageID,'null') FROM OrderComponentImages JOIN OrderComponents USING "
                 "(OrderComponentID) JOIN OrderItems USING (OrderItemID) WHERE OrderItemKey='N1-1'"),
              "null");
    EXPECT_EQ(Of("SELECT IFNULL(DigitalDPI,'null') FROM OrderComponents JOIN OrderItems USING (OrderItemID)"
                 " WHERE OrderItemKey='N1-1'"),
              "null");
    EXPECT_EQ(Of("SELECT Value FROM OrderItemText JOIN OrderItems USING (OrderItemID) WHERE OrderItemKey='N1-1'"),
              "Ann");
    // The whole list is compared, so this also shows that storing a new order removes no page from
    // a queue.
    EXPECT_EQ(events.Names(), QStringList({"ProcessOrdersBeginEvent", "ProcessOrdersEndEvent"}));

    // The cache holds the masked number as well, and a fresh read agrees.
    EXPECT_EQ(backend->Orders().GetOrder("N1").PmtCcNumber, "************1234");
    // A new backend has nothing cached, so this answer comes from the stored rows.
    EXPECT_EQ(FreshBackend()->Orders().GetOrder("N1").Items.size(), 1);
}

// Each item's own target, contact row and identification row, whatever kind
// each item names.
TEST_F(OrderWritersDb, EachItemKeepsItsTargetContactAndIdentification) {
    // The three items differ in what they carry, so a contact or identification row attached to
    // the wrong item changes one of the strings compared below.
    OrderRecord order = NewOrder("ID1");
    OrderItemRecord first = order.Items[0];
    first.Contact = {"Ann Lee", "555", "ann@example.com", "after six"};
    first.Identify = std::make_shared<COrderItemIdentifiySubject>("Lee", "Ann", "77", "4B", "glasses");
    OrderItemRecord second = order.Items[0];
    second.OrderItemKey = "ID1-2";
    second.TargetKey = "S501";
    // An e-mail address alone is enough for a contact row; name, phone and notes are then stored
    // as NULL.
    second.Contact = {QString(), QString(), "bo@example.com", QString()};
    // The kind of identification is independent of the target's kind: this item targets a subject
    // but is identified as a family, and the third targets a family but is identified as a folder.
    second.Identify = std::make_shared<COrderItemIdentifiyFamily>("Lees", "Ann, Bo", "12", "4B", QString());
    // Keeps the contact copied from NewOrder, which has notes only, so this item is the one
    // expected to have no contact row.
    OrderItemRecord third = order.Items[0];
    third.OrderItemKey = "ID1-3";
    third.TargetKind = OrderTargetFamily;
    third.TargetKey = "FAM500";
    third.Identify = std::make_shared<COrderItemIdentifiyFolder>("4B", "F4", QString(), "east wing");
    order.Items = {first, second, third};
    backend->Orders().AddOrder(order);

    // Gives one string for all three items, in the order of their keys and parted by semicolons.
    // The left joins keep items that lack a row in a joined table. CONCAT_WS skips NULL arguments,
    // so each column in the queries needs its IFNULL, or the values after a missing one would move
    // up a place.
    auto rows = [&](const char* query) {
        return Of((QByteArray("SELECT GROUP_CONCAT(") + query +
                   " ORDER BY OrderItemKey SEPARATOR ';') FROM OrderItems"
                   " LEFT JOIN OrderItemIdentifyContacts USING (OrderItemID) LEFT JOIN OrderItemIdentifySubjects S "
                   "USING (OrderItemID) LEFT JOIN OrderItemIdentifyFamilies F USING (OrderItemID) LEFT JOIN "
                   "OrderItemIdentifyFolders D USING (OrderItemID) WHERE OrderItemKey LIKE 'ID1-%'")
                          .constData());
    };
    // Reads as item/subject/family: ID1-1 has subject 500 and no family, while ID1-3 has family
    // 500 and no subject.
    EXPECT_EQ(rows("CONCAT_WS('/',OrderItemKey,IFNULL(SubjectID,'-'),IFNULL(FamilyID,'-'))"),
              "ID1-1/500/-;ID1-2/501/-;ID1-3/-/500");
    EXPECT_EQ(rows("CONCAT_WS('/',IFNULL(OrderItemIdentifyContacts.Name,'-'),IFNULL(Phone,'-'),IFNULL(Email,'-'),"
                   "IFNULL(Notes,'-'))"),
              "Ann Lee/555/ann@example.com/after six;-/-/bo@example.com/-;-/-/-/-");
    EXPECT_EQ(rows("CONCAT_WS('/',IFNULL(S.Lastname,'-'),IFNULL(S.Firstname,'-'),IFNULL(S.ID,'-'),"
                   "IFNULL(S.Folder,'-'),IFNULL(S.Extra,'-'))"),
              "Lee/Ann/77/4B/glasses;-/-/-/-/-;-/-/-/-/-");
    EXPECT_EQ(rows("CONCAT_WS('/',IFNULL(F.Name,'-'),IFNULL(F.Members,'-'),IFNULL(F.ID,'-'))"),
              "-/-/-;Lees/Ann, Bo/12;-/-/-");
    EXPECT_EQ(rows("CONCAT_WS('/',IFNULL(D.Name,'-'),IFNULL(D.ID,'-'),IFNULL(D.Extra,'-'))"),
              "-/-/-;-/-/-;4B/F4/east wing");
}

TEST_F(OrderWritersDb, ACustomerKeyNamesItsCustomerWhicheverJobItIsBoundTo) {
    // A key names one customer row (the key is unique); the fixture's
    // customer 900 holds "C900" and belongs to the open job.
    backend->Orders().AddOrder(NewOrder("N1"));
    EXPECT_EQ(Of("SELECT CustomerID FROM Orders WHERE OrderKey='N1'"), "900");
    EXPECT_EQ(backend->Orders().FindCustomer("C900"), "900");

    // A customer bound to no job is found too, and so is another job's.
    connection->Execute("UPDATE Customers SET JobID=NULL WHERE CustomerID=900");
    // The first backend has already looked up C900; a new one has to find the customer from the
    // row as it is now.
    auto fresh = FreshBackend();
    fresh->Orders().AddOrder(NewOrder("N2"));
    EXPECT_EQ(Of("SELECT CustomerID FROM Orders WHERE OrderKey='N2'"), "900");
    EXPECT_EQ(fresh->Orders().FindCustomer("C900"), "900");
    const int other = InsertJob("Other", "OTHER");
    // Customers differ here from subjects and images, which are not found when they belong to
    // another job.
    connection->Execute("UPDATE Customers SET JobID=" + QByteArray::number(other) + " WHERE CustomerID=900");
    fresh = FreshBackend();
    fresh->Orders().AddOrder(NewOrder("N3"));
    EXPECT_EQ(Of("SELECT IFNULL(CustomerID,'none') FROM Orders WHERE OrderKey='N3'"), "900");
    EXPECT_EQ(fresh->Orders().FindCustomer("C900"), "900");
}

TEST_F(OrderWritersDb, ReplacesAnOrderOfTheSameKeyKeepingTheNamedPreOrders) {
    // Without these reads the caches would be empty, and the checks at the end could not show that
    // the replace brings them up to date.
    backend->Orders().GetOrder("O1"); // the caches are fresh
    backend->Orders().GetAllOrderKeys();
    OrderRecord order = NewOrder("O1");
    // The new item names pre-order 61, which is why the replace keeps it; removing the order
    // outright deletes that pre-order, as RemovesAnOrderWithItsPagesAndPreOrders shows.
    order.Items[0].PreOrderID = "61";
    order.Items[0].Components[0].ProductKey = "PR21"; // a retouch product for subject S500
    backend->Orders().AddOrder(order);

    EXPECT_EQ(Count("SELECT COUNT(*) FROM OrderItems WHERE OrderItemKey IN ('I1','I2','I3')"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM OrderComponents WHERE OrderComponentID IN (31,32,33)"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM PackPages WHERE PackPageID IN (41,42,43)"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM PreOrders WHERE PreOrderID=61 AND Processed=1"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Retouches JOIN Orders USING (OrderID) WHERE OrderKey='O1'"), 1);
    // The sequence in which the pages are announced is not part of the check.
    removedPages.sort();
    EXPECT_EQ(removedPages, QStringList({"41", "42", "43"}));
    // A replace both removes and stores, yet listeners see a single begin and a single end.
    EXPECT_EQ(events.Count("ProcessOrdersBeginEvent"), 1);
    EXPECT_EQ(events.Count("ProcessOrdersEndEvent"), 1);

    const OrderRecord cached = backend->Orders().GetOrder("O1");
    ASSERT_EQ(cached.Items.size(), 1);
    EXPECT_EQ(cached.Items[0].OrderItemKey, "O1-1");
    // The test does not fix which id the replaced order has, only that both look-ups agree on it.
    EXPECT_EQ(backend->Orders().GetOrderId("O1"), backend->Orders().GetOrderIdMap().at("O1"));
    // One item and not two: the old I1 is gone from the subject's items and O1-1 has taken its
    // place.
    EXPECT_EQ(backend->Orders().GetObjectOrderItems(ObjectRef(ObjectKindSubject, "500"), {}, {}).size(), 1);
}

TEST_F(OrderWritersDb, AFailedReplaceKeepsTheOldOrder) {
    // Refuses a component by its options. A component row refers to its item, so the failure comes
    // when part of the new order is already written, and the old order survives only if everything
    // is undone together.
    connection->Execute("CREATE TRIGGER FailComponent BEFORE INSERT ON OrderComponents FOR EACH ROW "
                        "BEGIN IF NEW.ProductOptions='fail' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT='refused'; "
                        "END IF; END");
    backend->Orders().GetOrder("O1");
    OrderRecord order = NewOrder("O1");
    order.Items[0].Components[0].ProductOptions = "fail";
    EXPECT_ANY_THROW(backend->Orders().AddOrder(order));

    EXPECT_EQ(Count("SELECT COUNT(*) FROM OrderItems WHERE OrderItemKey IN ('I1','I2','I3')"), 3);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM PackPages WHERE PackPageID IN (41,42,43)"), 3);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM PreOrders WHERE PreOrderID=61"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM OrderItems WHERE OrderItemKey='O1-1'"), 0);
    // The cache has to agree with the restored rows: the three old items, not the one of the
    // refused order.
    EXPECT_EQ(backend->Orders().GetOrder("O1").Items.size(), 3);
    // The pages still exist, so no listener may have been told to take them out of a queue.
    EXPECT_TRUE(removedPages.isEmpty());
    // The end event comes even when storing fails, so a listener that reacted to the begin is not
    // left waiting.
    EXPECT_EQ(events.Names(), QStringList({"ProcessOrdersBeginEvent", "ProcessOrdersEndEvent"}));
}

TEST_F(OrderWritersDb, RemovesAnOrderWithItsPagesAndPreOrders) {
    // An unknown key is no error and raises no event, not even the begin and end pair.
    backend->Orders().RemoveOrder("nothing");
    EXPECT_TRUE(events.Names().isEmpty());

    // Fills the subject's item look-up, so that a stale answer would be noticed after the removal.
    backend->Orders().GetObjectOrderItems(ObjectRef(ObjectKindSubject, "500"), {}, {});
    Exec("INSERT INTO PreOrderItems (PreOrderID,Sequence,PackageCode) VALUES (61,0,'PK')");
    EXPECT_EQ(backend->Orders().GetObjectPreOrders(ObjectRef(ObjectKindSubject, "500")).size(), 1u);
    backend->Orders().RemoveOrder("O1");
    EXPECT_TRUE(backend->Orders().GetObjectPreOrders(ObjectRef(ObjectKindSubject, "500")).empty());
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Orders WHERE OrderKey='O1'"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM PackPages WHERE PackPageID IN (41,42,43)"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM PreOrders WHERE PreOrderID=61"), 0);
    // Pre-order 62 does not belong to O1 and must survive.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM PreOrders WHERE PreOrderID=62"), 1);
    // One queue removal for each of the three pages, all of them before the begin event.
    EXPECT_EQ(events.Names(), QStringList({"QueueRemoveEvent", "QueueRemoveEvent", "QueueRemoveEvent",
                                           "ProcessOrdersBeginEvent", "ProcessOrdersEndEvent"}));
    EXPECT_FALSE(backend->Orders().GetAllOrderKeys().contains("O1"));
    EXPECT_TRUE(backend->Orders().GetObjectOrderItems(ObjectRef(ObjectKindSubject, "500"), {}, {}).isEmpty());
    EXPECT_THROW(backend->Orders().GetOrder("O1"), std::invalid_argument);
}

TEST_F(OrderWritersDb, SetsAnItemTextReplacingOneOfOtherCase) {
    backend->Orders().SetOrderItemText("O1", "I1", "NOTE", "second");
    // Item 11 is the row of I1, whose text was "first" before.
    EXPECT_EQ(Of("SELECT Value FROM OrderItemText WHERE OrderItemID=11 AND Name='Note'"), "second");
    const OrderItemTexts texts = backend->Orders().GetOrder("O1").Items[0].Texts;
    // Stored as "NOTE" and found as "note", so the names in Texts are matched without regard to
    // case. Stopping here also keeps at() below from raising on a missing name.
    ASSERT_EQ(texts.count("note"), 1u);
    EXPECT_EQ(texts.at("note"), "second");
    EXPECT_EQ(events.Names(), QStringList({"OrderItemChangedEvent"}));

    // Drops the event of the successful change, so that the next check sees only what the unknown
    // item causes.
    events.Clear();
    // O1 has no item I9: the call neither raises nor reports a change.
    backend->Orders().SetOrderItemText("O1", "I9", "Note", "x");
    EXPECT_TRUE(events.Names().isEmpty());
}

} // namespace

namespace {

class OrderTextsDb : public OrderFixture {};

// Copies are added up per package code and options: T1 and T2 share code A without options and
// give 1 + 1 = 2, while T3 is a single row that already has 2 copies.
TEST_F(OrderTextsDb, PackagesCountedByCodeAndOptions) {
    Exec("INSERT INTO Packages (PackageID,OfferID,PackageKey,Code,Name) VALUES (15,1,'P15','B','Big')");
    Exec("INSERT INTO Orders (OrderID,OrderKey,Source,JobID) VALUES (8,'O8',0,{J})");
    Exec("INSERT INTO OrderItems (OrderID,OrderItemKey,SubjectID,PackageID,PackageOptions,Copies) VALUES "
         "(8,'T1',501,10,NULL,1),(8,'T2',501,10,NULL,1),(8,'T3',501,15,'<size>8x10</size>',2)");
    // Gives package 10 the code A before the backend reads any order, so the texts below show A
    // and not PK.
    Exec("UPDATE Packages SET Code='A' WHERE PackageID=10");
    EXPECT_EQ(backend->Orders().GetOrderItemsText("O8"), "[A] x 2 / [B] (8x10) x 2");
    EXPECT_EQ(document.GetObjectOrdersText(ObjectRef(ObjectKindSubject, "501"), "*"), "[A] x 2 / [B] (8x10) x 2");
    // A set id limits the text to items that came from a pre-order of that set. Subject 501's
    // items name no pre-order, so nothing remains, whereas "*" above set no such limit.
    EXPECT_EQ(backend->Orders().GetObjectOrdersText(ObjectRef(ObjectKindSubject, "501"), "60"), "");
    // Subject 500's item of order O1 came from a pre-order of set 60.
    EXPECT_EQ(backend->Orders().GetObjectOrdersText(ObjectRef(ObjectKindSubject, "500"), "60"),
              "[A] (subtype=A,version=v1) x 2");
}

} // namespace
