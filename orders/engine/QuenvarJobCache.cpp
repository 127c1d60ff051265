#include "orders/engine/QuenvarJobCache.h"

#include "orders/engine/QuenvarSettings.h"

#include <algorithm>
#include <cmath>

QuenvarJobCache::QuenvarJobCache(int capacity, Clock clock) : m_capacity(capacity), m_clock(std::move(clock)) {}

qint64 QuenvarSecondsBetween(const QDateTime& from, const QDateTime& to) {
    return std::llround(static_cast<double>(from.msecsTo(to)) / 1000.0);
}

QuenvarJobCache::Entries::iterator QuenvarJobCache::Find(int jobId) {
    return std::find_if(m_entries.begin(), m_entries.end(),
                        [jobId](const auto& entry) { return entry.first == jobId; });
}

bool QuenvarJobCache::Contains(int jobId) const {
    return std::any_of(m_entries.begin(), m_entries.end(), [jobId](const auto& entry) { return entry.first == jobId; });
}

QList<int> QuenvarJobCache::JobIds() const {
    QList<int> ids;
    for (const auto& entry : m_entries)
        ids << entry.first;
    return ids;
}

std::shared_ptr<CTheDocumentImpl> QuenvarJobCache::Acquire(int jobId, const Opener& open) {
    const QDateTime now = m_clock();
    const QuenvarSettings& settings = TheQuenvarSettings();
    auto found = Find(jobId);
    if (found != m_entries.end()) {
        m_entries.splice(m_entries.begin(), m_entries, found);
        const QuenvarJobCacheEntry& entry = found->second;
        const bool stale = QuenvarSecondsBetween(entry.opened, now) >= settings.OpenJobStale &&
                           QuenvarSecondsBetween(entry.touched, now) > settings.OpenJobTouched;
        if (stale) {
            m_entries.erase(found);
            found = m_entries.end();
        }
    }
    if (found == m_entries.end()) {
        std::shared_ptr<CTheDocumentImpl> backend = open(jobId);
        if (!backend)
            return nullptr;
        m_entries.emplace_front(jobId, QuenvarJobCacheEntry{std::move(backend), now, now});
        while (static_cast<int>(m_entries.size()) > m_capacity)
            m_entries.pop_back();
        if (m_entries.empty())
            return nullptr;
        found = m_entries.begin();
    }
    found->second.touched = now;
    return found->second.backend;
}
