#pragma once
// Filling a design for one page: every placeholder of the design tree (image
// holes, labelled holes, page holes, barcodes, colour fills, formatted texts)
// asks the page's field source for its value. Only the filled items are
// replaced, each by a writable copy in its group, so the shared template
// stays as the catalogue holds it; the image passed in must be the caller's
// own copy.
#include "document/fields/InfoSource.h"

#include <QMap>
#include <QString>

#include <memory>

namespace pmvImage {
class IImage;
} // namespace pmvImage

// Bits of RenderPageItems' flags.
enum PageItemsFlag : int {
    PageItemsTurnToHole = 0x1,     // images turn to the orientation of their hole
    PageItemsLeavePageItems = 0x2, // page holes keep their design content
    PageItemsLeaveHoles = 0x4,     // plain image holes inside the design keep their design content (the
                                   // caller gives each its picture)
};

// The properties of a template object as a holder is asked with them.
HolderProperties GetHolderProperties(const pmvImage::IImage& object);

// final: full-resolution pictures (printing) and final images of embedded
// pages.
void RenderPageItems(const std::shared_ptr<pmvImage::IImage>& image, CInfoSource& source, bool final, int flags);
