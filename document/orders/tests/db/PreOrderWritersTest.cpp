// The pre-order writers on the real server: placing, replacing and removing
// an entity's pre-orders with the orders made from them, changing a
// pre-order's lines, the entity's own customer, and what a failure keeps.
#include "document/orders/OrderEvents.h"
#include "document/orders/tests/db/OrderFixture.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Runs the calls that write pre-orders and checks each result in the tables, in the backend's
// caches and in the change events. SetUp records the change events as short strings, and Filed
// turns the cached pre-orders into strings too, so that whole states compare in one line. Many
// tests read first to fill the caches, then write, then read again and compare with the tables or
// with a fresh backend. Triggers that raise an error half-way show that a failed call leaves rows
// and caches as they were.
class PreOrderWritersDb : public OrderFixture {
protected:
    // The base SetUp runs first, and the recorder is attached after it, so changes starts with
    // what the test itself does.
    void SetUp() override {
        OrderFixture::SetUp();
        events.onEvent = [this](Event* event) {
            // Events of other types give a null pointer here and are passed over. A change of
            // subject 500 in set 60 is recorded as "2:500@60", where 2 is the kind; a family has
            // kind 4.
            if (auto change = dynamic_cast<ObjectOrderChangeEvent*>(event))
                changes << QString::number(change->object.kind) + ":" + change->object.key + "@" +
                                   change->preOrderSetId;
        };
    }

    // The defaults make a line of one copy with null options, so a test names just the values it
    // is about.
    static ItemSpec Item(const QString& code, int copies = 1, const QString& options = QString()) {
        return ItemSpec::Parse(QString(), code, options, copies);
    }

    // The pre-order ids of the entity in the caches: "set/customer:id,id ...".
    static QStringList Filed(const ObjectPreOrders& preOrders) {
        // The strings keep the order in which the map yields its places, so comparing them also
        // checks the sorting. An empty customer leaves nothing after the slash, as in "60/:66".
        QStringList filed;
        for (const auto& place : preOrders) {
            QStringList ids;
            for (const auto& lines : place.second)
                ids << lines.first;
            filed << place.first.first + "/" + place.first.second + ":" + ids.join(",");
        }
        return filed;
    }

    // Subject 500 holds two pre-orders in set 60, each with a line and an
    // order made from it: 61 (customer 900, order O1) and 66 (no customer,
    // order O5).
    void TwoPreOrdersWithOrders() {
        Exec("UPDATE PreOrders SET CustomerID=900 WHERE PreOrderID=61");
        Exec("INSERT INTO PreOrders (PreOrderID,PreOrderSetID,SubjectID) VALUES (66,60,500)");
        // The line of 62 belongs to another subject, whose pre-order the calls on subject 500 must
        // leave alone.
        Exec("INSERT INTO PreOrderItems (PreOrderID,Sequence,PackageCode) VALUES (61,0,'A'),(66,0,'B'),(62,0,'C')");
        Exec("INSERT INTO Orders (OrderID,OrderKey,Source,JobID) VALUES (5,'O5',1,{J})");
        Exec("INSERT INTO OrderItems (OrderItemID,OrderID,OrderItemKey,PreOrderID,SubjectID,Copies) VALUES "
             "(15,5,'I5',66,500,1)");
    }

    const ObjectRef subject{ObjectKindSubject, "500"};
    const ObjectRef family{ObjectKindFamily, "500"};
    QStringList changes;
};

