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
    if (!Backend().Images().IsInMatchSequence(imageId))
        return ObjectRef();
    return GetMatchObject(Backend().Images().GetMatchImageKey(imageId));
}

ObjectRef CTheDocument::GetMatchObject(const QString& imageId) {
    ImageOps& images = Backend().Images();
    if (images.IsMatchedWithSubject(imageId))
        return ObjectRef(ObjectKindSubject, images.GetMatchedSubject(imageId));
    if (images.IsMatchedWithFamily(imageId))
        return ObjectRef(ObjectKindFamily, images.GetMatchedFamily(imageId));
    if (images.IsMatchedWithFolder(imageId))
        return ObjectRef(ObjectKindFolder, images.GetMatchedFolder(imageId));
    if (images.IsMatchedWithMiscellaneous(imageId))
        return ObjectRef(ObjectKindMiscellaneous, QString());
    return ObjectRef();
}
