// The image store: construction and the operations of later image Parts
// that are not built yet (colour spaces, matches, poses, display names):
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

int ImageStore::GetColorSpace(int) {
    return {};
}

bool ImageStore::SetColorSpace(int, int) {
    throw CMyException(E_NOTIMPL, QStringLiteral("SetColorSpace is not available yet"));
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
