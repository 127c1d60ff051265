// Format 4, Truevision TGA: written uncompressed (type 2 colour, type 3
// grey) with a top-left origin; read uncompressed or run-length encoded
// (types 2, 3, 10, 11) at 8, 24 or 32 bits per pixel.
#include "imaging/codecs/DibCodecs.h"
#include "imaging/bitmap/PixelPacking.h"

#include <QtEndian>

#include <cstring>

namespace pmvImage {

namespace {

struct TgaHeader {
    int idLength = 0;
    int colourMapType = 0;
    int imageType = 0;
    int colourMapLength = 0;
    int colourMapEntryBits = 0;
    int width = 0;
    int height = 0;
    int bpp = 0;
    int descriptor = 0;
};

// Reads the 18-byte header, its 16-bit fields little-endian, and accepts only the layouts
// decodeTga can unpack. tgaHeader and decodeTga both go through it, so they agree on which headers
// are supported. A colour map is refused, which lets the decoder look for pixels straight after
// the id field.
bool parse(const QByteArray& bytes, TgaHeader* h) {
    if (bytes.size() < 18)
        return false;
    const uchar* p = reinterpret_cast<const uchar*>(bytes.constData());
    h->idLength = p[0];
    h->colourMapType = p[1];
    h->imageType = p[2];
    h->colourMapLength = qFromLittleEndian<quint16>(p + 5);
    h->colourMapEntryBits = p[7];
    h->width = qFromLittleEndian<quint16>(p + 12);
    h->height = qFromLittleEndian<quint16>(p + 14);
    h->bpp = p[16];
    h->descriptor = p[17];
    const bool grey = h->imageType == 3 || h->imageType == 11;
    const bool colour = h->imageType == 2 || h->imageType == 10;
    if (h->colourMapType != 0 || (!grey && !colour))
        return false;
    if (grey && h->bpp != 8)
        return false;
    if (colour && h->bpp != 24 && h->bpp != 32)
        return false;
    // The top two descriptor bits mark interleaved rows, which the decoder's sequential row walk
    // would misplace.
    return h->width > 0 && h->height > 0 && (h->descriptor & 0xC0) == 0;
}

} // namespace

// Needs no more than the first 18 bytes and does not look at the pixel data, so decodeTga may
// still refuse a file accepted here. On false, `out` is left untouched.
bool tgaHeader(const QByteArray& head, HeaderInfo* out) {
    TgaHeader h;
    if (!parse(head, &h))
        return false;
    out->format = 4;
    out->width = h.width;
    out->height = h.height;
    out->bpp = h.bpp;
    return true;
}

// Formats other than Grayscale8 and ARGB32 are written as 24-bit colour, without alpha.
QByteArray encodeTga(const QImage& image) {
    const bool grey = image.format() == QImage::Format_Grayscale8;
    const bool alpha = image.format() == QImage::Format_ARGB32;
    const int bpp = grey ? 8 : alpha ? 32 : 24;
    const int w = image.width();
    const int h = image.height();
    // The header stores each side in 16 bits; a larger one would be cut down by the casts below.
    if (w > 65535 || h > 65535)
        throw Error(E_INVALIDARG, QStringLiteral("Dib::save"),
                    QStringLiteral("TGA images are at most 65535 pixels wide and high"));
    QByteArray out(18 + w * h * (bpp / 8), '\0');
    uchar* p = reinterpret_cast<uchar*>(out.data());
    // Header bytes not set from here on keep the zero fill: no id field, no colour map, origin
    // 0,0.
    p[2] = grey ? 3 : 2;
    qToLittleEndian<quint16>(static_cast<quint16>(w), p + 12);
    qToLittleEndian<quint16>(static_cast<quint16>(h), p + 14);
    p[16] = static_cast<uchar>(bpp);
    // The low four bits give the number of alpha bits. Left at 0, decodeTga would read a 32-bit
    // file back as opaque.
    p[17] = static_cast<uchar>(0x20 | (alpha ? 8 : 0)); // top-left origin, alpha bits
    UnpackRows(image, grey, SampleOrder::Bgr, alpha, p + 18);
    return out;
}

// Unpacks the pixels into a flat buffer, then places them by the descriptor's origin bits. `out`
// is written only on success.
Status decodeTga(const QByteArray& bytes, Decoded* out) {
    TgaHeader h;
    if (!parse(bytes, &h))
        return Status(E_FAIL, QStringLiteral("Invalid or unsupported TGA header"));
    const int bytesPerPixel = h.bpp / 8;
    // parse lets only types 2, 3, 10 and 11 through, so this means 10 or 11.
    const bool rle = h.imageType >= 9;
    const qint64 pixels = qint64(h.width) * h.height;
    const uchar* p = reinterpret_cast<const uchar*>(bytes.constData());
    const uchar* end = p + bytes.size();
    const uchar* src = p + 18 + h.idLength;
    if (src > end)
        return Status(E_FAIL, QStringLiteral("Truncated TGA image"));

    // Refuse before allocating when the data cannot hold the pixels (a run
    // packet of 1 + bytesPerPixel bytes gives at most 128 pixels).
    const qint64 available = end - src;
    // For 1000 x 1000 pixels at 24 bits, raw data needs 3,000,000 bytes, while encoded data passes
    // from 7,813 bytes (7,813 x 128 = 1,000,064). The encoded bound is loose, so the loop below
    // still checks each packet.
    if ((!rle && available < qint64(pixels) * bytesPerPixel) || (rle && available * 128 < pixels))
        return Status(E_FAIL, QStringLiteral("Truncated TGA image"));
    // The flat buffer's size is narrowed to int below.
    if (pixels * bytesPerPixel > 0x7FFFFFFF)
        return Status(E_OUTOFMEMORY, QStringLiteral("TGA image too large"));

    // Unpack in file order into a flat buffer first.
    QByteArray flat(static_cast<int>(pixels * bytesPerPixel), '\0');
    uchar* dst = reinterpret_cast<uchar*>(flat.data());
    const uchar* dstEnd = dst + flat.size();
    if (!rle) {
        if (end - src < flat.size())
            return Status(E_FAIL, QStringLiteral("Truncated TGA image"));
        std::memcpy(dst, src, static_cast<size_t>(flat.size()));
    } else {
        // Packets may run across row ends, since the buffer is not divided into rows. Each gives
        // at least one pixel, so the loop ends; bytes after the last pixel are ignored.
        while (dst < dstEnd) {
            if (src >= end)
                return Status(E_FAIL, QStringLiteral("Truncated TGA image"));
            const int packet = *src++;
            // The low seven bits hold the count less one: 0x82 repeats one stored pixel 3 times,
            // 0x02 is followed by 3 stored pixels.
            const int count = (packet & 0x7F) + 1;
            // A packet reaching past the last pixel is refused rather than clipped, which keeps
            // the copies below inside the buffer.
            if (dstEnd - dst < count * bytesPerPixel)
                return Status(E_FAIL, QStringLiteral("Corrupt TGA run"));
            if (packet & 0x80) {
                if (end - src < bytesPerPixel)
                    return Status(E_FAIL, QStringLiteral("Truncated TGA image"));
                for (int i = 0; i < count; ++i, dst += bytesPerPixel)
                    std::memcpy(dst, src, static_cast<size_t>(bytesPerPixel));
                // The source moves on once for the whole run, as its pixel is stored once.
                src += bytesPerPixel;
            } else {
                if (end - src < count * bytesPerPixel)
                    return Status(E_FAIL, QStringLiteral("Truncated TGA image"));
                std::memcpy(dst, src, static_cast<size_t>(count * bytesPerPixel));
                src += count * bytesPerPixel;
                dst += count * bytesPerPixel;
            }
        }
    }

    const bool topDown = (h.descriptor & 0x20) != 0;
    const bool rightToLeft = (h.descriptor & 0x10) != 0;
    // A 32-bit file that declares no alpha bits has its fourth byte ignored; taken as alpha, a
    // zero there would make the picture transparent.
    const bool alpha = h.bpp == 32 && (h.descriptor & 0x0F) != 0;
    const QImage::Format format = h.bpp == 8 ? QImage::Format_Grayscale8
                                  : alpha    ? QImage::Format_ARGB32
                                             : QImage::Format_RGB32;
    QImage image(h.width, h.height, format);
    if (image.isNull())
        return Status(E_OUTOFMEMORY, QStringLiteral("No memory for the TGA image"));
    const uchar* in = reinterpret_cast<const uchar*>(flat.constData());
    for (int row = 0; row < h.height; ++row) {
        // Without the top-down bit the file starts with the bottom row: in a picture 100 rows
        // high, file row 0 goes to y = 99.
        const int y = topDown ? row : h.height - 1 - row;
        uchar* line = image.scanLine(y);
        // `in` advances in file order whatever the target column. The flat rows have no padding,
        // whereas QImage aligns its own, hence scanLine for each row.
        for (int col = 0; col < h.width; ++col, in += bytesPerPixel) {
            const int x = rightToLeft ? h.width - 1 - col : col;
            if (h.bpp == 8)
                line[x] = in[0];
            else
                reinterpret_cast<QRgb*>(line)[x] = PackPixel(in, SampleOrder::Bgr, alpha);
        }
    }
    out->image = image;
    return Status::ok();
}

} // namespace pmvImage
