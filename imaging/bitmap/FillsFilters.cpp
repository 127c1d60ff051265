/*
 * Paints solid and gradient fills and applies colour filters to the pixels of a layer.
 * applyFilter() picks the routine from the filter's type; the routine turns the filter's
 * properties into 256-entry tables, so that the costly curve arithmetic runs once per level and
 * not per pixel. forEachPixel() then takes care of premultiplied alpha and hands plain colours to
 * the routine. drawFill() is independent of this and works through a painter, with colourFromRef()
 * unpacking its colours. Nothing is kept between calls.
 */
#include "imaging/bitmap/FillsFilters.h"

#include "imaging/design/BarcodesFills.h"
#include "imaging/bitmap/ColorCorrection.h"
#include "imaging/design/Effects.h"

#include <QLinearGradient>
#include <QPainter>
#include <QtMath>

#include <algorithm>
#include <array>
#include <cmath>

namespace pmvImage {

namespace {

// How far sepia moves the middle grey towards the hue's colour.
constexpr double kSepiaStrength = 0.3;
// The cross-process channel curves: S-curve strength per channel and the
// blue channel's floor and span.
constexpr double kCrossRed = 0.6;
constexpr double kCrossGreen = 0.35;
constexpr double kCrossBlue = -0.5;
constexpr double kCrossBlueFloor = 0.1;
constexpr double kCrossBlueSpan = 0.8;

using Curve = std::array<std::uint8_t, 256>;

Curve masterCurve(double density, double contrast) {
    // The array starts uninitialised and relies on BuildMasterCurve to fill it.
    Curve c;
    BuildMasterCurve(static_cast<float>(density), static_cast<float>(contrast), c.data());
    return c;
}

int lumaOf(QRgb c) {
    // The result stays within 0 to 255, so callers can use it as a table index directly.
    return (299 * qRed(c) + 587 * qGreen(c) + 114 * qBlue(c) + 500) / 1000;
}

std::uint8_t level(double v) {
    return static_cast<std::uint8_t>(std::clamp(std::lround(v * 255.0), 0L, 255L));
}

// An S-shaped curve: k > 0 steepens the middle, k < 0 flattens it.
double sCurve(double x, double k) {
    // 0, 0.5 and 1 stay where they are for every k. With k = 0.6, 0.75 rises to 0.8625; with k =
    // -0.5 it falls to about 0.656.
    return x + k * 4.0 * (x - 0.5) * x * (1.0 - x);
}

// Runs `op` over every pixel that is not transparent, unpremultiplied.
template <class Op>
void forEachPixel(QImage& layer, Op op) {
    // The layer keeps this format afterwards, even if it came in with another one.
    if (layer.format() != QImage::Format_ARGB32_Premultiplied)
        layer = layer.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < layer.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(layer.scanLine(y));
        for (int x = 0; x < layer.width(); ++x) {
            const int alpha = qAlpha(row[x]);
            if (alpha == 0)
                continue;
            // Curves need the real colour: half-transparent white is stored as about 128 per
            // channel and would otherwise be treated as mid grey. The alpha that op returns is
            // ignored and the pixel's own is put back.
            const QRgb out = op(alpha == 255 ? row[x] : qUnpremultiply(row[x]));
            row[x] =
                    alpha == 255 ? (out | 0xFF000000u) : qPremultiply(qRgba(qRed(out), qGreen(out), qBlue(out), alpha));
        }
    }
}

void blackWhite(QImage& layer, const Filter& f) {
    const Curve curve = masterCurve(f.property(BlackWhiteDensity), f.property(BlackWhiteContrast));
    forEachPixel(layer, [&](QRgb c) {
        const int v = curve[std::size_t(lumaOf(c))];
        return qRgb(v, v, v);
    });
}

void sepia(QImage& layer, const Filter& f) {
    const Curve curve = masterCurve(f.property(SepiaDensity), f.property(SepiaContrast));
    // fmod keeps the sign, so a hue of -30 is moved to 330; fromHsvF takes hues from 0 to 1.
    double hue = std::fmod(f.property(SepiaHue), 360.0);
    if (hue < 0)
        hue += 360;
    const QColor tone = QColor::fromHsvF(hue / 360.0, 1.0, 1.0);
    const double toneLuma = 0.299 * tone.redF() + 0.587 * tone.greenF() + 0.114 * tone.blueF();
    // Offsets from the tone's own luma cancel out under the luma weights, so toning shifts the
    // colour but not the brightness, apart from clamping.
    const double shift[3] = {tone.redF() - toneLuma, tone.greenF() - toneLuma, tone.blueF() - toneLuma};
    std::array<QRgb, 256> toned;
    for (int i = 0; i < 256; ++i) {
        const double v = curve[std::size_t(i)] / 255.0;
        // The weight is 0 at black and white and peaks at 0.3 for v = 0.5, so both ends stay
        // neutral. For hue 0 the middle becomes about 0.71 red and 0.41 green and blue.
        const double weight = kSepiaStrength * 4.0 * v * (1.0 - v);
        toned[std::size_t(i)] =
                qRgb(level(v + shift[0] * weight), level(v + shift[1] * weight), level(v + shift[2] * weight));
    }
    forEachPixel(layer, [&](QRgb c) { return toned[std::size_t(lumaOf(c))]; });
}

void crossProcess(QImage& layer, const Filter& f) {
    const Curve master = masterCurve(f.property(CrossProcessDensity), f.property(CrossProcessContrast));
    const double saturation = f.property(CrossProcessSaturation);
    Curve red, green, blue;
    for (int i = 0; i < 256; ++i) {
        const double x = i / 255.0;
        // Each channel gets its own curve first and the master second; level() turns the result
        // into a valid index. Blue is also squeezed into 0.1 to 0.9.
        red[std::size_t(i)] = master[level(sCurve(x, kCrossRed))];
        green[std::size_t(i)] = master[level(sCurve(x, kCrossGreen))];
        blue[std::size_t(i)] = master[level(kCrossBlueFloor + kCrossBlueSpan * sCurve(x, kCrossBlue))];
    }
    forEachPixel(layer, [&](QRgb c) {
        const int r = red[std::size_t(qRed(c))];
        const int g = green[std::size_t(qGreen(c))];
        const int b = blue[std::size_t(qBlue(c))];
        const double l = 0.299 * r + 0.587 * g + 0.114 * b;
        // A saturation of 0 leaves the curves' result as it is and -1 gives grey.
        auto sat = [&](int v) { return std::clamp(int(std::lround(l + (1.0 + saturation) * (v - l))), 0, 255); };
        return qRgb(sat(r), sat(g), sat(b));
    });
}

} // namespace

