/*
 * Makes MD5 keys out of bitmaps and texts, and takes stored paths apart. For a bitmap, process
 * hands the pixel rows to CBmpCalcKey, which feeds them to the caller's Md5Context, and
 * KeyOfDigest turns the finished digest into text. When the rows cannot be had, CalcBackgroundKey
 * hashes the bitmap's PNG bytes instead.
 */
#include "document/images/ContentKeys.h"

#include "base/Base64.h"
#include "imaging/Dib.h"

#include <algorithm>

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
    m_sawRows = true;
}

bool DigestBitmapRaster(const BitmapPtr& bitmap, Md5Context& context) {
    if (!bitmap || bitmap->isNull())
        return false;
    CBmpCalcKey processor(context);
    try {
        bitmap->process(processor, kProcessMode);
    } catch (const pmvImage::Error&) {
        return false;
    }
    // A pass without a single row would leave the context as it was and give unlike bitmaps the
    // same key, so it counts as a failure.
    return processor.SawRows();
}

QString KeyOfDigest(Md5Context& context) {
    unsigned char digest[16];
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
        // A fresh context, since the failed pass may already have put some rows into the first
        // one.
        Md5Context bytes;
        bytes.Update(png.constData(), static_cast<std::size_t>(png.size()));
        return KeyOfDigest(bytes);
    } catch (const std::exception&) {
        return QString();
    }
}

ContentKey GraphicObjectKey(const char* prefix, const QString& text) {
    QByteArray bytes(prefix);
    // The zero byte parts prefix from text, so that "ab" with "c" and "a" with "bc" hash different
    // bytes.
    bytes.append('\0');
    for (const QChar c : text) {
        // Low byte first on any machine: U+0041 goes in as 41 00.
        bytes.append(static_cast<char>(c.unicode() & 0xFF));
        bytes.append(static_cast<char>(c.unicode() >> 8));
    }
    ContentKey key{};
    Md5Digest(key.data(), bytes.constData(), static_cast<std::size_t>(bytes.size()));
    return key;
}

QString CodeFileName(const QString& code) {
    // lastIndexOf gives -1 for an absent separator, so a plain name comes back whole. In
    // "C:\a\b.jpg" the last separator is at 4, which leaves "b.jpg".
    const int at = std::max({code.lastIndexOf(QLatin1Char('/')), code.lastIndexOf(QLatin1Char('\\')),
                             code.lastIndexOf(QLatin1Char(':'))});
    return code.mid(at + 1);
}

bool IsFullStoredPath(const QString& path) {
    // The tests below read up to index 2.
    if (path.size() < 3)
        return false;
    const auto isSlash = [](QChar c) { return c == QLatin1Char('/') || c == QLatin1Char('\\'); };
    if (isSlash(path[0]) && isSlash(path[1]))
        return true;
    if (path[1] == QLatin1Char(':') && isSlash(path[2]))
        return true;
    return path[0] == QLatin1Char('/'); // a local absolute path
}
