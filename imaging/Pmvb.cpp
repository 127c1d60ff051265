// Format 17, "PMVB": the module's own lossless bitmap format, independent of
// libpng and libjpeg. Little-endian:
//   "PMVB", u16 version (1), u32 width, u32 height,
//   u8 pixel format (1 Gray8, 2 RGB888 as R,G,B, 3 ARGB32 as u32 0xAARRGGBB),
//   f64 dpi x, f64 dpi y, i32 mask colour (COLORREF, -1 none), u8 has-mask,
//   then one zlib stream (level 6) of the top-down rows followed, when
//   has-mask is set, by the 8-bit mask rows.
#include "imaging/DibCodecs.h"

#include <QCryptographicHash>
#include <QtEndian>

#include <zlib.h>

#include <cstring>
#include <vector>

namespace pmvImage {

namespace {

// 4 + 2 + 4 + 4 + 1 + 8 + 8 + 4 + 1, in the order listed above and without padding. The zlib
// stream starts right after it.
constexpr int kHeaderSize = 36;
constexpr quint16 kVersion = 1;
constexpr int kCompressionLevel = 6;

enum PixelFormat : quint8 { Gray8 = 1, Rgb888 = 2, Argb32 = 3 };

// Bytes per stored pixel, not per pixel in memory: RGB888 takes 3 here but 4 in a QImage. Any
// other value counts as 4, so the format must be checked first.
int bytesPerPixel(quint8 format) {
    return format == Gray8 ? 1 : format == Rgb888 ? 3 : 4;
}

struct Header {
    quint16 version = 0;
    quint32 width = 0;
    quint32 height = 0;
    quint8 format = 0;
    double dpiX = 0;
    double dpiY = 0;
    qint32 maskColour = -1;
    quint8 hasMask = 0;
};

// The doubles sit at odd offsets (15 and 23), so they are read as bytes and copied rather than
// through a double pointer.
double readDouble(const uchar* p) {
    const quint64 bits = qFromLittleEndian<quint64>(p);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

void writeDouble(uchar* p, double d) {
    quint64 bits;
    std::memcpy(&bits, &d, sizeof bits);
    qToLittleEndian<quint64>(bits, p);
}

// Checks only the length and the magic, and leaves *h alone when they fail. Version, format and
// size are for the caller to judge.
bool parseHeader(const QByteArray& bytes, Header* h) {
    if (bytes.size() < kHeaderSize || !bytes.startsWith("PMVB"))
        return false;
    const uchar* p = reinterpret_cast<const uchar*>(bytes.constData());
    h->version = qFromLittleEndian<quint16>(p + 4);
    h->width = qFromLittleEndian<quint32>(p + 6);
    h->height = qFromLittleEndian<quint32>(p + 10);
    h->format = p[14];
    h->dpiX = readDouble(p + 15);
    h->dpiY = readDouble(p + 23);
    h->maskColour = qFromLittleEndian<qint32>(p + 31);
    h->hasMask = p[35];
    return true;
}

} // namespace

// Needs just the first 36 bytes, so a picture can be described without unpacking it. The size is
// passed on as stored; the limits are applied in decodePmvb().
bool pmvbHeader(const QByteArray& head, HeaderInfo* out) {
    Header h;
    if (!parseHeader(head, &h) || h.format < Gray8 || h.format > Argb32)
        return false;
    out->format = 17;
    out->width = static_cast<int>(h.width);
    out->height = static_cast<int>(h.height);
    out->bpp = h.format == Gray8 ? 8 : h.format == Rgb888 ? 24 : 32;
    return true;
}

namespace {

// Everything that is neither Grayscale8 nor ARGB32 is stored as RGB888. packRow() reads such rows
// as QRgb, so the image must have 32 bits per pixel, and its alpha byte is dropped.
quint8 pixelFormatOf(const QImage& image) {
    return image.format() == QImage::Format_Grayscale8 ? Gray8
           : image.format() == QImage::Format_ARGB32   ? Argb32
                                                       : Rgb888;
}

// One row in the stored byte order; returns the end of what was written.
uchar* packRow(quint8 format, const uchar* line, int w, uchar* out) {
    // Copies w bytes and not the whole scan line, which QImage pads to a multiple of 4: a 5-pixel
    // grey row takes 8 bytes in memory but 5 here.
    if (format == Gray8) {
        std::memcpy(out, line, static_cast<size_t>(w));
        return out + w;
    }
    const QRgb* px = reinterpret_cast<const QRgb*>(line);
    for (int x = 0; x < w; ++x) {
        if (format == Rgb888) {
            *out++ = static_cast<uchar>(qRed(px[x]));
            *out++ = static_cast<uchar>(qGreen(px[x]));
            *out++ = static_cast<uchar>(qBlue(px[x]));
        } else {
            // The pixel 0xFF102030 is stored as 30 20 10 FF; as RGB888 it would be 10 20 30.
            qToLittleEndian<quint32>(px[x], out);
            out += 4;
        }
    }
    return out;
}

// Shared by encodePmvb() and pmvbContentDigest(), so resolution and mask colour count in the
// digest too. A change to the layout also changes the digests.
QByteArray headerBytes(const Decoded& picture, quint8 format) {
    uchar p[kHeaderSize] = {};
    std::memcpy(p, "PMVB", 4);
    qToLittleEndian<quint16>(kVersion, p + 4);
    qToLittleEndian<quint32>(static_cast<quint32>(picture.image.width()), p + 6);
    qToLittleEndian<quint32>(static_cast<quint32>(picture.image.height()), p + 10);
    p[14] = format;
    writeDouble(p + 15, picture.dpiX);
    writeDouble(p + 23, picture.dpiY);
    qToLittleEndian<qint32>(picture.maskColour, p + 31);
    p[35] = picture.mask.isNull() ? 0 : 1;
    return QByteArray(reinterpret_cast<const char*>(p), kHeaderSize);
}

} // namespace

QByteArray encodePmvb(const Decoded& picture) {
    const QImage& image = picture.image;
    const quint8 format = pixelFormatOf(image);
    const int w = image.width();
    const int h = image.height();
    const bool hasMask = !picture.mask.isNull();
    // Worked out in 64 bits so that the limit below sees the true size. A 1000 x 1000 RGB picture
    // with a mask needs 1000 * 1000 * (3 + 1) = 4,000,000 bytes.
    const quint64 rawSize = quint64(w) * h * (bytesPerPixel(format) + (hasMask ? 1 : 0));
    if (rawSize > 0x7FFFFFFFu)
        throw Error(E_OUTOFMEMORY, QStringLiteral("Dib::save"),
                    QStringLiteral("The bitmap is too large for format 17"));

    QByteArray raw(static_cast<int>(rawSize), Qt::Uninitialized);
    uchar* out = reinterpret_cast<uchar*>(raw.data());
    for (int y = 0; y < h; ++y)
        out = packRow(format, image.constScanLine(y), w, out);
    // The mask rows follow the last pixel row directly. The loop uses the picture's width and
    // height, so the mask must be 8 bits deep and at least that large.
    if (hasMask)
        for (int y = 0; y < h; ++y)
            out = packRow(Gray8, picture.mask.constScanLine(y), w, out);

    QByteArray result = headerBytes(picture, format);
    // Room for the worst case, as data that does not compress grows a little. compress2() then
    // sets packedSize to the length really used, and only that much is appended.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    QByteArray packed(static_cast<int>(packedSize), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.constData()),
                  static_cast<uLong>(raw.size()), kCompressionLevel) != Z_OK)
        throw Error(E_OUTOFMEMORY, QStringLiteral("Dib::save"), QStringLiteral("Cannot compress PMVB image"));
    result.append(packed.constData(), static_cast<int>(packedSize));
    return result;
}

