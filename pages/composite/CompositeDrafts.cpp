// The draft image's pictures: one subject's per background step, each the
// working bitmap reduced to the page's pixel budget and keyed by image, size
// and budget, so that the same reduced picture is shared wherever it shows.
#include "pages/composite/CompositePage.h"

#include "base/errors/Exception.h"
#include "base/archive/Md5.h"
#include "document/TheDocument.h"
#include "imaging/bitmap/Dib.h"
#include "imaging/design/Holders.h"
#include "imaging/persistence/ParseList.h"
#include "pages/HolderImageParts.h"

#include <QtEndian>

#include <algorithm>

namespace {

// Draft pictures are working-size bitmaps.
constexpr int kDraftSizeFlag = 1;
// Reduced drafts hold RGB pixels.
constexpr int kDraftBitsPerPixel = 24;

QByteArray DraftKey(const QString& imageKey, int sizeFlag, int budget) {
    Md5Context digest;
    digest.Init();
    digest.Update("image/draft/", 13); // with its closing zero
    digest.Update(imageKey.utf16(), static_cast<std::size_t>(imageKey.size()) * 2);
    const qint32 numbers[2] = {qToLittleEndian<qint32>(sizeFlag), qToLittleEndian<qint32>(budget)};
    digest.Update(numbers, sizeof numbers);
    unsigned char out[16];
    digest.Final(out);
    return QByteArray(reinterpret_cast<const char*>(out), 16);
}

} // namespace

// The draft pictures of all subjects of a page together stay near 8
// megapixels; one subject's lies between the bounds.
int DraftPixelBudgetFor(int placedSubjects) {
    constexpr int kPixelsPerPage = 8388608;
    constexpr int kMinPixels = 4096;
    constexpr int kMaxPixels = 524288;
    return placedSubjects <= 0 ? -1 : std::clamp(kPixelsPerPage / placedSubjects, kMinPixels, kMaxPixels);
}

bool CCompositePage::MakeSubjectDraft(const QString& subject, int pixelBudget) {
    FillState& state = GetFillState(PageImagePreview);
    BlockComposition& composition = ComposeSubjectBlock(state, subject, PoseView());
    CTheDocument* document = GetDocument();
    bool loaded = false;
    for (auto& entry : composition.areaPictures) {
        if (entry.second->image())
            continue;
        const ImagePick pick = PickSubjectImages(subject, {entry.first});
        if (!document->IsImage(pick.imageKey))
            continue;
        // Only the flag of the crop for the view's name is read.
        const bool flagged = document->GetImageCropScale(pick.imageKey, pick.viewName).HasTrim;
        const ImageCropScale crop =
                m_version.RelativeHeights ? GetRelativeHeightCrop(pick.imageKey, PoseView{pick.poseName, pick.viewName})
                                          : document->GetImageCropScale(pick.imageKey, pick.viewId);
        const std::shared_ptr<pmvImage::IImage> draft =
                MakeImageBitmap(pick.imageKey, crop, kDraftSizeFlag, pixelBudget);
        // An image without a working bitmap gives no draft, and the step
        // goes on with the next picture.
        if (!draft)
            continue;
        if (flagged)
            draft->setFlag(0);
        m_usedImages.insert(pick.imageKey);
        entry.second->setImage(draft);
        loaded = true;
    }
    return loaded;
}

std::shared_ptr<pmvImage::IImage> CCompositePage::MakeImageBitmap(const QString& imageKey, const ImageCropScale& crop,
                                                                  int sizeFlag, int pixelBudget) {
    CTheDocument* document = GetDocument();
    std::shared_ptr<pmvImage::Dib> bitmap = document->GetImageBitmap(imageKey, 2 * sizeFlag + 2);
    if (!bitmap || bitmap->isNull())
        return nullptr;
    if (pixelBudget != -1) {
        // The document's bitmap is shared; the reduced one is the draft's own.
        const auto reduced = pmvImage::Dib::make();
        reduced->copyFrom(*bitmap);
        reduced->limitPixels(pixelBudget, kDraftBitsPerPixel);
        bitmap = reduced;
    }
    const std::shared_ptr<pmvImage::Dib> mask = document->GetImageMaskBitmap(imageKey, false);
    const std::shared_ptr<pmvImage::Dib> background =
            m_version.NoImageBackground ? nullptr : document->GetImageBackgroundBitmap(imageKey);
    const std::shared_ptr<pmvImage::IImage> image =
            pmvImage::CreateImageFromBitmap(bitmap, mask, background, CropParameters(crop));
    image->setNamedValue(QLatin1String(kIcmTransformName), VARIANT::FromI4(document->GetImageType(imageKey)));
    image->setKey(DraftKey(imageKey, sizeFlag, pixelBudget));
    return image;
}
