/*
 * Turns pictures and names into MD5 keys and takes apart stored path text. DigestBitmapRaster
 * feeds pixel rows through CBmpCalcKey into the caller's context, and KeyOfDigest finishes that
 * context into text. Since the caller owns the context, several pictures can go into one key
 * before it is finished. CalcBackgroundKey joins both steps and falls back to PNG bytes.
 */
#include "document/images/resources/ContentKeys.h"

#include "base/archive/Base64.h"
#include "imaging/bitmap/Dib.h"

#include <QImage>

#include <algorithm>
#include <vector>

namespace {
// What the bitmap asks of a processor: one read-write pass over 24-bit pixels.
constexpr short kProcessPasses = 1;
constexpr short kProcessPixels24 = 5;
constexpr int kProcessMode = 1;
} // namespace

pmvImage::Variant CBmpCalcKey::property(int id) {
    if (id == 0)
        return pmvImage::Variant::FromI2(kProcessPasses);
    if (id == 1)
        return pmvImage::Variant::FromI2(kProcessPixels24);
    return pmvImage::Variant();
}

void CBmpCalcKey::row(int, pmvImage::RowSpan span) {
    m_context->Update(span.data, span.size);
    // Remembers that data arrived. Without it, a run that delivers no row would yield the digest
    // of nothing, the same key for each such bitmap.
    m_sawRows = true;
}

namespace {

// Hands the processor every row of the picture as BGR bytes, top to bottom,
// as the bitmap's own process run does, but read-only: the run writes every
// row back into a fresh copy of the pixels, which for a large background
// costs more than the digest. False for a pixel format the bitmap does not
// keep.
bool RunOverRows(const QImage& image, CBmpCalcKey& processor) {
    const bool grey = image.format() == QImage::Format_Grayscale8;
    if (!grey && image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32)
        return false;
    const int width = image.width();
    // Rows are packed without the padding QImage adds to align scan lines: a width of 5 gives
    // exactly 15 bytes. Padding in the digest would make equal pictures differ.
    std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 3);
    for (int y = 0; y < image.height(); ++y) {
        std::uint8_t* out = row.data();
        if (grey) {
            const uchar* in = image.constScanLine(y);
            for (int x = 0; x < width; ++x, out += 3)
                out[0] = out[1] = out[2] = in[x];
        } else {
            // Alpha is left out, so RGB32 and ARGB32 pictures with the same colour values get the
            // same digest.
            const QRgb* in = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < width; ++x, out += 3) {
                out[0] = static_cast<std::uint8_t>(qBlue(in[x]));
                out[1] = static_cast<std::uint8_t>(qGreen(in[x]));
                out[2] = static_cast<std::uint8_t>(qRed(in[x]));
            }
        }
        processor.row(y, pmvImage::RowSpan{row.data(), row.size()});
    }
    return true;
}

} // namespace

bool DigestBitmapRaster(const BitmapPtr& bitmap, Md5Context& context) {
    if (!bitmap || bitmap->isNull())
        return false;
    CBmpCalcKey processor(context);
    // An unsupported format is refused before the first row, so the context is still unchanged
    // when the bitmap's own run takes over.
    if (!RunOverRows(bitmap->image(), processor)) {
        try {
            bitmap->process(processor, kProcessMode);
        } catch (const pmvImage::Error&) {
            return false;
        }
    }
    return processor.SawRows();
}

QString KeyOfDigest(Md5Context& context) {
    unsigned char digest[16];
    // This finishes the context, so everything that belongs to the key must be digested before.
    context.Final(digest);
    QByteArray key;
    EncodeKey(key, digest);
    return QString::fromLatin1(key);
}

QString CalcBackgroundKey(const BitmapPtr& bitmap) {
    if (!bitmap)
        return QString();
    Md5Context context;
    if (DigestBitmapRaster(bitmap, context))
        return KeyOfDigest(context);
    try {
        const QByteArray png = bitmap->saveBytes(pmvImage::FormatPng);
        if (png.isEmpty())
            return QString();
        // A fresh context is needed, since the failed raster run may have left some rows in the
        // first one.
        Md5Context bytes;
        bytes.Update(png.constData(), static_cast<std::size_t>(png.size()));
        return KeyOfDigest(bytes);
    } catch (const std::exception&) {
        return QString();
    }
}

ContentKey GraphicObjectKey(const char* prefix, const QString& text) {
    QByteArray bytes(prefix);
    // The prefix is a C string and cannot contain a zero, so this byte marks clearly where the
    // text begins. After it, U+20AC is added as AC 20.
    bytes.append('\0');
    for (const QChar c : text) {
        bytes.append(static_cast<char>(c.unicode() & 0xFF));
        bytes.append(static_cast<char>(c.unicode() >> 8));
    }
    ContentKey key{};
    Md5Digest(key.data(), bytes.constData(), static_cast<std::size_t>(bytes.size()));
    return key;
}

QString CodeFileName(const QString& code) {
    // A missing separator gives -1, so a plain name comes back whole. In "C:\pics\a.tif" the last
    // separator is at 7 and the result is "a.tif"; text ending in a separator gives an empty name.
    const int at = std::max({code.lastIndexOf(QLatin1Char('/')), code.lastIndexOf(QLatin1Char('\\')),
                             code.lastIndexOf(QLatin1Char(':'))});
    return code.mid(at + 1);
}

bool IsFullStoredPath(const QString& path) {
    if (path.size() < 3)
        return false;
    const auto isSlash = [](QChar c) { return c == QLatin1Char('/') || c == QLatin1Char('\\'); };
    if (isSlash(path[0]) && isSlash(path[1]))
        return true;
    // "C:a.tif" fails this test, as it depends on the drive's current folder.
    if (path[1] == QLatin1Char(':') && isSlash(path[2]))
        return true;
    return path[0] == QLatin1Char('/'); // a local absolute path
}
