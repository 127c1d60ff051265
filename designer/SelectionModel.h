#pragma once
// The canvas's model of the shown image: its parse list (the page item
// first, then the image's top-level objects, topmost last), the frame
// mapping between the image and its window rectangle, and how a selection
// of parse items survives a new parse. Items are compared by pointer; an
// item holds its parent chain alive.
#include "imaging/persistence/ParseList.h"

#include <memory>
#include <optional>
#include <vector>

using ParseItemPtr = std::shared_ptr<pmvImage::ParseItem>;
using ParseItems = std::vector<ParseItemPtr>;

// The mapping of the image (of size `size`) onto the window rectangle;
// none when either has no extent. Relative images are mapped in abstract
// units over the rectangle's own size.
std::optional<pmvImage::FrameMapping> CanvasFrameMapping(const pmvImage::MeasuredSize& size,
                                                         const pmvImage::Rect& image);

// The image parsed for the window rectangle and pruned to the page item
// and the image's top-level objects; empty without an image or a mapping.
ParseItems BuildCanvasParseList(const std::shared_ptr<pmvImage::IImage>& image, const pmvImage::Rect& rect);

// The item placed again after its object's frame or placement changed in
// its parent composite, as a new parse for the same rectangle lists it;
// null when the parent no longer shows the object at the item's index, or
// without a mapping.
ParseItemPtr ReparsedCanvasItem(const pmvImage::ParseItem& item, const pmvImage::MeasuredSize& imageSize,
                                const pmvImage::Rect& rect);

// Whether two items stand for the same object along their whole parent
// chains.
bool SameObjectChain(const pmvImage::ParseItem* a, const pmvImage::ParseItem* b);

// The selection matched to a new list: each item replaced by the first item
// of the list standing for the same object chain; unmatched items dropped.
ParseItems RematchSelection(const ParseItems& selection, const ParseItems& list);

// Whether the item shows the image itself (the page item).
bool IsPageItem(const pmvImage::ParseItem& item, const pmvImage::IImage* image);
