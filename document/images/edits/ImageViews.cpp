// The job's view sets and an image's crop under them, the poses of images
// and of the job's subjects, families and folders, and the links between
// images and folders (FolderImages). Each is read once and kept until the
// job-state reset or a change through this store.
#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Value.h"
#include "document/images/ImageEvents.h"
#include "document/images/edits/ImageEdits.h"
#include "document/job/aspect/AspectRatioSettings.h"
#include "document/job/JobOps.h"
#include "document/sql/StatementCache.h"
#include "document/sql/StoreSql.h"

using namespace storesql;

// ---- View sets -------------------------------------------------------------------------

ImageViewSetMap ImageEdits::GetImageViewSets() {
    ImageLinkCache& links = m_matching.Links();
    if (links.viewSetsStale) {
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
        links.viewSetsStale = false;
    }
    return links.viewSets;
}

QString ImageEdits::AddImageViewSet(const QString& code) {
    auto insert = m_statements->Prepare(
            "INSERT INTO ImageViewSets (JobID,Code,ImageViewKey) VALUES (?,?,RandomUserKey()) ON DUPLICATE KEY "
            "UPDATE ImageViewID=LAST_INSERT_ID(ImageViewID),Code=VALUES(Code)");
    BindAll(*insert, {sql::Value(JobId()), Text(code)});
    insert->Execute();
    const QString id = m_statements->Prepare("SELECT LAST_INSERT_ID()")->Execute()->GetScalar(false).ToQString();
    m_matching.DropViewSets();
    FireEvents<ImageViewsChangeEvent>();
    return id;
}

ImageCropScale ImageEdits::GetImageViewCropScale(const QString& imageId, const QString& viewKey) {
    const ImageInfo& info = m_records.GetImageInfo(imageId);
    if (!viewKey.isEmpty()) {
        const auto found = info.ViewCrops->find(viewKey);
        return found == info.ViewCrops->end() ? ImageCropScale() : found->second;
    }
    ImageCropScale own = info.Crop;
    if (own.HasTrim)
        return own;
    const ImageTrimSetting& trim =
            m_context.AspectRatios().GetAspectRatioSettings(m_records.GetImageType(imageId)).ImageTrim;
    if (trim.IsOn) {
        own.HasTrim = true;
        own.TrimWidth = trim.X;
        own.TrimHeight = trim.Y;
    }
    return own;
}

ImageCropScale ImageEdits::GetImageCropScale(const QString& imageId, const QString& viewKey) {
    const ImageCropScale own = GetImageViewCropScale(imageId, QString());
    if (viewKey.isEmpty())
        return own;
    const ImageCropScale view = GetImageViewCropScale(imageId, viewKey);
    ImageCropScale combined;
    combined.Normalise(view.X + own.X, view.Y + own.Y, view.Scale * own.Scale);
    return combined;
}

// ---- Poses ---------------------------------------------------------------------------------

PoseSet ImageEdits::GetImagePoses(const QString& imageId) {
    ObjectIdMap<PoseSet>& cache = m_matching.Links().imagePoses;
    auto found = cache.find(imageId);
    if (found != cache.end())
        return found->second;
    if (!m_matching.Links().imagePosesRead) {
        // Pages ask for the poses of one object's images after another's:
        // the first look-up reads those of every image of the job at once.
        m_matching.Links().imagePosesRead = true;
        auto select = m_statements->Prepare(
                "SELECT i.ImageID,p.Pose FROM Images AS i LEFT JOIN ImagePoses AS p USING (ImageID) WHERE i.JobID=?");
        select->BindValue(0, sql::Value(JobId()));
        auto rows = select->Execute();
        ObjectIdMap<PoseSet> read;
        sql::Value image;
        sql::Value pose;
        while (rows->Next()) {
            if (!rows->Get(0, &image))
                continue;
            PoseSet& poses = read[image.ToQString()];
            if (rows->Get(1, &pose))
                poses.insert(pose.ToQString());
        }
        for (auto& entry : read)
            cache.emplace(entry.first, std::move(entry.second));
        found = cache.find(imageId);
        if (found != cache.end())
            return found->second;
    }
    auto select = m_statements->Prepare("SELECT Pose FROM ImagePoses WHERE ImageID=?");
    select->BindValue(0, IdOrNull(imageId));
    auto rows = select->Execute();
    PoseSet poses;
    sql::Value pose;
    while (rows->Next())
        if (rows->Get(0, &pose))
            poses.insert(pose.ToQString());
    return cache[imageId] = poses;
}

