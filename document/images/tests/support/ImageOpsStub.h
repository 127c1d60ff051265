#pragma once
// Test doubles for the operations on images, one per part and one for the
// family: each answers a default value.
// Joined with the other family doubles in document/tests/TestBackend.h;
// override what a test reads.
#include "document/images/ImageOps.h"

class ImageRecordOpsStub : public ImageRecordOps {
public:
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
    BitmapPtr GetOriginalBitmap(const QString&) override { return {}; }
    long CheckImageBitmap(const QString&) override { return kImageBitmapNoPicture; }
    std::uint32_t GetThumbnailBudget(int) override { return {}; }
    QString ResolveImageFile(const QString&) override { return {}; }
    int GetDraftSize(int) override { return {}; }
    void SetDraftSize(int, int) override {}
    BitmapPtr GetImageBitmap(const QString&, int) override { return {}; }
    BitmapPtr GetCachedImageBitmap(const QString&, int) override { return {}; }
    BitmapPtr RenderImage(const QString&) override { return {}; }
    QSize GetImageSize(const QString&, bool) override { return {0, 0}; }
    void SetChromaKeyProvider(ChromaKeyProvider) override {}
};

class ImageMatchOpsStub : public ImageMatchOps {
public:
    bool GetMonitorMismatched() override { return {}; }
    void SetMonitorMismatched(bool) override {}
    // Matching, object images.
    MatchInfo GetMatchInfo(const QString&) override { return {}; }
    IdList GetMatchImages() override { return {}; }
    void UnmatchImageAt(int) override {}
    void MatchFolderAt(int, const QString&) override {}
    void MatchSubjectAt(int, const QString&) override {}
    void MatchFamilyAt(int, const QString&) override {}
    void MatchMiscellaneousAt(int, const QString&) override {}
    bool HasMatchSequenceKey(const QString&) override { return {}; }
    bool IsMatched(const QString&) override { return {}; }
    bool IsMatchedWithFolder(const QString&) override { return {}; }
    bool IsMatchedWithSubject(const QString&) override { return {}; }
    bool IsMatchedWithFamily(const QString&) override { return {}; }
    bool IsMatchedWithMiscellaneous(const QString&) override { return {}; }
    bool IsMatchLocked(const QString&) override { return {}; }
    bool IsMatchPrimary(const QString&) override { return {}; }
    int GetMatchSequenceNumber(const QString&) override { return -1; }
    QString GetMatchSequenceKey(const QString&) override { return {}; }
    QString GetMatchedFolder(const QString&) override { return {}; }
    QString GetMatchedSubject(const QString&) override { return {}; }
    QString GetMatchedFamily(const QString&) override { return {}; }
    void SetMatchMiscellaneousText(const QString&, const QString&) override {}
    QString GetMatchMiscellaneous(const QString&) override { return {}; }
    void MatchWithFolder(const QString&, const QString&) override {}
    void MatchWithSubject(const QString&, const QString&) override {}
    void MatchWithFamily(const QString&, const QString&) override {}
    void MatchWithMiscellaneous(const QString&, const QString&) override {}
    void ClearMatchSequenceKey(const QString&) override {}
    void Unmatch(const QString&) override {}
    void UnmatchAll() override {}
    void SetMatchLocked(const QString&, bool) override {}
    void SetMatchPrimary(const QString&, bool) override {}
    bool CanShiftMatchesUp(const QString&) override { return {}; }
    bool CanShiftFollowingMatchesUp(const QString&) override { return {}; }
    bool CanShiftMatchesDown(const QString&) override { return {}; }
    bool CanShiftPrecedingMatchesDown(const QString&) override { return {}; }
    bool ShiftMatchesUp(const QString&) override { return {}; }
    bool ShiftFollowingMatchesUp(const QString&) override { return {}; }
    bool ShiftMatchesDown(const QString&) override { return {}; }
    bool ShiftPrecedingMatchesDown(const QString&) override { return {}; }
    bool IsInMatchSequence(const QString&) override { return {}; }
    QString GetMatchImageKey(const QString& imageId) override { return imageId; }
    bool SubjectHasMatchedImages(const QString&) override { return {}; }
    IdList GetSubjectMatchedImages(const QString&) override { return {}; }
    bool FamilyHasMatchedImages(const QString&) override { return {}; }
    IdList GetFamilyMatchedImages(const QString&) override { return {}; }
    bool FolderHasMatchedImages(const QString&) override { return {}; }
    IdList GetFolderMatchedImages(const QString&) override { return {}; }
    void ForgetMatchedObject(int, const QString&) override {}
};

