#pragma once
// Fills (a flat colour or a linear gradient, with opacity) and the colour
// filters of holes (black and white, sepia, cross process), drawn into a
// leaf's layer.
//
// The filters' density is a gamma (1 leaves the levels; above 1 lighter),
// their contrast a factor from -0.4 to 0.4 and the cross process's
// saturation a factor from -0.4 to 0.8: the factors of the colour
// correction, through the same master curve.
//   - black and white: the luma (Rec. 601) through the master curve;
//   - sepia: that grey toned towards the hue (degrees), most in the middle
//     tones, with shadows and highlights left neutral;
//   - cross process: a fixed curve per channel (red and green steeper, blue
//     flatter with lifted shadows), then the master curve and saturation.
#include <QColor>
#include <QImage>
#include <QRectF>
#include <QTransform>

#include <cstdint>

class QPainter;

namespace pmvImage {

class Fill;
class Filter;

// A COLORREF (0x00BBGGRR) as a colour; "Automatic" (0xFF000000) is black.
QColor colourFromRef(std::uint32_t colorRef);

// Draws the fill over `box` (in the painter's coordinates after
// `boxToLayer`). A gradient runs through the box's centre at the fill's
// angle (turns, counter-clockwise from left to right), from its first
// colour to its second, reaching both at the box's farthest corners.
void drawFill(QPainter& painter, const QTransform& boxToLayer, const Fill& fill, const QRectF& box);

// Runs the filter over the layer's pixels (premultiplied ARGB), keeping
// alpha. An unknown filter changes nothing.
void applyFilter(QImage& layer, const Filter& filter);

} // namespace pmvImage
