// The order store's values without a server: kind conversions, order
// sources, identify data, the order cache's index and password hashes.
#include "document/orders/CustomerPassword.h"
#include "document/orders/OrderCache.h"
#include "document/orders/OrderRecords.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST(OrderRecords, TargetKindsAsObjectKinds) {
    const struct {
        int target;
        int object;
    } cases[] = {{OrderTargetSubject, ObjectKindSubject}, {OrderTargetFolder, ObjectKindFolder},
                 {OrderTargetTicket, ObjectKindTicket},   {OrderTargetFamily, ObjectKindFamily},
                 {OrderTargetJob, ObjectKindNone},        {OrderTargetNone, ObjectKindNone}};
    for (const auto& c : cases)
        EXPECT_EQ(ObjectKindOfOrderTarget(c.target), c.object) << c.target;
}

TEST(OrderRecords, SourceChannelsAndKinds) {
    const struct { int source, channel, kind; } cases[] = {{0, 0, 1}, {1, 1, 1}, {2, 1, 2}, {3, 2, 1}, {4, 2, 2}};
    for (const auto& c : cases) {
        EXPECT_EQ(GetOrderSourceChannel(c.source), c.channel) << c.source;
        EXPECT_EQ(GetOrderSourceKind(c.source), c.kind) << c.source;
    }
}

TEST(OrderRecords, IdentifyDataTexts) {
    const COrderItemIdentifiySubject subject("Doe", "John", "123", "3A", "");
    EXPECT_EQ(subject.GetDisplayText(), "Doe, John (123) [3A]");
    EXPECT_EQ(subject.GetXml().toStdString(),
              "<subject lastname=\"Doe\" firstname=\"John\" id=\"123\" folder=\"3A\" extra=\"\"/>");
    const COrderItemIdentifiyFamily family("Doe", "Anna / Ben", "", "", "x%1");
    EXPECT_EQ(family.GetDisplayText(), "Doe - Anna / Ben {x%1}");
    const auto copy = family.Clone();
    EXPECT_EQ(copy->GetKind(), ObjectKindFamily);
    EXPECT_EQ(copy->GetDisplayText(), family.GetDisplayText());
    EXPECT_EQ(copy->GetXml(), family.GetXml());
    const COrderItemIdentifiyFolder folder("3A", "", "Main", "");
    EXPECT_EQ(folder.GetDisplayText(), "3A, [Main]");
    EXPECT_FALSE(COrderItemIdentifiyFolder("", "", "", "").HasData());
    EXPECT_EQ(COrderItemIdentifiyFolder("", "", "", "").GetXml(), "");
    EXPECT_EQ(COrderItemIdentifiyNone().GetKind(), ObjectKindNone);
}

OrderRecord Order(const QString& key, const QStringList& items) {
    OrderRecord order;
    order.OrderKey = key;
    for (const QString& item : items) {
        OrderItemRecord record;
        record.OrderItemKey = item;
        order.Items.append(record);
    }
    return order;
}

TEST(OrderCache, TheItemIndexFollowsInsertAndErase) {
    COrderCache cache;
    cache.insert(Order("A", {"a1", "a2"}));
    EXPECT_EQ(cache.find_order_item("a2"), COrderCache::ItemPlace("A", 1));
    cache.insert(Order("B", {"b1"})); // after the index was built
    EXPECT_EQ(cache.find_order_item("b1"), COrderCache::ItemPlace("B", 0));
    cache.insert(Order("A", {"other"})); // a present key keeps its record
    EXPECT_EQ(cache["A"].Items.size(), 2);
    cache.erase("A");
    EXPECT_FALSE(cache.contains("A"));
    EXPECT_THROW(cache.find_order_item("a1"), std::invalid_argument);
    try {
        cache.erase("A");
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Invalid argument for CTheDocumentSQL::COrderCache::operator[]()");
    }
    try {
        cache.find_order_item("zz");
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Invalid argument for CTheDocumentSQL::COrderCache::find_order_item()");
    }
}

TEST(CustomerPassword, SaltedOneWayHashes) {
    const QString first = HashCustomerPassword("secret");
    const QString second = HashCustomerPassword("secret");
    EXPECT_NE(first, second); // each with its own salt
    EXPECT_FALSE(first.contains("secret"));
    EXPECT_TRUE(CheckCustomerPassword("secret", first));
    EXPECT_TRUE(CheckCustomerPassword("secret", second));
    EXPECT_FALSE(CheckCustomerPassword("secreT", first));
    EXPECT_FALSE(CheckCustomerPassword("secret", "secret"));
    EXPECT_TRUE(IsCustomerPasswordHash(first));
}

} // namespace