TEST_F(PreOrderWritersDb, ReplaceLeavesOneNewPreOrderAndRemovesTheOrdersOfTheOldOnes) {
    TwoPreOrdersWithOrders();
    // Within one set the empty customer sorts after the numbered ones, so 66 comes after 61.
    EXPECT_EQ(Filed(backend->Orders().GetObjectPreOrders(subject)), QStringList({"60/900:61", "60/:66"}));
    // O1 is read once before it is removed, so the last check of this test would catch a copy left
    // in the cache.
    backend->Orders().GetOrder("O1");

    const QString id = backend->Orders().ReplacePreOrder(subject, {Item("N", 2), Item("M")}, "900", "60");

    // The group holds a single id, so both old pre-orders are gone, including 66, which had no
    // customer while the new one is for customer 900.
    EXPECT_EQ(Text("SELECT GROUP_CONCAT(PreOrderID) FROM PreOrders WHERE SubjectID=500"), id);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Orders WHERE OrderKey IN ('O1','O5')"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM PreOrders WHERE PreOrderID=62"), 1); // another subject's
    // Code and copies are joined in line order: N with 2 gives N2, and M with the default of one
    // copy gives M1.
    EXPECT_EQ(Text("SELECT GROUP_CONCAT(PackageCode,Copies ORDER BY Sequence) FROM PreOrderItems WHERE PreOrderID=" +
                   id.toLatin1()),
              "N2,M1");
    EXPECT_EQ(changes, QStringList({"2:500@60", "2:500@60"})); // the removal's, then its own
    EXPECT_EQ(events.Count("ProcessOrdersBeginEvent"), 2);
    EXPECT_EQ(events.Count("ProcessOrdersEndEvent"), 2);

    EXPECT_EQ(Filed(backend->Orders().GetObjectPreOrders(subject)), QStringList({"60/900:" + id}));
    // The fresh backend reads from the database, so agreement with the line above means the caches
    // were brought up to date correctly.
    EXPECT_EQ(Filed(FreshBackend()->Orders().GetObjectPreOrders(subject)), QStringList({"60/900:" + id}));
    EXPECT_EQ(backend->Orders().GetPreOrder(subject, "900", "60").at(id).size(), 2);
    // An order key that no longer exists is answered with an exception, not with an empty order.
    EXPECT_THROW(backend->Orders().GetOrder("O1"), std::invalid_argument);
}

TEST_F(PreOrderWritersDb, AFailureAfterTheFirstOrderRemovalKeepsEverything) {
    TwoPreOrdersWithOrders();
    // The second order removal fails, whichever order goes first.
    Exec("CREATE TRIGGER FailSecondOrder BEFORE DELETE ON Orders FOR EACH ROW BEGIN "
         "SET @orders_deleted=IFNULL(@orders_deleted,0)+1; "
         "IF @orders_deleted>1 THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT='injected'; END IF; END");
    // From here on the caches hold the pre-orders, order O1 and the order items. The same three
    // reads after the failure must give the same answers.
    EXPECT_EQ(Filed(backend->Orders().GetObjectPreOrders(subject)), QStringList({"60/900:61", "60/:66"}));
    EXPECT_EQ(backend->Orders().GetOrder("O1").Items.size(), 3);
    EXPECT_EQ(backend->Orders().GetObjectOrderItems(subject, {}, {}).size(), 2);

    // The counter in the trigger goes from null to 1 at the first order, which passes, and to 2 at
    // the second, which raises the error. One order is therefore already deleted when the call
    // fails.
    EXPECT_THROW(backend->Orders().ReplacePreOrder(subject, {Item("N")}, "900", "60"), sql::Error);

    EXPECT_EQ(Text("SELECT GROUP_CONCAT(PreOrderID ORDER BY PreOrderID) FROM PreOrders WHERE SubjectID=500"), "61,66");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Orders WHERE OrderKey IN ('O1','O5')"), 2);
    // Three items of O1 and the one item of O5.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM OrderItems WHERE OrderID IN (1,5)"), 4);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM PackPages WHERE PackPageID IN (41,42,43)"), 3);
    // The caches give what the database holds.
    EXPECT_EQ(Filed(backend->Orders().GetObjectPreOrders(subject)), QStringList({"60/900:61", "60/:66"}));
    EXPECT_EQ(backend->Orders().GetOrder("O1").Items.size(), 3);
    // O5 was not read before the failure, so this checks that it can still be loaded afterwards.
    EXPECT_EQ(backend->Orders().GetOrder("O5").Items.size(), 1);
    EXPECT_EQ(backend->Orders().GetObjectOrderItems(subject, {}, {}).size(), 2);
    // A begin without its end would leave listeners waiting, so the counts must match even when
    // the call throws.
    EXPECT_EQ(events.Count("ProcessOrdersBeginEvent"), events.Count("ProcessOrdersEndEvent"));

    // Removing on its own is one transaction as well.
    Exec("SET @orders_deleted=0");
    changes.clear();
    // A rollback does not undo a user variable, which is why the counter was put back to 0. Left
    // as it was, the trigger would refuse the very first order and the test would no longer cover
    // a half-done removal.
    EXPECT_THROW(backend->Orders().RemovePreOrders(subject, "60"), sql::Error);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Orders WHERE OrderKey IN ('O1','O5')"), 2);
    EXPECT_EQ(Filed(backend->Orders().GetObjectPreOrders(subject)), QStringList({"60/900:61", "60/:66"}));
    EXPECT_EQ(backend->Orders().GetObjectOrderItems(subject, {}, {}).size(), 2);
    // The change event belongs to a removal that succeeded, so a failed one raises none.
    EXPECT_TRUE(changes.isEmpty());
}

