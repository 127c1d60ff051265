/*
 * Turns the data that identify an image into a short key by feeding them piece by piece into an
 * MD5 context. Each key function starts its own context, feeds a prefix that sets its kind of key
 * apart, then the values in a fixed order, and Md5Finish closes the digest. Numbers are fed low
 * byte first on any machine, so equal data give equal keys everywhere. Order, widths and
 * separators are all part of a key: a change to one of them changes the keys.
 */
#include "pages/ContentKeys.h"

#include "base/archive/Md5.h"

#include <QtEndian>

#include <cstring>

void Md5Text(Md5Context& context, const QString& text) {
    // Two bytes for each code unit, all filled by the loop: "A" becomes 41 00. No length is fed,
    // so callers must separate neighbouring texts themselves.
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    for (int i = 0; i < text.size(); ++i)
        qToLittleEndian<quint16>(text.at(i).unicode(), bytes.data() + 2 * i);
    context.Update(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

void Md5Int32(Md5Context& context, std::int32_t value) {
    unsigned char bytes[4];
    qToLittleEndian<qint32>(value, bytes);
    context.Update(bytes, sizeof bytes);
}

void Md5Double(Md5Context& context, double value) {
    quint64 bits = 0;
    // The bit pattern is hashed, not the numeric value, so 0.0 and -0.0 give different keys
    // although they compare equal.
    std::memcpy(&bits, &value, sizeof bits);
    unsigned char bytes[8];
    qToLittleEndian<quint64>(bits, bytes);
    context.Update(bytes, sizeof bytes);
}

void Md5Prefix(Md5Context& context, const char* prefixWithoutZero) {
    // The added 1 takes in the terminating zero: "page/image/" feeds 12 bytes.
    context.Update(prefixWithoutZero, std::strlen(prefixWithoutZero) + 1);
}

QByteArray Md5Finish(Md5Context& context) {
    QByteArray digest(16, Qt::Uninitialized);
    context.Final(reinterpret_cast<unsigned char*>(digest.data()));
    return digest;
}

namespace {

void FeedCrop(Md5Context& context, const pmvImage::BitmapImageParameters& crop) {
    Md5Double(context, crop.cropX);
    Md5Double(context, crop.cropY);
    Md5Double(context, crop.scale);
}

} // namespace

QByteArray HolderImageKey(const QString& imageKey, const QString& viewCode, const QString& backgroundKey, int kind) {
    Md5Context context;
    Md5Prefix(context, "page/image/");
    Md5Text(context, imageKey);
    // The zero marks where one text ends; without it "ab" and "c" would feed the same bytes as "a"
    // and "bc".
    Md5Int32(context, 0);
    Md5Text(context, viewCode);
    Md5Int32(context, 0);
    Md5Text(context, backgroundKey);
    Md5Int32(context, -1);
    Md5Int32(context, kind);
    return Md5Finish(context);
}

QByteArray CroppedHolderImageKey(const QString& imageKey, const pmvImage::BitmapImageParameters& crop,
                                 const QString& backgroundKey, int kind) {
    Md5Context context;
    Md5Prefix(context, "page/cropped/");
    Md5Text(context, imageKey);
    Md5Int32(context, 0);
    FeedCrop(context, crop);
    const unsigned char fit = crop.fit ? 1 : 0;
    // The sizes count only for a fitted crop, so unfitted crops that differ in size alone share a
    // key. The flag goes first to tell the two forms apart.
    context.Update(&fit, 1);
    if (crop.fit) {
        Md5Int32(context, crop.size1);
        Md5Int32(context, crop.size2);
    }
    Md5Int32(context, 0);
    Md5Text(context, backgroundKey);
    Md5Int32(context, -1);
    Md5Int32(context, kind);
    return Md5Finish(context);
}

QByteArray BackgroundImageKey(const QString& backgroundKey, int kind) {
    Md5Context context;
    Md5Prefix(context, "page/background/");
    Md5Text(context, backgroundKey);
    Md5Int32(context, -1);
    Md5Int32(context, kind);
    return Md5Finish(context);
}

QByteArray BitmapImageKey(const QString& imageKey, const pmvImage::BitmapImageParameters& parameters, int kind,
                          int extrasLevel) {
    Md5Context context;
    Md5Prefix(context, "bitmap/image/");
    Md5Text(context, imageKey);
    FeedCrop(context, parameters);
    // Kind and extras level come before the fit flag here, unlike in CroppedHolderImageKey, so the
    // two sequences cannot be merged without changing keys.
    Md5Int32(context, kind);
    Md5Int32(context, extrasLevel);
    const unsigned char fit = parameters.fit ? 1 : 0;
    context.Update(&fit, 1);
    if (parameters.fit) {
        Md5Int32(context, parameters.size1);
        Md5Int32(context, parameters.size2);
    }
    return Md5Finish(context);
}
