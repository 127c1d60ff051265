#pragma once
// ImageStore: the image operations of the SQL back-end, the one class that
// implements ImageOps. It owns three parts, each over its own state: the
// records (ImageRecords: records, look-ups, bitmaps, the working bitmap),
// the matching (ImageMatching, given the records) and the edits
// (ImageEdits: views, poses, edit settings, adding, duplicating; given the
// records, the matching and this store). It answers their operations by
// forwarding and does the rest itself: status flags, links, deletion,
// details and retouches, housekeeping and replacing an image's picture.
#include "document/images/edits/ImageEdits.h"
#include "document/images/matching/ImageMatching.h"
#include "document/images/records/ImageRecords.h"
#include "document/sql/SqlStore.h"

class ImageStore : public ImageOps, protected SqlStore {
public:
    ImageStore(StoreContext& context, ImageStoreHost& host);
    // Empties the image caches of the open job (part of the job-state reset).
    void ResetState();

    // ---- Image types and sizes -------------------------------------------------
    // Individual portraits.
    int GetDefaultImageType() override { return -1; }
    // The sizes the bound auxiliary store gives the type.
    ImageSizes GetImageSizes(int imageType) override { return m_host.BoundImageSizes(imageType); }

    // ---- Records, look-ups, bitmaps and the working bitmap: the record part -----------------
    const KeyIndex& GetImageIdsByType(int imageType) override { return m_records.GetImageIdsByType(imageType); }
    const ImageInfo& GetImageInfo(const QString& imageId) override { return m_records.GetImageInfo(imageId); }
    bool IsImage(const QString& imageId) override { return m_records.IsImage(imageId); }
    QString FindImageKey(const QString& userKey) override { return m_records.FindImageKey(userKey); }
    QString FindImageKeyInAnyJob(const QString& userKey) override { return m_records.FindImageKeyInAnyJob(userKey); }
    int GetImageJobId(const QString& imageId) override { return m_records.GetImageJobId(imageId); }
    QString FindImageByGID(const QByteArray& gid) override { return m_records.FindImageByGID(gid); }
    IdList FindImagesByName(const QString& name, int imageType) override {
        return m_records.FindImagesByName(name, imageType);
    }
    int GetImageType(const QString& imageId) override { return m_records.GetImageType(imageId); }
    QString GetImageMask(const QString& imageId) override { return m_records.GetImageMask(imageId); }
    QString GetImageBackground(const QString& imageId) override { return m_records.GetImageBackground(imageId); }
    int GetImageCount(int imageType) override { return m_records.GetImageCount(imageType); }
    IdList GetImageKeys(int imageType) override { return m_records.GetImageKeys(imageType); }
    IdList GetAllImageKeys() override { return m_records.GetAllImageKeys(); }
    int GetImageNumber(const QString& imageId) override { return m_records.GetImageNumber(imageId); }
    QString GetImageByNumber(int number, int imageType) override {
        return m_records.GetImageByNumber(number, imageType);
    }
    ImageInfo GetImageRecord(const QString& imageId) override { return m_records.GetImageRecord(imageId); }
    QByteArray GetImageGID(const QString& imageId) override { return m_records.GetImageGID(imageId); }
    QString GetImageUserKey(const QString& imageId) override { return m_records.GetImageUserKey(imageId); }
    QString GetImagePathFileName(const QString& imageId) override { return m_records.GetImagePathFileName(imageId); }
    ImageFileNames GetImageFileName(const QString& imageId, bool withExtension) override {
        return m_records.GetImageFileName(imageId, withExtension);
    }
    ImageAdjustments GetImageAdjustments(const QString& imageId) override {
        return m_records.GetImageAdjustments(imageId);
    }
    ImageColorCorrection GetImageColorCorrection(const QString& imageId) override {
        return m_records.GetImageColorCorrection(imageId);
    }
    ImageCacheParams GetImageChromaKey(const QString& imageId) override { return m_records.GetImageChromaKey(imageId); }
    int GetImageRotation(const QString& imageId) override { return m_records.GetImageRotation(imageId); }
    ImageMarks GetImageMarks(const QString& imageId) override { return m_records.GetImageMarks(imageId); }
    ImageFaceList GetImageFaces(const QString& imageId, bool& facesUnknown) override {
        return m_records.GetImageFaces(imageId, facesUnknown);
    }
    DetailsValues GetImageDetails(const QString& imageId) override { return m_records.GetImageDetails(imageId); }
    VARIANT GetImageDetail(const QString& imageId, const QString& fieldName) override {
        return m_records.GetImageDetail(imageId, fieldName);
    }
    DetailsValues GetImageExtras(const QString& imageId) override { return m_records.GetImageExtras(imageId); }
    BitmapPtr GetOriginalBitmap(const QString& imageId) override { return m_records.GetOriginalBitmap(imageId); }
    long CheckImageBitmap(const QString& imageId) override { return m_records.CheckImageBitmap(imageId); }
    std::uint32_t GetThumbnailBudget(int imageType) override { return m_records.GetThumbnailBudget(imageType); }
    QString ResolveImageFile(const QString& imageId) override { return m_records.ResolveImageFile(imageId); }
    int GetDraftSize(int imageType) override { return m_records.GetDraftSize(imageType); }
    void SetDraftSize(int imageType, int size) override { m_records.SetDraftSize(imageType, size); }
    BitmapPtr GetImageBitmap(const QString& imageId, int form) override {
        return m_records.GetImageBitmap(imageId, form);
    }
    BitmapPtr GetCachedImageBitmap(const QString& imageId, int form) override {
        return m_records.GetCachedImageBitmap(imageId, form);
    }
    BitmapPtr RenderImage(const QString& imageId) override { return m_records.RenderImage(imageId); }
    BitmapPtr RenderImageCovering(const QString& imageId, const std::function<QSize(QSize)>& neededFor) override {
        return m_records.RenderImageCovering(imageId, neededFor);
    }
    QSize GetImageSize(const QString& imageId, bool rendered) override {
        return m_records.GetImageSize(imageId, rendered);
    }
    QSize PeekRenderedSize(const QString& imageId) override { return m_records.PeekRenderedSize(imageId); }
    void SetChromaKeyProvider(ChromaKeyProvider provider) override {
        m_records.SetChromaKeyProvider(std::move(provider));
    }
    // Every working bitmap drops its processed forms.
    void ReleaseWorkingBitmaps() { m_records.ReleaseWorkingBitmaps(); }
    const ImageCache& WorkingBitmaps() const { return m_records.WorkingBitmaps(); }
    // The record part's bitmap steps (ImageRecords.h says what each does).
    BitmapPtr FetchImageBitmap(const QString& imageId, bool original) {
        return m_records.FetchImageBitmap(imageId, original);
    }
    BitmapPtr LoadImageFile(const QString& imageId, bool applyAdjustments) {
        return m_records.LoadImageFile(imageId, applyAdjustments);
    }
    BitmapPtr LoadImageFileScaled(const QString& imageId, std::int64_t budget) {
        return m_records.LoadImageFileScaled(imageId, budget);
    }
    bool WriteAuxiliaryBitmaps(const QString& imageId, const BitmapPtr& bitmap) {
        return m_records.WriteAuxiliaryBitmaps(imageId, bitmap);
    }

