#pragma once
// Packing Qt pixels into interleaved 8-bit samples of an image file and
// back, shared by the codecs that write and read raw samples (TGA, TIFF).
#include <QImage>
#include <QRgb>
#include <QtGlobal>

#include <cstring>

namespace pmvImage {

// The order of the three colour samples of a pixel in the file.
enum class SampleOrder { Rgb, Bgr };

// One pixel of three colour samples in the given order, followed by an alpha
// sample when hasAlpha (else the pixel is opaque).
inline QRgb PackPixel(const uchar* samples, SampleOrder order, bool hasAlpha) {
    const uchar alpha = hasAlpha ? samples[3] : 255;
    return order == SampleOrder::Rgb ? qRgba(samples[0], samples[1], samples[2], alpha)
                                     : qRgba(samples[2], samples[1], samples[0], alpha);
}

// Writes the pixel's three colour samples in the given order, then its alpha
// when withAlpha; returns the position after them.
inline uchar* UnpackPixel(QRgb pixel, SampleOrder order, bool withAlpha, uchar* samples) {
    const int first = order == SampleOrder::Rgb ? qRed(pixel) : qBlue(pixel);
    const int last = order == SampleOrder::Rgb ? qBlue(pixel) : qRed(pixel);
    *samples++ = static_cast<uchar>(first);
    *samples++ = static_cast<uchar>(qGreen(pixel));
    *samples++ = static_cast<uchar>(last);
    if (withAlpha)
        *samples++ = static_cast<uchar>(qAlpha(pixel));
    return samples;
}

// Writes the image's rows top to bottom: a grey image's 8-bit rows as they
// are, else each pixel through UnpackPixel; returns the position after them.
inline uchar* UnpackRows(const QImage& image, bool grey, SampleOrder order, bool withAlpha, uchar* samples) {
    const int width = image.width();
    for (int y = 0; y < image.height(); ++y) {
        const uchar* line = image.constScanLine(y);
        if (grey) {
            std::memcpy(samples, line, static_cast<size_t>(width));
            samples += width;
            continue;
        }
        const QRgb* pixels = reinterpret_cast<const QRgb*>(line);
        for (int x = 0; x < width; ++x)
            samples = UnpackPixel(pixels[x], order, withAlpha, samples);
    }
    return samples;
}

} // namespace pmvImage
