#pragma once
// Job back-end operations of the image store: the job's images listed by
// type and number, their cached records and what each holds, look-ups by
// key, global id and name, the bitmaps (thumbnail, draft copy, original,
// file) and the working bitmap, sizes and draft sizes, matches and poses. Images are named by their reference, the
// ImageID as decimal text.
#include "document/images/AuxiliaryState.h"
#include "document/images/ImageRecord.h"
#include "document/images/ObjectCaches.h"
#include "document/sql/StoreTypes.h"
#include "platform/Variant.h"

#include <QList>
#include <QSize>

#include <functional>
#include <memory>
#include <utility>

// The match of one image from the job's image-match cache.
struct ImageMatchInfo {
    enum : int { IsLocked = 0x1, IsPrimary = 0x8000 };
    bool Matched = false; // the match names an object
    int Flags = 0;
};

// An image type's auxiliary ladder: (Size in KiB, Quality) in increasing Size.
using ImageSizes = QList<AuxiliaryImageSize>;

// The names of an image's file and of its mask file.
struct ImageFileNames {
    QString Image;
    QString Mask;
};

// The forms of the working bitmap.
enum class ImageBitmapForm : int {
    Source = 0,         // as fetched
    Processed = 1,      // rotation, colour correction
    Keyed = 2,          // chroma-keyed, else the processed form
    ProcessedAgain = 3, // as Processed
    KeyedAgain = 4,     // as Keyed
};

// What CheckImageBitmap answers besides the file errors.
constexpr long kImageBitmapUsable = 0;
constexpr long kImageBitmapNoPicture = 1;

// Gives the chroma-key settings to use for an image whose own key is off.
using ChromaKeyProvider = std::function<ImageCacheParams(const QString& reference)>;

class ImageOps {
public:
    virtual ~ImageOps() = default;

    virtual bool GetMonitorMismatched() = 0;
    virtual void SetMonitorMismatched(bool flag) = 0;
    virtual int GetDefaultImageType() = 0;

    // ---- Records and lists ---------------------------------------------------
    // The type's list in number order (ties by ImageID), loaded when stale.
    virtual const KeyIndex& GetImageIdsByType(int imageType) = 0;
    // The cached record, loaded on first use; a reference without a row gives
    // the defaults.
    virtual const ImageInfo& GetImageInfo(const QString& imageId) = 0;

    // ---- Look-ups ------------------------------------------------------------------
    virtual bool IsImage(const QString& imageId) = 0;
    virtual QString FindImageKey(const QString& userKey) = 0;
    virtual QString FindImageKeyInAnyJob(const QString& userKey) = 0;
    virtual QString FindImageByGID(const QByteArray& gid) = 0;
    virtual IdList FindImagesByName(const QString& name, int imageType) = 0;
    virtual int GetImageJobId(const QString& imageId) = 0;
    virtual int GetImageType(const QString& imageId) = 0;
    virtual QString GetImageMask(const QString& imageId) = 0;
    virtual QString GetImageBackground(const QString& imageId) = 0;
    virtual int GetImageCount(int imageType) = 0;
    virtual IdList GetImageKeys(int imageType) = 0;
    virtual IdList GetAllImageKeys() = 0;
    virtual int GetImageNumber(const QString& imageId) = 0;
    // Throws std::out_of_range outside 1..count.
    virtual QString GetImageByNumber(int number, int imageType) = 0;

    // ---- Record accessors ------------------------------------------------------------
    virtual ImageInfo GetImageRecord(const QString& imageId) = 0;
    virtual QByteArray GetImageGID(const QString& imageId) = 0;
    virtual QString GetImageUserKey(const QString& imageId) = 0;
    virtual QString GetImagePathFileName(const QString& imageId) = 0;
    virtual ImageFileNames GetImageFileName(const QString& imageId, bool withExtension) = 0;
    virtual ImageAdjustments GetImageAdjustments(const QString& imageId) = 0;
    virtual ImageColorCorrection GetImageColorCorrection(const QString& imageId) = 0;
    virtual ImageCacheParams GetImageChromaKey(const QString& imageId) = 0;
    virtual int GetImageRotation(const QString& imageId) = 0;
    virtual ImageMarks GetImageMarks(const QString& imageId) = 0;
    // The faces; facesUnknown is set when they were never set.
    virtual ImageFaceList GetImageFaces(const QString& imageId, bool& facesUnknown) = 0;
    virtual DetailsValues GetImageDetails(const QString& imageId) = 0;
    virtual VARIANT GetImageDetail(const QString& imageId, const QString& fieldName) = 0;
    virtual DetailsValues GetImageExtras(const QString& imageId) = 0;
    virtual QString GetImageDisplayName(const QString& imageId) = 0;

    // ---- Bitmap storage --------------------------------------------------------------
    virtual BitmapPtr GetOriginalBitmap(const QString& imageId) = 0;
    // kImageBitmapUsable, kImageBitmapNoPicture, or the file error's HRESULT.
    virtual long CheckImageBitmap(const QString& imageId) = 0;
    virtual std::uint32_t GetThumbnailBudget(int imageType) = 0;
    virtual QString ResolveImageFile(const QString& imageId) = 0;
    virtual ImageSizes GetImageSizes(int imageType) = 0;
    virtual int GetDraftSize(int imageType) = 0;
    virtual void SetDraftSize(int imageType, int size) = 0;

    // ---- Working bitmap ----------------------------------------------------------------
    virtual BitmapPtr GetImageBitmap(const QString& imageId, int form) = 0;
    virtual BitmapPtr GetCachedImageBitmap(const QString& imageId, int form) = 0;
    virtual BitmapPtr RenderImage(const QString& imageId) = 0;
    virtual QSize GetImageSize(const QString& imageId, bool rendered) = 0;
    // Installs (or, with an empty one, removes) the provider; empties the
    // working-bitmap cache.
    virtual void SetChromaKeyProvider(ChromaKeyProvider provider) = 0;

    virtual ImageMatchInfo GetMatchInfo(const QString& imageId) = 0;
    virtual IdList GetFolderMatchedImages(const QString& folderId) = 0;
    virtual IdList GetSubjectMatchedImages(const QString& subjectId) = 0;
    virtual IdList GetFamilyMatchedImages(const QString& familyId) = 0;
    virtual PoseSet GetImagePoses(const QString& imageId) = 0;
};
