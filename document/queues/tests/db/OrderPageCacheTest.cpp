// The order writers and the page cache: a cached page made from an order
// item is read again after the item's text or the order changed.
#include "document/queues/tests/db/QueueWriteFixture.h"

namespace {

class OrderPageCacheDb : public QueueWriteFixture {};

TEST_F(OrderPageCacheDb, AnItemTextReachesTheCachedPagesOfTheItem) {
    const QString pageId = backend->Queues().AddQueuePageForComponent("31", PackPage("500"));
    const QString otherItem = backend->Queues().AddQueuePageForComponent("33", PackPage("500"));
    ASSERT_EQ(backend->Queues().GetQueuePage(pageId).Texts.at("Note"), "first");
    backend->Queues().GetQueuePage(otherItem);

    backend->Orders().SetOrderItemText("O1", "I1", "Note", "second");
    EXPECT_EQ(backend->Queues().GetQueuePage(pageId).Texts.at("Note"), "second");
    ExpectCachedEqualsFresh(pageId);
    ExpectCachedEqualsFresh(otherItem);
}

TEST_F(OrderPageCacheDb, ARemovedOrderLeavesNoCachedPages) {
    const QString pageId = backend->Queues().AddQueuePageForComponent("31", PackPage("500"));
    ASSERT_EQ(backend->Queues().GetQueuePage(pageId).OrderKey, "O1");
    ASSERT_EQ(backend->Queues().GetQueuePage("41").PageId, "41"); // a page of the order from the fixture
    backend->Orders().RemoveOrder("O1");
    EXPECT_TRUE(backend->Queues().GetQueuePage(pageId).PageId.isEmpty());
    EXPECT_TRUE(backend->Queues().GetQueuePage("41").PageId.isEmpty());
}

} // namespace
