#pragma once
// The SQL back-end's caches of composite pages: the id list, the definitions
// as last read or written, the version tweaks and the solved arrangements.
// Reset empties them all and marks the id list stale.
#include "document/composites/CompositeRecords.h"
#include "document/composites/CompositeTweaks.h"
#include "document/sql/KeyRelations.h"

#include <QString>

#include <cstdint>
#include <map>
#include <utility>

struct CompositeVersionTweaks {
    TweakMap Static;
    TweakMap Rotated;
};

// Orders (page id, version key): page ids by ObjectIdLess, keys exactly.
struct CompositeVersionLess {
    bool operator()(const std::pair<QString, QString>& a, const std::pair<QString, QString>& b) const {
        if (ObjectIdLess(a.first, b.first))
            return true;
        if (ObjectIdLess(b.first, a.first))
            return false;
        return a.second < b.second;
    }
};

struct ArrangementEntry {
    std::uint32_t lastUse = 0;
    QString text; // empty: no arrangement stored under the key
};

// The most arrangements kept in memory; the least recently used goes first.
constexpr std::size_t kMaxCachedArrangements = 512;

struct CompositeStoreState {
    KeyList pages;
    bool pagesStale = true;
    ObjectIdMap<CompositeDefinition> definitions;
    std::map<std::pair<QString, QString>, CompositeVersionTweaks, CompositeVersionLess> tweaks;
    std::map<QString, ArrangementEntry> arrangements;
    std::uint32_t tick = 0; // use stamps of the arrangements

    void Reset() { *this = CompositeStoreState(); }
};
