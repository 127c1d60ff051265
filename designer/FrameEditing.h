#pragma once
// The frame arithmetic of moving, resizing and nudging objects on the
// designer's canvas, and of walking its items with Tab. Frames are
// pmvImage::TPmvFrame records; extents are the axis-aligned bounds of a
// frame turned by its rotation. No operation here gives a frame with a
// value that is not finite: where one would, it answers "no change".
#include "designer/DesignerSettings.h"
#include "imaging/Geometry.h"

#include <optional>
#include <utility>
#include <vector>

struct Extents {
    double left = 0;
    double right = 0;
    double top = 0;
    double bottom = 0;
    double Width() const { return right - left; }
    double Height() const { return bottom - top; }
};

Extents ExtentsOf(const pmvImage::TPmvFrame& frame);
// The frame resized so that its extents become `to`, keeping its rotation.
pmvImage::TPmvFrame WithExtents(const pmvImage::TPmvFrame& frame, const Extents& to);
bool IsFiniteFrame(const pmvImage::TPmvFrame& frame);

// The selection's frames and the frame enclosing their extents (units 2,
// centre (0, 0), size 1 x 1 while empty).
class SelectedFrames {
public:
    void Add(const pmvImage::TPmvFrame& frame);
    // Removes the first frame equal to this one (after conversion to the
    // held frame's units).
    void Remove(const pmvImage::TPmvFrame& frame);
    void Clear();
    const std::vector<pmvImage::TPmvFrame>& Frames() const { return m_frames; }
    const pmvImage::TPmvFrame& Bounds() const { return m_bounds; }
    static pmvImage::TPmvFrame DefaultBounds() {
        return pmvImage::TPmvFrame::Make(pmvImage::UnitsRelative, 0, 0, 1, 1);
    }

private:
    void enclose(const pmvImage::TPmvFrame& frame);
    std::vector<pmvImage::TPmvFrame> m_frames;
    pmvImage::TPmvFrame m_bounds = DefaultBounds();
};

// The point a drag holds on to: for handle codes 1 to 8 the corner or side
// middle of the extents, else their centre.
pmvImage::MeasuredPoint DragReferencePoint(const Extents& box, std::int32_t units, int code);

// A start frame moved by (dx, dy) given in `units`, back in its own units.
std::optional<pmvImage::TPmvFrame> MovedFrame(const pmvImage::TPmvFrame& start, std::int32_t units, double dx,
                                              double dy);

// The selection box's extents after its handle `code` moved by (dx, dy);
// none when the box would have no positive width and height.
std::optional<Extents> ResizedBox(const Extents& box, int code, double dx, double dy);

// One item's frame when the selection box `from` becomes `to` by handle
// `code`: scaled into the new box, or with keepSizes (Shift held) its own
// edges moved as the box's. A box of zero width or height is resized as with
// keepSizes. None when the item would be empty or not finite.
std::optional<pmvImage::TPmvFrame> ResizedFrame(const pmvImage::TPmvFrame& start, std::int32_t units,
                                                const Extents& from, const Extents& to, int code, bool keepSizes);

// The arrow-key step in the image's units: abstract images use the abstract
// nudges, inch and millimetre images the absolute ones (in inches or
// millimetres by NudgeAbsoluteUnits); none for other units.
std::optional<std::pair<double, double>> ImageNudgeStep(std::int32_t imageUnits, const DesignerSettings& settings);

// A frame moved (or, with resize, its right and bottom edges moved) by
// (nx, ny) steps, in the image's units and back.
std::optional<pmvImage::TPmvFrame> NudgedFrame(const pmvImage::TPmvFrame& frame, std::int32_t imageUnits, double sx,
                                               double sy, bool resize);

// Tab: the index to select in a list of `count` items (0 the page) after
// the last selected index `last` (-1 with nothing selected); shift walks up
// the stack, extend (Ctrl with a selection) never picks the page. -1: do
// nothing.
int NextTabIndex(int count, int last, bool shift, bool extend);