    // ---- Matching, shifting and the images of an object: the matching part ----------------
    bool GetMonitorMismatched() override { return m_matching.GetMonitorMismatched(); }
    void SetMonitorMismatched(bool flag) override { m_matching.SetMonitorMismatched(flag); }
    MatchInfo GetMatchInfo(const QString& imageId) override { return m_matching.GetMatchInfo(imageId); }
    IdList GetMatchImages() override { return m_matching.GetMatchImages(); }
    void UnmatchImageAt(int position) override { m_matching.UnmatchImageAt(position); }
    void MatchFolderAt(int position, const QString& folderId) override { m_matching.MatchFolderAt(position, folderId); }
    void MatchSubjectAt(int position, const QString& subjectId) override {
        m_matching.MatchSubjectAt(position, subjectId);
    }
    void MatchFamilyAt(int position, const QString& familyId) override { m_matching.MatchFamilyAt(position, familyId); }
    void MatchMiscellaneousAt(int position, const QString& text) override {
        m_matching.MatchMiscellaneousAt(position, text);
    }
    bool HasMatchSequenceKey(const QString& imageId) override { return m_matching.HasMatchSequenceKey(imageId); }
    bool IsMatched(const QString& imageId) override { return m_matching.IsMatched(imageId); }
    bool IsMatchedWithFolder(const QString& imageId) override { return m_matching.IsMatchedWithFolder(imageId); }
    bool IsMatchedWithSubject(const QString& imageId) override { return m_matching.IsMatchedWithSubject(imageId); }
    bool IsMatchedWithFamily(const QString& imageId) override { return m_matching.IsMatchedWithFamily(imageId); }
    bool IsMatchedWithMiscellaneous(const QString& imageId) override {
        return m_matching.IsMatchedWithMiscellaneous(imageId);
    }
    bool IsMatchLocked(const QString& imageId) override { return m_matching.IsMatchLocked(imageId); }
    bool IsMatchPrimary(const QString& imageId) override { return m_matching.IsMatchPrimary(imageId); }
    int GetMatchSequenceNumber(const QString& imageId) override { return m_matching.GetMatchSequenceNumber(imageId); }
    QString GetMatchSequenceKey(const QString& imageId) override { return m_matching.GetMatchSequenceKey(imageId); }
    QString GetMatchedFolder(const QString& imageId) override { return m_matching.GetMatchedFolder(imageId); }
    QString GetMatchedSubject(const QString& imageId) override { return m_matching.GetMatchedSubject(imageId); }
    QString GetMatchedFamily(const QString& imageId) override { return m_matching.GetMatchedFamily(imageId); }
    void SetMatchMiscellaneousText(const QString& imageId, const QString& text) override {
        m_matching.SetMatchMiscellaneousText(imageId, text);
    }
    QString GetMatchMiscellaneous(const QString& imageId) override { return m_matching.GetMatchMiscellaneous(imageId); }
    void MatchWithFolder(const QString& imageId, const QString& folderId) override {
        m_matching.MatchWithFolder(imageId, folderId);
    }
    void MatchWithSubject(const QString& imageId, const QString& subjectId) override {
        m_matching.MatchWithSubject(imageId, subjectId);
    }
    void MatchWithFamily(const QString& imageId, const QString& familyId) override {
        m_matching.MatchWithFamily(imageId, familyId);
    }
    void MatchWithMiscellaneous(const QString& imageId, const QString& text) override {
        m_matching.MatchWithMiscellaneous(imageId, text);
    }
    void ClearMatchSequenceKey(const QString& imageId) override { m_matching.ClearMatchSequenceKey(imageId); }
    void Unmatch(const QString& imageId) override { m_matching.Unmatch(imageId); }
    void UnmatchAll() override { m_matching.UnmatchAll(); }
    void SetMatchLocked(const QString& imageId, bool locked) override { m_matching.SetMatchLocked(imageId, locked); }
    void SetMatchPrimary(const QString& imageId, bool primary) override {
        m_matching.SetMatchPrimary(imageId, primary);
    }
    bool CanShiftMatchesUp(const QString& imageId) override { return m_matching.CanShiftMatchesUp(imageId); }
    bool CanShiftFollowingMatchesUp(const QString& imageId) override {
        return m_matching.CanShiftFollowingMatchesUp(imageId);
    }
    bool CanShiftMatchesDown(const QString& imageId) override { return m_matching.CanShiftMatchesDown(imageId); }
    bool CanShiftPrecedingMatchesDown(const QString& imageId) override {
        return m_matching.CanShiftPrecedingMatchesDown(imageId);
    }
    bool ShiftMatchesUp(const QString& imageId) override { return m_matching.ShiftMatchesUp(imageId); }
    bool ShiftFollowingMatchesUp(const QString& imageId) override {
        return m_matching.ShiftFollowingMatchesUp(imageId);
    }
    bool ShiftMatchesDown(const QString& imageId) override { return m_matching.ShiftMatchesDown(imageId); }
    bool ShiftPrecedingMatchesDown(const QString& imageId) override {
        return m_matching.ShiftPrecedingMatchesDown(imageId);
    }
    bool IsInMatchSequence(const QString& imageId) override { return m_matching.IsInMatchSequence(imageId); }
    QString GetMatchImageKey(const QString& imageId) override { return m_matching.GetMatchImageKey(imageId); }
    bool SubjectHasMatchedImages(const QString& subjectId) override {
        return m_matching.SubjectHasMatchedImages(subjectId);
    }
    IdList GetSubjectMatchedImages(const QString& subjectId) override {
        return m_matching.GetSubjectMatchedImages(subjectId);
    }
    bool FamilyHasMatchedImages(const QString& familyId) override {
        return m_matching.FamilyHasMatchedImages(familyId);
    }
    IdList GetFamilyMatchedImages(const QString& familyId) override {
        return m_matching.GetFamilyMatchedImages(familyId);
    }
    bool FolderHasMatchedImages(const QString& folderId) override {
        return m_matching.FolderHasMatchedImages(folderId);
    }
    IdList GetFolderMatchedImages(const QString& folderId) override {
        return m_matching.GetFolderMatchedImages(folderId);
    }
    void ForgetMatchedObject(int kind, const QString& objectId) override {
        m_matching.ForgetMatchedObject(kind, objectId);
    }
    // Whether matches wait for the batched write.
    bool HasDirtyMatches() const { return m_matching.HasDirtyMatches(); }
    // The batched match write (the core's write list runs it).
    bool FlushMatchChanges() { return m_matching.FlushMatchChanges(); }
    void WriteAllMatchChanges() { m_matching.WriteAllMatchChanges(); }
    // The open job's "MonitorMismatched" setting, as read or made with it.
    void AdoptMonitorMismatched(bool flag) { m_matching.AdoptMonitorMismatched(flag); }

