#pragma once
// What the tools bar's Apply writes: the selected object's frame, or the
// page size of the edited version.
#include "imaging/design/Composite.h"
#include "templates/DesignInstance.h"

// Sets the child's frame and a placement of kind 1 over it on its parent,
// between DesignMultipleBegin and DesignMultipleEnd on the design (null:
// none), so that the designer makes one undo step of it. The end is fired
// also when setting fails.
void ApplyObjectFrame(CDesignInstance* design, pmvImage::Composite& parent,
                      const std::shared_ptr<pmvImage::IImage>& child, const pmvImage::TPmvFrame& frame);

// Sets the size of the edited page when the design allows a page size. For
// the printable version of a design that keeps one size for both
// orientations, both orientation images are sized first. A template made
// by New also remembers the size as the one the next new template of its
// kind starts with. False when the design allows no page size.
bool ApplyPageSize(CDesignInstance& design, int purpose, pmvImage::IImage& page, const pmvImage::MeasuredSize& size);
