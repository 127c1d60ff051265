/*
 * Pages go from push through m_pages to the thread in run, which waits for their bytes and stores
 * them in order. The work given to pack runs on the thread pool and is counted in m_packing.
 * m_mutex guards the deque, the count, the flags and the first failure. One condition variable
 * serves all the waits, so changes are told to all waiters.
 */
#include "print/PageStoreQueue.h"

#include "imaging/design/ImageCollection.h"

#include <QThreadPool>

#include <algorithm>

PageStoreQueue::Page::~Page() {
    // Waits without fetching, so a packing's exception is not thrown from a destructor. Futures
    // already fetched or moved away are invalid and passed over.
    for (const std::future<QByteArray>* bytes : {&item, &preview})
        if (bytes->valid())
            bytes->wait();
}

// A bound of 0 pages would block push for good, so both are at least 1. The thread is the last
// member, so the rest is ready when it starts.
PageStoreQueue::PageStoreQueue(pmvImage::ImageCollection& images, std::mutex& fileLock, size_t pagesWaiting,
                               size_t packingsRunning)
    : m_images(images), m_fileLock(fileLock), m_pagesWaiting(std::max<size_t>(1, pagesWaiting)),
      m_packingsRunning(std::max<size_t>(1, packingsRunning)), m_thread([this] { run(); }) {}

PageStoreQueue::~PageStoreQueue() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    m_thread.join();
    m_pages.clear(); // waits for their packing
    // Packings not queued as a page end before the queue they report to.
    std::unique_lock<std::mutex> lock(m_mutex);
    // A packing delivers its bytes before it reports its end, so a ready future does not yet mean
    // that it is done with this object.
    m_changed.wait(lock, [&] { return m_packing == 0; });
}

std::future<QByteArray> PageStoreQueue::pack(std::function<QByteArray()> work) {
    // Shared because a promise cannot be copied, while the function handed to the pool must be
    // copyable.
    auto bytes = std::make_shared<std::promise<QByteArray>>();
    std::future<QByteArray> result = bytes->get_future();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Counted before the start, so the end of a quick packing cannot come first and take the
        // count below 0.
        ++m_packing;
    }
    QThreadPool::globalInstance()->start([this, bytes, work = std::move(work)]() mutable {
        try {
            bytes->set_value(work());
        } catch (...) {
            bytes->set_exception(std::current_exception());
        }
        // The picture the work holds goes now, not once the page is stored.
        work = nullptr;
        packingEnded();
    });
    return result;
}

void PageStoreQueue::packingEnded() {
    // Told under the lock: the queue may be destroyed once it is released.
    std::lock_guard<std::mutex> lock(m_mutex);
    --m_packing;
    m_changed.notify_all();
}

void PageStoreQueue::rethrowFailure() const {
    if (m_failure)
        std::rethrow_exception(m_failure);
}

void PageStoreQueue::push(Page page) {
    std::unique_lock<std::mutex> lock(m_mutex);
    // The page's own packings are already counted, hence <=: with a limit of 2, two running ones
    // let it pass and a third makes it wait.
    m_changed.wait(lock,
                   [&] { return m_failure || (m_pages.size() < m_pagesWaiting && m_packing <= m_packingsRunning); });
    rethrowFailure();
    m_pages.push_back(std::move(page));
    lock.unlock();
    m_changed.notify_all();
}

void PageStoreQueue::finish() {
    std::unique_lock<std::mutex> lock(m_mutex);
    // m_storing is needed as well, because a page leaves the deque before it is written.
    m_changed.wait(lock, [&] { return m_failure || (m_pages.empty() && !m_storing); });
    rethrowFailure();
}

void PageStoreQueue::run() {
    for (;;) {
        Page page;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            // After a failure nothing more is stored; the thread sleeps until the destructor stops
            // it.
            m_changed.wait(lock, [&] { return m_stopping || (!m_pages.empty() && !m_failure); });
            if (m_stopping)
                return;
            page = std::move(m_pages.front());
            m_pages.pop_front();
            m_storing = true;
        }
        // Popped at once, so the drawing thread may queue the next page
        // while this one is written.
        m_changed.notify_all();
        std::exception_ptr failure;
        try {
            // Waits with neither lock held, so push and the file's other writers go on meanwhile.
            // A packing's exception comes out here and is kept like one from storing.
            const QByteArray item = page.item.get();
            const QByteArray preview = page.preview.valid() ? page.preview.get() : QByteArray();
            std::lock_guard<std::mutex> file(m_fileLock);
            m_images.putSaved(page.name, item, preview);
        } catch (...) {
            failure = std::current_exception();
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_storing = false;
            if (failure && !m_failure)
                m_failure = failure;
        }
        m_changed.notify_all();
    }
}
