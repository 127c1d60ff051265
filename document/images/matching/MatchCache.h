#pragma once
// The image store's match cache: every image's match, the images of each
// matched folder, subject and family, the sorted lists asked for, and the
// matches still to be written in batches.
#include "document/images/ImageOps.h"

#include <map>

// Images written per batch of the dirty set.
constexpr int kMatchBatchSize = 32;

struct MatchCache {
    // Image id to its match.
    ObjectIdMap<MatchInfo> matches;
    // Per object kind (folder, subject, family): object id to its images.
    std::map<int, ObjectIdMap<ObjectIdSet>> indexes;
    // Per object kind: object id to its images sorted by number, as asked.
    std::map<int, ObjectIdMap<IdList>> sorted;
    bool stale = true;
    // While set, changes go to the dirty set instead of the database.
    bool batching = false;
    // Images whose match must still be written; survives the job-state reset.
    ObjectIdSet dirty;
    // The images of the batch being written (dropped when it fails at a close).
    ObjectIdSet batchInFlight;

    // Empties the loaded matches and lists; the dirty set stays.
    void Reset() {
        matches.clear();
        indexes.clear();
        sorted.clear();
        stale = true;
        batching = false;
    }
    // An image leaves its object's index and sorted list.
    void DropFromObject(const QString& imageId, const MatchInfo& match) {
        if (match.ObjectKey.isEmpty())
            return;
        auto index = indexes.find(match.Kind);
        if (index != indexes.end()) {
            auto entry = index->second.find(match.ObjectKey);
            if (entry != index->second.end())
                entry->second.erase(imageId);
        }
        DropSorted(match.Kind, match.ObjectKey);
    }
    void DropSorted(int kind, const QString& objectId) {
        auto lists = sorted.find(kind);
        if (lists != sorted.end())
            lists->second.erase(objectId);
    }
};

// The job's view sets, the poses and the folder links, loaded on first use.
struct ImageLinkCache {
    ImageViewSetMap viewSets;
    bool viewSetsStale = true;
    ObjectIdMap<PoseSet> imagePoses;
    bool imagePosesRead = false;     // the poses of every image of the job were read once
    std::map<int, PoseSet> jobPoses; // per object kind
    std::map<int, bool> jobPosesLoaded;
    ObjectIdMap<QString> imageFolder;
    bool imageFoldersRead = false;         // the folder of every image of the job was read once
    ObjectIdMap<ObjectIdSet> folderImages; // "" : images linked to no folder
    ObjectIdMap<ObjectIdSet> imageFolders;
    ObjectIdMap<QString> folderOwnImage;
    ObjectIdMap<QString> imageOwnFolder;

    void Reset() { *this = ImageLinkCache(); }
};
