#pragma once
// ImageRecords: the image store's record part: the job's images listed by
// type, their records loaded and cached, look-ups and record accessors,
// bitmap storage (job database, auxiliary ladder, files) and the working
// bitmap, over its own caches (ImageRecordState). ImageStore owns it and
// hands it out as the family's record operations (ImageRecordOps); the
// other parts are given it and keep its caches in step with what they write
// through its operations.
#include "document/images/auxiliary/AuxiliaryStore.h"
#include "document/images/ImageCache.h"
#include "document/images/ImageOps.h"
#include "document/images/ImageStoreHost.h"
#include "document/images/records/HeaderSizes.h"
#include "document/images/records/ImageRecordState.h"
#include "document/sql/SqlStore.h"

#include <QByteArray>

#include <memory>
#include <optional>
#include <utility>

class ImageRecords : public ImageRecordOps, protected SqlStore {
public:
    ImageRecords(StoreContext& context, ImageStoreHost& host);

    // ---- Records and lists (ImageRecordLoader.cpp) -----------------------------
    const KeyIndex& GetImageIdsByType(int imageType) override;
    const ImageInfo& GetImageInfo(const QString& imageId) override;

    // ---- Look-ups (ImageLookups.cpp) ------------------------------------------------
    bool IsImage(const QString& imageId) override;
    QString FindImageKey(const QString& userKey) override;
    QString FindImageKeyInAnyJob(const QString& userKey) override;
    int GetImageJobId(const QString& imageId) override;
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

    // ---- Bitmap storage (ImageBitmaps.cpp) ----------------------------------------
    BitmapPtr GetOriginalBitmap(const QString& imageId) override;
    long CheckImageBitmap(const QString& imageId) override;
    std::uint32_t GetThumbnailBudget(int imageType) override;
    QString ResolveImageFile(const QString& imageId) override;
    int GetDraftSize(int imageType) override;
    void SetDraftSize(int imageType, int size) override;

    // The thumbnail (original false: draft copy, stored thumbnail or the file
    // at the thumbnail budget) or the original; null when there is none.
    BitmapPtr FetchImageBitmap(const QString& imageId, bool original);
    // The stored thumbnail's bytes (none when the image has none), read with
    // those of the next images of its type list that are not cached yet.
    std::optional<QByteArray> ReadStoredThumbnail(const QString& imageId, int imageType);
    // The largest draft copy in the image auxiliary store within the type's
    // draft size; none when the type keeps no drafts or there is none.
    std::optional<QByteArray> ReadDraftCopy(const QString& imageId, int imageType);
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
    // The picture's file decoded only as large as covering neededFor's
    // size, with the record's adjustments; null when it has a mask file of
    // its own size, so only the whole picture will do.
    BitmapPtr LoadImageFileCovering(const QString& imageId, const std::function<QSize(QSize)>& neededFor);
    // The image's file and mask file as found on disk (empty when not found).
    std::pair<QString, QString> ResolveImageFiles(const QString& imageId);
    // A stored image path as found on disk (itself, or its name in the
    // image folders); empty when not found.
    QString LocateStoredImageFile(const QString& storedPath);

    // ---- Working bitmap (WorkingBitmap.cpp) --------------------------------------------
    BitmapPtr GetImageBitmap(const QString& imageId, int form) override;
    BitmapPtr GetCachedImageBitmap(const QString& imageId, int form) override;
    BitmapPtr RenderImage(const QString& imageId) override;
    BitmapPtr RenderImageCovering(const QString& imageId, const std::function<QSize(QSize)>& neededFor) override;
    QSize GetImageSize(const QString& imageId, bool rendered) override;
    // The source form's size from the picture's header (SourceSize.cpp);
    // invalid when only decoding it can tell.
    QSize PeekSourceSize(const QString& imageId);
    // The rendered image's size from the file's header and the quarter
    // turns; invalid for a picture without a file or with a free rotation.
    QSize PeekRenderedSize(const QString& imageId) override;
    void SetChromaKeyProvider(ChromaKeyProvider provider) override;
    // The provider's settings for the image, else the defaults.
    ImageCacheParams GetDefaultChromaKey(const QString& imageId);
    // Every working bitmap drops its processed forms.
    void ReleaseWorkingBitmaps() { m_workingBitmaps.ReleaseAllProcessed(); }
    const ImageCache& WorkingBitmaps() const { return m_workingBitmaps; }
    ImageCache& GetImageCache() { return m_workingBitmaps; }