    // ---- Views, poses, edit settings, adding, duplicating, faces, Qt images: the edits part -
    ImageViewSetMap GetImageViewSets() override { return m_edits.GetImageViewSets(); }
    QString AddImageViewSet(const QString& code) override { return m_edits.AddImageViewSet(code); }
    ImageCropScale GetImageViewCropScale(const QString& imageId, const QString& viewKey) override {
        return m_edits.GetImageViewCropScale(imageId, viewKey);
    }
    ImageCropScale GetImageCropScale(const QString& imageId, const QString& viewKey) override {
        return m_edits.GetImageCropScale(imageId, viewKey);
    }
    PoseSet GetImagePoses(const QString& imageId) override { return m_edits.GetImagePoses(imageId); }
    PoseSet GetJobSubjectPoses() override { return m_edits.GetJobSubjectPoses(); }
    PoseSet GetJobFamilyPoses() override { return m_edits.GetJobFamilyPoses(); }
    PoseSet GetJobFolderPoses() override { return m_edits.GetJobFolderPoses(); }
    QString GetImageFolder(const QString& imageId) override { return m_edits.GetImageFolder(imageId); }
    IdList GetFolderLinkedImages(const QString& folderId) override { return m_edits.GetFolderLinkedImages(folderId); }
    QString GetFolderOwnImage(const QString& folderId) override { return m_edits.GetFolderOwnImage(folderId); }
    bool HasFolderOwnImage(const QString& folderId) override { return m_edits.HasFolderOwnImage(folderId); }
    QString GetImageOwnFolder(const QString& imageId) override { return m_edits.GetImageOwnFolder(imageId); }
    bool IsFolderOwnImage(const QString& imageId) override { return m_edits.IsFolderOwnImage(imageId); }
    void SetImageCropScale(const QString& imageId, const ImageCropScale& value, const QString& viewKey) override {
        m_edits.SetImageCropScale(imageId, value, viewKey);
    }
    void AdjustImagesCropScale(const IdList& imageIds, const ImageCropScale& change) override {
        m_edits.AdjustImagesCropScale(imageIds, change);
    }
    void SetImageView(const QString& imageId, const QString& viewKey, const ImageCropScale& value) override {
        m_edits.SetImageView(imageId, viewKey, value);
    }
    void AdjustImagesView(const IdList& imageIds, const QString& viewKey, const ImageCropScale& change) override {
        m_edits.AdjustImagesView(imageIds, viewKey, change);
    }
    void SetImageColorCorrection(const QString& imageId, const ImageColorCorrection& value) override {
        m_edits.SetImageColorCorrection(imageId, value);
    }
    void AdjustImagesColorCorrection(const IdList& imageIds, const ImageColorCorrection& change) override {
        m_edits.AdjustImagesColorCorrection(imageIds, change);
    }
    void SetImageChromaKey(const QString& imageId, const ImageCacheParams& value) override {
        m_edits.SetImageChromaKey(imageId, value);
    }
    void SetImagesChromaKey(const IdList& imageIds, const ImageCacheParams& value) override {
        m_edits.SetImagesChromaKey(imageIds, value);
    }
    void RotateImage(const QString& imageId, int change) override { m_edits.RotateImage(imageId, change); }
    void RotateImages(const IdList& imageIds, int change) override { m_edits.RotateImages(imageIds, change); }
    void SetImageMarks(const QString& imageId, const ImageMarks& marks) override {
        m_edits.SetImageMarks(imageId, marks);
    }
    QString AddImage(int imageType, int position, const NewImageSource& source, int flags,
                     const ImageAdjustments& adjustments) override {
        return m_edits.AddImage(imageType, position, source, flags, adjustments);
    }
    QString AddImageWithSettings(ImageOps& sourceBackend, const ImageInfo& record) override {
        return m_edits.AddImageWithSettings(sourceBackend, record);
    }
    QString DuplicateImage(const QString& imageId, bool copyDetails) override {
        return m_edits.DuplicateImage(imageId, copyDetails);
    }
    void SetImageFaces(const QString& imageId, const std::vector<ImageFace>& faces) override {
        m_edits.SetImageFaces(imageId, faces);
    }
    QImage GetThumbnailImage(const QString& imageId, bool oriented) override {
        return m_edits.GetThumbnailImage(imageId, oriented);
    }
    QImage GetLargestImage(const QString& imageId, bool oriented) override {
        return m_edits.GetLargestImage(imageId, oriented);
    }
    QImage GetOriginalImage(const QString& imageId, bool oriented) override {
        return m_edits.GetOriginalImage(imageId, oriented);
    }
    QImage GetScaledOriginalImage(const QString& imageId, double scale, bool oriented) override {
        return m_edits.GetScaledOriginalImage(imageId, scale, oriented);
    }
    int PendingImageEditCount() const { return m_edits.PendingImageEditCount(); }
    // The deferred edit write (the core's write list runs it).
    bool FlushDeferredImageEdits() { return m_edits.FlushDeferredImageEdits(); }
    void WriteAllImageEdits() { m_edits.WriteAllImageEdits(); }

