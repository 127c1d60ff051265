// The job's view sets and an image's crop under them; the poses of images
// and of the job's subjects, families and folders, and the links between
// images and folders, which the matching part reads and keeps.
#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Value.h"
#include "document/images/ImageEvents.h"
#include "document/images/edits/ImageEdits.h"
#include "document/job/JobOps.h"
#include "document/sql/StatementCache.h"
#include "document/sql/StoreSql.h"

using namespace storesql;

// ---- View sets -------------------------------------------------------------------------

ImageViewSetMap ImageEdits::GetImageViewSets() {
    return m_matching.ImageViewSets();
}

QString ImageEdits::AddImageViewSet(const QString& code) {
    // When the insert meets an existing key, LAST_INSERT_ID(ImageViewID) makes that row's id the
    // connection's last insert id. The SELECT below therefore returns the right id both for a new
    // view set and for one already there.
    auto insert = m_statements->Prepare(
            "INSERT INTO ImageViewSets (JobID,Code,ImageViewKey) VALUES (?,?,RandomUserKey()) ON DUPLICATE KEY "
            "UPDATE ImageViewID=LAST_INSERT_ID(ImageViewID),Code=VALUES(Code)");
    BindAll(*insert, {sql::Value(JobId()), Text(code)});
    insert->Execute();
    // The last insert id is kept per connection, so this has to follow the insert on the same
    // connection with no other insert between them.
    const QString id = m_statements->Prepare("SELECT LAST_INSERT_ID()")->Execute()->GetScalar(false).ToQString();
    // Dropped before the event goes out, so that a handler asking for the view sets does not get
    // the list from before the insert.
    m_matching.DropViewSets();
    FireEvents<ImageViewsChangeEvent>();
    return id;
}

// With a view key this gives only the crop stored for that view, or a default one when the image
// has none. With an empty key it gives the image's own crop and fills in the type's trim if the
// image has none of its own.
ImageCropScale ImageEdits::GetImageViewCropScale(const QString& imageId, const QString& viewKey) {
    const ImageInfo& info = m_records.GetImageInfo(imageId);
    if (!viewKey.isEmpty()) {
        const auto found = info.ViewCrops->find(viewKey);
        return found == info.ViewCrops->end() ? ImageCropScale() : found->second;
    }
    // A copy, so that the type's trim filled in below never reaches the cached record and cannot
    // be taken for the image's own.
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
    // The view's crop lies on top of the image's own: offsets add and scales multiply. X 0.1 at
    // scale 2 over X 0.2 at scale 1.5 hands Normalise X 0.3 and scale 3.
    combined.Normalise(view.X + own.X, view.Y + own.Y, view.Scale * own.Scale);
    return combined;
}

// ---- Poses and folder images (the matching part keeps the links) ---------------------------

PoseSet ImageEdits::GetImagePoses(const QString& imageId) {
    return m_matching.ImagePoses(imageId);
}

PoseSet ImageEdits::GetJobSubjectPoses() {
    return m_matching.JobPoses(ObjectKindSubject);
}

PoseSet ImageEdits::GetJobFamilyPoses() {
    return m_matching.JobPoses(ObjectKindFamily);
}

PoseSet ImageEdits::GetJobFolderPoses() {
    return m_matching.JobPoses(ObjectKindFolder);
}

QString ImageEdits::GetImageFolder(const QString& imageId) {
    return m_matching.ImageFolder(imageId);
}

IdList ImageEdits::GetFolderLinkedImages(const QString& folderId) {
    return m_matching.FolderLinkedImages(folderId);
}

QString ImageEdits::GetFolderOwnImage(const QString& folderId) {
    return m_matching.FolderOwnImage(folderId);
}

bool ImageEdits::HasFolderOwnImage(const QString& folderId) {
    return !GetFolderOwnImage(folderId).isEmpty();
}

QString ImageEdits::GetImageOwnFolder(const QString& imageId) {
    return m_matching.ImageOwnFolder(imageId);
}

bool ImageEdits::IsFolderOwnImage(const QString& imageId) {
    return !GetImageOwnFolder(imageId).isEmpty();
}
