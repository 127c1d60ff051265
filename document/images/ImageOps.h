#pragma once
// Job back-end operations of the image store: the job's images listed by
// type and number, their cached records and what each holds, look-ups by
// key, global id and name, the bitmaps (thumbnail, draft copy, original,
// file) and the working bitmap, sizes and draft sizes, matches, views and
// poses, edit settings and adding images. Images are named by their
// reference, the ImageID as decimal text. The family hands out its three
// parts (records, matching, edits), each with an interface of its own, and
// answers the rest itself.
#include "base/TextUtils.h"
#include "document/ObjectRef.h"
#include "document/images/auxiliary/AuxiliaryState.h"
#include "document/images/ImageRecord.h"
#include "document/images/ObjectCaches.h"
#include "document/model/StoreTypes.h"
#include "platform/Variant.h"

#include <QImage>
#include <QList>
#include <QSize>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>

// The match of one image: what it shows (ObjectKind: none, a folder, a
// subject, a family or a free text) and its flags.
struct MatchInfo {
    enum : int { IsLocked = 0x1, IsPrimary = 0x8000 };
    // The image whose position the match reports; empty once cleared.
    QString SequenceKey;
    int Kind = ObjectKindNone;
    QString ObjectKey;     // the folder, subject or family id; empty otherwise
    QString Miscellaneous; // the free text; stored only for that kind
    int Flags = 0;

    bool IsMatched() const { return Kind != ObjectKindNone; }
    bool IsLockedMatch() const { return (Flags & IsLocked) != 0; }
    bool IsPrimaryMatch() const { return (Flags & IsPrimary) != 0; }
};

// The view sets of the job: code (any case) to view key (ImageViewID text).
using ImageViewSetMap = std::map<QString, QString, CaseInsensitiveLess>;

// What AddImage makes a new image from.
struct NewImageSource {
    BitmapPtr Bitmap;     // may be null
    QString PathFileName; // the image's file, may be empty
    QString MaskFileName; // may be empty
    QString Key;          // empty: a generated key
    CreationStamp Stamp;  // absent: stamped now
};

// AddImage flags.
enum AddImageFlag : int {
    AddImageKeepsFile = 0x1,      // no original stored; the record keeps the adjustments
    AddImageThumbnailFlags = 0x6, // handed to MakeThumbnail
};

// The position of AddImage that appends.
constexpr int kAddImageAtEnd = -1;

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

class ImageOps;

// The record part of the image operations: the job's images listed by type
// and number, their records, look-ups, bitmap storage and the working
// bitmap.
class ImageRecordOps {
public:
    virtual ~ImageRecordOps() = default;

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

    // ---- Bitmap storage --------------------------------------------------------------
    virtual BitmapPtr GetOriginalBitmap(const QString& imageId) = 0;
    // kImageBitmapUsable, kImageBitmapNoPicture, or the file error's HRESULT.
    virtual long CheckImageBitmap(const QString& imageId) = 0;
    virtual std::uint32_t GetThumbnailBudget(int imageType) = 0;
    virtual QString ResolveImageFile(const QString& imageId) = 0;
    virtual int GetDraftSize(int imageType) = 0;
    virtual void SetDraftSize(int imageType, int size) = 0;

    // ---- Working bitmap ----------------------------------------------------------------
    virtual BitmapPtr GetImageBitmap(const QString& imageId, int form) = 0;
    virtual BitmapPtr GetCachedImageBitmap(const QString& imageId, int form) = 0;
    virtual BitmapPtr RenderImage(const QString& imageId) = 0;
    // The rendered image decoded only as large as covering the size that
    // neededFor asks for the file's full size (a JPEG scales in the DCT);
    // the whole rendered image where a smaller decode cannot stand for it.
    virtual BitmapPtr RenderImageCovering(const QString& imageId, const std::function<QSize(QSize)>& neededFor) {
        return RenderImage(imageId);
    }
    virtual QSize GetImageSize(const QString& imageId, bool rendered) = 0;
    // The rendered image's size where the picture's header tells it without
    // decoding; invalid otherwise.
    virtual QSize PeekRenderedSize(const QString& /*imageId*/) { return QSize(); }
    // Installs (or, with an empty one, removes) the provider; empties the
    // working-bitmap cache.
    virtual void SetChromaKeyProvider(ChromaKeyProvider provider) = 0;
};

// The matching part of the image operations: the match of each image, the
// match sequence and shifting runs of matches along it, and the images of
// a folder, subject or family.
class ImageMatchOps {
public:
    virtual ~ImageMatchOps() = default;

    virtual bool GetMonitorMismatched() = 0;
    virtual void SetMonitorMismatched(bool flag) = 0;

