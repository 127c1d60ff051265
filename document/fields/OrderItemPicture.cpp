/*
 * Builds an order item's picture as an image object. A full-resolution request with a loader is
 * left to the loader entirely; otherwise pixels, mask, background and crop are taken from the
 * document and joined at the end.
 */
#include "document/fields/OrderItemPicture.h"

#include "document/TheDocument.h"
#include "document/fields/PictureLoader.h"
#include "imaging/persistence/ParseList.h"

VARIANT MakeOrderItemPicture(CTheDocument& document, const QString& imageId, const QString& backgroundId,
                             bool fullResolution, CPictureLoader* loader) {
    // A preview request ignores the loader, even when one is given.
    if (fullResolution && loader)
        return VARIANT::FromUnknown(loader->LoadFinalPicture(imageId, backgroundId));
    const BitmapPtr pixels = fullResolution ? document.RenderImage(imageId)
                                            : document.GetImageBitmap(imageId, int(ImageBitmapForm::Keyed));
    // Checked before the mask, background and crop are fetched, since none of them is of use
    // without pixels.
    if (!pixels)
        return VARIANT::FromUnknown(nullptr);
    // The preview mask serves both resolutions.
    const BitmapPtr mask = document.GetImageMaskBitmap(imageId, false);

    const QString background = backgroundId.isEmpty() ? document.GetImageBackground(imageId) : backgroundId;
    BitmapPtr backgroundPixels;
    if (!background.isEmpty()) {
        // The full-size background is only tried: if it gives no pixels, the processed bitmap
        // below stands in, so the picture need not lose its background.
        if (fullResolution) {
            OnErrorIgnore ignore;
            backgroundPixels = document.GetBackgroundImage(background, ignore);
        }
        if (!backgroundPixels)
            backgroundPixels = document.GetBackgroundBitmap(background, int(BackgroundBitmapForm::Processed));
    }

    const ImageCropScale crop = document.GetImageCropScale(imageId, QString());
    pmvImage::BitmapImageParameters parameters;
    parameters.cropX = crop.X;
    parameters.cropY = crop.Y;
    parameters.scale = crop.Scale;
    parameters.fit = crop.HasTrim;
    parameters.size1 = crop.TrimWidth;
    parameters.size2 = crop.TrimHeight;
    const std::shared_ptr<pmvImage::IImage> picture =
            pmvImage::CreateImageFromBitmap(pixels, mask, backgroundPixels, parameters);
    picture->setNamedValue(QLatin1String(kIcmTransformProperty), VARIANT::FromI4(document.GetImageType(imageId)));
    return VARIANT::FromUnknown(picture);
}
