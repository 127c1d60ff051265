// The links of an image to other objects of its job: its mask and background
// (each with an on/off switch), the folder it belongs to and whether it is
// that folder's own image, the poses it shows for its matched object, and
// its primary mark among that object's images. Written at once; the caches
// of ImageViews.cpp and ImageLookups.cpp are kept in step.
#include "base/sql/PreparedStmt.h"
#include "base/sql/Server.h"
#include "base/sql/Transaction.h"
#include "base/sql/Value.h"
#include "document/families/FamilyOps.h"
#include "document/folders/FolderOps.h"
#include "document/images/ImageEvents.h"
#include "document/images/ImageStore.h"
#include "document/sql/StatementCache.h"
#include "document/sql/StoreSql.h"
#include "document/subjects/SubjectOps.h"

using namespace storesql;

namespace {

// Bound for "no image" where a statement compares ImageID: no row has it.
constexpr int kNoImageId = 0;

} // namespace

// ---- Mask and background ------------------------------------------------------------------

bool ImageStore::IsImageMaskOn(const QString& imageId) {
    return (m_records.GetImageInfo(imageId).Flags & ImageFlagMaskOn) != 0;
}

bool ImageStore::IsImageBackgroundOn(const QString& imageId) {
    return (m_records.GetImageInfo(imageId).Flags & ImageFlagBackgroundOn) != 0;
}

// Shared by the mask and background switches. The bit and the column named in update must belong
// together, and update must take the switch value first and the image second.
void ImageStore::SetImageSwitch(const QString& imageId, std::uint32_t bit, bool on, const QByteArray& update) {
    const std::uint32_t old = m_records.GetImageInfo(imageId).Flags;
    // Only the given bit changes: with old flags 5, switching bit 2 on gives 7, and switching bit
    // 4 off gives 1. If the flags come out the same, nothing is written and no event fires.
    const std::uint32_t changed = on ? (old | bit) : (old & ~bit);
    if (changed == old)
        return;
    auto write = m_statements->Prepare(update);
    BindAll(*write, {sql::Value(static_cast<std::int16_t>(on ? 1 : 0)), IdOrNull(imageId)});
    write->Execute();
    m_records.SetCachedFlags(imageId, changed);
    ImageChangedEvent event(imageId, m_records.GetImageNumber(imageId));
    FireEvent(event);
}

void ImageStore::SetImageMaskOn(const QString& imageId, bool on) {
    SetImageSwitch(imageId, ImageFlagMaskOn, on, "UPDATE Images SET MaskOn=? WHERE ImageID=?");
}

void ImageStore::SetImageBackgroundOn(const QString& imageId, bool on) {
    SetImageSwitch(imageId, ImageFlagBackgroundOn, on, "UPDATE Images SET BackgroundOn=? WHERE ImageID=?");
}

// Shared by the mask and background links: cache is the ImageRecords method that records the link,
// and it must match the column in update. The statement takes the linked image first, then the
// image itself. Unlike SetImageSwitch it doesn't compare with the old state, so setting the same
// link again writes and fires again.
void ImageStore::SetImageLink(const QString& imageId, CacheLink cache, const QByteArray& update,
                              const QString& linkedId) {
    m_records.GetImageInfo(imageId);
    auto write = m_statements->Prepare(update);
    BindAll(*write, {IdOrNull(linkedId), IdOrNull(imageId)});
    write->Execute();
    (m_records.*cache)(imageId, linkedId);
    ImageChangedEvent event(imageId, m_records.GetImageNumber(imageId));
    FireEvent(event);
}

void ImageStore::SetImageMask(const QString& imageId, const QString& maskId) {
    SetImageLink(imageId, &ImageRecords::CacheMask, "UPDATE Images SET MaskID=? WHERE ImageID=?", maskId);
}

void ImageStore::ClearImageMask(const QString& imageId) {
    // The empty ID goes through the same write, cache update and event as a real mask.
    SetImageMask(imageId, QString());
}

