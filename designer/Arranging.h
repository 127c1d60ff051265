#pragma once
// The Layout commands over the selected children of one composite (the
// edited page): align to the reference object (the last of the selection),
// give the others its width, height or angle, restack, and set how an image
// fills its frame. Frames and placements change through the composite;
// objects are never changed in place (a new fill mode goes to a clone put
// in the object's place). A failure stops the command; the children already
// changed stay changed. The caller runs the multi-step commands inside an
// EditBatchScope so that they make one undo step.
#include "imaging/design/Composite.h"

#include <memory>
#include <vector>

using SelectedObjects = std::vector<std::shared_ptr<pmvImage::IImage>>;

// How a coordinate is aligned: to the reference's rotated top-left corner
// (left or top), its rotated bottom-right corner (right or bottom), or its
// centre.
enum AlignMode : int { AlignNone = 0, AlignLeading = 1, AlignTrailing = 2, AlignCentre = 3 };

enum SameSizeFlag : int { SameWidth = 1, SameHeight = 2, SameAngle = 4 };

enum RestackStep : int { RestackDown = 0, RestackUp = 1, RestackToBottom = 2, RestackToTop = 3 };

// 1 fit, 2 fill, 3 stretch (the imaging module's fill modes).
enum FillModeCommand : int { FillModeFit = 1, FillModeFill = 2, FillModeStretch = 3 };

// Nothing with fewer than two objects.
void AlignObjects(pmvImage::Composite& page, const SelectedObjects& selected, AlignMode horizontal, AlignMode vertical);
// flags: SameSizeFlag values or-ed. A new width keeps the left edge of the
// unrotated frame, a new height its top edge.
void MakeSameSize(pmvImage::Composite& page, const SelectedObjects& selected, int flags);
// Each object in selection order: with several, To Top leaves the last of
// the selection on top.
void Restack(pmvImage::Composite& page, const SelectedObjects& selected, RestackStep step);

// Whether the fill-mode commands apply to the object: a bitmap or vector
// graphic or a holder.
bool HasFillMode(const pmvImage::IImage& object);
// A holder's placement mode, else the object's own.
int CurrentFillMode(const pmvImage::IImage& object);
// Puts a clone with the new mode in the object's place and returns it.
std::shared_ptr<pmvImage::IImage> ReplaceWithFillMode(pmvImage::Composite& page,
                                                      const std::shared_ptr<pmvImage::IImage>& object, int mode);
