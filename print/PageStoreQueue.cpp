#include "print/PageStoreQueue.h"

#include "imaging/ImageCollection.h"

#include <algorithm>

PageStoreQueue::Page::~Page() {
    for (const std::future<QByteArray>* bytes : {&item, &preview})
        if (bytes->valid())
            bytes->wait();
}

PageStoreQueue::PageStoreQueue(pmvImage::ImageCollection& images, std::mutex& fileLock, size_t depth)
    : m_images(images), m_fileLock(fileLock), m_depth(std::max<size_t>(1, depth)), m_thread([this] { run(); }) {}

PageStoreQueue::~PageStoreQueue() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    m_thread.join();
    m_pages.clear(); // waits for their packing
}

void PageStoreQueue::rethrowFailure() const {
    if (m_failure)
        std::rethrow_exception(m_failure);
}

void PageStoreQueue::push(Page page) {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [&] { return m_failure || m_pages.size() < m_depth; });
    rethrowFailure();
    m_pages.push_back(std::move(page));
    lock.unlock();
    m_changed.notify_all();
}

void PageStoreQueue::finish() {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [&] { return m_failure || (m_pages.empty() && !m_storing); });
    rethrowFailure();
}

void PageStoreQueue::run() {
    for (;;) {
        Page page;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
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
