// The document's questions that join matches and objects: the image to
// print for an object (optionally for a pose) and the object an image is
// matched to.
#include "document/TheDocument.h"

#include <stdexcept>

QString CTheDocument::GetImageForObject(const ObjectRef& object, const QString& pose) {
    switch (object.kind) {
    case ObjectKindFolder:
        return GetFolderPrimaryImage(object.key); // folders have no image per pose
    case ObjectKindSubject:
        return pose.isEmpty() ? GetSubjectPrimaryImage(object.key) : GetSubjectImageForPose(object.key, pose);
    case ObjectKindFamily:
        return pose.isEmpty() ? GetFamilyPrimaryImage(object.key) : GetFamilyImageForPose(object.key, pose);
    case ObjectKindImage:
        return object.key;
    default:
        throw std::invalid_argument("Invalid object type in GetImageForObject()");
    }
}

ObjectRef CTheDocument::GetImageMatchObject(const QString& imageId) {
    if (!Backend().Images().Matching().IsInMatchSequence(imageId))
        return ObjectRef();
    return GetMatchObject(Backend().Images().Matching().GetMatchImageKey(imageId));
}

ObjectRef CTheDocument::GetMatchObject(const QString& imageId) {
    ImageOps& images = Backend().Images();
    if (images.Matching().IsMatchedWithSubject(imageId))
        return ObjectRef(ObjectKindSubject, images.Matching().GetMatchedSubject(imageId));
    if (images.Matching().IsMatchedWithFamily(imageId))
        return ObjectRef(ObjectKindFamily, images.Matching().GetMatchedFamily(imageId));
    if (images.Matching().IsMatchedWithFolder(imageId))
        return ObjectRef(ObjectKindFolder, images.Matching().GetMatchedFolder(imageId));
    if (images.Matching().IsMatchedWithMiscellaneous(imageId))
        return ObjectRef(ObjectKindMiscellaneous, QString());
    return ObjectRef();
}
