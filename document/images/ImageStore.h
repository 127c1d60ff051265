#pragma once
// ImageStore: the image operations of the SQL back-end: the job's images
// listed by type, their records loaded and cached, look-ups and record
// accessors, bitmap storage (job database, auxiliary ladder, files) and the
// working bitmap, over the caches of ImageStoreState.
#include "document/images/AuxiliaryStore.h"
#include "document/images/ImageCache.h"
#include "document/images/ImageOps.h"
#include "document/images/ImageStoreState.h"
#include "document/sql/SqlStore.h"

#include <QByteArray>

#include <memory>
#include <utility>

class ImageStore : public virtual ImageOps, protected SqlStore {
public:
    explicit ImageStore(StoreContext& context);

    // ---- Records and lists (ImageRecordLoader.cpp) -----------------------------
    const KeyIndex& GetImageIdsByType(int imageType) override;
    const ImageInfo& GetImageInfo(const QString& imageId) override;

    // ---- Look-ups (ImageLookups.cpp) ------------------------------------------------
    bool IsImage(const QString& imageId) override;
    QString FindImageKey(const QString& userKey) override;
    QString FindImageByGID(const QByteArray& gid) override;
    IdList FindImagesByName(const QString& name, int imageType) override;
    int GetImageType(const QString& imageId) override;
    QString GetImageMask(const QString& imageId) override;
    QString GetImageBackground(const QString& imageId) override;
    int GetImageCount(int imageType) override;
    IdList GetImageKeys(int imageType) override;
    IdList GetAllImageKeys() override;
    int GetImageNumber(const QString& imageId) override;
    QString GetImageByNumber(int number, int imageType) override;

    // ---- Record accessors (ImageLookups.cpp) ---------------------------------------
    ImageInfo GetImageRecord(const QString& imageId) override;
    QByteArray GetImageGID(const QString& imageId) override;
    QString GetImageUserKey(const QString& imageId) override;
    QString GetImagePathFileName(const QString& imageId) override;
    ImageFileNames GetImageFileName(const QString& imageId, bool withExtension) override;
    ImageAdjustments GetImageAdjustments(const QString& imageId) override;
    ImageColorCorrection GetImageColorCorrection(const QString& imageId) override;
    ImageCacheParams GetImageChromaKey(const QString& imageId) override;
    int GetImageRotation(const QString& imageId) override;
    ImageMarks GetImageMarks(const QString& imageId) override;
    ImageFaceList GetImageFaces(const QString& imageId, bool& facesUnknown) override;
    DetailsValues GetImageDetails(const QString& imageId) override;
    VARIANT GetImageDetail(const QString& imageId, const QString& fieldName) override;
    DetailsValues GetImageExtras(const QString& imageId) override;

    // ---- Bitmap storage (ImageBitmapStore.cpp) ----------------------------------------
    BitmapPtr GetOriginalBitmap(const QString& imageId) override;
    long CheckImageBitmap(const QString& imageId) override;
    std::uint32_t GetThumbnailBudget(int imageType) override;
    QString ResolveImageFile(const QString& imageId) override;
    int GetDraftSize(int imageType) override;
    void SetDraftSize(int imageType, int size) override;

    // The thumbnail (original false: draft copy, stored thumbnail or the file
    // at the thumbnail budget) or the original; null when there is none.
    BitmapPtr FetchImageBitmap(const QString& imageId, bool original);
    // The image's file (with its mask when that loads); throws
    // E_CANNOT_FIND_IMAGE_FILE or E_CANNOT_OPEN_IMAGE_FILE.
    BitmapPtr LoadImageFile(const QString& imageId, bool applyAdjustments);
    // The file decoded at the size that fits budget bytes (enlarged when
    // smaller); adjustments applied, no mask.
    BitmapPtr LoadImageFileScaled(const QString& imageId, std::int64_t budget);
    // A thumbnail of a new or replaced image; flag 0x2 keeps the size, 0x4
    // skips the adjustments.
    BitmapPtr MakeThumbnail(int imageType, const BitmapPtr& bitmap, int flags, const ImageAdjustments& adjustments);
    // Writes (or, without a bitmap, deletes) the image's auxiliary ladder.
    bool WriteAuxiliaryBitmaps(const QString& imageId, const BitmapPtr& bitmap);
    // The image's file and mask file as found on disk (empty when not found).
    std::pair<QString, QString> ResolveImageFiles(const QString& imageId);

