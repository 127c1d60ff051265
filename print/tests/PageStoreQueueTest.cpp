#include "imaging/Error.h"
#include "imaging/design/ImageCollection.h"
#include "imaging/persistence/MemoryStorage.h"
#include "print/PageStoreQueue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Pages whose packing the test finishes by hand, in any order.
struct HandPackedPages {
    std::vector<std::promise<QByteArray>> items;
    PageStoreQueue::Page Next() {
        items.emplace_back();
        PageStoreQueue::Page page;
        page.name = QStringLiteral("Page%1").arg(items.size() - 1);
        page.item = items.back().get_future();
        return page;
    }
};

QByteArray ItemBytes(int page) {
    return QByteArray("item of page ") + QByteArray::number(page);
}

} // namespace

// Pages packed out of order are stored in their order, one behind the
// drawing at most: a page that would make two wait, waits itself.
TEST(PageStoreQueue, StoresInPageOrderAndBoundsTheWaitingPages) {
    pmvImage::MemoryStorage storage;
    auto images = pmvImage::ImageCollection::make();
    images->attach(storage);
    std::mutex fileLock;
    HandPackedPages pages;
    {
        PageStoreQueue queue(*images, fileLock, 1);
        queue.push(pages.Next());
        queue.push(pages.Next());
        auto third = std::async(std::launch::async, [&] { queue.push(pages.Next()); });
        EXPECT_EQ(std::future_status::timeout, third.wait_for(std::chrono::milliseconds(50)))
                << "a third page waits while the first is packed";
        pages.items[1].set_value(ItemBytes(1));
        pages.items[0].set_value(ItemBytes(0));
        third.get();
        pages.items[2].set_value(ItemBytes(2));
        queue.finish();
    }
    EXPECT_EQ((QStringList{"Page0", "Page1", "Page2"}), images->names());
    for (int page = 0; page < 3; ++page)
        EXPECT_EQ(ItemBytes(page), storage.readStream(pmvImage::itemStreamName(std::uint32_t(page)))) << page;
}

// A page whose packing failed stops the store: later pages are not stored,
// and the failure reaches the next push and the finish.
TEST(PageStoreQueue, AFailedPageStopsTheStore) {
    pmvImage::MemoryStorage storage;
    auto images = pmvImage::ImageCollection::make();
    images->attach(storage);
    std::mutex fileLock;
    HandPackedPages pages;
    PageStoreQueue queue(*images, fileLock, 1);
    queue.push(pages.Next());
    queue.push(pages.Next());
    pages.items[1].set_value(ItemBytes(1));
    pages.items[0].set_exception(std::make_exception_ptr(
            pmvImage::Error(E_FAIL, QStringLiteral("save"), QStringLiteral("The picture cannot be saved"))));
    PageStoreQueue::Page third = pages.Next();
    pages.items[2].set_value(ItemBytes(2)); // a dropped page waits for its packing
    EXPECT_THROW(queue.push(std::move(third)), pmvImage::Error);
    EXPECT_THROW(queue.finish(), pmvImage::Error);
    EXPECT_TRUE(images->names().isEmpty());
}

// Packings started through the queue count against their own bound: a page
// waits while too many run and goes on as soon as one ends, though nothing
// was stored; a packing lets go of its picture once it ends.
TEST(PageStoreQueue, APageWaitsForARunningPackingNotForTheStore) {
    pmvImage::MemoryStorage storage;
    auto images = pmvImage::ImageCollection::make();
    images->attach(storage);
    std::mutex fileLock;
    std::unique_lock<std::mutex> storeHeld(fileLock); // nothing is stored meanwhile
    std::promise<void> firstMayEnd;
    std::shared_future<void> firstGate = firstMayEnd.get_future().share();
    std::promise<void> secondMayEnd;
    std::shared_future<void> secondGate = secondMayEnd.get_future().share();
    auto picture = std::make_shared<QByteArray>(ItemBytes(0));
    std::weak_ptr<QByteArray> pictureHeld = picture;
    {
        PageStoreQueue queue(*images, fileLock, 4, 1);
        PageStoreQueue::Page first;
        first.name = QStringLiteral("Page0");
        first.item = queue.pack([firstGate, picture = std::move(picture)] {
            firstGate.wait();
            return *picture;
        });
        queue.push(std::move(first));
        auto second = std::async(std::launch::async, [&] {
            PageStoreQueue::Page page;
            page.name = QStringLiteral("Page1");
            page.item = queue.pack([secondGate] {
                secondGate.wait();
                return ItemBytes(1);
            });
            queue.push(std::move(page));
        });
        EXPECT_EQ(std::future_status::timeout, second.wait_for(std::chrono::milliseconds(50)))
                << "the second page waits while the first is packed";
        firstMayEnd.set_value();
        EXPECT_EQ(std::future_status::ready, second.wait_for(std::chrono::seconds(10)))
                << "the first packing's end lets the second page on, the store held";
        for (int i = 0; i < 1000 && !pictureHeld.expired(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_TRUE(pictureHeld.expired()) << "a packed page holds only its bytes";
        EXPECT_TRUE(images->names().isEmpty());
        secondMayEnd.set_value();
        storeHeld.unlock();
        queue.finish();
    }
    EXPECT_EQ((QStringList{"Page0", "Page1"}), images->names());
    EXPECT_EQ(ItemBytes(1), storage.readStream(pmvImage::itemStreamName(1)));
}
