// The engine's hashed look-ups into its tree: keys the maps find
// equivalent find the same entry, and the index follows the tree when the
// engine changes it.
#include "base/sql/MySql.h"
#include "orders/engine/Quenvar.h"
#include "orders/engine/QuenvarTreeIndex.h"
#include "orders/engine/tests/TreeBuilder.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Orders 7 and x give the tests one numeric and one textual key, each with one item.
QuenvarOrderTree SmallTree() {
    TreeBuilder b;
    b.Order("7", 1, "2026-05-01T10:00:00").Order("x", 2, "2026-05-02T10:00:00");
    b.Item("100", "7");
    b.Item("it", "x");
    return b.tree;
}

// The expected values are addresses inside the tree: the index hands out pointers to its entries,
// so the tree has to outlive it. Numeric keys match by value, so 007 and +7 find order 7, while
// textual keys keep their case.
TEST(QuenvarTreeIndex, FindsWhatTheMapsFind) {
    const QuenvarOrderTree tree = SmallTree();
    QuenvarTreeIndex index;
    index.Rebuild(tree);
    const struct {
        const char* key;
        const QuenvarOrderEntry* order;
    } orders[] = {
            {"7", &tree.orders.at("7")},
            {"007", &tree.orders.at("7")},
            {"+7", &tree.orders.at("7")},
            {"x", &tree.orders.at("x")},
            {"X", nullptr},
            {"8", nullptr},
            {"", nullptr},
    };
    for (const auto& c : orders)
        EXPECT_EQ(index.FindOrder(c.key), c.order) << c.key;
    EXPECT_EQ(index.FindItem("0100"), &tree.items.at("100"));
    EXPECT_EQ(index.FindItem("it"), &tree.items.at("it"));
    EXPECT_EQ(index.FindItem("7"), nullptr); // an order's key is no item's

    index.EraseItem("100");
    // Erasing follows the same equivalence: 007 takes out the entry made for 7. The tree is const
    // and keeps its entries, so the index alone decides what is found.
    index.EraseOrder("007");
    EXPECT_EQ(index.FindItem("100"), nullptr);
    EXPECT_EQ(index.FindOrder("7"), nullptr);
    index.SetItem("100", tree.items.at("100"));
    EXPECT_EQ(index.FindItem("100"), &tree.items.at("100"));
    index.Clear();
    EXPECT_EQ(index.FindItem("it"), nullptr);
}

TEST(QuenvarTreeIndex, TheEngineLooksUpItsCurrentTree) {
    CQuenvar engine(std::make_shared<sql::MySql>());
    EXPECT_EQ(engine.FindOrder("7"), nullptr);
    engine.ReplaceTree(SmallTree());
    ASSERT_NE(engine.FindOrder("007"), nullptr);
    EXPECT_EQ(engine.FindOrder("007"), &engine.Tree().orders.at("7"));
    EXPECT_EQ(engine.GetItemJobId("100"), 1);
    // An unknown key makes the job look-ups throw, where the Find calls answer null.
    EXPECT_THROW(engine.GetOrderJobId("9"), std::out_of_range);
    EXPECT_THROW(engine.GetItemJobId("101"), std::out_of_range);

    // An index not renewed here would still hand out pointers into the replaced tree.
    engine.ReplaceTree(QuenvarOrderTree());
    EXPECT_EQ(engine.FindOrder("7"), nullptr);
    EXPECT_EQ(engine.FindItem("100"), nullptr);
}

} // namespace
