// Dib operations on colour: the processor protocol, look-up tables and
// saturation.
#include "imaging/bitmap/Dib.h"

#include <algorithm>
#include <vector>

namespace pmvImage {

// Hands the picture to the processor one row at a time, top to bottom, as packed BGR bytes that it
// may change in place, then stores the result. All the checks come before begin(), so a rejected
// processor never starts.
void Dib::process(IBitmapProcess& processor, int mode) {
    const QString op = QStringLiteral("Dib::process");
    requireImage("Dib::process");
    if (mode != 1)
        fail(E_INVALIDARG, op, QStringLiteral("Unsupported process mode %1").arg(mode));
    const Variant passes = processor.property(0);
    const Variant pixels = processor.property(1);
    if (passes.vt != VT_I2 || passes.iVal != 1 || pixels.vt != VT_I2 || pixels.iVal != 5)
        fail(E_INVALIDARG, op, QStringLiteral("The processor does not ask for one read-write pass over 24-bit pixels"));
    auto* raster = query<IBitmapProcessRaster>(&processor);
    if (!raster)
        fail(E_NOINTERFACE, op, QStringLiteral("The processor has no raster side"));
    if (raster->flags() != 0 || raster->channelMap() != std::array<int, 3>{2, 1, 0} || raster->reserved() != 0)
        fail(E_INVALIDARG, op, QStringLiteral("The processor asks for a pixel layout other than BGR"));

    // Grey pixels are one byte wide and the others are read as four-byte QRgb, so the format
    // decides how each row is unpacked and packed again.
    const bool grey = m_image.format() == QImage::Format_Grayscale8;
    QImage image = m_image;
    const int w = image.width();
    std::vector<std::uint8_t> row(static_cast<size_t>(w) * 3);
    processor.begin();
    for (int y = 0; y < image.height(); ++y) {
        const uchar* src = image.constScanLine(y);
        for (int x = 0; x < w; ++x) {
            std::uint8_t* px = &row[static_cast<size_t>(x) * 3];
            if (grey) {
                px[0] = px[1] = px[2] = src[x];
            } else {
                const QRgb c = reinterpret_cast<const QRgb*>(src)[x];
                px[0] = static_cast<std::uint8_t>(qBlue(c));
                px[1] = static_cast<std::uint8_t>(qGreen(c));
                px[2] = static_cast<std::uint8_t>(qRed(c));
            }
        }
        // An exception from here skips end() and setImage(), so m_image keeps its old pixels: the
        // changes go to a local copy.
        raster->row(y, RowSpan{row.data(), row.size()});
        uchar* dst = image.scanLine(y); // detaches once, on the first row
        for (int x = 0; x < w; ++x) {
            const std::uint8_t* px = &row[static_cast<size_t>(x) * 3];
            if (grey) {
                // px[2] is red. The weights add up to 1000 and 500 rounds, so a grey pixel the
                // processor left alone comes back exactly the same.
                dst[x] = static_cast<uchar>((299 * px[2] + 587 * px[1] + 114 * px[0] + 500) / 1000);
            } else {
                // The row carries no alpha, so it is taken from the pixel being overwritten.
                QRgb& c = reinterpret_cast<QRgb*>(dst)[x];
                c = qRgba(px[2], px[1], px[0], qAlpha(c));
            }
        }
    }
    processor.end();
    setImage(image);
}

// process() writes its result back and is not const, so the digest runs over a copy. Alpha is not
// part of the rows, so it does not affect them.
QByteArray Dib::pixelKey() const {
    RowDigestProcessor digest;
    Dib copy;
    copy.copyFrom(*this);
    copy.process(digest, 1);
    return digest.result();
}

void Dib::applyLut(const LutValues& values) {
    requireImage("Dib::applyLut");
    // out = master[curve_c[in]]
    std::uint8_t table[3][256];
    // curves[0] is the master, and curves 1 to 3 are red, green and blue. If curves[1][100] is 120
    // and curves[0][120] is 130, red 100 becomes 130.
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 256; ++i)
            table[c][i] = values.curves[0][values.curves[c + 1][i]];
    QImage image = m_image;
    for (int y = 0; y < image.height(); ++y) {
        uchar* line = image.scanLine(y);
        if (image.format() == QImage::Format_Grayscale8) {
            // A grey pixel has equal channels; the green curve stands for all.
            for (int x = 0; x < image.width(); ++x)
                line[x] = table[1][line[x]];
            continue;
        }
        QRgb* px = reinterpret_cast<QRgb*>(line);
        for (int x = 0; x < image.width(); ++x)
            px[x] = qRgba(table[0][qRed(px[x])], table[1][qGreen(px[x])], table[2][qBlue(px[x])], qAlpha(px[x]));
    }
    setImage(image);
}

// Moves each channel away from the pixel's luma or towards it: factor 0 changes nothing and -1
// gives grey. The early return also keeps one-byte pixels out of the QRgb loop.
void Dib::applySaturation(double factor) {
    requireImage("Dib::applySaturation");
    if (m_image.format() == QImage::Format_Grayscale8)
        return; // grey has no saturation
    const double k = 1.0 + factor;
    QImage image = m_image;
    for (int y = 0; y < image.height(); ++y) {
        QRgb* px = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int r = qRed(px[x]), g = qGreen(px[x]), b = qBlue(px[x]);
            const double l = 0.299 * r + 0.587 * g + 0.114 * b;
            // With factor 0.5, k is 1.5. For 200, 100, 50 the luma is 124.2, giving 238, 88, 13;
            // the clamp catches results outside a byte.
            auto ch = [&](int v) { return std::clamp(static_cast<int>(std::lround(l + k * (v - l))), 0, 255); };
            px[x] = qRgba(ch(r), ch(g), ch(b), qAlpha(px[x]));
        }
    }
    setImage(image);
}

} // namespace pmvImage