    // ---- Status flags and preferences (ImageStatus.cpp) --------------------------------------
    bool IsImageDuplicate(const QString& imageId) override;
    bool IsValidImageNumber(int number, int imageType) override;
    bool HasNoPicture(const QString& imageId) override;
    bool HasAlphaThumbnail(const QString& imageId) override;
    bool IsImageOff(const QString& imageId) override;
    void SetImageOff(const QString& imageId, bool off) override;
    bool IsImageTagged(const QString& imageId) override;
    void SetImageTagged(const QString& imageId, bool tagged) override;
    bool IsImageInLab(const QString& imageId) override;
    void SetImageInLab(const QString& imageId, bool inLab) override;
    bool IsImagePreference0(const QString& imageId) override;
    void SetImagePreference0(const QString& imageId) override;
    bool IsImagePreference1(const QString& imageId) override;
    void SetImagePreference1(const QString& imageId) override;
    bool IsImagePreference2(const QString& imageId) override;
    void SetImagePreference2(const QString& imageId) override;
    bool IsImagePreference3(const QString& imageId) override;
    void SetImagePreference3(const QString& imageId) override;
    bool HasImageFile(const QString& imageId) override;
    // preference: 0 to 3.
    void SetImagePreference(const QString& imageId, int preference);

    // ---- Mask, background, folder and pose links (ImageLinks.cpp) ------------------------------
    void SetImagePose(const QString& imageId, const QString& pose) override;
    void RemoveImagePoses(const QString& imageId) override;
    void SetPrimaryImage(const QString& imageId) override;
    bool IsImageMaskOn(const QString& imageId) override;
    void SetImageMaskOn(const QString& imageId, bool on) override;
    void SetImageMask(const QString& imageId, const QString& maskId) override;
    void ClearImageMask(const QString& imageId) override;
    bool IsImageBackgroundOn(const QString& imageId) override;
    void SetImageBackgroundOn(const QString& imageId, bool on) override;
    void SetImageBackground(const QString& imageId, const QString& backgroundId) override;
    void ClearImageBackground(const QString& imageId) override;
    void SetImageFolder(const QString& imageId, const QString& folderId) override;
    bool IsImageInFolder(const QString& imageId) override;
    void SetFolderOwnImage(const QString& folderId, const QString& imageId) override;

