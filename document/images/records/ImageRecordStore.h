#pragma once
// ImageRecordStore: the first layer of the image store: the job's images
// listed by type, their records loaded and cached, look-ups and record
// accessors, bitmap storage (job database, auxiliary ladder, files) and the
// working bitmap, over its own caches (ImageRecordState). The layers above it
// (matching, edits, the rest) read its caches; ImageStore is the top.
#include "document/images/auxiliary/AuxiliaryStore.h"
#include "document/images/ImageCache.h"
#include "document/images/ImageOps.h"
#include "document/images/ImageStoreHost.h"
#include "document/images/records/HeaderSizes.h"
#include "document/images/records/ImageRecordState.h"
#include "document/sql/SqlStore.h"

#include <QByteArray>

#include <memory>
#include <utility>

class ImageRecordStore : public ImageOps, protected SqlStore {
public:
    ImageRecordStore(StoreContext& context, ImageStoreHost& host);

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
    // The source form's size from the picture's header (SourceSize.cpp);
    // invalid when only decoding it can tell.
    QSize PeekSourceSize(const QString& imageId);
    void SetChromaKeyProvider(ChromaKeyProvider provider) override;
    // The provider's settings for the image, else the defaults.
    ImageCacheParams GetDefaultChromaKey(const QString& imageId);
    // Every working bitmap drops its processed forms.
    void ReleaseWorkingBitmaps() { m_workingBitmaps.ReleaseAllProcessed(); }
    const ImageCache& WorkingBitmaps() const { return m_workingBitmaps; }
    ImageCache& GetImageCache() { return m_workingBitmaps; }

protected:
    // The job's auxiliary store opened for one piece of work; none when the
    // job has none. The back-end that binds the store provides it.
    std::unique_ptr<AuxiliaryStore> OpenImageAuxiliary(bool writable) { return m_host.OpenImageAuxiliary(writable); }
    // The job's image search folders, in order.
    QStringList ImageSearchFolders() { return m_host.ImageSearchFolders(); }

    ImageStoreHost& m_host;

    QStringList ImageDetailColumnKeys(DetailsFields& fields);
    void LoadTypeRecords(int imageType);
    ImageInfo LoadOneRecord(const QString& imageId);

    ImageRecordState m_recordState;
    ImageCache m_workingBitmaps;
    HeaderSizes m_headerSizes;
    ChromaKeyProvider m_chromaKeyProvider;
};