    // ---- Matching -------------------------------------------------------------------
    // The cached match; an image not in the cache reads as unmatched.
    virtual MatchInfo GetMatchInfo(const QString& imageId) = 0;
    // The match sequence: the images of type -2 in number order.
    virtual IdList GetMatchImages() = 0;
    // 1-based positions in the match sequence; std::out_of_range outside it.
    virtual void UnmatchImageAt(int position) = 0;
    virtual void MatchFolderAt(int position, const QString& folderId) = 0;
    virtual void MatchSubjectAt(int position, const QString& subjectId) = 0;
    virtual void MatchFamilyAt(int position, const QString& familyId) = 0;
    virtual void MatchMiscellaneousAt(int position, const QString& text) = 0;
    virtual bool HasMatchSequenceKey(const QString& imageId) = 0;
    virtual bool IsMatched(const QString& imageId) = 0;
    virtual bool IsMatchedWithFolder(const QString& imageId) = 0;
    virtual bool IsMatchedWithSubject(const QString& imageId) = 0;
    virtual bool IsMatchedWithFamily(const QString& imageId) = 0;
    virtual bool IsMatchedWithMiscellaneous(const QString& imageId) = 0;
    virtual bool IsMatchLocked(const QString& imageId) = 0;
    virtual bool IsMatchPrimary(const QString& imageId) = 0;
    virtual int GetMatchSequenceNumber(const QString& imageId) = 0;
    virtual QString GetMatchSequenceKey(const QString& imageId) = 0;
    // The matched object's id; CMyException E_FAIL for a match of another kind.
    virtual QString GetMatchedFolder(const QString& imageId) = 0;
    virtual QString GetMatchedSubject(const QString& imageId) = 0;
    virtual QString GetMatchedFamily(const QString& imageId) = 0;
    virtual void SetMatchMiscellaneousText(const QString& imageId, const QString& text) = 0;
    virtual QString GetMatchMiscellaneous(const QString& imageId) = 0;
    virtual void MatchWithFolder(const QString& imageId, const QString& folderId) = 0;
    virtual void MatchWithSubject(const QString& imageId, const QString& subjectId) = 0;
    virtual void MatchWithFamily(const QString& imageId, const QString& familyId) = 0;
    virtual void MatchWithMiscellaneous(const QString& imageId, const QString& text) = 0;
    virtual void ClearMatchSequenceKey(const QString& imageId) = 0;
    virtual void Unmatch(const QString& imageId) = 0;
    virtual void UnmatchAll() = 0;
    virtual void SetMatchLocked(const QString& imageId, bool locked) = 0;
    virtual void SetMatchPrimary(const QString& imageId, bool primary) = 0;
    // Shifting runs of matches along the match sequence.
    virtual bool CanShiftMatchesUp(const QString& imageId) = 0;
    virtual bool CanShiftFollowingMatchesUp(const QString& imageId) = 0;
    virtual bool CanShiftMatchesDown(const QString& imageId) = 0;
    virtual bool CanShiftPrecedingMatchesDown(const QString& imageId) = 0;
    virtual bool ShiftMatchesUp(const QString& imageId) = 0;
    virtual bool ShiftFollowingMatchesUp(const QString& imageId) = 0;
    virtual bool ShiftMatchesDown(const QString& imageId) = 0;
    virtual bool ShiftPrecedingMatchesDown(const QString& imageId) = 0;
    // Images of an object, sorted by number.
    virtual bool IsInMatchSequence(const QString& imageId) = 0;
    virtual QString GetMatchImageKey(const QString& imageId) = 0;
    virtual bool SubjectHasMatchedImages(const QString& subjectId) = 0;
    virtual IdList GetSubjectMatchedImages(const QString& subjectId) = 0;
    virtual bool FamilyHasMatchedImages(const QString& familyId) = 0;
    virtual IdList GetFamilyMatchedImages(const QString& familyId) = 0;
    virtual bool FolderHasMatchedImages(const QString& folderId) = 0;
    virtual IdList GetFolderMatchedImages(const QString& folderId) = 0;
    // A removed folder, subject or family: its images read unmatched, in the
    // cache and (through the cascade) in the database.
    virtual void ForgetMatchedObject(int kind, const QString& objectId) = 0;
};

// The edit part of the image operations: view sets, crops, poses and
// folder images, edit settings, adding and duplicating images, faces and
// the Qt images.
class ImageEditOps {
public:
    virtual ~ImageEditOps() = default;

