/*
 * Places the shown image in its window rectangle and turns it into the list of items the canvas
 * can select. The frame mapping comes first: both the full parse and the reparse of one item start
 * from it, with the same flags. Each parse yields new item objects, so a held selection is carried
 * over by comparing the image objects along the parent chains.
 */
#include "designer/SelectionModel.h"

#include "designer/CanvasLayout.h"

using pmvImage::FrameMapping;
using pmvImage::MeasuredSize;
using pmvImage::ParseItem;
using pmvImage::Rect;
using pmvImage::TPmvFrame;

namespace {
constexpr int kCanvasParseFlags = pmvImage::ParseNested | pmvImage::ParsePageItemFirst;
} // namespace

std::optional<FrameMapping> CanvasFrameMapping(const MeasuredSize& size, const Rect& image) {
    if (!IsDrawableSize(size) || IsEmptyRect(image))
        return std::nullopt;
    FrameMapping mapping;
    if (size.units == pmvImage::UnitsRelative) {
        // The rectangle's own pixel size stands in for the missing units. For a 200 pixel wide
        // rectangle and a relative width of 0.5 the frame is 200 wide when the mapping is set,
        // then shrinks to 100, with its centre left at 100.
        const double w = Width(image), h = Height(image);
        mapping.Set(TPmvFrame::Make(pmvImage::UnitsAbstract, w / 2, h / 2, w, h), image);
        mapping.frame.width *= size.width;
        mapping.frame.height *= size.height;
    } else {
        mapping.Set(TPmvFrame::Make(size.units, size.width / 2, size.height / 2, size.width, size.height), image);
    }
    return mapping;
}

ParseItems BuildCanvasParseList(const std::shared_ptr<pmvImage::IImage>& image, const Rect& rect) {
    ParseItems items;
    if (!image)
        return items;
    const std::optional<FrameMapping> mapping = CanvasFrameMapping(image->size(), rect);
    if (!mapping)
        return items;
    pmvImage::ParseList list;
    pmvImage::parse(image, list, 0, *mapping, mapping->frame, pmvImage::ClipRecord(), kCanvasParseFlags);
    items.reserve(std::size_t(list.count()));
    for (int i = 0; i < list.count(); ++i) {
        ParseItemPtr item = list.item(i);
        // The page item has no parent, and a top-level object's parent is the image itself.
        // Anything deeper, which the nested parse may list too, is dropped.
        if (!item->parent() || item->parent()->object() == image)
            items.push_back(std::move(item));
    }
    return items;
}

ParseItemPtr ReparsedCanvasItem(const ParseItem& item, const MeasuredSize& imageSize, const Rect& rect) {
    const std::optional<FrameMapping> mapping = CanvasFrameMapping(imageSize, rect);
    return mapping ? pmvImage::reparseItem(item, *mapping, kCanvasParseFlags) : nullptr;
}

bool SameObjectChain(const ParseItem* a, const ParseItem* b) {
    while (a && b) {
        if (a->object() != b->object())
            return false;
        a = a->parent().get();
        b = b->parent().get();
    }
    // Both chains must end together: an object directly on the page does not match the same object
    // inside a group.
    return !a && !b;
}

ParseItems RematchSelection(const ParseItems& selection, const ParseItems& list) {
    ParseItems matched;
    for (const ParseItemPtr& held : selection)
        for (const ParseItemPtr& item : list)
            if (SameObjectChain(held.get(), item.get())) {
                matched.push_back(item);
                break;
            }
    return matched;
}

bool IsPageItem(const ParseItem& item, const pmvImage::IImage* image) {
    return item.object().get() == image;
}
