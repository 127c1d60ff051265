// The image links the matching part keeps beside the matches: the job's
// view sets, the poses of images and of the job's subjects, families and
// folders, and the links between images and folders (FolderImages). Each is
// read once and kept until the job-state reset or a change through the
// image store (CachedMatchWrites.cpp keeps them in step).
#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Value.h"
#include "document/images/matching/ImageMatching.h"
#include "document/sql/StatementCache.h"
#include "document/sql/StoreSql.h"

using namespace storesql;

namespace {

// The distinct poses of the job's objects of one kind.
const char* JobPosesQuery(int kind) {
    // Any kind other than subject or family falls to the folder query.
    switch (kind) {
    case ObjectKindSubject:
        // The left join also returns subjects without poses; the null test takes them out again.
        return "SELECT DISTINCT Pose FROM Subjects LEFT JOIN ImagePoses USING (SubjectID) "
               "WHERE Subjects.JobID=? AND Pose IS NOT NULL";
    case ObjectKindFamily:
        return "SELECT DISTINCT Pose FROM Families LEFT JOIN ImagePoses USING (FamilyID) "
               "WHERE Families.JobID=? AND Pose IS NOT NULL";
    default:
        return "SELECT DISTINCT Pose FROM Folders LEFT JOIN ImagePoses USING (FolderID) "
               "WHERE Folders.JobID=? AND Pose IS NOT NULL";
    }
}

} // namespace

// ---- View sets -------------------------------------------------------------------------

const ImageViewSetMap& ImageMatching::ImageViewSets() {
    ImageLinkCache& links = m_matchState.links;
    if (links.viewSetsStale) {
        // Cleared first, so that codes no longer in the table don't linger.
        links.viewSets.clear();
        auto select = m_statements->Prepare("SELECT ImageViewID,Code FROM ImageViewSets WHERE JobID=?");
        select->BindValue(0, sql::Value(JobId()));
        auto rows = select->Execute();
        sql::Value id, code;
        while (rows->Next()) {
            rows->Get(0, &id);
            rows->Get(1, &code);
            links.viewSets[code.ToQString()] = id.ToQString();
        }
        // Set only after the last row, so a read that throws leaves the sets stale and the next
        // call tries again.
        links.viewSetsStale = false;
    }
    // This is a reference into the cache, which DropViewSets empties, so it should not be held
    // across changes.
    return links.viewSets;
}

// ---- Poses ---------------------------------------------------------------------------------

PoseSet ImageMatching::ImagePoses(const QString& imageId) {
    ObjectIdMap<PoseSet>& cache = m_matchState.links.imagePoses;
    auto found = cache.find(imageId);
    if (found != cache.end())
        return found->second;
    // The bulk read is tried once per state. The flag goes up before the query, so later misses
    // use the single-image query below.
    if (!m_matchState.links.imagePosesRead) {
        // Pages ask for the poses of one object's images after another's:
        // the first look-up reads those of every image of the job at once.
        m_matchState.links.imagePosesRead = true;
        // The left join gives an image without poses one row with a null pose, so it is covered
        // too.
        auto select = m_statements->Prepare(
                "SELECT i.ImageID,p.Pose FROM Images AS i LEFT JOIN ImagePoses AS p USING (ImageID) WHERE i.JobID=?");
        select->BindValue(0, sql::Value(JobId()));
        auto rows = select->Execute();
        // An image has one row per pose, so its set is put together here before it goes into the
        // cache.
        ObjectIdMap<PoseSet> read;
        sql::Value image;
        sql::Value pose;
        while (rows->Next()) {
            if (!rows->Get(0, &image))
                continue;
            // Creates the set even if the pose turns out null; the empty set then answers later
            // calls without a query.
            PoseSet& poses = read[image.ToQString()];
            if (rows->Get(1, &pose))
                poses.insert(pose.ToQString());
        }
        // emplace leaves entries that are already cached as they are.
        for (auto& entry : read)
            cache.emplace(entry.first, std::move(entry.second));
        found = cache.find(imageId);
        if (found != cache.end())
            return found->second;
    }
    // Reached for images the bulk read didn't return, or whose entry was erased afterwards, as
    // DropPoses does.
    auto select = m_statements->Prepare("SELECT Pose FROM ImagePoses WHERE ImageID=?");
    select->BindValue(0, IdOrNull(imageId));
    auto rows = select->Execute();
    PoseSet poses;
    sql::Value pose;
    while (rows->Next())
        if (rows->Get(0, &pose))
            poses.insert(pose.ToQString());
    // An empty result is stored too, so the same question isn't sent to the server twice.
    return cache[imageId] = poses;
}

const PoseSet& ImageMatching::JobPoses(int kind) {
    ImageLinkCache& links = m_matchState.links;
    PoseSet& poses = links.jobPoses[kind];
    // A separate flag is needed because an empty set is a valid answer for a job without poses.
    if (!links.jobPosesLoaded[kind]) {
        poses.clear();
        auto select = m_statements->Prepare(JobPosesQuery(kind));
        select->BindValue(0, sql::Value(JobId()));
        auto rows = select->Execute();
        sql::Value pose;
        while (rows->Next())
            if (rows->Get(0, &pose))
                poses.insert(pose.ToQString());
        // Raised after the loop; if reading throws, the next call clears the partial set and
        // starts over.
        links.jobPosesLoaded[kind] = true;
    }
    return poses;
}