TEST_F(PreOrderWritersDb, RemovingTouchesOnlyTheSetAsked) {
    TwoPreOrdersWithOrders();
    // Pre-order 67 is the only one of subject 500 that belongs to no set.
    Exec("INSERT INTO PreOrders (PreOrderID,PreOrderSetID,SubjectID) VALUES (67,NULL,500)");
    Exec("INSERT INTO PreOrderItems (PreOrderID,Sequence,PackageCode) VALUES (67,0,'D')");
    backend->Orders().GetObjectPreOrders(subject);

    // The empty id stands for the pre-orders of no set, not for every set, so 61 and 66 must stay.
    backend->Orders().RemovePreOrders(subject, "");
    EXPECT_EQ(Text("SELECT GROUP_CONCAT(PreOrderID ORDER BY PreOrderID) FROM PreOrders WHERE SubjectID=500"), "61,66");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Orders WHERE OrderKey IN ('O1','O5')"), 2);
    EXPECT_EQ(Filed(backend->Orders().GetObjectPreOrders(subject)), QStringList({"60/900:61", "60/:66"}));
    // Nothing follows the @ because the set id is empty.
    EXPECT_EQ(changes, QStringList({"2:500@"}));
    // No order was made from 67, so order processing does not start.
    EXPECT_FALSE(events.Names().contains("ProcessOrdersBeginEvent"));
}

TEST_F(PreOrderWritersDb, ASubjectAndAFamilyOfOneRowIdKeepTheirOwnPreOrdersAndPrices) {
    // Prices from a table the test changes behind the price cache's back.
    Exec("CREATE TABLE TestPrices (EntityKey VARCHAR(64), Price DECIMAL(19,4))");
    // Key 500 fits both the subject and the family, so the function gives them the same price and
    // differences below come from the cache.
    Exec("INSERT INTO TestPrices VALUES ('500',10)");
    Exec("DROP FUNCTION SubjectPreOrderSetPrice");
    Exec("CREATE FUNCTION SubjectPreOrderSetPrice(entity_key VARCHAR(64), set_id INT UNSIGNED) RETURNS DECIMAL(19,4) "
         "READS SQL DATA RETURN (SELECT Price FROM TestPrices WHERE EntityKey=entity_key)");
    Exec("INSERT INTO PreOrderItems (PreOrderID,Sequence,PackageCode) VALUES (61,0,'A')");
    // The amount is held as a whole number of ten-thousandths: 10 becomes 100000, and 20 below
    // becomes 200000.
    EXPECT_EQ(backend->Orders().GetPreOrderSetPrice("60", subject).int64, 100000);

    const QString familyOrder = backend->Orders().PlacePreOrder(family, {Item("F")}, "900", "60");
    EXPECT_EQ(backend->Orders().GetPreOrderSetPrice("60", family).int64, 100000);
    EXPECT_EQ(Filed(backend->Orders().GetObjectPreOrders(family)), QStringList({"60/900:" + familyOrder}));
    // The family's new pre-order must not appear under the subject, although both are filed by row
    // id 500.
    EXPECT_EQ(Filed(backend->Orders().GetObjectPreOrders(subject)), QStringList({"60/:61"}));

    // The backend is not told of this change. An entry still cached answers 100000, and one that
    // was dropped is asked again and answers 200000.
    Exec("UPDATE TestPrices SET Price=20");
    backend->Orders().RemovePreOrders(family, "60");
    EXPECT_TRUE(backend->Orders().GetObjectPreOrders(family).empty());
    EXPECT_EQ(Filed(backend->Orders().GetObjectPreOrders(subject)), QStringList({"60/:61"}));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM PreOrders WHERE PreOrderID=61"), 1);
    EXPECT_EQ(backend->Orders().GetPreOrderSetPrice("60", subject).int64, 100000); // still its own entry
    EXPECT_EQ(backend->Orders().GetPreOrderSetPrice("60", family).int64, 200000);  // asked again
    // One event for placing and one for removing, both for the family and none for the subject.
    EXPECT_EQ(changes, QStringList({"4:500@60", "4:500@60"}));
}

