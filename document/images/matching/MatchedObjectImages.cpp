// The images matched to a folder, subject or family, sorted by number (ties
// by id), kept per object until its matches change.
#include "document/images/matching/ImageMatching.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Answers which images belong to an object, from lists that SortedObjectImages builds out of the
// match index on first request and then reuses. The queries by subject, family and folder all go
// through it, so its cached lists must be dropped whenever an object's matches change.
// ForgetMatchedObject does this for an object that has been removed, and also clears the link and
// pose caches and resets the matches that named it.
constexpr int kMatchedSequenceType = -2;

} // namespace

// Returns a reference into the cache, valid only until that list is dropped; the public getters
// hand out copies. An object without matches gets an empty list, which is cached too.
const IdList& ImageMatching::SortedObjectImages(int kind, const QString& objectId) {
    MatchCache& cache = LoadMatchCache();
    ObjectIdMap<IdList>& lists = cache.sorted[kind];
    const auto found = lists.find(objectId);
    if (found != lists.end())
        return found->second;
    const ObjectIdSet& images = cache.indexes[kind][objectId];
    std::vector<std::pair<int, QString>> numbered;
    numbered.reserve(images.size());
    for (const QString& imageId : images)
        numbered.emplace_back(m_records.GetImageNumber(imageId), imageId);
    // Compares numbers only, so images with equal numbers keep the order of the id set. Numbers 7,
    // 3 and 12 come out as 3, 7, 12.
    std::stable_sort(numbered.begin(), numbered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    IdList sorted;
    sorted.reserve(static_cast<int>(numbered.size()));
    for (const auto& entry : numbered)
        sorted.append(entry.second);
    // The assignment yields the stored list, so the reference returned is not to the local one.
    return lists[objectId] = sorted;
}

IdList ImageMatching::MatchedImagesOf(int kind, const QString& objectId) {
    switch (kind) {
    case ObjectKindFolder:
        return GetFolderMatchedImages(objectId);
    case ObjectKindSubject:
        return GetSubjectMatchedImages(objectId);
    case ObjectKindFamily:
        return GetFamilyMatchedImages(objectId);
    // Other kinds, miscellaneous among them, have no image list here.
    default:
        return {};
    }
}

bool ImageMatching::IsInMatchSequence(const QString& imageId) {
    return m_records.GetImageIdsByType(kMatchedSequenceType).Contains(imageId);
}

QString ImageMatching::GetMatchImageKey(const QString& imageId) {
    return imageId;
}

bool ImageMatching::SubjectHasMatchedImages(const QString& subjectId) {
    return !SortedObjectImages(ObjectKindSubject, subjectId).isEmpty();
}

IdList ImageMatching::GetSubjectMatchedImages(const QString& subjectId) {
    return SortedObjectImages(ObjectKindSubject, subjectId);
}

bool ImageMatching::FamilyHasMatchedImages(const QString& familyId) {
    return !SortedObjectImages(ObjectKindFamily, familyId).isEmpty();
}

IdList ImageMatching::GetFamilyMatchedImages(const QString& familyId) {
    return SortedObjectImages(ObjectKindFamily, familyId);
}

bool ImageMatching::FolderHasMatchedImages(const QString& folderId) {
    return !SortedObjectImages(ObjectKindFolder, folderId).isEmpty();
}

IdList ImageMatching::GetFolderMatchedImages(const QString& folderId) {
    return SortedObjectImages(ObjectKindFolder, folderId);
}

void ImageMatching::ForgetMatchedObject(int kind, const QString& objectId) {
    NoteObjectImagesChanged(kind, objectId);
    // Takes the cache as it stands, without LoadMatchCache, so forgetting an object does not
    // itself start a load.
    MatchCache& cache = m_matchState.match;
    cache.DropSorted(kind, objectId);
    m_matchState.links.jobPoses.erase(kind);
    m_matchState.links.jobPosesLoaded.erase(kind);
    if (kind == ObjectKindFolder) {
        ImageLinkCache& links = m_matchState.links;
        const auto linked = links.folderImages.find(objectId);
        if (linked != links.folderImages.end()) {
            // The entries per image must go while the folder's list still exists, as it tells
            // which images to clear.
            for (const QString& imageId : linked->second) {
                links.imageFolder.erase(imageId);
                links.imageFolders.erase(imageId);
                links.imageOwnFolder.erase(imageId);
            }
            links.folderImages.erase(linked);
        }
        // Images read one by one or with the whole job's may name the folder
        // without its image list being loaded.
        for (auto it = links.imageFolder.begin(); it != links.imageFolder.end();)
            it = it->second == objectId ? links.imageFolder.erase(it) : std::next(it);
        links.folderOwnImage.erase(objectId);
        links.folderImages.erase(QString()); // its images may now belong to no folder
    }
    // The link caches and the sorted list are cleared above this return because they need it even
    // when the match cache is stale.
    if (cache.stale)
        return;
    auto index = cache.indexes.find(kind);
    if (index == cache.indexes.end())
        return;
    const auto entry = index->second.find(objectId);
    if (entry == index->second.end())
        return;
    // The database dropped the match rows with the object (cascade).
    for (const QString& imageId : entry->second) {
        MatchInfo& match = cache.matches[imageId];
        match.Kind = ObjectKindNone;
        match.ObjectKey.clear();
        match.Miscellaneous.clear();
        match.Flags = 0;
        // The row is already gone, so a pending write for this image has nothing left to do.
        cache.dirty.erase(imageId);
        m_matchState.links.imagePoses.erase(imageId);
    }
    // Erased last, since the loop above reads its image ids from this entry.
    index->second.erase(entry);
}
