#pragma once
// Questions about the images matched to one object (a folder, a subject or a
// family), asked over the image list that the image store gives for it and
// the images' match records and poses.
#include "document/model/StoreTypes.h"

class ImageOps;

struct ObjectImageStatus {
    int MatchedCount = 0;
    bool HasPrimary = false;
    bool HasUnmatched = false;
};

// Whether any image of the list is matched.
bool HasMatchedImage(ImageOps& images, const IdList& list);

// Walks the list from the last image to the first: an unmatched image sets
// HasUnmatched; a matched one counts, and a primary one sets HasPrimary and
// ends the walk.
ObjectImageStatus GetMatchedImageStatus(ImageOps& images, const IdList& list);
// The same as a store's own status record (FolderImageStatus,
// SubjectImageStatus, FamilyImageStatus: the same three fields).
template <typename Status>
Status GetMatchedImageStatusAs(ImageOps& images, const IdList& list) {
    const ObjectImageStatus status = GetMatchedImageStatus(images, list);
    Status result;
    result.MatchedCount = status.MatchedCount;
    result.HasPrimary = status.HasPrimary;
    result.HasUnmatched = status.HasUnmatched;
    return result;
}

// The object's primary image. primaryFirst: the first primary image from the
// front, else the first image when it has a match sequence key; otherwise
// the first primary image from the back, else the last image under the same
// condition. Empty when none qualifies.
QString GetPrimaryImageOf(ImageOps& images, const IdList& list, bool primaryFirst);

// The union of the images' poses, in pose order.
PoseSet GetPosesOf(ImageOps& images, const IdList& list);

// The first image whose poses hold the pose (equal in pose order); empty
// when none does.
QString GetImageForPoseOf(ImageOps& images, const IdList& list, const QString& pose);