TEST_F(PreOrderWritersDb, TheEntitysOwnCustomerIsMadeOnceAndRefreshedInThisJobOnly) {
    const int other = InsertJob("Other", "OTHER");
    // This customer has the same username in another job. A lookup that ignored the job would pick
    // it up or overwrite its name.
    connection->Execute("INSERT INTO Customers (CustomerKey,JobID,Username,Lastname) VALUES ('OC'," +
                        QByteArray::number(other) + ",'Family#FAM500','Other job')");

    backend->Orders().GetObjectPreOrders(family); // the caches are fresh
    // With an empty customer id the pre-order goes to the entity's own customer, which is created
    // when the job has none.
    const QString first = backend->Orders().PlacePreOrder(family, {Item("F")}, "", "");
    const QString customer = Text("SELECT CustomerID FROM PreOrders WHERE PreOrderID=" + first.toLatin1());
    // CONCAT gives null as soon as one part is null, so the result also shows that the first name
    // is stored as an empty string.
    EXPECT_EQ(Text("SELECT CONCAT(Username,'|',Lastname,'|',Firstname) FROM Customers WHERE CustomerID=" +
                   customer.toLatin1()),
              "Family#FAM500|Doe family|");
    EXPECT_EQ(Text("SELECT LENGTH(CustomerKey) FROM Customers WHERE CustomerID=" + customer.toLatin1()), "8");
    // The caches file the pre-order under the customer the row names.
    EXPECT_EQ(Filed(backend->Orders().GetObjectPreOrders(family)), QStringList({"/" + customer + ":" + first}));

    // The name is spoiled directly in the table, so the next placement has to write it again for
    // the check below to pass.
    connection->Execute("UPDATE Customers SET Lastname='stale' WHERE CustomerID=" + customer.toLatin1());
    const QString second = backend->Orders().PlacePreOrder(family, {Item("G")}, "", "");
    EXPECT_EQ(Text("SELECT CustomerID FROM PreOrders WHERE PreOrderID=" + second.toLatin1()), customer);
    EXPECT_EQ(Text("SELECT Lastname FROM Customers WHERE CustomerID=" + customer.toLatin1()), "Doe family");
    EXPECT_EQ(Text("SELECT Lastname FROM Customers WHERE CustomerKey='OC'"), "Other job");
    // One customer in each of the two jobs: the second placement reused the first one's customer.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM Customers WHERE Username='Family#FAM500'"), 2);
    EXPECT_EQ(Filed(FreshBackend()->Orders().GetObjectPreOrders(family)),
              Filed(backend->Orders().GetObjectPreOrders(family)));

    // Only subjects, families and folders have pre-orders.
    EXPECT_THROW(backend->Orders().PlacePreOrder(ObjectRef(ObjectKindTicket, "700"), {Item("T")}, "900", ""),
                 std::invalid_argument);
    // The refused ticket must not leave behind a pre-order that belongs to no entity.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM PreOrders WHERE SubjectID IS NULL AND FamilyID IS NULL AND FolderID IS NULL"),
              0);
}