    // ---- Working bitmap (WorkingBitmap.cpp) --------------------------------------------
    BitmapPtr GetImageBitmap(const QString& imageId, int form) override;
    BitmapPtr GetCachedImageBitmap(const QString& imageId, int form) override;
    BitmapPtr RenderImage(const QString& imageId) override;
    QSize GetImageSize(const QString& imageId, bool rendered) override;
    void SetChromaKeyProvider(ChromaKeyProvider provider) override;
    // The provider's settings for the image, else the defaults.
    ImageCacheParams GetDefaultChromaKey(const QString& imageId);
    // Every working bitmap drops its processed forms.
    void ReleaseWorkingBitmaps() { m_workingBitmaps.ReleaseAllProcessed(); }
    const ImageCache& WorkingBitmaps() const { return m_workingBitmaps; }

    // ---- Matching (ImageMatching.cpp, MatchWrites.cpp) ------------------------------------
    bool GetMonitorMismatched() override { return m_monitorMismatched; }
    void SetMonitorMismatched(bool flag) override;
    MatchInfo GetMatchInfo(const QString& imageId) override;
    IdList GetMatchImages() override;
    void UnmatchImageAt(int position) override;
    void MatchFolderAt(int position, const QString& folderId) override;
    void MatchSubjectAt(int position, const QString& subjectId) override;
    void MatchFamilyAt(int position, const QString& familyId) override;
    void MatchMiscellaneousAt(int position, const QString& text) override;
    bool HasMatchSequenceKey(const QString& imageId) override;
    bool IsMatched(const QString& imageId) override;
    bool IsMatchedWithFolder(const QString& imageId) override;
    bool IsMatchedWithSubject(const QString& imageId) override;
    bool IsMatchedWithFamily(const QString& imageId) override;
    bool IsMatchedWithMiscellaneous(const QString& imageId) override;
    bool IsMatchLocked(const QString& imageId) override;
    bool IsMatchPrimary(const QString& imageId) override;
    int GetMatchSequenceNumber(const QString& imageId) override;
    QString GetMatchSequenceKey(const QString& imageId) override;
    QString GetMatchedFolder(const QString& imageId) override;
    QString GetMatchedSubject(const QString& imageId) override;
    QString GetMatchedFamily(const QString& imageId) override;
    void SetMatchMiscellaneousText(const QString& imageId, const QString& text) override;
    QString GetMatchMiscellaneous(const QString& imageId) override;
    void MatchWithFolder(const QString& imageId, const QString& folderId) override;
    void MatchWithSubject(const QString& imageId, const QString& subjectId) override;
    void MatchWithFamily(const QString& imageId, const QString& familyId) override;
    void MatchWithMiscellaneous(const QString& imageId, const QString& text) override;
    void ClearMatchSequenceKey(const QString& imageId) override;
    void Unmatch(const QString& imageId) override;
    void UnmatchAll() override;
    void SetMatchLocked(const QString& imageId, bool locked) override;
    void SetMatchPrimary(const QString& imageId, bool primary) override;
    // Stores the source's match, primary bit cleared, as the target's; no event.
    void CopyMatch(const QString& targetId, const QString& sourceId);
    // The only way a match changes: cache, indexes, then the write (or the
    // dirty set while batching). A failed write restores the cache.
    void SetMatchInfo(const QString& imageId, const MatchInfo& match);
    // Whether matches wait for the batched write.
    bool HasDirtyMatches() const { return !m_images.match.dirty.empty(); }

