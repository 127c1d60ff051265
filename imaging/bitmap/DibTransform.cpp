// Dib operations that change the size, orientation or sharpness of pixels.
#include "imaging/bitmap/Dib.h"

#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <vector>

namespace pmvImage {

namespace {

// Rec. 601 luma.
inline int luma(int r, int g, int b) {
    // The weights add up to 1000 and 500 rounds, so equal channels keep their value and the result
    // stays within 0 to 255. For 200, 100, 50 it is 124.
    return (299 * r + 587 * g + 114 * b + 500) / 1000;
}

// Turns reduced to [0, 1).
double normalisedTurns(double turns) {
    // fmod keeps the sign of its input, so -0.25 first stays -0.25 and then becomes 0.75; 2.5
    // becomes 0.5.
    double t = std::fmod(turns, 1.0);
    if (t < 0)
        t += 1.0;
    return t;
}

// The count runs counter-clockwise, hence the minus sign below. An odd count swaps width and
// height.
QImage turnExact(const QImage& image, int quarters) {
    if (quarters == 0)
        return image;
    // QTransform turns clockwise on screen for positive angles.
    return image.transformed(QTransform().rotate(-90.0 * quarters));
}

QImage turnOnCanvas(const QImage& image, double turns, QRgb fill, bool transparentFill) {
    const double degrees = -turns * 360.0;
    // The canvas is the bounding box of the turned picture, rounded outwards so that no corner is
    // cut off. A 100 x 100 picture turned by 0.125 spans about 141.4 and gets 142 x 142.
    const QRect bounds = QTransform().rotate(degrees).mapRect(QRectF(image.rect())).toAlignedRect();
    const bool grey = image.format() == QImage::Format_Grayscale8;
    const QImage::Format format =
            transparentFill ? QImage::Format_ARGB32_Premultiplied
                            : (image.format() == QImage::Format_ARGB32 ? QImage::Format_ARGB32_Premultiplied
                                                                       : QImage::Format_RGB32);
    QImage canvas(bounds.size(), format);
    // The picture is drawn over this fill, so an opaque fill shows in the corners and also through
    // transparent pixels of the picture.
    canvas.fill(transparentFill ? QColor(Qt::transparent) : QColor::fromRgb(fill));
    {
        // The inner scope ends the painter before the canvas is converted below.
        QPainter p(&canvas);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.setRenderHint(QPainter::Antialiasing);
        // Read these from the bottom up: the picture's centre moves to the origin, is turned
        // there, and then moves to the centre of the canvas.
        p.translate(canvas.width() / 2.0, canvas.height() / 2.0);
        p.rotate(degrees);
        p.translate(-image.width() / 2.0, -image.height() / 2.0);
        p.drawImage(0, 0, image);
    }
    // Grey is painted in 32 bits and brought back to one byte here. With a transparent fill it
    // must keep its alpha channel, so it takes the other path.
    if (grey && !transparentFill)
        return canvas.convertToFormat(QImage::Format_Grayscale8);
    return normalisedImage(canvas);
}

// Separable box blur of the first `channels` bytes of each pixel.
void boxBlur(QImage& image, int channels, int radius) {
    const int w = image.width();
    const int h = image.height();
    const int step = image.format() == QImage::Format_Grayscale8 ? 1 : 4;
    const int span = 2 * radius + 1;
    std::vector<int> line(static_cast<size_t>(std::max(w, h)));
    for (int pass = 0; pass < 2; ++pass) {
        const int outer = pass == 0 ? h : w;
        const int inner = pass == 0 ? w : h;
        for (int o = 0; o < outer; ++o) {
            for (int c = 0; c < channels; ++c) {
                // Lets one loop serve both passes: the first walks along row o, the second down
                // column o.
                auto at = [&](int i) -> uchar& {
                    return pass == 0 ? image.scanLine(o)[i * step + c] : image.scanLine(i)[o * step + c];
                };
                // The blur writes into the same pixels it reads, so the window has to sum from
                // this untouched copy.
                for (int i = 0; i < inner; ++i)
                    line[static_cast<size_t>(i)] = at(i);
                int sum = 0;
                // Running sum with the end pixels repeated beyond the edges, so the divisor is the
                // same everywhere. For 10, 20, 30 and radius 1 the sums are 40, 60 and 80, giving
                // 13, 20 and 27.
                for (int k = -radius; k <= radius; ++k)
                    sum += line[static_cast<size_t>(std::clamp(k, 0, inner - 1))];
                for (int i = 0; i < inner; ++i) {
                    at(i) = static_cast<uchar>((sum + span / 2) / span);
                    sum += line[static_cast<size_t>(std::min(i + radius + 1, inner - 1))];
                    sum -= line[static_cast<size_t>(std::max(i - radius, 0))];
                }
            }
        }
    }
}

} // namespace

// Scales picture and mask to an exact size without keeping the proportions; callers work those
// out. An unchanged size skips the scaling but still converts the depth.
void Dib::resample(int width, int height, int bpp, Resample quality) {
    requireImage("Dib::resample");
    if (width <= 0 || height <= 0)
        fail(E_INVALIDARG, QStringLiteral("Dib::resample"),
             QStringLiteral("Invalid size %1 x %2").arg(width).arg(height));
    const Qt::TransformationMode mode = quality == Resample::Draft ? Qt::FastTransformation : Qt::SmoothTransformation;
    QImage scaled = m_image.size() == QSize(width, height)
                            ? m_image
                            : normalisedImage(m_image.scaled(width, height, Qt::IgnoreAspectRatio, mode));
    // Tested before the mask is touched, so a failed allocation leaves the Dib unchanged.
    if (scaled.isNull())
        fail(E_OUTOFMEMORY, QStringLiteral("Dib::resample"),
             QStringLiteral("No memory for %1 x %2").arg(width).arg(height));
    if (!m_mask.isNull())
        m_mask = m_mask.scaled(width, height, Qt::IgnoreAspectRatio, mode);
    setImage(convertToBpp(scaled, bpp, "Dib::resample"));
}

void Dib::limitPixels(std::int64_t maxPixels, int bpp) {
    requireImage("Dib::limitPixels");
    if (maxPixels <= 0)
        fail(E_INVALIDARG, QStringLiteral("Dib::limitPixels"), QStringLiteral("The pixel limit must be positive"));
    // Widened before multiplying, since 50000 x 50000 does not fit in 32 bits.
    const std::int64_t have = std::int64_t(width()) * height();
    if (have <= maxPixels) {
        setImage(convertToBpp(m_image, bpp, "Dib::limitPixels"));
        return;
    }
    // Pixel count grows with the square of the side, hence the root: 4000 x 3000 with a limit of
    // 3000000 gives k = 0.5 and 2000 x 1500.
    const double k = std::sqrt(double(maxPixels) / double(have));
    int w = std::max(1, int(width() * k));
    int h = std::max(1, int(height() * k));
    // Needed when a side was raised to 1. For 10000 x 1 and a limit of 100, w starts near 1000 and
    // is counted down to 100. The longer side shrinks first, and neither reaches zero.
    while (std::int64_t(w) * h > maxPixels && (w > 1 || h > 1)) {
        if (w >= h && w > 1)
            --w;
        else
            --h;
    }
    resample(w, h, bpp, Resample::Full);
}

// The corners turn transparent if the picture has alpha, otherwise white.
void Dib::rotate(double turns) {
    turn(turns, qRgb(255, 255, 255), hasAlpha());
}

// The second argument is ignored. The corners take the given colour even when the picture has
// alpha.
void Dib::rotateWithFill(double turns, int, std::uint32_t colorRef) {
    turn(turns, rgbFromColorRef(colorRef), false);
}

void Dib::turn(double turns, QRgb fill, bool transparentFill) {
    requireImage("Dib::rotate");
    const double t = normalisedTurns(turns);
    if (t == 0)
        return;
    const double quarters = t * 4;
    // Whole quarter turns only move pixels, so they avoid the smoothing and the larger canvas. A
    // turn of 0.25 gives exactly 1 here; 0.26 goes to the canvas.
    if (quarters == std::floor(quarters)) {
        const int q = int(quarters);
        if (!m_mask.isNull())
            m_mask = turnExact(m_mask, q);
        setImage(turnExact(m_image, q));
        return;
    }
    // The mask makes the same turn so that it still fits the picture, but its corners are white
    // whatever the fill.
    if (!m_mask.isNull())
        m_mask = turnOnCanvas(m_mask, t, qRgb(255, 255, 255), false);
    setImage(turnOnCanvas(m_image, t, fill, transparentFill));
}

void Dib::mirrorH() {
    requireImage("Dib::mirrorH");
    if (!m_mask.isNull())
        m_mask = m_mask.mirrored(true, false);
    setImage(m_image.mirrored(true, false));
}

void Dib::mirrorV() {
    requireImage("Dib::mirrorV");
    if (!m_mask.isNull())
        m_mask = m_mask.mirrored(false, true);
    setImage(m_image.mirrored(false, true));
}

// Unsharp masking: adds strength percent of the difference between each pixel and its blurred
// neighbourhood. Kernels 1 to 3 give radius 1 and 5 gives radius 2; strength 0 changes nothing.
void Dib::sharpen(int kernel, int strength) {
    requireImage("Dib::sharpen");
    if (kernel < 1 || strength < 0)
        fail(E_INVALIDARG, QStringLiteral("Dib::sharpen"),
             QStringLiteral("Invalid sharpen values %1, %2").arg(kernel).arg(strength));
    const int radius = std::max(1, kernel / 2);
    QImage image = m_image;
    image.detach();
    // A separate copy, because the loop needs the original and the blurred values side by side.
    QImage blurred = image.copy();
    const bool grey = image.format() == QImage::Format_Grayscale8;
    const int channels = grey ? 1 : 3;
    const int step = grey ? 1 : 4;
    boxBlur(blurred, channels, radius);
    for (int y = 0; y < image.height(); ++y) {
        uchar* line = image.scanLine(y);
        const uchar* soft = blurred.constScanLine(y);
        for (int x = 0; x < image.width(); ++x)
            for (int c = 0; c < channels; ++c) {
                const int i = x * step + c;
                // A value of 100 over a blurred 90 at strength 50 becomes 105. The division drops
                // fractions, so a difference of 1 at that strength has no effect.
                const int v = line[i] + (line[i] - soft[i]) * strength / 100;
                line[i] = static_cast<uchar>(std::clamp(v, 0, 255));
            }
    }
    setImage(image);
}

void Dib::makeGrey() {
    requireImage("Dib::makeGrey");
    if (m_image.format() == QImage::Format_Grayscale8)
        return;
    // Grayscale8 cannot hold alpha, so a picture with alpha stays ARGB32 with three equal
    // channels. hasAlpha() keeps its answer in the loop because m_image is replaced only at the
    // end.
    QImage out(m_image.size(), hasAlpha() ? QImage::Format_ARGB32 : QImage::Format_Grayscale8);
    for (int y = 0; y < m_image.height(); ++y) {
        const QRgb* src = reinterpret_cast<const QRgb*>(m_image.constScanLine(y));
        uchar* dst = out.scanLine(y);
        for (int x = 0; x < m_image.width(); ++x) {
            const int v = luma(qRed(src[x]), qGreen(src[x]), qBlue(src[x]));
            if (hasAlpha())
                reinterpret_cast<QRgb*>(dst)[x] = qRgba(v, v, v, qAlpha(src[x]));
            else
                dst[x] = static_cast<uchar>(v);
        }
    }
    setImage(out);
}

void Dib::invert() {
    requireImage("Dib::invert");
    QImage image = m_image;
    image.invertPixels(QImage::InvertRgb);
    setImage(image);
}

void Dib::makeMask() {
    requireImage("Dib::makeMask");
    // Alpha has to go first, or makeGrey() would keep a 32-bit picture instead of one byte per
    // pixel.
    if (hasAlpha())
        removeAlpha();
    makeGrey();
}

void Dib::removeAlpha() {
    requireImage("Dib::removeAlpha");
    // The colours are kept as stored and not blended with a background, so formerly transparent
    // pixels show whatever colour they held.
    if (hasAlpha())
        setImage(m_image.convertToFormat(QImage::Format_RGB32));
}

} // namespace pmvImage
