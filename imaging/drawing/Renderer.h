#pragma once
// Drawing design objects: IImage::render and IImage::renderWithCallback.
//
//   image->render(target, mapping, frame, clip, flags);
//   image->renderWithCallback(target, mapping, frame, clip, flags, &hook);
//
// `frame` is where the image lies in the mapping's source units (a page
// usually passes its own frame {units, w/2, h/2, w, h, 0}); `mapping` carries
// those units into the target's device pixels; `clip` (in the same units)
// limits the drawing. Flags: RenderFinal smooths resampling (print and
// final output), RenderMirror mirrors the whole page left to right about
// the centre of `frame` (for transfers). The design-view flag (outlines of
// holes) belongs to the designer and draws nothing more here.
//
// A composite draws its children in stacking order (bottom first); each
// child's frame is placed in its parent's as the parse list places it, and
// its clip placement limits it and its descendants. Every leaf is drawn into
// a layer of its own over its clipped device bounds (never more: a frame,
// scale or text size that would need a huge layer allocates only what the
// target can show; a frame that is not finite draws nothing), then, in this
// order: a hole's colour filter, a hole's mask, the leaf's effects, the
// colour hook (ColourHook.h), and the layer is composed over the target. A
// hole showing a composite (an embedded page) draws that page's leaves into
// its layer, each through the hook, before its own filter, mask and effects.
// A hole whose picture has no pixels asks its listeners for them first
// (AccessEvents.h).
//
// Failures throw Error and end the render there: the target keeps the
// leaves composed so far, and no painter stays open on it. A colour hook
// that throws fails the render with the hook's own text. A barcode whose
// text cannot be encoded draws nothing and does not fail the render.
#include "imaging/design/Image.h"

namespace pmvImage {

class Text;
class TextDrawing;

enum RenderFlag : int {
    RenderFinal = 0x1,
    RenderDesignView = 0x2,
    RenderMirror = 0x20,
};

// Draws a text laid out beforehand (its TextDrawing, whose box is in the
// target's device pixels) exactly as render() draws the text alone in that
// box, with its effects: an editor that keeps the layout for its caret
// draws without laying the text out again. RenderMirror does not apply.
void renderLaidOutText(RenderTarget& target, const Text& text, const TextDrawing& drawing, int flags);

} // namespace pmvImage
