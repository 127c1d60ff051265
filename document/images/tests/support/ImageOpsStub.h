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
    const KeyIndex& GetImageIdsByType(int) override {
        static const KeyIndex none;
        return none;
    }
    const ImageInfo& GetImageInfo(const QString&) override {
        static const ImageInfo none;
        return none;
    }
    bool IsImage(const QString&) override { return {}; }
    QString FindImageKey(const QString&) override { return {}; }
    QString FindImageKeyInAnyJob(const QString&) override { return {}; }
    QString FindImageByGID(const QByteArray&) override { return {}; }
    IdList FindImagesByName(const QString&, int) override { return {}; }
    int GetImageJobId(const QString&) override { return {}; }
    int GetImageType(const QString&) override { return {}; }
    QString GetImageMask(const QString&) override { return {}; }
    QString GetImageBackground(const QString&) override { return {}; }
    int GetImageCount(int) override { return {}; }
    IdList GetImageKeys(int) override { return {}; }
    IdList GetAllImageKeys() override { return {}; }
    int GetImageNumber(const QString&) override { return {}; }
    QString GetImageByNumber(int, int) override { return {}; }
    ImageInfo GetImageRecord(const QString&) override { return {}; }
    QByteArray GetImageGID(const QString&) override { return {}; }
    QString GetImageUserKey(const QString&) override { return {}; }
    QString GetImagePathFileName(const QString&) override { return {}; }
    ImageFileNames GetImageFileName(const QString&, bool) override { return {}; }
    ImageAdjustments GetImageAdjustments(const QString&) override { return {}; }
    ImageColorCorrection GetImageColorCorrection(const QString&) override { return {}; }
    ImageCacheParams GetImageChromaKey(const QString&) override { return {}; }
    int GetImageRotation(const QString&) override { return {}; }
    ImageMarks GetImageMarks(const QString&) override { return {}; }
    ImageFaceList GetImageFaces(const QString&, bool& facesUnknown) override {
        facesUnknown = true;
        return ImageInfo().Faces;
    }
    DetailsValues GetImageDetails(const QString&) override { return {}; }
    VARIANT GetImageDetail(const QString&, const QString&) override { return {}; }
    DetailsValues GetImageExtras(const QString&) override { return {}; }
    QString GetImageDisplayName(const QString&) override { return {}; }
    BitmapPtr GetOriginalBitmap(const QString&) override { return {}; }
    long CheckImageBitmap(const QString&) override { return kImageBitmapNoPicture; }
    std::uint32_t GetThumbnailBudget(int) override { return {}; }
    QString ResolveImageFile(const QString&) override { return {}; }
    ImageSizes GetImageSizes(int) override { return {}; }
    int GetDraftSize(int) override { return {}; }
    void SetDraftSize(int, int) override {}
    BitmapPtr GetImageBitmap(const QString&, int) override { return {}; }
    BitmapPtr GetCachedImageBitmap(const QString&, int) override { return {}; }
    BitmapPtr RenderImage(const QString&) override { return {}; }
    QSize GetImageSize(const QString&, bool) override { return {0, 0}; }
    void SetChromaKeyProvider(ChromaKeyProvider) override {}
    ImageMatchInfo GetMatchInfo(const QString&) override { return {}; }
    IdList GetFolderMatchedImages(const QString&) override { return {}; }
    IdList GetSubjectMatchedImages(const QString&) override { return {}; }
    IdList GetFamilyMatchedImages(const QString&) override { return {}; }
    PoseSet GetImagePoses(const QString&) override { return {}; }
};