TEST_F(PreOrderWritersDb, ItemsShrinkFromFiveToThreeAllOrNothing) {
    const QString id = backend->Orders().PlacePreOrder(subject, {Item("A"), Item("B"), Item("C"), Item("D"), Item("E")},
                                                       "900", "60");
    EXPECT_EQ(backend->Orders().GetPreOrder(subject, "900", "60").at(id).size(), 5);
    // Placing the pre-order raised an event of its own, which must not count for the update.
    changes.clear();

    backend->Orders().UpdatePreOrderItems(id, {Item("X", 2, "<portrait>pose=1</portrait>"), Item("Y"), Item("Z")});
    // Numbering starts again at 0, and no line of the old five is left over at 3 or 4.
    EXPECT_EQ(Text("SELECT GROUP_CONCAT(Sequence,PackageCode ORDER BY Sequence) FROM PreOrderItems WHERE PreOrderID=" +
                   id.toLatin1()),
              "0X,1Y,2Z");
    // A line without options is stored as null, not as an empty string.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM PreOrderItems WHERE Options IS NULL AND Sequence=1 AND PreOrderID=" +
                    id.toLatin1()),
              1);
    const QVector<ItemSpec> lines = backend->Orders().GetPreOrder(subject, "900", "60").at(id);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0].GetKeyString(ItemSpecPortrait), "%%1");
    EXPECT_EQ(FreshBackend()->Orders().GetPreOrder(subject, "900", "60").at(id).size(), 3);
    EXPECT_EQ(changes, QStringList({"2:500@60"}));

    // A line refused half-way keeps the old list whole.
    Exec("CREATE TRIGGER FailLine BEFORE INSERT ON PreOrderItems FOR EACH ROW "
         "IF NEW.PackageCode='BAD' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT='injected'; END IF");
    changes.clear();
    // The refused line is the last of four, so the good lines before it must not survive the
    // failure either.
    EXPECT_THROW(backend->Orders().UpdatePreOrderItems(id, {Item("P"), Item("Q"), Item("R"), Item("BAD")}), sql::Error);
    EXPECT_EQ(Text("SELECT GROUP_CONCAT(PackageCode ORDER BY Sequence) FROM PreOrderItems WHERE PreOrderID=" +
                   id.toLatin1()),
              "X,Y,Z");
    EXPECT_EQ(backend->Orders().GetPreOrder(subject, "900", "60").at(id)[0].code, "X");
    EXPECT_TRUE(changes.isEmpty());

    // A pre-order the caches do not hold (another job's) changes, silently.
    const int other = InsertJob("Other", "OTHER");
    connection->Execute("INSERT INTO Subjects (SubjectID,JobID,SubjectKey) VALUES (950," + QByteArray::number(other) +
                        ",'S950')");
    Exec("INSERT INTO PreOrders (PreOrderID,SubjectID) VALUES (90,950)");
    // Pre-order 90 belongs to the other job, so there is no cached entry to change and no entity
    // to report. The row is still written, because the call finds it by its id.
    backend->Orders().UpdatePreOrderItems("90", {Item("K")});
    EXPECT_EQ(Count("SELECT COUNT(*) FROM PreOrderItems WHERE PreOrderID=90"), 1);
    EXPECT_TRUE(changes.isEmpty());
    EXPECT_EQ(backend->Orders().GetPreOrder(subject, "900", "60").at(id).size(), 3);
}

TEST_F(PreOrderWritersDb, WhatWasPreOrderedAndForWhom) {
    TwoPreOrdersWithOrders();
    Exec("INSERT INTO PreOrders (PreOrderID,PreOrderSetID,FamilyID) VALUES (68,NULL,500)");
    Exec("INSERT INTO PreOrders (PreOrderID,PreOrderSetID,FolderID) VALUES (69,60,300)"); // without lines

    // The filter is a star for every set, an id for one set, or an empty string for no set. Family
    // 500 and folder 300 expect false because their pre-orders 68 and 69 have no lines.
    const struct {
        ObjectRef object;
        QString filter;
        bool has;
    } cases[] = {
            {subject, "*", true},
            {subject, "60", true},
            {subject, "", false},
            {family, "*", false},
            {ObjectRef(ObjectKindSubject, "501"), "", true},
            {ObjectRef(ObjectKindFolder, "300"), "60", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(backend->Orders().HasPreOrders(c.object, c.filter), c.has)
                << c.object.key.toStdString() << c.filter.toStdString();

    // Subject 500 has two pre-orders in set 60 and is listed once.
    const QList<ObjectRef> inSet = backend->Orders().GetPreOrderObjects("60");
    // Folder 300 is listed although its pre-order has no lines, unlike in HasPreOrders above. A
    // maintainer should not swap one call for the other.
    EXPECT_EQ(inSet, QList<ObjectRef>({subject, ObjectRef(ObjectKindFolder, "300")}));
    EXPECT_EQ(backend->Orders().GetPreOrderObjects(""),
              QList<ObjectRef>({ObjectRef(ObjectKindSubject, "501"), family}));
}

TEST_F(PreOrderWritersDb, APlacedLineShowsItsProductsInThePreOrdersText) {
    backend->Orders().GetObjectPreOrders(subject); // the caches are fresh
    ItemSpec item = Item("P", 3);
    // The product is added to the parsed item and not given as options text, so this covers lines
    // built in memory. Key "12%0" appears in the text as 12 and 0 with a bullet between them.
    item.products.append({ItemSpecPortrait, "12%0", 1});
    backend->Orders().PlacePreOrder(subject, {item}, "900", "");
    EXPECT_EQ(document.GetPreOrdersText(subject, ""), QString::fromUtf8("[P].3 pp(12\u20220)"));
}

} // namespace