    // ---- The caches in step with what the other parts write (CachedRecordWrites.cpp) ----
    // A deleted image leaves its type's list, its record and its look-ups.
    void ForgetImage(const QString& imageId, int imageType);
    // The record is read again on its next use.
    void DropRecord(const QString& imageId);
    // Stored thumbnails were written: those read ahead are stale.
    void DropThumbnailsAhead();
    // A new image of the type: its type look-up, and with it the type's
    // references unless only the type is known yet.
    void NoteImageType(const QString& imageId, int imageType, bool withReferences);
    // Inserts the image into the type's list at the 0-based position (or
    // right after another image); a stale list is read again instead.
    void InsertIntoTypeList(int imageType, int position, const QString& imageId);
    void InsertIntoTypeListAfter(int imageType, const QString& previousId, const QString& imageId);
    // The type's list is read again on its next use.
    void MarkTypeListStale(int imageType);
    void CacheRecord(const QString& imageId, const ImageInfo& info);
    void CacheMask(const QString& imageId, const QString& maskId);
    void CacheBackground(const QString& imageId, const QString& backgroundId);
    // What was written of a cached record (the record must be cached).
    void SetCachedFlags(const QString& imageId, std::uint32_t flags);
    void SetCachedDetail(const QString& imageId, const QString& fieldKey, const VARIANT& value);
    void SetCachedDetails(const QString& imageId, const DetailsValues& values);
    void SetCachedExtras(const QString& imageId, const DetailsFields& fields, const DetailsValues& values);
    void SetCachedImageFile(const QString& imageId, const QString& pathFileName);
    void SetCachedMaskFile(const QString& imageId, const QString& maskFileName);
    // A new picture: no faces found yet, the given adjustments.
    void SetCachedNewPicture(const QString& imageId, const ImageAdjustments& adjustments);
    // What was written of a record, cached or not (an uncached record starts
    // from the defaults).
    void SetCachedCrop(const QString& imageId, const ImageCropScale& value);
    void SetCachedViewCrop(const QString& imageId, const QString& viewKey, const ImageCropScale& value);
    void SetCachedColorCorrection(const QString& imageId, const ImageColorCorrection& value);
    void SetCachedChromaKey(const QString& imageId, const ImageCacheParams& value);
    void SetCachedRotation(const QString& imageId, int rotation);
    void SetCachedMarks(const QString& imageId, const ImageMarks& marks);
    // What was written of a record that is cached; nothing otherwise.
    void SetCachedKey(const QString& imageId, const QString& key);
    void SetCachedFaces(const QString& imageId, const std::vector<ImageFace>& faces);

    // ---- The host, for the other parts of the image store ----------------------
    // The job's auxiliary store opened for one piece of work; none when the
    // job has none. The back-end that binds the store provides it.
    std::unique_ptr<AuxiliaryStore> OpenImageAuxiliary(bool writable) { return m_host.OpenImageAuxiliary(writable); }
    // The job's image search folders, in order.
    QStringList ImageSearchFolders() { return m_host.ImageSearchFolders(); }
    // Empties the caches and the working bitmaps (the job-state reset).
    void Reset();

private:
    QStringList ImageDetailColumnKeys(DetailsFields& fields);
    void LoadTypeRecords(int imageType);
    ImageInfo LoadOneRecord(const QString& imageId);

    ImageStoreHost& m_host;
    ImageRecordState m_recordState;
    ImageCache m_workingBitmaps;
    HeaderSizes m_headerSizes;
    ChromaKeyProvider m_chromaKeyProvider;
};
