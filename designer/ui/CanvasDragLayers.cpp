/*
 * Splits a page into bitmaps around the dragged objects and paints the page again from them while
 * the drag goes on. Start checks the drag, renders the fixed stretches and passes each dragged
 * object to follow, which sets up its first bitmap. Compose must come after a successful Start: it
 * runs follow for each object again, which reads the current frame from the shared page and shifts
 * or renders the bitmap, and then paints bottom to top. A failed Start clears the state itself,
 * while a failed Compose only returns a null image and leaves clearing to the caller.
 */
#include "designer/ui/CanvasDragLayers.h"

#include "imaging/design/BarcodesFills.h"
#include "imaging/design/Composite.h"
#include "imaging/design/Effects.h"
#include "imaging/design/Graphics.h"
#include "imaging/Error.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

using pmvImage::TPmvFrame;

namespace {

// How far the pixels of an object that draws inside its frame may reach
// past the frame's rounded bounds (its antialiased edge).
constexpr int kEdgeReach = 2;

// Whether `to` is `from` moved by whole device pixels, its size and turn
// kept.
bool ShiftedByWholePixels(const TPmvFrame& from, const TPmvFrame& to, QPoint& by) {
    // The tolerance absorbs rounding from the frame mapping: a move of 3.0000004 counts as 3
    // pixels, while 2.5 is refused because the antialiased edge would look different. `by` is set
    // only when the result is true.
    constexpr double kEpsilon = 1e-6;
    const double dx = to.cx - from.cx, dy = to.cy - from.cy;
    if (std::fabs(to.width - from.width) > kEpsilon || std::fabs(to.height - from.height) > kEpsilon ||
        to.rotation != from.rotation || std::fabs(dx - std::round(dx)) > kEpsilon ||
        std::fabs(dy - std::round(dy)) > kEpsilon)
        return false;
    by = QPoint(int(std::round(dx)), int(std::round(dy)));
    return true;
}

QRect DeviceBoundsOf(const TPmvFrame& device) {
    const pmvImage::Rect r = device.GetBounds().ToRect();
    // The right and bottom of a pmvImage::Rect are taken as exclusive, while QRect's corner points
    // are inclusive, hence the - 1. Left 10 and right 20 give columns 10 to 19, widened by the
    // edge reach to 8 to 21.
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1))
            .adjusted(-kEdgeReach, -kEdgeReach, kEdgeReach, kEdgeReach);
}

} // namespace

bool CanvasDragLayers::DrawsOnlyInsideFrame(const pmvImage::IImage* object) {
    // A null object fails each cast and gives false, so Start also refuses a dragged child that
    // has no object.
    const auto* effects = dynamic_cast<const pmvImage::IImageEffects*>(object);
    return (dynamic_cast<const pmvImage::Fill*>(object) || dynamic_cast<const pmvImage::Graphic*>(object)) &&
           !(effects && effects->count() > 0);
}

CanvasDragLayers::Clip CanvasDragLayers::clipOf(const TPmvFrame& frame, const pmvImage::ClipRecord& placement) {
    if (placement.kind == pmvImage::ClipRecord::kWhole)
        return Clip::Whole;
    const TPmvFrame& f = placement.frame;
    // The comparison is exact and includes the units. A clip that differs in any value counts as
    // Other, which follow renders again each time.
    if (placement.kind == pmvImage::ClipRecord::kOneFrame && f.units == frame.units && f.cx == frame.cx &&
        f.cy == frame.cy && f.width == frame.width && f.height == frame.height && f.rotation == frame.rotation)
        return Clip::OwnFrame;
    return Clip::Other;
}

bool CanvasDragLayers::Start(const std::shared_ptr<pmvImage::Composite>& page, std::vector<int> dragged,
                             const QRect& image, const pmvImage::FrameMapping& mapping, const PartRenderer& render) {
    // Clearing first means that each early return below leaves nothing kept from an earlier drag.
    Clear();
    // unique drops only neighbours that are equal, so the sort must come first: {5, 2, 5} becomes
    // {2, 5}. Sorted order also lets front and back stand for the range check of all indices.
    std::sort(dragged.begin(), dragged.end());
    dragged.erase(std::unique(dragged.begin(), dragged.end()), dragged.end());
    if (!page || dragged.empty() || int(dragged.size()) > kMaxDragged || dragged.front() < 0 ||
        dragged.back() >= page->childCount() || image.isEmpty())
        return false;
    for (int index : dragged)
        if (!DrawsOnlyInsideFrame(page->childAt(index).object.get()))
            return false;
    // These must be set before the rendering below, since stretch and follow read them.
    m_page = page;
    m_image = image;
    m_mapping = mapping;
    try {
        const auto below = stretch(0, dragged.front());
        // With the bottom child dragged there is no stretch below it; an empty composite is
        // rendered then, so that the base still gets its paper.
        m_base = render(image, below ? *below : *pmvImage::Composite::make(), true);
        for (std::size_t k = 0; k < dragged.size(); ++k) {
            Dragged d;
            d.index = dragged[k];
            d.object = page->childAt(d.index).object;
            // With six children and {1, 3} dragged, the base holds child 0, the bitmap above child
            // 1 holds child 2, and the one above child 3 holds children 4 and 5.
            const int next = k + 1 < dragged.size() ? dragged[k + 1] : page->childCount();
            if (const auto above = stretch(d.index + 1, next))
                d.above = render(image, *above, false);
            m_dragged.push_back(std::move(d));
        }
        for (Dragged& d : m_dragged)
            if (!follow(d, render)) {
                Clear();
                return false;
            }
    } catch (const pmvImage::Error&) {
        Clear();
        return false;
    }
    return true;
}

