/*
 * Keeps one shared state per document and one process-wide list of recent final images, both
 * guarded by the same read-write lock. A state is found or made through a registry of weak
 * pointers, so it lives only while someone holds it, and its end clears the document's cache
 * entries. Mode scopes swap the state's modes for their lifetime and drop the document's cached
 * images once no active scope is left.
 */
#include "pages/FinalImages.h"

#include <QReadLocker>
#include <QReadWriteLock>
#include <QWriteLocker>

#include <list>

namespace {

// One lock for the registry of states and the cache of final images. Both
// are never destroyed: states held by other statics go at exit after them.
QReadWriteLock& FinalImagesLock() {
    static auto* lock = new QReadWriteLock;
    return *lock;
}

std::map<CTheDocument*, std::weak_ptr<CPage::FinalImages>>& Registry() {
    static auto* registry = new std::map<CTheDocument*, std::weak_ptr<CPage::FinalImages>>;
    return *registry;
}

struct CacheEntry {
    QString backgroundKey;
    QString imageKey;
    QString viewCode;
    const CTheDocument* document;
    std::shared_ptr<pmvImage::IImage> image;
    std::exception_ptr failure; // a picture that could not be loaded

    bool Matches(const QString& background, const QString& image_, const QString& view, const CTheDocument* doc) const {
        return document == doc && imageKey == image_ && viewCode == view && backgroundKey == background;
    }
};

// Most recently used first; every entry costs 1.
std::list<CacheEntry>& Cache() {
    static auto* cache = new std::list<CacheEntry>;
    return *cache;
}

// Under the write lock.
void RemoveEntriesOf(const CTheDocument* document) {
    Cache().remove_if([document](const CacheEntry& entry) { return entry.document == document; });
}

} // namespace

std::shared_ptr<CPage::FinalImages> CPage::FinalImages::Of(CTheDocument* document) {
    {
        QReadLocker read(&FinalImagesLock());
        const auto found = Registry().find(document);
        if (found != Registry().end())
            if (auto state = found->second.lock())
                return state;
    }
    QWriteLocker write(&FinalImagesLock());
    // A document seen for the first time gets an empty weak pointer here. An expired one left by
    // an earlier state is treated the same way and overwritten below.
    auto& slot = Registry()[document];
    if (auto state = slot.lock()) // another thread made it meanwhile
        return state;
    // Plain new, because std::make_shared cannot reach the private constructor.
    std::shared_ptr<FinalImages> state(new FinalImages(document));
    slot = state;
    return state;
}

CPage::FinalImages::~FinalImages() {
    // The lock is not recursive, so the last reference to a state must not be dropped by code that
    // already holds it.
    QWriteLocker write(&FinalImagesLock());
    RemoveEntriesOf(m_document);
    const auto found = Registry().find(m_document);
    // A new state for the same document may have taken the slot already.
    if (found != Registry().end() && found->second.expired())
        Registry().erase(found);
}

int CPage::FinalImages::ModeFor(int objectKind) const {
    // With modes {0: 2}, kind 5 has no entry of its own and falls back to kind 0, which gives 2.
    auto found = m_modes.find(objectKind);
    if (found == m_modes.end())
        found = m_modes.find(0);
    return found == m_modes.end() ? FinalImageFromFile : found->second;
}

QByteArray CPage::FinalImages::SharedContentKey(const QString& imageKey, const QString& viewCode,
                                                const QString& backgroundKey, const QByteArray& key) {
    // emplace leaves an existing entry alone, so the first key stored for the three parts wins and
    // later callers get that one back.
    return m_keyMemo.emplace(std::make_tuple(imageKey, viewCode, backgroundKey), key).first->second;
}

bool CPage::FinalImages::Lookup(const QString& backgroundKey, const QString& imageKey, const QString& viewCode,
                                std::shared_ptr<pmvImage::IImage>& image) {
    {
        QReadLocker read(&FinalImagesLock());
        bool found = false;
        for (const CacheEntry& entry : Cache())
            if (entry.Matches(backgroundKey, imageKey, viewCode, m_document)) {
                found = true;
                break;
            }
        if (!found)
            return false;
    }
    // A hit moves to the front, which changes the list.
    std::exception_ptr failure;
    {
        // A read lock cannot be turned into a write lock, so it is released first. The list may
        // change in between, which is why the search starts again.
        QWriteLocker write(&FinalImagesLock());
        auto& cache = Cache();
        auto it = cache.begin();
        while (it != cache.end() && !it->Matches(backgroundKey, imageKey, viewCode, m_document))
            ++it;
        if (it == cache.end())
            return false; // dropped by another thread meanwhile
        // splice relinks the node in place, so nothing is copied and the entry is then at the
        // front.
        cache.splice(cache.begin(), cache, it);
        image = cache.front().image;
        failure = cache.front().failure;
    }
    if (failure)
        std::rethrow_exception(failure);
    return true;
}

void CPage::FinalImages::Store(const QString& backgroundKey, const QString& imageKey, const QString& viewCode,
                               std::shared_ptr<pmvImage::IImage> image, std::exception_ptr failure) {
    QWriteLocker write(&FinalImagesLock());
    auto& cache = Cache();
    // An older entry with the same keys goes first, so that one picture never takes two places.
    cache.remove_if(
            [&](const CacheEntry& entry) { return entry.Matches(backgroundKey, imageKey, viewCode, m_document); });
    // Makes room before the insert: a full list of 8 loses its last entry, leaving 7, and the new
    // one makes 8 again. The entry lost may belong to another document.
    while (static_cast<int>(cache.size()) > kCacheCapacity - 1)
        cache.pop_back();
    cache.push_front(CacheEntry{backgroundKey, imageKey, viewCode, m_document, std::move(image), std::move(failure)});
    m_hasCacheEntries = true;
}

void CPage::FinalImages::ClearCache() {
    QWriteLocker write(&FinalImagesLock());
    RemoveEntriesOf(m_document);
    m_hasCacheEntries = false;
}

int CPage::FinalImages::CachedEntryCount() {
    QReadLocker read(&FinalImagesLock());
    return static_cast<int>(Cache().size());
}

// m_saved copies the modes from m_state, so m_state must stay declared before it. The copy is
// taken before the body installs the new mode.
CPage::FinalImageModeScope::FinalImageModeScope(CTheDocument* document, int mode)
    : m_state(FinalImages::Of(document)), m_saved(m_state->m_modes), m_active(mode > 0) {
    m_state->m_modes = {{0, mode}};
    if (m_active)
        ++m_state->m_activeScopes;
}

// Each scope restores the modes it saw at its start, so nested scopes must end in reverse order.
// With two active scopes, the inner end lowers the count from 2 to 1 and keeps the cache; the
// outer end reaches 0 and clears it.
CPage::FinalImageModeScope::~FinalImageModeScope() {
    if (m_active && m_state->m_activeScopes > 0)
        --m_state->m_activeScopes;
    if (m_state->m_activeScopes == 0)
        m_state->ClearCache();
    m_state->m_modes = m_saved;
}

CPage::ScopePtr CPage::MakeFinalImageModeScope(CTheDocument* document, int mode) {
    return std::make_shared<FinalImageModeScope>(document, mode);
}
