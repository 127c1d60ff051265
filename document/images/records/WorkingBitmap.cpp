// The working bitmap (the thumbnail or draft copy with the image's colour
// correction, chroma key and rotation, cached per image) and the rendered
// image (the full original with every setting, made fresh on each call).
#include "base/errors/Exception.h"
#include "document/images/records/ImageRecords.h"

namespace {

// Rotation, keying and colour correction, as the working-bitmap cache makes
// its processed forms; null when a step of the imaging module failed.
BitmapPtr ProcessedForm(const BitmapPtr& source, const ImageColorCorrection& correction, const ImageCacheParams& chroma,
                        std::int32_t rotate) {
    // The key only has to match between Put and GetImage: the cache holds this one picture and is
    // gone when the call returns.
    const QString key = QStringLiteral("render");
    ImageCache once(1, 0);
    once.Put(key, source, correction, chroma, rotate);
    // False asks for the keyed form, so a render carries the chroma key as well as the rotation
    // and colour correction.
    return once.GetImage(key, false);
}

// Relies on Source being the lowest and KeyedAgain the highest enumerator; a form added outside
// them would be refused here.
void CheckForm(int form) {
    if (form < static_cast<int>(ImageBitmapForm::Source) || form > static_cast<int>(ImageBitmapForm::KeyedAgain))
        throw CMyException(E_UNEXPECTED, "E_UNEXPECTED", __FILE__, __LINE__);
}

} // namespace

ImageCacheParams ImageRecords::GetDefaultChromaKey(const QString& imageId) {
    return m_chromaKeyProvider ? m_chromaKeyProvider(imageId) : ImageCacheParams();
}

void ImageRecords::SetChromaKeyProvider(ChromaKeyProvider provider) {
    m_chromaKeyProvider = std::move(provider);
    // Entries are made with the chroma settings given to Put, so those from the previous provider
    // would go on showing its key.
    m_workingBitmaps.RemoveAll();
}

BitmapPtr ImageRecords::GetCachedImageBitmap(const QString& imageId, int form) {
    // Tested before the form, so an image without a picture gives null even for a form out of
    // range.
    if (GetImageInfo(imageId).HasNoPicture())
        return nullptr;
    CheckForm(form);
    switch (static_cast<ImageBitmapForm>(form)) {
    case ImageBitmapForm::Source:
        return m_workingBitmaps.GetSource(imageId);
    case ImageBitmapForm::Processed:
    case ImageBitmapForm::ProcessedAgain:
        return m_workingBitmaps.GetImage(imageId, true);
    default:
        return m_workingBitmaps.GetImage(imageId, false);
    }
}

BitmapPtr ImageRecords::GetImageBitmap(const QString& imageId, int form) {
    if (GetImageInfo(imageId).HasNoPicture())
        return nullptr;
    CheckForm(form);
    // A hit answers without fetching the source or asking the chroma key provider again.
    if (m_workingBitmaps.Contains(imageId))
        return GetCachedImageBitmap(imageId, form);
    BitmapPtr source = FetchImageBitmap(imageId, false);
    if (!source)
        return nullptr;
    const ImageInfo& info = GetImageInfo(imageId);
    // The image's own key wins when it is switched on; otherwise the provider decides, or the
    // defaults without one.
    const ImageCacheParams chroma = info.ChromaKey.IsSwitchedOn() ? info.ChromaKey : GetDefaultChromaKey(imageId);
    m_workingBitmaps.Put(imageId, std::move(source), info.ColorCorrection, chroma, info.Rotate);
    return GetCachedImageBitmap(imageId, form);
}

BitmapPtr ImageRecords::RenderImage(const QString& imageId) {
    const ImageInfo& info = GetImageInfo(imageId);
    if (info.HasNoPicture())
        return nullptr;
    BitmapPtr bitmap;
    // LoadImageFile applies the adjustments itself and throws when the file cannot be found. The
    // stored original comes without them, so that branch applies them here and gives null if that
    // fails.
    if (info.HasFile()) {
        bitmap = LoadImageFile(imageId, true);
    } else {
        bitmap = FetchImageBitmap(imageId, true);
        if (bitmap && !ApplyImageAdjustments(bitmap.get(), GetImageAdjustments(imageId)))
            return nullptr;
    }
    if (!bitmap)
        return nullptr;
    const ImageInfo& record = GetImageInfo(imageId);
    const ImageCacheParams chroma = record.ChromaKey.IsSwitchedOn() ? record.ChromaKey : GetDefaultChromaKey(imageId);
    return ProcessedForm(bitmap, record.ColorCorrection, chroma, record.Rotate);
}

BitmapPtr ImageRecords::RenderImageCovering(const QString& imageId, const std::function<QSize(QSize)>& neededFor) {
    const ImageInfo& info = GetImageInfo(imageId);
    if (info.HasNoPicture())
        return nullptr;
    const ImageCacheParams chroma = info.ChromaKey.IsSwitchedOn() ? info.ChromaKey : GetDefaultChromaKey(imageId);
    // The chroma key's rectangles are in the picture's own pixels.
    if (!info.HasFile() || chroma.IsSwitchedOn())
        return RenderImage(imageId);
    BitmapPtr bitmap = LoadImageFileCovering(imageId, neededFor);
    if (!bitmap)
        return RenderImage(imageId);
    const ImageInfo& record = GetImageInfo(imageId);
    // The key is off whenever this is reached, so the reduced picture gets only rotation and
    // colour correction.
    return ProcessedForm(bitmap, record.ColorCorrection, chroma, record.Rotate);
}

QSize ImageRecords::GetImageSize(const QString& imageId, bool rendered) {
    // QSize(0, 0) counts as valid in Qt, so an image without a picture is answered here; only the
    // invalid QSize() goes on to a decode. A rendered size skips the peek and is measured on the
    // full render.
    if (const QSize peeked = rendered ? QSize() : PeekSourceSize(imageId); peeked.isValid())
        return peeked;
    const BitmapPtr bitmap =
            rendered ? RenderImage(imageId) : GetImageBitmap(imageId, static_cast<int>(ImageBitmapForm::Source));
    return bitmap ? QSize(bitmap->width(), bitmap->height()) : QSize(0, 0);
}