// Hashes the header and the unpacked rows, so the digest does not depend on how zlib compresses
// them. Going row by row avoids a second copy of the whole picture.
QByteArray pmvbContentDigest(const Decoded& picture) {
    const QImage& image = picture.image;
    const quint8 format = pixelFormatOf(image);
    const int w = image.width();
    QCryptographicHash md5(QCryptographicHash::Md5);
    md5.addData(headerBytes(picture, format));
    // Four bytes per pixel is enough for the widest format; the hash takes only the part packRow()
    // filled.
    std::vector<uchar> row(static_cast<size_t>(w) * 4);
    for (int y = 0; y < image.height(); ++y) {
        const uchar* end = packRow(format, image.constScanLine(y), w, row.data());
        md5.addData(reinterpret_cast<const char*>(row.data()), static_cast<int>(end - row.data()));
    }
    if (!picture.mask.isNull())
        for (int y = 0; y < picture.mask.height(); ++y)
            md5.addData(reinterpret_cast<const char*>(picture.mask.constScanLine(y)), w);
    return md5.result();
}

// *out is written only at the very end, so it keeps its old content whenever an error is returned.
Status decodePmvb(const QByteArray& bytes, Decoded* out) {
    Header h;
    if (!parseHeader(bytes, &h))
        return Status(E_FAIL, QStringLiteral("Truncated PMVB image header"));
    if (h.version > kVersion)
        return Status(E_FAIL, QStringLiteral("PMVB version %1 is a newer imaging format").arg(h.version));
    if (h.format < Gray8 || h.format > Argb32)
        return Status(E_FAIL, QStringLiteral("Unknown PMVB pixel format %1").arg(h.format));
    // The limit is 262,140 on each side. Even with 4 + 1 bytes per pixel the product below is
    // about 3.4e11, far within 64 bits.
    if (h.width == 0 || h.height == 0 || h.width > 65535 * 4 || h.height > 65535 * 4)
        return Status(E_FAIL, QStringLiteral("Invalid PMVB size %1 x %2").arg(h.width).arg(h.height));
    const int bpp = bytesPerPixel(h.format);
    // Any mask flag other than 0 means a mask, at one more byte per pixel. With 100 packed bytes,
    // the test below allows up to 100 * 1032 + 1024 = 104,224 bytes.
    const quint64 expected = quint64(h.width) * h.height * (bpp + (h.hasMask ? 1 : 0));
    // zlib expands at most about 1032 to 1: a header that promises more
    // than the data can hold is damaged, and must not cost a huge allocation.
    if (expected > quint64(bytes.size() - kHeaderSize) * 1032 + 1024)
        return Status(E_FAIL, QStringLiteral("Truncated or corrupt PMVB image data"));
    // QByteArray sizes are handled as int here, so this must come before the cast in the
    // allocation.
    if (expected > 0x7FFFFFFFu)
        return Status(E_OUTOFMEMORY, QStringLiteral("PMVB image too large"));

    QByteArray raw(static_cast<int>(expected), Qt::Uninitialized);
    uLongf rawSize = static_cast<uLongf>(expected);
    uLong packedSize = static_cast<uLong>(bytes.size() - kHeaderSize);
    const int rc = uncompress2(reinterpret_cast<Bytef*>(raw.data()), &rawSize,
                               reinterpret_cast<const Bytef*>(bytes.constData()) + kHeaderSize, &packedSize);
    // A stream that ends early can still return Z_OK with fewer bytes, so the length is compared
    // as well. One that holds more than expected does not fit the buffer and fails in rc.
    if (rc != Z_OK || rawSize != expected)
        return Status(E_FAIL, QStringLiteral("Truncated or corrupt PMVB image data"));

    const int w = static_cast<int>(h.width);
    const int ht = static_cast<int>(h.height);
    // RGB888 becomes RGB32, which pixelFormatOf() maps back to RGB888, so a picture keeps its
    // stored format when it is saved again.
    const QImage::Format qf = h.format == Gray8    ? QImage::Format_Grayscale8
                              : h.format == Rgb888 ? QImage::Format_RGB32
                                                   : QImage::Format_ARGB32;
    QImage image(w, ht, qf);
    if (image.isNull())
        return Status(E_OUTOFMEMORY, QStringLiteral("No memory for a %1 x %2 bitmap").arg(w).arg(ht));
    // Runs through the buffer without a gap: after the last pixel row it stands at the first mask
    // row, so the mask must be read after the pixels.
    const uchar* in = reinterpret_cast<const uchar*>(raw.constData());
    for (int y = 0; y < ht; ++y) {
        uchar* line = image.scanLine(y);
        if (h.format == Gray8) {
            std::memcpy(line, in, static_cast<size_t>(w));
            in += w;
            continue;
        }
        QRgb* px = reinterpret_cast<QRgb*>(line);
        for (int x = 0; x < w; ++x) {
            if (h.format == Rgb888) {
                // qRgb() sets the alpha byte to 255, as RGB32 expects.
                px[x] = qRgb(in[0], in[1], in[2]);
                in += 3;
            } else {
                px[x] = qFromLittleEndian<quint32>(in);
                in += 4;
            }
        }
    }
    // Stays null without a mask, which is how encodePmvb() recognises a picture that has none.
    QImage mask;
    if (h.hasMask) {
        mask = QImage(w, ht, QImage::Format_Grayscale8);
        if (mask.isNull())
            return Status(E_OUTOFMEMORY, QStringLiteral("No memory for a %1 x %2 mask").arg(w).arg(ht));
        for (int y = 0; y < ht; ++y) {
            std::memcpy(mask.scanLine(y), in, static_cast<size_t>(w));
            in += w;
        }
    }
    out->image = image;
    out->mask = mask;
    out->dpiX = h.dpiX;
    out->dpiY = h.dpiY;
    // Any negative colour is reduced to -1, so "none" has a single value from here on.
    out->maskColour = h.maskColour < 0 ? -1 : h.maskColour;
    return Status::ok();
}

} // namespace pmvImage
