// The image store: construction and the operations of later image Parts
// that are not built yet (matches, poses, display names):
// queries answer empty and changes throw CMyException E_NOTIMPL, so nothing
// is ever lost silently.
#include "document/images/ImageStore.h"

#include "base/Exception.h"

ImageStore::ImageStore(StoreContext& context) : SqlStore(context), m_workingBitmaps(kImageCacheEntries) {
    context.OnJobStateReset([this] {
        m_images.Reset();
        m_workingBitmaps.RemoveAll();
    });
}

QString ImageStore::GetImageDisplayName(const QString&) {
    return {};
}

ImageMatchInfo ImageStore::GetMatchInfo(const QString&) {
    return {};
}

IdList ImageStore::GetFolderMatchedImages(const QString&) {
    return {};
}

IdList ImageStore::GetSubjectMatchedImages(const QString&) {
    return {};
}

IdList ImageStore::GetFamilyMatchedImages(const QString&) {
    return {};
}

PoseSet ImageStore::GetImagePoses(const QString&) {
    return {};
}