    // ---- Deleting images (ImageDeletion.cpp) ----------------------------------------------------
    // Deletes the row (the schema removes what depends on it) and every trace
    // of the image in the caches, with its events before and after.
    void DeleteImage(const QString& imageId);
    void DeleteImagesWithoutThumbnail() override;
    bool DeleteImageIfUnmatched(const QString& imageId) override;

    // ---- Details, extras and the retouch log (ImageDetailWrites.cpp) ------------------------------
    void RecordImageRetouch(const QString& imageId) override;
    bool HasImageRetouches(const QString& imageId) override;
    void SetImageDetails(const QString& imageId, const DetailsValues& values) override;
    void SetImageDetail(const QString& imageId, const QString& fieldName, const VARIANT& value) override;
    void SetImageExtras(const QString& imageId, const DetailsFields& fields, const DetailsValues& values) override;

    // ---- File, key, view sets and removal (ImageHousekeeping.cpp) --------------------------------
    QString NewImageKey(const QString& imageId) override;
    void RemoveImages(const IdList& imageIds) override;
    void RemoveImage(const QString& imageId) override;
    void SetImageFile(const QString& imageId, const QString& pathFileName,
                      const std::optional<QString>& maskFileName) override;
    void RenameImageViewSet(const QString& viewKey, const QString& code) override;
    void RemoveImageViewSet(const QString& viewKey) override;

