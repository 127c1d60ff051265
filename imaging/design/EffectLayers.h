#pragma once
// Effects drawn from a leaf's layer: they work on the layer's alpha.
//   - drop shadow: the shape spread by spread x size, blurred by the rest of
//     its size, moved by its distance along its angle (turns, counter-
//     clockwise from the right: -0.125 casts down and to the right), in its
//     colour, under the content;
//   - outer glow: the shape spread and blurred the same way, unmoved, under
//     the content;
//   - outline: a ring of its size around the shape, under the content;
//   - inner glow: light from the shape's edges inwards (choked by choke x
//     size, blurred by size), over the content and inside it;
//   - bevel and emboss: light from the upper left on the shape's blurred
//     alpha (first length: the bevel's size, second: its depth, third: a
//     softening blur), highlights and shadows in their colours, inside the
//     shape.
// Lengths are in each effect's units: 1 and 2 are fractions of the object's
// smaller side, 3 inch, 4 mm, 5 twip, 0 device pixels.
#include <QImage>

namespace pmvImage {

class IImageEffects;

struct EffectScale {
    double perRelative = 0; // device pixels per relative unit
    double perInch = 0;     // device pixels per inch
};

// How far the effects reach beyond the pixels they start from.
double effectsReach(const IImageEffects& effects, const EffectScale& scale);

// Draws the effects into the layer (premultiplied ARGB) around and over its
// content. The layer should have room for their reach.
void applyEffects(QImage& layer, const IImageEffects& effects, const EffectScale& scale);

} // namespace pmvImage
