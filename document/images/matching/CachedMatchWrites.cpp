// The matching part's caches kept in step with what the image store and
// its other parts do to images: resets, deletions, new images, view sets.
#include "document/images/matching/ImageMatching.h"

namespace {

// Adjusts the matching part's in-memory state when images are deleted, added, moved between
// folders or made a folder's own. Values that are known are written in place; the others are
// erased, and the look-ups read them again when next asked. Image and folder links are held in
// both directions, so a change has to touch both sides.
bool IsObjectKind(int kind) {
    return kind == ObjectKindFolder || kind == ObjectKindSubject || kind == ObjectKindFamily;
}

// Searches by value, so it visits the whole map. Going on from erase's result matters, as the
// erased iterator can't be advanced.
template <class Map>
void EraseValue(Map& map, const QString& value) {
    for (auto it = map.begin(); it != map.end();) {
        if (it->second == value)
            it = map.erase(it);
        else
            ++it;
    }
}

// The image is no folder's own image any more.
void DropOwnImageFacts(ImageLinkCache& links, const QString& imageId) {
    // Folders without an own image are cached with an empty value, and an empty id would erase all
    // of those entries.
    if (imageId.isEmpty())
        return;
    links.imageOwnFolder.erase(imageId);
    EraseValue(links.folderOwnImage, imageId);
}

} // namespace

void ImageMatching::Reset() {
    m_matchState.Reset();
}

void ImageMatching::ForgetImageMatch(const QString& imageId) {
    MatchCache& matches = LoadMatchCache();
    const auto match = matches.matches.find(imageId);
    if (match == matches.matches.end())
        return;
    // The object's own data is updated while the match entry still exists, because both calls read
    // from it.
    if (IsObjectKind(match->second.Kind)) {
        matches.DropFromObject(imageId, match->second);
        NoteObjectImagesChanged(match->second.Kind, match->second.ObjectKey);
    }
    matches.matches.erase(match);
}

void ImageMatching::ForgetImageLinks(const QString& imageId) {
    ImageLinkCache& links = m_matchState.links;
    links.imageFolder.erase(imageId);
    links.imageFolders.erase(imageId);
    links.imageOwnFolder.erase(imageId);
    EraseValue(links.folderOwnImage, imageId);
    for (auto& folder : links.folderImages)
        folder.second.erase(imageId);
    links.imagePoses.erase(imageId);
    // The job's pose sets don't record which image a pose came from, so they are dropped whole.
    links.jobPoses.clear();
    links.jobPosesLoaded.clear();
}

// While the match cache is stale nothing is added. Otherwise the image gets a default match with
// its own id as sequence key.
void ImageMatching::NoteNewImage(const QString& imageId) {
    if (m_matchState.match.stale)
        return;
    MatchInfo match;
    match.SequenceKey = imageId;
    m_matchState.match.matches[imageId] = match;
}

void ImageMatching::DropPendingMatchWrite(const QString& imageId) {
    m_matchState.match.dirty.erase(imageId);
}

void ImageMatching::DropViewSets() {
    m_matchState.links.viewSets.clear();
    m_matchState.links.viewSetsStale = true;
}

void ImageMatching::NoteImageFolder(const QString& imageId, const QString& current, const QString& folderId) {
    ImageLinkCache& links = m_matchState.links;
    // Uses find, not the index operator: an entry made here would pass for a folder whose images
    // were all read.
    const auto old = links.folderImages.find(current);
    if (old != links.folderImages.end())
        old->second.erase(imageId);
    DropOwnImageFacts(links, imageId);
    links.imageFolder[imageId] = folderId;
    links.imageFolders[imageId] = ObjectIdSet{folderId};
    const auto joined = links.folderImages.find(folderId);
    if (joined != links.folderImages.end())
        joined->second.insert(imageId);
}

void ImageMatching::NoteFolderOwnImage(const QString& folderId, const QString& previous, const QString& imageId) {
    ImageLinkCache& links = m_matchState.links;
    // Must come before the new link is stored; if previous and imageId were the same, it would
    // erase that link again.
    DropOwnImageFacts(links, previous);
    links.folderOwnImage[folderId] = imageId;
    if (!imageId.isEmpty())
        links.imageOwnFolder[imageId] = folderId;
}

void ImageMatching::DropPoses(const QStringList& imageIds) {
    ImageLinkCache& links = m_matchState.links;
    links.jobPoses.clear();
    links.jobPosesLoaded.clear();
    for (const QString& imageId : imageIds)
        links.imagePoses.erase(imageId);
}
