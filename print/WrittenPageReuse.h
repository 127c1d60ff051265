#pragma once
// Reuse of a page file a file output already wrote: the one written for the
// same page key in this run, else the page cache's from an earlier run.
#include "print/PrintPageCache.h"

#include <QByteArray>
#include <QString>

// Copies the file written for key to path with copy(from, to). A source that
// no longer copies is forgotten (dropped from written, or from the cache), so
// the page is rendered afresh. Returns whether the page is now at path.
template <class WrittenMap, class Copy>
bool ReuseWrittenPage(WrittenMap& written, const QByteArray& key, const QString& path, Copy copy) {
    const auto found = written.find(key);
    if (found != written.end()) {
        if (copy(found->second, path))
            return true;
        written.erase(found);
        return false;
    }
    PrintPageCache& cache = PrintPageCache::Instance();
    if (!cache.Contains(key))
        return false;
    if (copy(cache.GetFile(key), path))
        return true;
    cache.Remove(key);
    return false;
}