QColor colourFromRef(std::uint32_t colorRef) {
    // Tested before unpacking, or the marker would be read as an ordinary colour. In other values
    // red is the lowest byte: 0x336699 gives red 0x99, green 0x66, blue 0x33.
    if (colorRef == kAutomaticColour)
        return QColor(Qt::black);
    return QColor(int(colorRef & 0xFF), int((colorRef >> 8) & 0xFF), int((colorRef >> 16) & 0xFF));
}

void drawFill(QPainter& painter, const QTransform& boxToLayer, const Fill& fill, const QRectF& box) {
    const double opacity = std::clamp(fill.opacity(), 0.0, 1.0);
    if (opacity <= 0 || box.isEmpty())
        return;
    painter.save();
    // Replaces the painter's transform instead of adding to it, so boxToLayer must lead all the
    // way to the layer. save() and restore() give the caller its own state back.
    painter.setTransform(boxToLayer);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(opacity);
    painter.setPen(Qt::NoPen);
    if (fill.type() == FillFountain) {
        // The angle is in turns, counter-clockwise; the sine is negated because y grows downwards.
        const double theta = fill.angle() * 2 * M_PI;
        const QPointF direction(std::cos(theta), -std::sin(theta));
        // Half the box's extent along the direction, so the end colours fall exactly on the
        // outermost corners or edges. A 200 x 100 box gives 100 at angle 0, 50 at 0.25 and about
        // 106 at 0.125.
        const double half = std::fabs(box.width() / 2 * direction.x()) + std::fabs(box.height() / 2 * direction.y());
        QLinearGradient gradient(box.center() - direction * half, box.center() + direction * half);
        gradient.setColorAt(0, colourFromRef(fill.colourFrom()));
        gradient.setColorAt(1, colourFromRef(fill.colourTo()));
        painter.setBrush(gradient);
    } else {
        // Every other fill type is painted solid, and colourTo() is not used.
        painter.setBrush(colourFromRef(fill.colourFrom()));
    }
    painter.drawRect(box);
    painter.restore();
}

// A filter of none of these three types leaves the layer untouched, including its format.
void applyFilter(QImage& layer, const Filter& filter) {
    if (dynamic_cast<const BlackWhiteFilter*>(&filter))
        blackWhite(layer, filter);
    else if (dynamic_cast<const SepiaFilter*>(&filter))
        sepia(layer, filter);
    else if (dynamic_cast<const CrossProcessFilter*>(&filter))
        crossProcess(layer, filter);
}

} // namespace pmvImage