    // ---- Match shifting (MatchShifting.cpp) ------------------------------------------------
    bool CanShiftMatchesUp(const QString& imageId) override;
    bool CanShiftFollowingMatchesUp(const QString& imageId) override;
    bool CanShiftMatchesDown(const QString& imageId) override;
    bool CanShiftPrecedingMatchesDown(const QString& imageId) override;
    bool ShiftMatchesUp(const QString& imageId) override;
    bool ShiftFollowingMatchesUp(const QString& imageId) override;
    bool ShiftMatchesDown(const QString& imageId) override;
    bool ShiftPrecedingMatchesDown(const QString& imageId) override;

    // ---- Images of an object (MatchedObjectImages.cpp) -------------------------------------
    bool IsInMatchSequence(const QString& imageId) override;
    QString GetMatchImageKey(const QString& imageId) override;
    bool SubjectHasMatchedImages(const QString& subjectId) override;
    IdList GetSubjectMatchedImages(const QString& subjectId) override;
    bool FamilyHasMatchedImages(const QString& familyId) override;
    IdList GetFamilyMatchedImages(const QString& familyId) override;
    bool FolderHasMatchedImages(const QString& folderId) override;
    IdList GetFolderMatchedImages(const QString& folderId) override;
    void ForgetMatchedObject(int kind, const QString& objectId) override;

    // ---- View sets, crops, poses and folder images (ImageViews.cpp) -----------------------
    ImageViewSetMap GetImageViewSets() override;
    QString AddImageViewSet(const QString& code) override;
    ImageCropScale GetImageViewCropScale(const QString& imageId, const QString& viewKey) override;
    ImageCropScale GetImageCropScale(const QString& imageId, const QString& viewKey) override;
    PoseSet GetImagePoses(const QString& imageId) override;
    PoseSet GetJobSubjectPoses() override;
    PoseSet GetJobFamilyPoses() override;
    PoseSet GetJobFolderPoses() override;
    QString GetImageFolder(const QString& imageId) override;
    IdList GetFolderLinkedImages(const QString& folderId) override;
    QString GetFolderOwnImage(const QString& folderId) override;
    bool HasFolderOwnImage(const QString& folderId) override;
    QString GetImageOwnFolder(const QString& imageId) override;
    bool IsFolderOwnImage(const QString& imageId) override;

    // ---- Edit settings and their deferred write (DeferredImageEdits.cpp) -------------------
    void SetImageCropScale(const QString& imageId, const ImageCropScale& value, const QString& viewKey) override;
    void AdjustImagesCropScale(const IdList& imageIds, const ImageCropScale& change) override;
    void SetImageView(const QString& imageId, const QString& viewKey, const ImageCropScale& value) override;
    void AdjustImagesView(const IdList& imageIds, const QString& viewKey, const ImageCropScale& change) override;
    void SetImageColorCorrection(const QString& imageId, const ImageColorCorrection& value) override;
    void AdjustImagesColorCorrection(const IdList& imageIds, const ImageColorCorrection& change) override;
    void SetImageChromaKey(const QString& imageId, const ImageCacheParams& value) override;
    void SetImagesChromaKey(const IdList& imageIds, const ImageCacheParams& value) override;
    void RotateImage(const QString& imageId, int change) override;
    void RotateImages(const IdList& imageIds, int change) override;
    void SetImageMarks(const QString& imageId, const ImageMarks& marks) override;
    // The previous value.
    bool SetDeferImageEdits(bool defer);
    int PendingImageEditCount() const { return static_cast<int>(m_images.pendingEdits.size()); }
    // Drops what waits to be written for an image (a deleted image).
    void DropPendingImageWrites(const QString& imageId);

    // ---- Adding images (ImageAdding.cpp) ----------------------------------------------------
    QString AddImage(int imageType, int position, const NewImageSource& source, int flags,
                     const ImageAdjustments& adjustments) override;
    QString AddImageWithSettings(ImageOps& sourceBackend, const ImageInfo& record) override;

