#pragma once
// ImageEdits: the image store's part for views, poses and folder images,
// edit settings with their deferred write, adding and duplicating images,
// faces and the Qt images. It is given the record and matching parts, whose
// caches it keeps in step with what it changes, and the image store itself
// for the status, link and detail operations a duplicate takes over;
// ImageStore owns it and hands it out as the family's edit operations
// (ImageEditOps).
#include "document/images/edits/ImageEditState.h"
#include "document/images/matching/ImageMatching.h"

class ImageEdits : public ImageEditOps, protected SqlStore {
public:
    // images: the image store that owns the parts (used only after construction).
    ImageEdits(StoreContext& context, ImageRecords& records, ImageMatching& matching, ImageOps& images)
        : SqlStore(context), m_records(records), m_matching(matching), m_images(images) {}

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
    int PendingImageEditCount() const { return static_cast<int>(m_editState.pendingEdits.size()); }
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

    // ---- Deferred writes (the core's write list runs them) --------------------
    // Writes the pending edits of one image; true while more remain.
    bool FlushDeferredImageEdits();
    void WriteAllImageEdits();

private:
    ImageRecords& m_records;
    ImageMatching& m_matching;
    ImageOps& m_images;
    // The edits waiting for the deferred write (this layer's state).
    ImageEditState m_editState;

    PendingImageEdit& PendingEdit(const QString& imageId);
    // Adding: the steps of AddImage.
    void TakeImageNumber(int imageType, const QString& atPosition);
    void InsertImageRows(int imageType, const NewImageSource& source, const CreationStamp& stamp,
                         const ImageAdjustments& adjustments, const QByteArray& thumbnailBlock,
                         const QByteArray& originalBlock);
    void ReadNewImageKeys(const QString& imageId, ImageInfo& info);
    // Duplicating: what the duplicate takes over besides its rows.
    void CopyDuplicateDetails(const QString& sourceId, const QString& imageId);
    void CopyDuplicateLinks(const QString& sourceId, const QString& imageId);
    // Qt images: a blob of ImageBitmaps (empty for none); the record's turn.
    QByteArray ReadImageBitmapsColumn(const QString& imageId, const char* query);
    QImage OrientAsRecord(const QString& imageId, const QImage& image, int direction);
};
