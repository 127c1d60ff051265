#pragma once
// The picture an order item shows in a holder: the job image with its mask,
// its background (the item's, else the image's own) and its crop, marked
// with its image type for colour management.
#include "platform/Variant.h"

#include <QString>

class CPictureLoader;
class CTheDocument;

// The name of the image property that carries the image type, from which the
// renderer takes the picture's source colour space.
constexpr char kIcmTransformProperty[] = "_Pelox_IcmTransform";

// The picture as an image object (VT_UNKNOWN; a null object when the image
// has no pixels). fullResolution: the rendered original, else the preview
// bitmap. backgroundId: empty for the image's own background. A loader, when
// given, makes the full-resolution picture.
VARIANT MakeOrderItemPicture(CTheDocument& document, const QString& imageId, const QString& backgroundId,
                             bool fullResolution, CPictureLoader* loader = nullptr);
