/*
 * Spreads numbered pieces over pool threads and the caller, which all draw the next index from one
 * atomic counter. The caller waits until the finished count reaches the total, then rethrows the
 * first failure.
 */
#include "imaging/bitmap/ParallelRuns.h"

#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>

namespace pmvImage {

namespace {

constexpr int kHelperPriority = 1;

struct Shared {
    // Points at the caller's function, so it may be used only for an index below count: the caller
    // cannot return before that piece is counted.
    const std::function<void(int)>* piece = nullptr;
    int count = 0;
    std::atomic<int> next{0};
    std::mutex mutex;
    std::condition_variable allDone;
    int finished = 0;
    std::exception_ptr failure;
    std::atomic<bool> failed{false};
};

// Takes pieces until none is left. A helper that starts after the caller
// returned finds none and never touches the caller's function.
void takePieces(Shared& shared) {
    for (int i = shared.next++; i < shared.count; i = shared.next++) {
        std::exception_ptr failure;
        if (!shared.failed.load()) {
            try {
                (*shared.piece)(i);
            } catch (...) {
                failure = std::current_exception();
            }
        }
        // Skipped and failed pieces are counted too; otherwise the caller would wait for ever.
        std::lock_guard<std::mutex> lock(shared.mutex);
        if (failure && !shared.failure) {
            shared.failure = failure;
            shared.failed = true;
        }
        if (++shared.finished == shared.count)
            shared.allDone.notify_all();
    }
}

} // namespace

void runInParallel(int count, const std::function<void(int)>& piece) {
    if (count <= 0)
        return;
    if (count == 1) {
        piece(0);
        return;
    }
    // Shared ownership keeps the counter alive for helpers that start after the caller has
    // returned.
    auto shared = std::make_shared<Shared>();
    shared->piece = &piece;
    shared->count = count;
    QThreadPool* pool = QThreadPool::globalInstance();
    // Three pieces on an eight-thread pool need only two helpers, as the caller takes pieces too.
    const int helpers = std::min(count - 1, std::max(0, pool->maxThreadCount() - 1));
    for (int i = 0; i < helpers; ++i)
        pool->start([shared] { takePieces(*shared); }, kHelperPriority);
    takePieces(*shared);
    std::unique_lock<std::mutex> lock(shared->mutex);
    shared->allDone.wait(lock, [&] { return shared->finished == shared->count; });
    if (shared->failure)
        std::rethrow_exception(shared->failure);
}

} // namespace pmvImage