bool CanvasDragLayers::Keeps(const pmvImage::IImage* object) const {
    return std::any_of(m_dragged.begin(), m_dragged.end(), [&](const Dragged& d) { return d.object.get() == object; });
}

void CanvasDragLayers::Clear() {
    m_page.reset();
    m_base = QImage();
    m_dragged.clear();
}

// Builds a page of the children from `from` up to but not including `to`, sharing their objects.
// Null when the range is empty or no child in it has an object, which spares the caller a
// rendering.
std::shared_ptr<pmvImage::Composite> CanvasDragLayers::stretch(int from, int to) const {
    if (from >= to)
        return nullptr;
    auto part = pmvImage::Composite::make();
    // Taking the full page's size keeps relative child frames at the same place as in the whole
    // page.
    part->setSize(m_page->size());
    for (int i = from; i < to; ++i) {
        const pmvImage::CompositeChild& child = m_page->childAt(i);
        if (child.object)
            part->addChild(QString(), child.name, child.frame, child.placement, child.object);
    }
    return part->childCount() > 0 ? part : nullptr;
}

void CanvasDragLayers::renderAlone(Dragged& d, const PartRenderer& render) {
    d.bitmap = QImage();
    // Only the part inside the image is rendered. An object wholly outside keeps a null bitmap,
    // which Compose skips and follow tries again the next time.
    d.at = DeviceBoundsOf(d.device).intersected(m_image);
    if (d.at.isEmpty())
        return;
    if (const auto alone = stretch(d.index, d.index + 1))
        d.bitmap = render(d.at, *alone, false);
}

// Brings the object's bitmap to where its frame is now.
bool CanvasDragLayers::follow(Dragged& d, const PartRenderer& render) {
    // The page is shared and may have changed since Start, so the index and the object's identity
    // are checked before the child's frame is used.
    if (d.index >= m_page->childCount())
        return false;
    const pmvImage::CompositeChild& child = m_page->childAt(d.index);
    if (child.object != d.object)
        return false;
    TPmvFrame root = m_mapping.frame;
    if (root.units == pmvImage::UnitsRelative)
        root.units = pmvImage::UnitsAbstract; // as the renderer takes it
    TPmvFrame device;
    try {
        device = m_mapping.MapFrame(root.MapChildFrame(child.frame));
    } catch (const pmvImage::pmvimage_exception&) {
        return false;
    }
    const Clip clip = clipOf(child.frame, child.placement);
    QPoint by;
    // A bitmap cut at the image's edge lacks the pixels beyond it. In an image of columns 0 to 99,
    // an object over 90 to 110 is kept only up to 99, and shifting it left by 15 would leave its
    // right part missing. So both the old and the new bounds must lie inside.
    const bool unclipped = m_image.contains(DeviceBoundsOf(device));
    if (!d.bitmap.isNull() && clip == d.clip && clip != Clip::Other && ShiftedByWholePixels(d.device, device, by) &&
        unclipped && m_image.contains(DeviceBoundsOf(d.device))) {
        d.at.translate(by);
        d.device = device;
        return true;
    }
    // Reached when a shift is not possible. An object cut by the edge that has not moved keeps its
    // bitmap, but a clip of kind Other is rendered each time, because a change of its clip frame
    // would not show in these comparisons.
    const bool moved = d.bitmap.isNull() || d.device.cx != device.cx || d.device.cy != device.cy ||
                       d.device.width != device.width || d.device.height != device.height ||
                       d.device.rotation != device.rotation || clip != d.clip || clip == Clip::Other;
    d.device = device;
    d.clip = clip;
    if (moved)
        renderAlone(d, render);
    return true;
}

QImage CanvasDragLayers::Compose(const QRect& area, const PartRenderer& render) {
    try {
        // All objects are brought up to date before any painting, so a failure never yields a
        // half-composed image.
        for (Dragged& d : m_dragged)
            if (!follow(d, render))
                return QImage();
    } catch (const pmvImage::Error&) {
        return QImage();
    }
    // The base and the stretches have their origin at the image's corner, not the device's: with
    // the image at (20, 10), an area at (50, 40) is read from (30, 30).
    const QRect local = area.translated(-m_image.topLeft());
    QImage out = m_base.copy(local);
    QPainter painter(&out);
    // From here drawing takes device coordinates, with the area's corner landing on pixel (0, 0)
    // of the result.
    painter.translate(-area.topLeft());
    for (const Dragged& d : m_dragged) {
        if (!d.bitmap.isNull() && d.at.intersects(area))
            painter.drawImage(d.at.topLeft(), d.bitmap);
        // Drawn right after its object, so the children above it cover it before the next dragged
        // object is painted.
        if (!d.above.isNull())
            painter.drawImage(area.topLeft(), d.above, local);
    }
    return out;
}