// ---- Folder images -----------------------------------------------------------------------

QString ImageMatching::ImageFolder(const QString& imageId) {
    ImageLinkCache& links = m_matchState.links;
    ObjectIdMap<QString>& cache = links.imageFolder;
    auto found = cache.find(imageId);
    if (found != cache.end())
        return found->second;
    if (!links.imageFoldersRead) {
        // As with the poses: the first look-up reads the folder of every
        // image of the job (an image is in one folder at most).
        links.imageFoldersRead = true;
        // Images in no folder come back with a null FolderID and are cached with an empty id,
        // which later counts as a found answer.
        auto select = m_statements->Prepare("SELECT i.ImageID,f.FolderID FROM Images AS i LEFT JOIN FolderImages AS f "
                                            "USING (ImageID) WHERE i.JobID=?");
        select->BindValue(0, sql::Value(JobId()));
        auto rows = select->Execute();
        sql::Value image;
        sql::Value folder;
        while (rows->Next())
            if (rows->Get(0, &image))
                cache.emplace(image.ToString(), rows->Get(1, &folder) ? folder.ToString() : QString());
        found = cache.find(imageId);
        if (found != cache.end())
            return found->second;
    }
    // Serves images that the bulk read didn't cover or that ForgetImageLinks has erased since.
    auto select = m_statements->Prepare("SELECT FolderID FROM FolderImages WHERE ImageID=?");
    select->BindValue(0, IdOrNull(imageId));
    auto rows = select->Execute();
    return cache[imageId] = ReadFirstText(*rows);
}

// Records one link in all three maps. It also creates the folder's set if there is none, so it
// belongs only where the whole folder is being read, as in FolderLinkedImages.
void ImageMatching::NoteFolderImageRow(const QString& folderId, const QString& imageId) {
    ImageLinkCache& links = m_matchState.links;
    links.folderImages[folderId].insert(imageId);
    links.imageFolders[imageId].insert(folderId);
    links.imageFolder[imageId] = folderId;
}

IdList ImageMatching::FolderLinkedImages(const QString& folderId) {
    ImageLinkCache& links = m_matchState.links;
    // An entry means that the folder's images were all read, even when the set is empty.
    const auto found = links.folderImages.find(folderId);
    if (found != links.folderImages.end())
        return ToIdList(found->second);
    std::shared_ptr<sql::PreparedStmt> select;
    // An empty folder id asks for the job's images that are in no folder, found as left-join rows
    // without a FolderID.
    if (folderId.isEmpty()) {
        select = m_statements->Prepare("SELECT ImageID FROM Images LEFT JOIN FolderImages USING (ImageID) WHERE "
                                       "JobID=? AND FolderImages.FolderID IS NULL");
        select->BindValue(0, sql::Value(JobId()));
    } else {
        select = m_statements->Prepare("SELECT ImageID FROM FolderImages WHERE FolderID=?");
        select->BindValue(0, IdOrNull(folderId));
    }
    auto rows = select->Execute();
    // Creates the entry before the loop, so a folder without images is remembered as read.
    links.folderImages[folderId];
    for (const QString& imageId : ReadIds(*rows))
        NoteFolderImageRow(folderId, imageId);
    return ToIdList(links.folderImages[folderId]);
}

QString ImageMatching::FolderOwnImage(const QString& folderId) {
    ObjectIdMap<QString>& cache = m_matchState.links.folderOwnImage;
    const auto found = cache.find(folderId);
    if (found != cache.end())
        return found->second;
    // If several images are marked as own, the highest number wins: of numbers 2 and 5, the image
    // with 5 is returned.
    auto select = m_statements->Prepare("SELECT ImageID FROM FolderImages LEFT JOIN Images USING (ImageID) WHERE "
                                        "FolderImages.FolderID=? AND IsOwn!=0 ORDER BY Number DESC LIMIT 1");
    select->BindValue(0, IdOrNull(folderId));
    auto rows = select->Execute();
    return cache[folderId] = ReadFirstText(*rows);
}

QString ImageMatching::ImageOwnFolder(const QString& imageId) {
    ObjectIdMap<QString>& cache = m_matchState.links.imageOwnFolder;
    const auto found = cache.find(imageId);
    if (found != cache.end())
        return found->second;
    // Asks from the image's side, without ranking. With images 2 and 5 both marked as own, each
    // gets the folder here, though FolderOwnImage names only 5.
    auto select = m_statements->Prepare("SELECT FolderID FROM FolderImages WHERE ImageID=? AND IsOwn!=0");
    select->BindValue(0, IdOrNull(imageId));
    auto rows = select->Execute();
    return cache[imageId] = ReadFirstText(*rows);
}
