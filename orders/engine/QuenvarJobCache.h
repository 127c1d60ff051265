#pragma once
// The production engine's cache of opened jobs, for the component pages: a
// least-recently-used cache of job back-ends by job id, each entry costing
// 1. A cached job is opened afresh when it was opened at least OpenJobStale
// seconds ago and has not been used for more than OpenJobTouched seconds
// (the settings, read at each use); a busy job is kept however old it is.
// The clock gives the current UTC time and can be replaced for tests.
#include <QDateTime>
#include <QList>

#include <functional>
#include <list>
#include <memory>
#include <utility>

class CTheDocumentImpl;

struct QuenvarJobCacheEntry {
    std::shared_ptr<CTheDocumentImpl> backend;
    QDateTime opened;  // UTC
    QDateTime touched; // UTC
};

class QuenvarJobCache {
public:
    using Clock = std::function<QDateTime()>;
    // Opens the job on a new back-end; null when it cannot be opened.
    using Opener = std::function<std::shared_ptr<CTheDocumentImpl>(int jobId)>;

    explicit QuenvarJobCache(int capacity, Clock clock = &QDateTime::currentDateTimeUtc);

    // The job's back-end: the cached one unless it is stale, else one made
    // by open and cached (the least recently used going first while the
    // cache holds more than its capacity). Null when open fails or the cache
    // takes nothing (capacity 0). Errors of open propagate.
    std::shared_ptr<CTheDocumentImpl> Acquire(int jobId, const Opener& open);

    int Capacity() const { return m_capacity; }
    bool Contains(int jobId) const;
    // The cached job ids, the most recently used first.
    QList<int> JobIds() const;
    void Clear() { m_entries.clear(); }

private:
    using Entries = std::list<std::pair<int, QuenvarJobCacheEntry>>;
    Entries::iterator Find(int jobId);

    int m_capacity;
    Clock m_clock;
    Entries m_entries; // the most recently used first
};

// Whole seconds from one UTC time to another, rounded half away from zero.
qint64 QuenvarSecondsBetween(const QDateTime& from, const QDateTime& to);
