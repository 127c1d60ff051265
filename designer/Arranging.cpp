/*
 * Changes the position, size, angle, stacking and fill mode of selected children of a composite.
 * Aligning and resizing share one loop, which takes the last selected object's frame as the
 * reference, lets a callback alter a copy of each other frame, and writes the result back through
 * the composite. Restacking treats all selected objects alike, with no reference. A fill mode is
 * changed on a clone that then replaces the child, so the object passed in stays as it was.
 */
#include "designer/Arranging.h"

#include "designer/Clipboard.h"
#include "imaging/design/Graphics.h"
#include "imaging/design/Holders.h"

using pmvImage::ChildRef;
using pmvImage::Composite;
using pmvImage::TPmvFrame;

namespace {

// A corner of the unrotated frame turned about the centre by its angle.
std::pair<double, double> RotatedCorner(const TPmvFrame& f, bool bottomRight) {
    // The sign picks the corner: centre (5, 5) and size 4 x 2 give (3, 4) for -1 and (7, 6) for 1,
    // before the turn about the centre.
    const double sign = bottomRight ? 1 : -1;
    return pmvImage::RotatePoint(f.cx + sign * f.width / 2, f.cy + sign * f.height / 2, f.cx, f.cy, f.rotation);
}

// Leading and trailing share one formula because the caller has already chosen the matching
// corner. AlignNone falls to the default, and a shift of 0 leaves that axis alone.
double Shift(AlignMode mode, double reference, double frame, double referenceCentre, double frameCentre) {
    switch (mode) {
    case AlignLeading:
    case AlignTrailing:
        return reference - frame;
    case AlignCentre:
        return referenceCentre - frameCentre;
    default:
        return 0;
    }
}

// Every object but the reference, given a new frame by `change`, which
// sees the reference's frame and the object's.
template <class Change>
void ForEachAgainstReference(Composite& page, const SelectedObjects& selected, Change change) {
    if (selected.size() < 2)
        return;
    const TPmvFrame reference = page.childFrame(ChildRef(selected.back()));
    // Writing i + 1 < size leaves out the last object, the reference, whose frame must not move
    // while the others are measured against it.
    for (std::size_t i = 0; i + 1 < selected.size(); ++i) {
        const ChildRef child(selected[i]);
        TPmvFrame frame = page.childFrame(child);
        change(reference, frame);
        page.setChildFrame(child, frame);
        // The placement carries its own copy of the frame, so it is renewed with it; otherwise it
        // would still describe the old rectangle.
        page.setChildPlacement(child, FramePlacement(frame));
    }
}

} // namespace

void AlignObjects(Composite& page, const SelectedObjects& selected, AlignMode horizontal, AlignMode vertical) {
    ForEachAgainstReference(page, selected, [&](const TPmvFrame& r, TPmvFrame& f) {
        // Each axis chooses its corner separately: left with bottom takes x from the top-left
        // corners and y from the bottom-right ones, each turned by its own object's angle.
        const bool trailingX = horizontal == AlignTrailing;
        const bool trailingY = vertical == AlignTrailing;
        const double dx =
                Shift(horizontal, RotatedCorner(r, trailingX).first, RotatedCorner(f, trailingX).first, r.cx, f.cx);
        const double dy =
                Shift(vertical, RotatedCorner(r, trailingY).second, RotatedCorner(f, trailingY).second, r.cy, f.cy);
        // Moving the centre moves a turned corner by the same amount, so a corner at x 1 with the
        // reference's at 3 gets dx 2 and lands on it exactly.
        f.cx += dx;
        f.cy += dy;
    });
}

void MakeSameSize(Composite& page, const SelectedObjects& selected, int flags) {
    ForEachAgainstReference(page, selected, [&](const TPmvFrame& r, TPmvFrame& f) {
        if (flags & SameWidth) {
            // The centre must move before the width is overwritten, since the old width is needed.
            // Centre 5 and width 2 have their left edge at 4; with a reference width of 4 the
            // centre becomes 6 and the edge stays at 4.
            f.cx += (r.width - f.width) / 2;
            f.width = r.width;
        }
        if (flags & SameHeight) {
            f.cy += (r.height - f.height) / 2;
            f.height = r.height;
        }
        if (flags & SameAngle)
            f.rotation = r.rotation;
    });
}

void Restack(Composite& page, const SelectedObjects& selected, RestackStep step) {
    for (const auto& object : selected) {
        // The child is named by its object and not by a position, so moves made earlier in the
        // loop do not upset later ones.
        const ChildRef child(object);
        switch (step) {
        case RestackDown:
            page.moveDown(child);
            break;
        case RestackUp:
            page.moveUp(child);
            break;
        case RestackToBottom:
            page.moveToBottom(child);
            break;
        case RestackToTop:
            page.moveToTop(child);
            break;
        }
    }
}

bool HasFillMode(const pmvImage::IImage& object) {
    return dynamic_cast<const pmvImage::BitmapGraphic*>(&object) ||
           dynamic_cast<const pmvImage::VectorGraphic*>(&object) || dynamic_cast<const pmvImage::Holder*>(&object);
}

int CurrentFillMode(const pmvImage::IImage& object) {
    // A holder is asked first because the commands keep its mode in its placement, not in the fill
    // mode of the object itself.
    if (const auto* holder = dynamic_cast<const pmvImage::Holder*>(&object))
        return holder->placement().fitMode;
    return object.fillMode();
}

std::shared_ptr<pmvImage::IImage> ReplaceWithFillMode(Composite& page, const std::shared_ptr<pmvImage::IImage>& object,
                                                      int mode) {
    auto copy = object->clone();
    if (auto* holder = dynamic_cast<pmvImage::Holder*>(copy.get())) {
        // The whole placement is read and set again so that its other fields survive the change of
        // mode.
        pmvImage::HolderPlacement placement = holder->placement();
        placement.fitMode = mode;
        holder->setPlacement(placement);
    } else {
        copy->setFillMode(mode);
    }
    // The old object finds the place to fill. It is no longer the child afterwards, so a caller
    // holding a selection has to go on with the returned clone.
    page.replaceChild(ChildRef(object), copy);
    return copy;
}
