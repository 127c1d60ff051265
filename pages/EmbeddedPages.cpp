/*
 * Holds one process-wide page maker behind a mutex, so that threads can replace it or fetch it as
 * a shared pointer.
 */
#include "pages/EmbeddedPages.h"

#include <mutex>

namespace {

std::mutex g_lock;
std::shared_ptr<CEmbeddedPageFactory> g_factory;

} // namespace

std::shared_ptr<CEmbeddedPageFactory> SetEmbeddedPageFactory(std::shared_ptr<CEmbeddedPageFactory> factory) {
    std::lock_guard<std::mutex> lock(g_lock);
    std::swap(g_factory, factory);
    return factory;
}

std::shared_ptr<CEmbeddedPageFactory> GetEmbeddedPageFactory() {
    std::lock_guard<std::mutex> lock(g_lock);
    return g_factory;
}
