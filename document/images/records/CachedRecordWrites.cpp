// The record part's caches kept in step with what the image store and its
// other parts write to the job database.
#include "document/images/records/ImageRecords.h"

// Keeps the in-memory maps and type lists of m_recordState in step with changes to images, running
// no statement of its own. A type list is edited only while it is not stale; a stale one is left
// as it is. Setters that go through at() need the record in the cache already and throw
// std::out_of_range otherwise, while SetCachedKey and SetCachedFaces do nothing for an image that
// has no cached record.
void ImageRecords::ForgetImage(const QString& imageId, int imageType) {
    ImageTypeList& list = m_recordState.lists[imageType];
    if (!list.stale)
        list.index.Remove(imageId);
    m_recordState.records.erase(imageId);
    m_recordState.types.erase(imageId);
    // Looked up with find, so that forgetting an image does not leave an empty set for a type that
    // had none.
    const auto ofType = m_recordState.referencesOfType.find(imageType);
    if (ofType != m_recordState.referencesOfType.end())
        ofType->second.erase(imageId);
    m_recordState.masks.erase(imageId);
    m_recordState.backgrounds.erase(imageId);
}

void ImageRecords::DropRecord(const QString& imageId) {
    m_recordState.records.erase(imageId);
}

// ReadStoredThumbnail hands out these bytes without asking the database again, so they must go
// once the stored thumbnails they came from may have changed.
void ImageRecords::DropThumbnailsAhead() {
    m_recordState.thumbnailsAhead.clear();
}

// GetImageType answers from the types map before anything else, so a type noted here spares its
// statement. Without withReferences the set of images by type stays as it was.
void ImageRecords::NoteImageType(const QString& imageId, int imageType, bool withReferences) {
    m_recordState.types[imageId] = imageType;
    if (withReferences)
        m_recordState.referencesOfType[imageType].insert(imageId);
}

// The position counts from 0, while image numbers count from 1: inserting at 0 gives the image
// that GetImageNumber reports as 1.
void ImageRecords::InsertIntoTypeList(int imageType, int position, const QString& imageId) {
    ImageTypeList& list = m_recordState.lists[imageType];
    if (!list.stale)
        list.index.InsertAt(position, imageId);
}

// The new image goes directly behind previousId: if that one is at position 2, the new one gets
// position 3 and later images move up by one.
void ImageRecords::InsertIntoTypeListAfter(int imageType, const QString& previousId, const QString& imageId) {
    ImageTypeList& list = m_recordState.lists[imageType];
    if (!list.stale)
        list.index.InsertAt(list.index.PositionOf(previousId) + 1, imageId);
}

void ImageRecords::MarkTypeListStale(int imageType) {
    m_recordState.lists[imageType].stale = true;
}

void ImageRecords::CacheRecord(const QString& imageId, const ImageInfo& info) {
    m_recordState.records[imageId] = info;
}

// An empty maskId is worth caching too: GetImageMask takes any entry as the answer, so it then
// reports no mask without a read.
void ImageRecords::CacheMask(const QString& imageId, const QString& maskId) {
    m_recordState.masks[imageId] = maskId;
}

void ImageRecords::CacheBackground(const QString& imageId, const QString& backgroundId) {
    m_recordState.backgrounds[imageId] = backgroundId;
}

void ImageRecords::SetCachedFlags(const QString& imageId, std::uint32_t flags) {
    m_recordState.records.at(imageId).Flags = flags;
}

// The value is filed under the field's key, not its name; GetImageDetail turns a name into the key
// before it looks here.
void ImageRecords::SetCachedDetail(const QString& imageId, const QString& fieldKey, const VARIANT& value) {
    m_recordState.records.at(imageId).Details.SetAt(fieldKey, value);
}

void ImageRecords::SetCachedDetails(const QString& imageId, const DetailsValues& values) {
    m_recordState.records.at(imageId).Details = values;
}

// Fields and values are replaced together, so the cached values are not left beside the
// definitions of another set.
void ImageRecords::SetCachedExtras(const QString& imageId, const DetailsFields& fields, const DetailsValues& values) {
    ImageInfo& info = m_recordState.records.at(imageId);
    info.ExtraFields = fields;
    info.ExtraValues = values;
}

void ImageRecords::SetCachedImageFile(const QString& imageId, const QString& pathFileName) {
    m_recordState.records.at(imageId).PathFileName = pathFileName;
}

void ImageRecords::SetCachedMaskFile(const QString& imageId, const QString& maskFileName) {
    m_recordState.records.at(imageId).MaskFileName = maskFileName;
}

void ImageRecords::SetCachedNewPicture(const QString& imageId, const ImageAdjustments& adjustments) {
    ImageInfo& info = m_recordState.records.at(imageId);
    // Faces found in the former picture do not apply to the new one. The list becomes empty and
    // counts as known, so GetImageFaces reports no faces rather than unknown ones. A fresh list is
    // made, so holders of the old one keep it unchanged.
    info.Faces = std::make_shared<const std::vector<ImageFace>>();
    info.FacesUnknown = false;
    info.SetAdjustments(adjustments);
}

void ImageRecords::SetCachedCrop(const QString& imageId, const ImageCropScale& value) {
    m_recordState.records[imageId].Crop = value;
}

void ImageRecords::SetCachedViewCrop(const QString& imageId, const QString& viewKey, const ImageCropScale& value) {
    ImageInfo& record = m_recordState.records[imageId];
    // Copies of a record share the map of view crops, so it is copied, changed and swapped in
    // rather than edited in place. A record returned earlier by GetImageRecord thus keeps its own
    // crops. ViewCrops must not be null here.
    auto views = std::make_shared<std::map<QString, ImageCropScale>>(*record.ViewCrops);
    (*views)[viewKey] = value;
    record.ViewCrops = views;
}

void ImageRecords::SetCachedColorCorrection(const QString& imageId, const ImageColorCorrection& value) {
    m_recordState.records[imageId].ColorCorrection = value;
}

void ImageRecords::SetCachedChromaKey(const QString& imageId, const ImageCacheParams& value) {
    m_recordState.records[imageId].ChromaKey = value;
}

void ImageRecords::SetCachedRotation(const QString& imageId, int rotation) {
    m_recordState.records[imageId].Rotate = rotation;
}

void ImageRecords::SetCachedMarks(const QString& imageId, const ImageMarks& marks) {
    m_recordState.records[imageId].Marks = marks;
}

void ImageRecords::SetCachedKey(const QString& imageId, const QString& key) {
    const auto cached = m_recordState.records.find(imageId);
    if (cached != m_recordState.records.end())
        cached->second.Key = key;
}

void ImageRecords::SetCachedFaces(const QString& imageId, const std::vector<ImageFace>& faces) {
    const auto cached = m_recordState.records.find(imageId);
    if (cached != m_recordState.records.end()) {
        cached->second.Faces = std::make_shared<const std::vector<ImageFace>>(faces);
        // Even an empty list counts as a known result: the image was looked at and has no faces.
        cached->second.FacesUnknown = false;
    }
}
