#pragma once
// A test double for the operations on images: each answers a default value.
// Stack the family stubs over CTheDocumentImpl (see document/tests/TestBackend.h)
// and override what a test reads.
#include "document/TheDocumentImpl.h"

template <typename Base>
class ImageOpsStub : public Base {
public:
    using Base::Base;

    bool GetMonitorMismatched() override { return {}; }
    void SetMonitorMismatched(bool) override {}
    int GetDefaultImageType() override { return {}; }
    bool IsImage(const QString&) override { return {}; }
    QString GetImageFileName(const QString&, bool) override { return {}; }
    int GetImageNumber(const QString&) override { return {}; }
    QString GetImageDisplayName(const QString&) override { return {}; }
    ImageMeasurements GetImageMeasurements(const QString&) override { return {}; }
    QList<int> GetImageSizes(int) override { return {}; }
    int GetDraftSize(int) override { return {}; }
    void SetDraftSize(int, int) override {}
    int GetColorSpace(int) override { return {}; }
    bool SetColorSpace(int, int) override { return {}; }
    ImageMatchInfo GetMatchInfo(const QString&) override { return {}; }
    IdList GetFolderMatchedImages(const QString&) override { return {}; }
    IdList GetSubjectMatchedImages(const QString&) override { return {}; }
    IdList GetFamilyMatchedImages(const QString&) override { return {}; }
    PoseSet GetImagePoses(const QString&) override { return {}; }
};
