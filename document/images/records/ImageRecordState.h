#pragma once
// The record part of the image store's caches: the records, the per-type
// lists, the type, mask and background look-ups and the kept loader
// statements. Loaded lazily; Reset empties it at the job-state reset.
#include "document/images/ImageOps.h"
#include "document/images/ImageRecord.h"
#include "document/sql/StoreContext.h"

#include <QSet>

#include <map>

struct ImageTypeList {
    KeyIndex index;
    bool stale = true;
    // The records of every listed image were loaded in one go.
    bool recordsLoaded = false;
};

struct ImageRecordState {
    ObjectIdMap<ImageInfo> records;
    std::map<int, ImageTypeList> lists;
    // The record loaders by reference and by type; their shape is the keys of
    // the image detail fields stored as columns, in column order. They
    // outlive the job-state reset: Keep makes them again when the shape
    // changed or the connection was re-made, and preparing them anew for
    // each job would cost the first screen of every job.
    KeptStatement loadOne;
    KeptStatement loadType;
    ObjectIdMap<int> types;
    std::map<int, ObjectIdSet> referencesOfType;
    ObjectIdMap<QString> masks;
    ObjectIdMap<QString> backgrounds;
    // Mask files that would not load, reported once each.
    QSet<QString> reportedMasks;
    // Stored thumbnails read ahead of their request, taken on it; any write
    // of stored thumbnails empties it.
    ObjectIdMap<QByteArray> thumbnailsAhead;
    // How many thumbnails the last read asked for (0: none yet).
    int thumbnailsLastRead = 0;

    void Reset() {
        records.clear();
        lists.clear();
        types.clear();
        referencesOfType.clear();
        masks.clear();
        backgrounds.clear();
        reportedMasks.clear();
        thumbnailsAhead.clear();
        thumbnailsLastRead = 0;
    }
};