class ImageEditOpsStub : public ImageEditOps {
public:
    // View sets, crops, poses and folder images.
    ImageViewSetMap GetImageViewSets() override { return {}; }
    QString AddImageViewSet(const QString&) override { return {}; }
    ImageCropScale GetImageViewCropScale(const QString&, const QString&) override { return {}; }
    ImageCropScale GetImageCropScale(const QString&, const QString&) override { return {}; }
    PoseSet GetImagePoses(const QString&) override { return {}; }
    PoseSet GetJobSubjectPoses() override { return {}; }
    PoseSet GetJobFamilyPoses() override { return {}; }
    PoseSet GetJobFolderPoses() override { return {}; }
    QString GetImageFolder(const QString&) override { return {}; }
    IdList GetFolderLinkedImages(const QString&) override { return {}; }
    QString GetFolderOwnImage(const QString&) override { return {}; }
    bool HasFolderOwnImage(const QString&) override { return {}; }
    QString GetImageOwnFolder(const QString&) override { return {}; }
    bool IsFolderOwnImage(const QString&) override { return {}; }
    // Edit settings.
    void SetImageCropScale(const QString&, const ImageCropScale&, const QString&) override {}
    void AdjustImagesCropScale(const IdList&, const ImageCropScale&) override {}
    void SetImageView(const QString&, const QString&, const ImageCropScale&) override {}
    void AdjustImagesView(const IdList&, const QString&, const ImageCropScale&) override {}
    void SetImageColorCorrection(const QString&, const ImageColorCorrection&) override {}
    void AdjustImagesColorCorrection(const IdList&, const ImageColorCorrection&) override {}
    void SetImageChromaKey(const QString&, const ImageCacheParams&) override {}
    void SetImagesChromaKey(const IdList&, const ImageCacheParams&) override {}
    void RotateImage(const QString&, int) override {}
    void RotateImages(const IdList&, int) override {}
    void SetImageMarks(const QString&, const ImageMarks&) override {}
    // Adding.
    QString AddImage(int, int, const NewImageSource&, int, const ImageAdjustments&) override { return {}; }
    QString AddImageWithSettings(ImageOps&, const ImageInfo&) override { return {}; }
    // Duplicating, faces and Qt images.
    QString DuplicateImage(const QString&, bool) override { return {}; }
    void SetImageFaces(const QString&, const std::vector<ImageFace>&) override {}
    QImage GetThumbnailImage(const QString&, bool) override { return {}; }
    QImage GetLargestImage(const QString&, bool) override { return {}; }
    QImage GetOriginalImage(const QString&, bool) override { return {}; }
    QImage GetScaledOriginalImage(const QString&, double, bool) override { return {}; }
};

// The family double hands itself out as each part.
class ImageOpsStub : public ImageOps, public ImageRecordOpsStub, public ImageMatchOpsStub, public ImageEditOpsStub {
public:
    ImageRecordOps& Records() override { return *this; }
    ImageMatchOps& Matching() override { return *this; }
    ImageEditOps& Edits() override { return *this; }
    int GetDefaultImageType() override { return {}; }
    ImageSizes GetImageSizes(int) override { return {}; }
    // Status flags and preferences.
    bool IsImageDuplicate(const QString&) override { return {}; }
    bool IsValidImageNumber(int, int) override { return {}; }
    bool HasNoPicture(const QString&) override { return {}; }
    bool HasAlphaThumbnail(const QString&) override { return {}; }
    bool IsImageOff(const QString&) override { return {}; }
    void SetImageOff(const QString&, bool) override {}
    bool IsImageTagged(const QString&) override { return {}; }
    void SetImageTagged(const QString&, bool) override {}
    bool IsImageInLab(const QString&) override { return {}; }
    void SetImageInLab(const QString&, bool) override {}
    bool IsImagePreference0(const QString&) override { return {}; }
    void SetImagePreference0(const QString&) override {}
    bool IsImagePreference1(const QString&) override { return {}; }
    void SetImagePreference1(const QString&) override {}
    bool IsImagePreference2(const QString&) override { return {}; }
    void SetImagePreference2(const QString&) override {}
    bool IsImagePreference3(const QString&) override { return {}; }
    void SetImagePreference3(const QString&) override {}
    bool HasImageFile(const QString&) override { return {}; }
    // Links.
    void SetImagePose(const QString&, const QString&) override {}
    void RemoveImagePoses(const QString&) override {}
    void SetPrimaryImage(const QString&) override {}
    bool IsImageMaskOn(const QString&) override { return {}; }
    void SetImageMaskOn(const QString&, bool) override {}
    void SetImageMask(const QString&, const QString&) override {}
    void ClearImageMask(const QString&) override {}
    bool IsImageBackgroundOn(const QString&) override { return {}; }
    void SetImageBackgroundOn(const QString&, bool) override {}
    void SetImageBackground(const QString&, const QString&) override {}
    void ClearImageBackground(const QString&) override {}
    void SetImageFolder(const QString&, const QString&) override {}
    bool IsImageInFolder(const QString&) override { return {}; }
    void SetFolderOwnImage(const QString&, const QString&) override {}
    // Deleting.
    void DeleteImagesWithoutThumbnail() override {}
    bool DeleteImageIfUnmatched(const QString&) override { return {}; }
    // Details, extras and retouches.
    void RecordImageRetouch(const QString&) override {}
    bool HasImageRetouches(const QString&) override { return {}; }
    void SetImageDetails(const QString&, const DetailsValues&) override {}
    void SetImageDetail(const QString&, const QString&, const VARIANT&) override {}
    void SetImageExtras(const QString&, const DetailsFields&, const DetailsValues&) override {}
    // File, key, view sets and removal.
    QString NewImageKey(const QString&) override { return {}; }
    void RemoveImages(const IdList&) override {}
    void RemoveImage(const QString&) override {}
    void SetImageFile(const QString&, const QString&, const std::optional<QString>&) override {}
    void RenameImageViewSet(const QString&, const QString&) override {}
    void RemoveImageViewSet(const QString&) override {}
    // Replacing.
    void ReplaceImageBitmap(const QString&, const BitmapPtr&) override {}
    QString ReplaceImage(int, int, const NewImageSource&, int, const ImageAdjustments&) override { return {}; }
    bool RefreshImageThumbnail(const QString&) override { return {}; }
    bool ReloadNewestImageFile(const QString&) override { return {}; }
    void TurnImage(const QString&, int) override {}
};