    // ---- Replacing an image's picture (ImageReplacing.cpp) ----------------------------------------
    void ReplaceImageBitmap(const QString& imageId, const BitmapPtr& bitmap) override;
    QString ReplaceImage(int imageType, int position, const NewImageSource& source, int flags,
                         const ImageAdjustments& adjustments) override;
    bool RefreshImageThumbnail(const QString& imageId) override;
    bool ReloadNewestImageFile(const QString& imageId) override;
    void TurnImage(const QString& imageId, int quarterTurns) override;
    // The ImageBitmaps row: both bitmaps (and the auxiliary ladder), or only
    // the thumbnail. False, with nothing written, when a bitmap is missing or
    // cannot be encoded; a failed write throws.
    bool WriteImageBitmaps(const QString& imageId, const BitmapPtr& original, const BitmapPtr& thumbnail);
    bool WriteImageThumbnail(const QString& imageId, const BitmapPtr& thumbnail);

private:
    ImageStoreHost& m_host;
    // The parts, made in this order: each is given the ones before it.
    ImageRecords m_records;
    ImageMatching m_matching;
    ImageEdits m_edits;

    // Sets or clears status bits and writes the column when the word changes.
    void SetImageStatus(const QString& imageId, std::uint32_t mask, std::uint32_t bits, const QByteArray& update,
                        int value);
    void SetImageSwitch(const QString& imageId, std::uint32_t bit, bool on, const QByteArray& update);
    void SetImageLink(const QString& imageId, ObjectIdMap<QString>& cache, const QByteArray& update,
                      const QString& linkedId);
    // The working bitmap after new pixels: dropped while a draft size is set,
    // else made again from them.
    void RefreshWorkingBitmap(const QString& imageId, const BitmapPtr& bitmap);
    // A thumbnail of the image's type from a new picture, the record's
    // adjustments applied without sharpening.
    BitmapPtr ThumbnailOf(const QString& imageId, const BitmapPtr& bitmap);
};