void ImageStore::SetImageBackground(const QString& imageId, const QString& backgroundId) {
    SetImageLink(imageId, &ImageRecords::CacheBackground, "UPDATE Images SET BackgroundID=? WHERE ImageID=?",
                 backgroundId);
}

void ImageStore::ClearImageBackground(const QString& imageId) {
    SetImageBackground(imageId, QString());
}

// ---- Folder and own image -------------------------------------------------------------------

void ImageStore::SetImageFolder(const QString& imageId, const QString& folderId) {
    // Kept beyond the comparison because NoteImageFolder needs both the old and the new folder.
    // When they are equal the method returns early, which leaves the row's IsOwn as it was.
    const QString current = m_edits.GetImageFolder(imageId);
    if (current == folderId)
        return;
    if (folderId.isEmpty()) {
        // The link row holds the IsOwn mark too, so an image taken out of its folder also stops
        // being the folder's own image.
        auto remove = m_statements->Prepare("DELETE FROM FolderImages WHERE ImageID=?");
        remove->BindValue(0, IdOrNull(imageId));
        remove->Execute();
    } else {
        // A move rewrites the image's existing row, which relies on a unique key that the image
        // alone decides. IsOwn is reset to 0, so the own image of the old folder doesn't become
        // the own image of the new one.
        auto link = m_statements->Prepare(
                "INSERT INTO FolderImages (FolderID,ImageID,IsOwn) VALUES(?,?,0) ON DUPLICATE KEY UPDATE "
                "FolderID=VALUES(FolderID),IsOwn=VALUES(IsOwn)");
        BindAll(*link, {IdOrNull(folderId), IdOrNull(imageId)});
        link->Execute();
    }

    m_matching.NoteImageFolder(imageId, current, folderId);

    ImageFolderEvent event(imageId, folderId);
    FireEvent(event);
}

bool ImageStore::IsImageInFolder(const QString& imageId) {
    return !m_edits.GetImageFolder(imageId).isEmpty();
}

// Makes the image the folder's only own image, moving it into the folder if needed; an empty
// imageId just clears the folder's own image.
void ImageStore::SetFolderOwnImage(const QString& folderId, const QString& imageId) {
    if (m_edits.GetFolderOwnImage(folderId) == imageId)
        return;
    // This move writes, updates the caches and fires its own ImageFolderEvent before the
    // transaction below begins, so it isn't undone if that one fails.
    if (!imageId.isEmpty())
        SetImageFolder(imageId, folderId);
    // Read again after the move, which has updated the folder caches, and before the write below
    // replaces it.
    const QString previous = m_edits.GetFolderOwnImage(folderId);
    {
        // Clearing the old mark and setting the new one commit together, so other connections
        // don't see the folder between the two steps.
        sql::Transaction transaction(m_statements->Connection());
        auto clear = m_statements->Prepare("UPDATE FolderImages SET IsOwn=0 WHERE FolderID=? AND ImageID!=?");
        // Without an image the comparison must hold for every row of the folder, so 0 is bound.
        // NULL would not do: in SQL, ImageID!=NULL is never true, and no mark would be cleared.
        BindAll(*clear, {IdOrNull(folderId), imageId.isEmpty() ? sql::Value(kNoImageId) : IdOrNull(imageId)});
        clear->Execute();
        if (!imageId.isEmpty()) {
            auto own = m_statements->Prepare(
                    "INSERT INTO FolderImages (FolderID,ImageID,IsOwn) VALUES(?,?,1) ON DUPLICATE KEY UPDATE "
                    "FolderID=VALUES(FolderID),IsOwn=VALUES(IsOwn)");
            BindAll(*own, {IdOrNull(folderId), IdOrNull(imageId)});
            own->Execute();
        }
        transaction.Commit();
    }

    m_matching.NoteFolderOwnImage(folderId, previous, imageId);

    // The image that lost the mark is announced first, so listeners can refresh it too. When the
    // own image is cleared, the two later events carry an empty reference.
    if (!previous.isEmpty()) {
        ImageForFolderEvent left(folderId, previous);
        FireEvent(left);
    }
    ImageFolderEvent folder(imageId, folderId);
    FireEvent(folder);
    ImageForFolderEvent own(folderId, imageId);
    FireEvent(own);
}

