/*
 * Runs portal requests on a worker thread and hands their results to a consumer through a list
 * guarded by one mutex. The worker walks the list by index and records bytes or an exception in
 * each entry; Take claims an entry, then sleeps in an event loop until the worker wakes it. The
 * list gets its full size before the thread starts and is not resized later, so pointers to its
 * entries stay valid.
 */
#include "orders/portal/BackgroundPrefetch_p.h"

#include "orders/portal/PortalRequests.h"

#include <QEventLoop>
#include <QThread>

#include <exception>
#include <mutex>
#include <vector>

struct BackgroundPrefetch::Shared {
    struct Fetch {
        QString offerKey;
        QString backgroundKey;
        bool taken = false;
        bool done = false;
        QByteArray bytes;
        std::exception_ptr failure;
    };

    explicit Shared(const HttpClient& portal) : client(portal) {}

    void FetchAll() {
        for (std::size_t i = 0;; ++i) {
            QString offerKey, backgroundKey;
            {
                // Held only to copy the keys: the request below runs unlocked, so Take and the
                // destructor need not wait for it.
                const std::lock_guard<std::mutex> lock(mutex);
                if (stop || i == fetches.size())
                    return;
                offerKey = fetches[i].offerKey;
                backgroundKey = fetches[i].backgroundKey;
            }
            QByteArray bytes;
            std::exception_ptr failure;
            try {
                bytes = GetOnlineBackground(client, offerKey, backgroundKey);
            } catch (...) {
                failure = std::current_exception();
            }
            // Result and done flag change under one lock, so a taker that sees done also sees the
            // bytes or failure.
            const std::lock_guard<std::mutex> lock(mutex);
            fetches[i].bytes = std::move(bytes);
            fetches[i].failure = failure;
            fetches[i].done = true;
            // Queued, so a quit posted before the taker enters exec is still delivered there; a
            // direct call that early would be lost.
            if (waiting)
                QMetaObject::invokeMethod(waiting, "quit", Qt::QueuedConnection);
        }
    }

    const HttpClient client;
    std::mutex mutex;
    std::vector<Fetch> fetches;
    bool stop = false;
    QEventLoop* waiting = nullptr; // the taker's loop while it waits
    std::unique_ptr<QThread> thread;
};

BackgroundPrefetch::BackgroundPrefetch(const HttpClient& client, const QList<QPair<QString, QString>>& offersAndKeys)
    : m_shared(std::make_unique<Shared>(client)) {
    if (offersAndKeys.isEmpty())
        return;
    m_shared->fetches.resize(std::size_t(offersAndKeys.size()));
    for (int i = 0; i < offersAndKeys.size(); ++i) {
        m_shared->fetches[std::size_t(i)].offerKey = offersAndKeys[i].first;
        m_shared->fetches[std::size_t(i)].backgroundKey = offersAndKeys[i].second;
    }
    Shared* shared = m_shared.get();
    m_shared->thread.reset(QThread::create([shared] { shared->FetchAll(); }));
    m_shared->thread->start();
}

BackgroundPrefetch::~BackgroundPrefetch() {
    if (!m_shared->thread)
        return;
    {
        const std::lock_guard<std::mutex> lock(m_shared->mutex);
        m_shared->stop = true;
    }
    // The worker uses Shared through a raw pointer, so it must end before the members go.
    m_shared->thread->wait();
}

bool BackgroundPrefetch::Take(const QString& offerKey, const QString& backgroundKey, QByteArray* bytes) {
    Shared::Fetch* fetch = nullptr;
    {
        const std::lock_guard<std::mutex> lock(m_shared->mutex);
        for (Shared::Fetch& candidate : m_shared->fetches)
            if (!candidate.taken && candidate.offerKey == offerKey && candidate.backgroundKey == backgroundKey) {
                fetch = &candidate;
                break;
            }
        if (!fetch)
            return false;
        // A pair listed twice has two entries and so serves two calls.
        fetch->taken = true;
    }
    // Every finished fetch ends the wait, not just the wanted one: waiting for the third while the
    // first runs can take three rounds.
    for (;;) {
        QEventLoop loop;
        {
            const std::lock_guard<std::mutex> lock(m_shared->mutex);
            if (fetch->done)
                break;
            m_shared->waiting = &loop;
        }
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        // Cleared under the lock before the loop is destroyed, so the worker can't post to a dead
        // object.
        const std::lock_guard<std::mutex> lock(m_shared->mutex);
        m_shared->waiting = nullptr;
    }
    // Needs no lock: the worker leaves an entry alone once done is set.
    if (fetch->failure)
        std::rethrow_exception(fetch->failure);
    *bytes = std::move(fetch->bytes);
    return true;
}