    // ---- View sets, crops, poses and folder images ----------------------------------
    virtual ImageViewSetMap GetImageViewSets() = 0;
    virtual QString AddImageViewSet(const QString& code) = 0;
    virtual ImageCropScale GetImageViewCropScale(const QString& imageId, const QString& viewKey) = 0;
    virtual ImageCropScale GetImageCropScale(const QString& imageId, const QString& viewKey) = 0;
    virtual PoseSet GetImagePoses(const QString& imageId) = 0;
    virtual PoseSet GetJobSubjectPoses() = 0;
    virtual PoseSet GetJobFamilyPoses() = 0;
    virtual PoseSet GetJobFolderPoses() = 0;
    virtual QString GetImageFolder(const QString& imageId) = 0;
    // The images linked to the folder (empty id: those linked to none).
    virtual IdList GetFolderLinkedImages(const QString& folderId) = 0;
    virtual QString GetFolderOwnImage(const QString& folderId) = 0;
    virtual bool HasFolderOwnImage(const QString& folderId) = 0;
    virtual QString GetImageOwnFolder(const QString& imageId) = 0;
    virtual bool IsFolderOwnImage(const QString& imageId) = 0;

    // ---- Edit settings (written later by the deferred-write flush) ------------------
    virtual void SetImageCropScale(const QString& imageId, const ImageCropScale& value, const QString& viewKey) = 0;
    virtual void AdjustImagesCropScale(const IdList& imageIds, const ImageCropScale& change) = 0;
    virtual void SetImageView(const QString& imageId, const QString& viewKey, const ImageCropScale& value) = 0;
    virtual void AdjustImagesView(const IdList& imageIds, const QString& viewKey, const ImageCropScale& change) = 0;
    virtual void SetImageColorCorrection(const QString& imageId, const ImageColorCorrection& value) = 0;
    virtual void AdjustImagesColorCorrection(const IdList& imageIds, const ImageColorCorrection& change) = 0;
    virtual void SetImageChromaKey(const QString& imageId, const ImageCacheParams& value) = 0;
    virtual void SetImagesChromaKey(const IdList& imageIds, const ImageCacheParams& value) = 0;
    // Tenths of a degree; a result of 900 or more either way is refused.
    virtual void RotateImage(const QString& imageId, int change) = 0;
    virtual void RotateImages(const IdList& imageIds, int change) = 0;
    virtual void SetImageMarks(const QString& imageId, const ImageMarks& marks) = 0;

    // ---- Adding images ----------------------------------------------------------------
    // At the 0-based position of the type's list (kAddImageAtEnd: appended);
    // the new image's reference.
    virtual QString AddImage(int imageType, int position, const NewImageSource& source, int flags,
                             const ImageAdjustments& adjustments) = 0;
    // A copy of another back-end's image under the record's Number.
    virtual QString AddImageWithSettings(ImageOps& sourceBackend, const ImageInfo& record) = 0;

    // ---- Duplicating, faces and Qt images --------------------------------------------
    // A copy right after the source in its type's numbering (copyDetails: with
    // its detail values and extras); empty when the database part failed.
    virtual QString DuplicateImage(const QString& imageId, bool copyDetails) = 0;
    // Replaces the image's faces; a failure rolls back and is rethrown.
    virtual void SetImageFaces(const QString& imageId, const std::vector<ImageFace>& faces) = 0;
    // Qt images of the picture; oriented: turned to the image's orientation,
    // else as taken. Null when there is none or it cannot be read.
    virtual QImage GetThumbnailImage(const QString& imageId, bool oriented) = 0;
    virtual QImage GetLargestImage(const QString& imageId, bool oriented) = 0;
    virtual QImage GetOriginalImage(const QString& imageId, bool oriented) = 0;
    virtual QImage GetScaledOriginalImage(const QString& imageId, double scale, bool oriented) = 0;
};

// The image family: its three parts, and what the image store does itself.
class ImageOps {
public:
    virtual ~ImageOps() = default;

    virtual ImageRecordOps& Records() = 0;
    virtual ImageMatchOps& Matching() = 0;
    virtual ImageEditOps& Edits() = 0;

    virtual int GetDefaultImageType() = 0;
    // The type's auxiliary ladder.
    virtual ImageSizes GetImageSizes(int imageType) = 0;

