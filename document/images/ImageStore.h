#pragma once
// ImageStore: the image operations of the SQL back-end, the one class that
// implements ImageOps. It owns three parts, each over its own state: the
// records (ImageRecords: records, look-ups, bitmaps, the working bitmap),
// the matching (ImageMatching, given the records) and the edits
// (ImageEdits: views, poses, edit settings, adding, duplicating; given the
// records, the matching and this store). It hands the parts out as the
// family's record, matching and edit operations and does the rest itself:
// status flags, links, deletion, details and retouches, housekeeping and
// replacing an image's picture.
#include "document/images/edits/ImageEdits.h"
#include "document/images/matching/ImageMatching.h"
#include "document/images/records/ImageRecords.h"
#include "document/sql/SqlStore.h"

class ImageStore : public ImageOps, protected SqlStore {
public:
    ImageStore(StoreContext& context, ImageStoreHost& host);
    // Empties the image caches of the open job (part of the job-state reset).
    void ResetState();

    // ---- The parts, handed out as the family's record, matching and edit operations ----
    ImageRecords& Records() override { return m_records; }
    ImageMatching& Matching() override { return m_matching; }
    ImageEdits& Edits() override { return m_edits; }

    // ---- Image types and sizes -------------------------------------------------
    // Individual portraits.
    int GetDefaultImageType() override { return -1; }
    // The sizes the bound auxiliary store gives the type.
    ImageSizes GetImageSizes(int imageType) override { return m_host.BoundImageSizes(imageType); }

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
    // The record part's look-up that keeps the link (mask or background).
    using CacheLink = void (ImageRecords::*)(const QString& imageId, const QString& linkedId);
    void SetImageLink(const QString& imageId, CacheLink cache, const QByteArray& update, const QString& linkedId);
    // The working bitmap after new pixels: dropped while a draft size is set,
    // else made again from them.
    void RefreshWorkingBitmap(const QString& imageId, const BitmapPtr& bitmap);
    // A thumbnail of the image's type from a new picture, the record's
    // adjustments applied without sharpening.
    BitmapPtr ThumbnailOf(const QString& imageId, const BitmapPtr& bitmap);
};