PoseSet ImageEdits::JobPoses(int kind, const QByteArray& query) {
    ImageLinkCache& links = m_matching.Links();
    if (!links.jobPosesLoaded[kind]) {
        PoseSet& poses = links.jobPoses[kind];
        poses.clear();
        auto select = m_statements->Prepare(query);
        select->BindValue(0, sql::Value(JobId()));
        auto rows = select->Execute();
        sql::Value pose;
        while (rows->Next())
            if (rows->Get(0, &pose))
                poses.insert(pose.ToQString());
        links.jobPosesLoaded[kind] = true;
    }
    return links.jobPoses[kind];
}

PoseSet ImageEdits::GetJobSubjectPoses() {
    return JobPoses(ObjectKindSubject, "SELECT DISTINCT Pose FROM Subjects LEFT JOIN ImagePoses USING (SubjectID) "
                                       "WHERE Subjects.JobID=? AND Pose IS NOT NULL");
}

PoseSet ImageEdits::GetJobFamilyPoses() {
    return JobPoses(ObjectKindFamily, "SELECT DISTINCT Pose FROM Families LEFT JOIN ImagePoses USING (FamilyID) "
                                      "WHERE Families.JobID=? AND Pose IS NOT NULL");
}

PoseSet ImageEdits::GetJobFolderPoses() {
    return JobPoses(ObjectKindFolder, "SELECT DISTINCT Pose FROM Folders LEFT JOIN ImagePoses USING (FolderID) "
                                      "WHERE Folders.JobID=? AND Pose IS NOT NULL");
}

// ---- Folder images -----------------------------------------------------------------------

QString ImageEdits::GetImageFolder(const QString& imageId) {
    ImageLinkCache& links = m_matching.Links();
    ObjectIdMap<QString>& cache = links.imageFolder;
    auto found = cache.find(imageId);
    if (found != cache.end())
        return found->second;
    if (!links.imageFoldersRead) {
        // As with the poses: the first look-up reads the folder of every
        // image of the job (an image is in one folder at most).
        links.imageFoldersRead = true;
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
    auto select = m_statements->Prepare("SELECT FolderID FROM FolderImages WHERE ImageID=?");
    select->BindValue(0, IdOrNull(imageId));
    auto rows = select->Execute();
    return cache[imageId] = ReadFirstText(*rows);
}

void ImageEdits::NoteFolderImageRow(const QString& folderId, const QString& imageId) {
    ImageLinkCache& links = m_matching.Links();
    links.folderImages[folderId].insert(imageId);
    links.imageFolders[imageId].insert(folderId);
    links.imageFolder[imageId] = folderId;
}

IdList ImageEdits::GetFolderLinkedImages(const QString& folderId) {
    ImageLinkCache& links = m_matching.Links();
    const auto found = links.folderImages.find(folderId);
    if (found != links.folderImages.end())
        return ToIdList(found->second);
    std::shared_ptr<sql::PreparedStmt> select;
    if (folderId.isEmpty()) {
        select = m_statements->Prepare("SELECT ImageID FROM Images LEFT JOIN FolderImages USING (ImageID) WHERE "
                                       "JobID=? AND FolderImages.FolderID IS NULL");
        select->BindValue(0, sql::Value(JobId()));
    } else {
        select = m_statements->Prepare("SELECT ImageID FROM FolderImages WHERE FolderID=?");
        select->BindValue(0, IdOrNull(folderId));
    }
    auto rows = select->Execute();
    links.folderImages[folderId];
    for (const QString& imageId : ReadIds(*rows))
        NoteFolderImageRow(folderId, imageId);
    return ToIdList(links.folderImages[folderId]);
}

QString ImageEdits::GetFolderOwnImage(const QString& folderId) {
    ObjectIdMap<QString>& cache = m_matching.Links().folderOwnImage;
    const auto found = cache.find(folderId);
    if (found != cache.end())
        return found->second;
    auto select = m_statements->Prepare("SELECT ImageID FROM FolderImages LEFT JOIN Images USING (ImageID) WHERE "
                                        "FolderImages.FolderID=? AND IsOwn!=0 ORDER BY Number DESC LIMIT 1");
    select->BindValue(0, IdOrNull(folderId));
    auto rows = select->Execute();
    return cache[folderId] = ReadFirstText(*rows);
}

bool ImageEdits::HasFolderOwnImage(const QString& folderId) {
    return !GetFolderOwnImage(folderId).isEmpty();
}

QString ImageEdits::GetImageOwnFolder(const QString& imageId) {
    ObjectIdMap<QString>& cache = m_matching.Links().imageOwnFolder;
    const auto found = cache.find(imageId);
    if (found != cache.end())
        return found->second;
    auto select = m_statements->Prepare("SELECT FolderID FROM FolderImages WHERE ImageID=? AND IsOwn!=0");
    select->BindValue(0, IdOrNull(imageId));
    auto rows = select->Execute();
    return cache[imageId] = ReadFirstText(*rows);
}

bool ImageEdits::IsFolderOwnImage(const QString& imageId) {
    return !GetImageOwnFolder(imageId).isEmpty();
}
