#pragma once
// Stores the pages of a print-job file in their order on a thread of its
// own, each once its pictures are packed, so that drawing the next pages
// waits neither for the packing nor for the file. At most `depth` pages wait
// to be stored; a page that would make one more waits for room, which keeps
// the pictures held at once bounded. The file's other writers take
// `fileLock` as the store does.
#include <QByteArray>
#include <QString>

#include <condition_variable>
#include <deque>
#include <exception>
#include <future>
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

    PageStoreQueue(pmvImage::ImageCollection& images, std::mutex& fileLock, size_t depth);
    // Stops: pages not yet stored are dropped once their packing ended.
    ~PageStoreQueue();
    PageStoreQueue(const PageStoreQueue&) = delete;
    PageStoreQueue& operator=(const PageStoreQueue&) = delete;

    // Queues a page, waiting while the queue is full. Throws what storing or
    // packing an earlier page threw; the page is dropped then.
    void push(Page page);
    // Stores every queued page; throws the first failure.
    void finish();

private:
    void run();
    // Throws the first failure; the caller holds m_mutex.
    void rethrowFailure() const;

    pmvImage::ImageCollection& m_images;
    std::mutex& m_fileLock;
    const size_t m_depth;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Page> m_pages;
    bool m_storing = false;
    bool m_stopping = false;
    std::exception_ptr m_failure;
    std::thread m_thread;
};
