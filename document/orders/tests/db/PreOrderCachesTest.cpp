// The pre-order reads on the real server: sets, lines in their order, and
// entities of different kinds that share a row id.
#include "document/orders/tests/db/OrderFixture.h"

#include <gtest/gtest.h>

namespace {

// Checks the reads of pre-orders against rows written straight into the tables. Each test inserts
// its rows with Exec and then asks the order backend or the document for them. Subject 500 and
// family 500 share a row id on purpose, so mixing up the two kinds would show in the results. The
// last test reads the same kind of data as one line of text.
class PreOrderCachesDb : public OrderFixture {};

TEST_F(PreOrderCachesDb, LinesByEntityKeepSubjectAndFamilyApart) {
    // Pre-order 63 belongs to family 500, the row id subject 500 also has, while 64 starts without
    // set, entity or customer.
    Exec("INSERT INTO PreOrders (PreOrderID,PreOrderSetID,FamilyID,CustomerID) VALUES (63,60,500,900),"
         "(64,NULL,NULL,NULL)");
    Exec("UPDATE PreOrders SET CustomerID=900 WHERE PreOrderID=61");
    Exec("UPDATE PreOrders SET FolderID=300 WHERE PreOrderID=64");
    // The lines of 61 go in as 2, 0, 1, so the order A, B, C below has to come from Sequence.
    Exec("INSERT INTO PreOrderItems (PreOrderID,Sequence,PackageCode,Options,Copies) VALUES "
         "(61,2,'C','',1),(61,0,'A','<portrait>pose=2</portrait>',3),(61,1,'B',NULL,1),(63,0,'F','',2),"
         "(64,0,'G','',1)");

    EXPECT_EQ(backend->Orders().GetPreOrderSets(), IdList({"60"}));
    EXPECT_EQ(document.GetPreOrderSetName("60"), "Spring");
    EXPECT_EQ(backend->Orders().GetPreOrderSetName(""), "");
    // Asking for the name of the empty set id must not leave an entry in the list of sets.
    EXPECT_EQ(backend->Orders().GetPreOrderSets(), IdList({"60"}));

    const ObjectRef subject(ObjectKindSubject, "500"), family(ObjectKindFamily, "500");
    const PreOrderLines lines = backend->Orders().GetPreOrder(subject, "900", "60");
    ASSERT_EQ(lines.count("61"), 1u);
    const QVector<ItemSpec>& specs = lines.at("61");
    ASSERT_EQ(specs.size(), 3);
    EXPECT_EQ(specs[0].code, "A");
    EXPECT_EQ(specs[0].copies, 3);
    EXPECT_EQ(specs[0].GetKeyString(ItemSpecPortrait), "%%2");
    EXPECT_EQ(specs[2].code, "C");
    EXPECT_TRUE(specs[1].options.empty());

    const ObjectPreOrders ofFamily = backend->Orders().GetObjectPreOrders(family);
    ASSERT_EQ(ofFamily.size(), 1u);
    EXPECT_EQ(ofFamily.begin()->second.begin()->first, "63");
    EXPECT_EQ(backend->Orders().GetObjectPreOrders(subject).begin()->second.begin()->first, "61");
    // A pre-order of no set and no customer is filed under empty ids.
    EXPECT_EQ(backend->Orders().GetPreOrder(ObjectRef(ObjectKindFolder, "300"), "", "").count("64"), 1u);
    EXPECT_TRUE(backend->Orders().GetPreOrder(subject, "901", "60").empty());
    EXPECT_EQ(backend->Orders().GetPreOrderSetPrice("", subject).int64, 0);
}

TEST_F(PreOrderCachesDb, AnEntitysSetsAndCustomersInIdOrder) {
    Exec("INSERT INTO PreOrderSets (PreOrderSetID,JobID,Name) VALUES (100,{J},'Later')");
    Exec("INSERT INTO Customers (CustomerID,CustomerKey,JobID) VALUES (1000,'C1000',{J})");
    Exec("INSERT INTO PreOrders (PreOrderID,PreOrderSetID,SubjectID,CustomerID) VALUES (70,100,500,NULL),"
         "(71,60,500,1000)");
    Exec("UPDATE PreOrders SET CustomerID=900 WHERE PreOrderID=61");
    Exec("INSERT INTO PreOrderItems (PreOrderID,Sequence,PackageCode) VALUES (61,0,'A'),(70,0,'B'),(71,0,'C')");
    QStringList places;
    for (const auto& place : backend->Orders().GetObjectPreOrders(ObjectRef(ObjectKindSubject, "500")))
        places << place.first.first + "/" + place.first.second;
    // Ids sort as numbers: as text, 1000 would come before 900 and 100 before 60. The missing
    // customer of 70 gives an empty id.
    EXPECT_EQ(places, QStringList({"60/900", "60/1000", "100/"}));
}

} // namespace

namespace {

class PreOrdersTextDb : public OrderFixture {};

TEST_F(PreOrdersTextDb, ItemsWithTheirOrderMarkAndSetNames) {
    Exec("INSERT INTO Customers (CustomerID,CustomerKey,JobID,Username) VALUES (901,'C901',{J},'Order#ABC')");
    Exec("UPDATE PreOrders SET CustomerID=901 WHERE PreOrderID=61");
    Exec("INSERT INTO PreOrders (PreOrderID,PreOrderSetID,SubjectID) VALUES (65,NULL,500)");
    Exec("INSERT INTO PreOrderItems (PreOrderID,Sequence,PackageCode,Options,Copies) VALUES "
         "(61,0,'P','<composite>subtype=12,version=0</composite>',3),(61,1,'Q','',1),(65,0,'N','',2)");
    const ObjectRef subject(ObjectKindSubject, "500");
    // The username Order#ABC puts the mark #ABC before each line. Three copies show as .3, while a
    // single copy shows no number.
    EXPECT_EQ(document.GetPreOrdersText(subject, "60"), QString::fromUtf8("#ABC [P].3 cmp(12\u20220) / #ABC [Q]"));
    // The star takes in every set: the pre-order of no set comes first and without a name, then
    // set 60 under its name.
    EXPECT_EQ(document.GetPreOrdersText(subject, "*"),
              QString::fromUtf8("[N].2 Spring: #ABC [P].3 cmp(12\u20220) / #ABC [Q]"));
    EXPECT_EQ(document.GetPreOrdersText(ObjectRef(ObjectKindFamily, "500"), "*"), "");
}

} // namespace