    // ---- Duplicating (ImageDuplicating.cpp), faces (ImageFaces.cpp), Qt images (QtImageReaders.cpp)
    QString DuplicateImage(const QString& imageId, bool copyDetails) override;
    void SetImageFaces(const QString& imageId, const std::vector<ImageFace>& faces) override;
    QImage GetThumbnailImage(const QString& imageId, bool oriented) override;
    QImage GetLargestImage(const QString& imageId, bool oriented) override;
    QImage GetOriginalImage(const QString& imageId, bool oriented) override;
    QImage GetScaledOriginalImage(const QString& imageId, double scale, bool oriented) override;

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
    ImageCache& GetImageCache() { return m_workingBitmaps; }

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
    // A stored image path as found on disk (itself, or its name in the
    // image folders); empty when not found.
    QString LocateStoredImageFile(const QString& storedPath);

protected:
    // One unit of the batched match write (at most kMatchBatchSize images);
    // true while more remains.
    virtual bool FlushMatchChanges();
    // Writes the pending edits of one image; true while more remain.
    virtual bool FlushDeferredImageEdits();
    // The job's MonitorMismatched setting (set when a job is made or opened).
    bool m_monitorMismatched;

    // The job's auxiliary store opened for one piece of work; none when the
    // job has none. The back-end that binds the store provides it.
    virtual std::unique_ptr<AuxiliaryStore> OpenImageAuxiliary(bool writable) = 0;
    // The job's image search folders, in order.
    virtual QStringList ImageSearchFolders() = 0;

private:
    QStringList ImageDetailColumnKeys(DetailsFields& fields);
    void LoadTypeRecords(int imageType);
    ImageInfo LoadOneRecord(const QString& imageId);

    // Matching helpers.
    MatchCache& LoadMatchCache();
    MatchInfo& MatchRecord(const QString& imageId);
    void WriteMatch(const QString& imageId, const MatchInfo& match);
    void MatchImage(const QString& imageId, int kind, const QString& objectId, const QString& text);
    void MatchAt(int position, int kind, const QString& objectId, const QString& text);
    QString MatchedObjectOf(const QString& imageId, int kind);
    const IdList& SortedObjectImages(int kind, const QString& objectId);
    IdList MatchedImagesOf(int kind, const QString& objectId);
    // Writes everything queued; what fails is reported once and dropped.
    void WriteAllMatchChanges();
    void WriteAllImageEdits();
    void NoteImageAdded(const QString& imageId);

    // Shifting helpers: the carried match is (kind, object id, text).
    struct CarriedMatch {
        int Kind = ObjectKindNone;
        QString ObjectKey;
        QString Miscellaneous;
    };
    bool ShiftDown(long long start, CarriedMatch carried);
    bool ShiftUp(long long boundary, CarriedMatch carried);
    long long SequenceIndexOf(const QString& imageId);
    bool ShiftDownAt(long long index);
    bool ShiftUpBefore(long long index);
    bool CanShiftDownAt(long long index);
    long long WalkBack(long long index);
    long long WalkForward(long long index);

    PoseSet JobPoses(int kind, const QByteArray& query);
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
    PendingImageEdit& PendingEdit(const QString& imageId);
    void NoteFolderImageRow(const QString& folderId, const QString& imageId);

    // Duplicating: what the duplicate takes over besides its rows.
    void CopyDuplicateDetails(const QString& sourceId, const QString& imageId);
    void CopyDuplicateLinks(const QString& sourceId, const QString& imageId);
    // Qt images: a blob of ImageBitmaps (empty for none); the record's turn.
    QByteArray ReadImageBitmapsColumn(const QString& imageId, const char* query);
    QImage OrientAsRecord(const QString& imageId, const QImage& image, int direction);

    ImageStoreState m_images;
    ImageCache m_workingBitmaps;
    ChromaKeyProvider m_chromaKeyProvider;
};
