#pragma once
// CanvasDragLayers: the canvas's page while objects are moved or resized,
// kept as bitmaps so that a move composes what it changed instead of
// rendering the design again.
//
// When the drag starts, the page's stack is cut at the dragged objects:
// each stretch between them is rendered once into a bitmap of the page's
// size (the lowest over the paper, the others over transparent pixels),
// and each dragged object alone into a bitmap over its bounds. A move by
// whole pixels shifts a dragged object's bitmap; any other change of its
// frame or placement renders that object alone again. The page over an
// area is then the stretches composed with the dragged objects between
// them, in stacking order, as the renderer composes each leaf.
//
// Only objects that draw nothing outside their frame are kept apart (a fill
// or a graphic without effects), and at most kMaxDragged of them; any other
// drag is not kept. The stretches stay true only while nothing but the
// dragged objects' frames and placements changes: the canvas clears the
// layers on any other change of the design, of its layout or of the set of
// moved objects.
#include "imaging/Geometry.h"
#include "imaging/persistence/Records.h"

#include <QImage>
#include <QRect>

#include <functional>
#include <memory>
#include <vector>

namespace pmvImage {
class Composite;
class IImage;
} // namespace pmvImage

class CanvasDragLayers {
public:
    static constexpr int kMaxDragged = 8;

    // Renders `part` (a page of the image's size holding some of its
    // children) over the device rectangle `area`: over the paper into an
    // opaque bitmap, else into a transparent one.
    using PartRenderer = std::function<QImage(const QRect& area, pmvImage::IImage& part, bool paper)>;

    // Whether the object draws nothing outside its frame, so that its own
    // bitmap can stand for it.
    static bool DrawsOnlyInsideFrame(const pmvImage::IImage* object);

    // Keeps `page`, shown over the device rectangle `image` by `mapping`,
    // with its children at the indices `dragged` apart. False, keeping
    // nothing, when a dragged child is missing, not one that draws only
    // inside its frame, when there are more than kMaxDragged, or when the
    // imaging module refuses a stretch (pmvImage::Error).
    bool Start(const std::shared_ptr<pmvImage::Composite>& page, std::vector<int> dragged, const QRect& image,
               const pmvImage::FrameMapping& mapping, const PartRenderer& render);
    bool IsKept() const { return m_page != nullptr; }
    // Whether the object is one of the dragged ones kept apart.
    bool Keeps(const pmvImage::IImage* object) const;
    void Clear();

    // The page over `area` (device pixels inside the image), each dragged
    // object where its frame is now. A null image when a dragged object is
    // no longer at its index or cannot be rendered again (the caller clears
    // the layers then).
    QImage Compose(const QRect& area, const PartRenderer& render);

private:
    // How a child's placement clips it: a shifted bitmap stays true only
    // while the clip moves with the frame.
    enum class Clip : int { Whole, OwnFrame, Other };

    struct Dragged {
        int index = -1;
        std::shared_ptr<pmvImage::IImage> object;
        Clip clip = Clip::Other;
        pmvImage::TPmvFrame device; // the frame the bitmap shows, in device pixels
        QRect at;                   // where the bitmap lies
        QImage bitmap;
        // The stretch of the stack above this object, up to the next
        // dragged one (page-sized; null when it holds nothing).
        QImage above;
    };

    static Clip clipOf(const pmvImage::TPmvFrame& frame, const pmvImage::ClipRecord& placement);
    bool follow(Dragged& d, const PartRenderer& render);
    void renderAlone(Dragged& d, const PartRenderer& render);
    std::shared_ptr<pmvImage::Composite> stretch(int from, int to) const;

    std::shared_ptr<pmvImage::Composite> m_page;
    QRect m_image;
    pmvImage::FrameMapping m_mapping;
    QImage m_base; // the paper and the stretch below the lowest dragged object
    std::vector<Dragged> m_dragged;
};