// ---- Poses and the primary image ----------------------------------------------------------------

void ImageStore::SetImagePose(const QString& imageId, const QString& pose) {
    if (pose.isEmpty())
        return;
    // The pose belongs to the matched object, so the kind of match decides which of the three ID
    // columns is filled.
    const MatchInfo match = m_matching.GetMatchInfo(imageId);
    QString previous;
    QByteArray upsert;
    switch (match.Kind) {
    case ObjectKindFolder:
        // The image that shows this pose so far must be looked up before the write, which can take
        // the pose from it. If image 7 shows the pose and image 9 is set, previous is 7 and both
        // get an event.
        previous = m_context.Folders().GetFolderImageForPose(match.ObjectKey, pose);
        // On a duplicate key the existing row is taken over and the other two object columns are
        // set to NULL, so a row belongs to one object only. The subject and family cases follow
        // the same pattern, and all three take image, object and pose in that order.
        upsert = "INSERT INTO ImagePoses (ImageID,FolderID,Pose) VALUES (?:3) ON DUPLICATE KEY UPDATE "
                 "ImageID=VALUES(ImageID),FolderID=VALUES(FolderID),SubjectID=NULL,FamilyID=NULL";
        break;
    case ObjectKindSubject:
        previous = m_context.Subjects().GetSubjectImageForPose(match.ObjectKey, pose);
        upsert = "INSERT INTO ImagePoses (ImageID,SubjectID,Pose) VALUES (?:3) ON DUPLICATE KEY UPDATE "
                 "ImageID=VALUES(ImageID),SubjectID=VALUES(SubjectID),FolderID=NULL,FamilyID=NULL";
        break;
    case ObjectKindFamily:
        previous = m_context.Families().GetFamilyImageForPose(match.ObjectKey, pose);
        upsert = "INSERT INTO ImagePoses (ImageID,FamilyID,Pose) VALUES (?:3) ON DUPLICATE KEY UPDATE "
                 "ImageID=VALUES(ImageID),FamilyID=VALUES(FamilyID),SubjectID=NULL,FolderID=NULL";
        break;
    default:
        return; // unmatched or a free text: no object to hold the pose
    }
    auto write = m_statements->Prepare(upsert);
    BindAll(*write, {IdOrNull(imageId), IdOrNull(match.ObjectKey), Text(pose)});
    write->Execute();

    // Both images are dropped from the pose cache before the events fire, so listeners don't read
    // old poses.
    m_matching.DropPoses({previous, imageId});

    if (!previous.isEmpty()) {
        MatchChangedEvent before(previous);
        FireEvent(before);
    }
    MatchChangedEvent changed(imageId);
    FireEvent(changed);
}

// Removes all poses of the image, whichever object they are for; SetImagePose can't do this, as it
// ignores an empty pose.
void ImageStore::RemoveImagePoses(const QString& imageId) {
    auto remove = m_statements->Prepare("DELETE FROM ImagePoses WHERE ImageID=?");
    remove->BindValue(0, IdOrNull(imageId));
    remove->Execute();
    m_matching.DropPoses({imageId});
    MatchChangedEvent changed(imageId);
    FireEvent(changed);
}

void ImageStore::SetPrimaryImage(const QString& imageId) {
    // The match is looked up under the key from GetMatchImageKey, which need not be imageId, while
    // the mark below is set on imageId itself.
    const MatchInfo match = m_matching.GetMatchInfo(m_matching.GetMatchImageKey(imageId));
    if (!match.IsMatched())
        return;
    // The other images lose the mark before this one gets it, so the object doesn't have two
    // primary images along the way.
    for (const QString& other : m_matching.MatchedImagesOf(match.Kind, match.ObjectKey))
        if (other != imageId)
            m_matching.SetMatchPrimary(other, false);
    m_matching.SetMatchPrimary(imageId, true);
}
