#pragma once
// Stores the pages of a print-job file in their order on a thread of its
// own, each once its pictures are packed, so that drawing the next pages
// waits neither for the packing nor for the file. Two bounds keep the
// memory held at once small: at most `pagesWaiting` pages wait to be
// stored, and at most `packingsRunning` packings started through `pack`
// run (each holds the picture it packs; a packed page holds only its
// bytes). A page that would pass either bound waits for room; room made by
// a packing that ends is taken at once, without waiting for the store. The
// file's other writers take `fileLock` as the store does.
#include <QByteArray>
#include <QString>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <future>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>

namespace pmvImage {
class ImageCollection;
}

class PageStoreQueue {
public:
    // A page's pictures being packed elsewhere: its item name and the bytes
    // to come.
    struct Page {
        Page() = default;
        Page(Page&&) = default;
        Page& operator=(Page&&) = default;
        ~Page(); // waits for the packing, which may read the page's design
        QString name;
        std::future<QByteArray> item;
        std::future<QByteArray> preview; // invalid: no preview
    };

    static constexpr size_t kNoPackingLimit = std::numeric_limits<size_t>::max();

    PageStoreQueue(pmvImage::ImageCollection& images, std::mutex& fileLock, size_t pagesWaiting,
                   size_t packingsRunning = kNoPackingLimit);
    // Stops: pages not yet stored are dropped once their packing ended.
    ~PageStoreQueue();
    PageStoreQueue(const PageStoreQueue&) = delete;
    PageStoreQueue& operator=(const PageStoreQueue&) = delete;

    // Packs on the process's thread pool, whose threads (and the packing
    // contexts they keep) last from page to page; counted against
    // `packingsRunning` until it ends.
    std::future<QByteArray> pack(std::function<QByteArray()> work);
    // Queues a page, waiting while a bound is reached. Throws what storing
    // or packing an earlier page threw; the page is dropped then.
    void push(Page page);
    // Stores every queued page; throws the first failure.
    void finish();

private:
    void run();
    void packingEnded();
    // Throws the first failure; the caller holds m_mutex.
    void rethrowFailure() const;

    pmvImage::ImageCollection& m_images;
    std::mutex& m_fileLock;
    const size_t m_pagesWaiting;
    const size_t m_packingsRunning;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Page> m_pages;
    size_t m_packing = 0;
    bool m_storing = false;
    bool m_stopping = false;
    std::exception_ptr m_failure;
    std::thread m_thread;
};
