#pragma once
// What the designer view tells the other windows of the edited design,
// through the design's own event source: a new image is on the canvas, the
// canvas's selection changed.
#include "base/Event.h"
#include "designer/SelectionModel.h"

class ImageCtlSet : public Event {
public:
    explicit ImageCtlSet(std::shared_ptr<pmvImage::IImage> shown) : image(std::move(shown)) {}
    std::shared_ptr<pmvImage::IImage> image; // null: the canvas is empty
};

class ImageCtlSelectionChange : public Event {
public:
    explicit ImageCtlSelectionChange(ParseItems items) : selection(std::move(items)) {}
    ParseItems selection;
};