    // ---- Status flags and preferences -------------------------------------------------
    virtual bool IsImageDuplicate(const QString& imageId) = 0;
    // 1 <= number <= the count of the type's images.
    virtual bool IsValidImageNumber(int number, int imageType) = 0;
    virtual bool HasNoPicture(const QString& imageId) = 0;
    virtual bool HasAlphaThumbnail(const QString& imageId) = 0;
    virtual bool IsImageOff(const QString& imageId) = 0;
    virtual void SetImageOff(const QString& imageId, bool off) = 0;
    virtual bool IsImageTagged(const QString& imageId) = 0;
    virtual void SetImageTagged(const QString& imageId, bool tagged) = 0;
    virtual bool IsImageInLab(const QString& imageId) = 0;
    virtual void SetImageInLab(const QString& imageId, bool inLab) = 0;
    virtual bool IsImagePreference0(const QString& imageId) = 0;
    virtual void SetImagePreference0(const QString& imageId) = 0;
    virtual bool IsImagePreference1(const QString& imageId) = 0;
    virtual void SetImagePreference1(const QString& imageId) = 0;
    virtual bool IsImagePreference2(const QString& imageId) = 0;
    virtual void SetImagePreference2(const QString& imageId) = 0;
    virtual bool IsImagePreference3(const QString& imageId) = 0;
    virtual void SetImagePreference3(const QString& imageId) = 0;
    virtual bool HasImageFile(const QString& imageId) = 0;

    // ---- Mask, background, folder and pose links ----------------------------------------
    virtual void SetImagePose(const QString& imageId, const QString& pose) = 0;
    virtual void RemoveImagePoses(const QString& imageId) = 0;
    // Makes the image the primary one of its matched object.
    virtual void SetPrimaryImage(const QString& imageId) = 0;
    virtual bool IsImageMaskOn(const QString& imageId) = 0;
    virtual void SetImageMaskOn(const QString& imageId, bool on) = 0;
    // An empty mask id clears the link.
    virtual void SetImageMask(const QString& imageId, const QString& maskId) = 0;
    virtual void ClearImageMask(const QString& imageId) = 0;
    virtual bool IsImageBackgroundOn(const QString& imageId) = 0;
    virtual void SetImageBackgroundOn(const QString& imageId, bool on) = 0;
    virtual void SetImageBackground(const QString& imageId, const QString& backgroundId) = 0;
    virtual void ClearImageBackground(const QString& imageId) = 0;
    // An empty folder id takes the image out of its folder.
    virtual void SetImageFolder(const QString& imageId, const QString& folderId) = 0;
    virtual bool IsImageInFolder(const QString& imageId) = 0;
    // An empty image id leaves the folder without an own image.
    virtual void SetFolderOwnImage(const QString& folderId, const QString& imageId) = 0;

    // ---- Deleting images ------------------------------------------------------------------
    virtual void DeleteImagesWithoutThumbnail() = 0;
    // Deletes an image that has a picture and no match; true when it did.
    virtual bool DeleteImageIfUnmatched(const QString& imageId) = 0;

    // ---- Details, extras and the retouch log ------------------------------------------------
    virtual void RecordImageRetouch(const QString& imageId) = 0;
    virtual bool HasImageRetouches(const QString& imageId) = 0;
    // Replaces every detail value of the image (fields without a value are
    // cleared).
    virtual void SetImageDetails(const QString& imageId, const DetailsValues& values) = 0;
    // fieldName: the field's name (or key); a name that is no image field is
    // ignored.
    virtual void SetImageDetail(const QString& imageId, const QString& fieldName, const VARIANT& value) = 0;
    // The image's named extras become exactly these (values keyed by name).
    virtual void SetImageExtras(const QString& imageId, const DetailsFields& fields, const DetailsValues& values) = 0;

    // ---- File, key, view sets and removal ----------------------------------------------------
    virtual QString NewImageKey(const QString& imageId) = 0;
    virtual void RemoveImages(const IdList& imageIds) = 0;
    virtual void RemoveImage(const QString& imageId) = 0;
    // Without a mask file name the mask row stays as it is; an empty one is
    // stored as no mask file.
    virtual void SetImageFile(const QString& imageId, const QString& pathFileName,
                              const std::optional<QString>& maskFileName) = 0;
    virtual void RenameImageViewSet(const QString& viewKey, const QString& code) = 0;
    virtual void RemoveImageViewSet(const QString& viewKey) = 0;

    // ---- Replacing an image's picture -------------------------------------------------------
    // New bitmaps for the image (thumbnail only when it has a file); none: nothing.
    virtual void ReplaceImageBitmap(const QString& imageId, const BitmapPtr& bitmap) = 0;
    // A new picture and file for the image at the 0-based position of the
    // type's list, keeping its number, matches and settings; its reference.
    virtual QString ReplaceImage(int imageType, int position, const NewImageSource& source, int flags,
                                 const ImageAdjustments& adjustments) = 0;
    // The stored thumbnail made again from the image's file.
    virtual bool RefreshImageThumbnail(const QString& imageId) = 0;
    // Switches the image to the newest PNG or JPEG beside its file (with
    // the same base name), when that is newer than the file itself.
    virtual bool ReloadNewestImageFile(const QString& imageId) = 0;
    // Turns the picture by quarter turns (negative: the other way).
    virtual void TurnImage(const QString& imageId, int quarterTurns) = 0;
};
