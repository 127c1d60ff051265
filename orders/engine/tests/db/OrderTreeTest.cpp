// The order list's one query on the real server: the whole tree of a small
// job against its golden dump, the skipping rules, and what a query without
// rows answers.
#include "orders/engine/QuenvarDetailColumns.h"
#include "orders/engine/tests/db/EngineFixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace {

// Load builds a fresh QuenvarDetailColumns and tree on every call, so nothing read by one load
// reaches the next. What LoadOrders returns goes out through read, apart from the tree, because a
// tree without orders has two causes: no rows came, or all of them were skipped.
class OrderTreeDb : public EngineFixture {
protected:
    QuenvarOrderTree Load(const QByteArray& where, bool withClosedRetouching = false,
                          QuenvarNotesFilter notes = QuenvarNotesFilter(), bool* read = nullptr) {
        QuenvarOrderTree tree;
        QuenvarDetailColumns columns(connection);
        const bool any = columns.LoadOrders(where, withClosedRetouching, notes, tree);
        if (read)
            *read = any;
        return tree;
    }
};

// A file that cannot be opened gives an empty text, so a missing golden file shows up as a
// difference from any dump that has content.
QString Golden(const char* name) {
    QFile file(QDir(QStringLiteral(QUENVAR_ENGINE_GOLDEN)).filePath(QString::fromLatin1(name)));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

TEST_F(OrderTreeDb, TheJobsOrdersAsTheGoldenTree) {
    bool read = false;
    const QString dump = DumpTree(Load(JobOrders(), false, QuenvarNotesFilter(), &read));
    EXPECT_TRUE(read);
    if (dump != Golden("order-tree.txt")) {
        // What was read, to compare with the golden file by eye.
        QFile actual(QDir::temp().filePath(QStringLiteral("order-tree.actual.txt")));
        if (actual.open(QIODevice::WriteOnly))
            actual.write(dump.toUtf8());
        ADD_FAILURE() << "the tree differs from golden/order-tree.txt; it was written to "
                      << actual.fileName().toStdString();
    }
}

TEST_F(OrderTreeDb, DetailColumnsAreQuotedIdentifiersOfTheJobIndependentFields) {
    const QuenvarDetailColumns columns(connection);
    // Each list has seven places, with NULL where the details have no such field, so a value keeps
    // its position in the row whichever table it comes from. The backtick in the field name ID`x
    // is doubled inside the quoted identifier.
    EXPECT_EQ(columns.ColumnList(QuenvarDetailColumns::SubjectDetails),
              "SubjectDetails.`ID``x`,SubjectDetails.`Full`,SubjectDetails.`First`,NULL,SubjectDetails.`Last`,NULL,"
              "NULL");
    EXPECT_EQ(columns.ColumnList(QuenvarDetailColumns::FamilyDetails),
              "NULL,FamilyDetails.`FamName`,NULL,NULL,NULL,NULL,NULL");
    EXPECT_EQ(columns.ColumnList(QuenvarDetailColumns::FolderDetails), "NULL,NULL,NULL,NULL,NULL,NULL,NULL");
}

TEST_F(OrderTreeDb, ClosedRetouchingIsSkippedUnlessAsked) {
    bool read = false;
    EXPECT_TRUE(Load("Orders.OrderID=4", false, QuenvarNotesFilter(), &read).orders.empty());
    EXPECT_TRUE(read); // every row was skipped
    const QuenvarOrderTree shown = Load("Orders.OrderID=4", true);
    // Asserted, not expected: without component 35 the at() below would throw instead of reporting
    // the missing key.
    ASSERT_EQ(shown.components.count("35"), 1u);
    EXPECT_EQ(shown.components.at("35").Status, 1);
    EXPECT_EQ(shown.items.at("18").ProductTypeCounts.value(ProductTypeRetouching), 1);
}

TEST_F(OrderTreeDb, AQueryWithoutRowsReadsNothing) {
    // Starts as true, so the false expected below can only have been written by Load.
    bool read = true;
    EXPECT_TRUE(Load("Orders.OrderID=999", false, QuenvarNotesFilter(), &read).orders.empty());
    EXPECT_FALSE(read);
}

TEST_F(OrderTreeDb, TheNotesFilterKeepsOrdersWithOrWithoutNotes) {
    // With the second member true only order 5 is left, with false the four others; no order is in
    // both results.
    const QuenvarOrderTree withNotes = Load(JobOrders(), true, {false, true});
    EXPECT_EQ(withNotes.orders.size(), 1u);
    EXPECT_EQ(withNotes.orders.count("5"), 1u);
    const QuenvarOrderTree without = Load(JobOrders(), true, {false, false});
    EXPECT_EQ(without.orders.count("5"), 0u);
    EXPECT_EQ(without.orders.size(), 4u);
}

TEST_F(OrderTreeDb, ChangedFieldDefinitionsCountAtTheNextLoad) {
    // Runs before Load creates its columns object, so the item's name must follow the changed
    // definition.
    Exec("UPDATE Fields SET Special=NULL WHERE Name='ID`x'");
    const QuenvarOrderTree tree = Load("OrderItems.OrderItemID=11");
    EXPECT_EQ(tree.items.at("11").Item.ObjectName, "Ann  Lee");
}

} // namespace
