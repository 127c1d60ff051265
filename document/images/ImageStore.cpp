// The image store: images, bitmaps, edit settings, matches, poses, graphics
// and the deferred writing of image edits and match changes.
//
// Not built yet: queries answer empty and changes throw CMyException
// E_NOTIMPL, so nothing is ever lost silently.
#include "document/sql/TheDocumentSQL.h"

bool CTheDocumentSQL::FlushMatchChanges() {
    return false; // nothing can be queued yet
}

bool CTheDocumentSQL::FlushDeferredImageEdits() {
    return false; // nothing can be queued yet
}

void CTheDocumentSQL::SetMonitorMismatched(bool) {
    ThrowNotAvailable("SetMonitorMismatched");
}

bool CTheDocumentSQL::IsImage(const QString&) {
    return {};
}

QString CTheDocumentSQL::GetImageFileName(const QString&, bool) {
    return {};
}

int CTheDocumentSQL::GetImageNumber(const QString&) {
    return {};
}

QString CTheDocumentSQL::GetImageDisplayName(const QString&) {
    return {};
}

ImageMeasurements CTheDocumentSQL::GetImageMeasurements(const QString&) {
    return {};
}

// GetImageSizes: with the auxiliary store (images/AuxiliaryBitmapStore.cpp).

int CTheDocumentSQL::GetDraftSize(int) {
    return {};
}

void CTheDocumentSQL::SetDraftSize(int, int) {
    ThrowNotAvailable("SetDraftSize");
}

int CTheDocumentSQL::GetColorSpace(int) {
    return {};
}

bool CTheDocumentSQL::SetColorSpace(int, int) {
    ThrowNotAvailable("SetColorSpace");
}

ImageMatchInfo CTheDocumentSQL::GetMatchInfo(const QString&) {
    return {};
}

IdList CTheDocumentSQL::GetFolderMatchedImages(const QString&) {
    return {};
}

IdList CTheDocumentSQL::GetSubjectMatchedImages(const QString&) {
    return {};
}

IdList CTheDocumentSQL::GetFamilyMatchedImages(const QString&) {
    return {};
}

PoseSet CTheDocumentSQL::GetImagePoses(const QString&) {
    return {};
}
