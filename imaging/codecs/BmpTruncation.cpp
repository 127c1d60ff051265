// BMP: Qt's reader takes a file that ends before its pixels do and fills
// the missing rows, so a few bytes claiming a large picture pass as one.
#include "imaging/codecs/DibCodecs.h"

#include <QtEndian>

#include <cstdlib>

namespace pmvImage {

namespace {

constexpr int kFileHeaderSize = 14;
constexpr quint32 kCoreHeaderSize = 12; // OS/2 1.x: 16-bit sizes
constexpr quint32 kUncompressed = 0;
constexpr quint32 kBitFields = 3;
constexpr quint32 kAlphaBitFields = 6;

} // namespace

Status bmpTruncation(const QByteArray& bytes) {
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData());
    if (bytes.size() < kFileHeaderSize + 16)
        return Status(E_FAIL, QStringLiteral("Truncated BMP image header"));
    const quint32 pixelsAt = qFromLittleEndian<quint32>(p + 10);
    const quint32 headerSize = qFromLittleEndian<quint32>(p + kFileHeaderSize);
    qint64 width, height;
    quint32 bitCount, compression = kUncompressed;
    if (headerSize == kCoreHeaderSize) {
        width = qFromLittleEndian<quint16>(p + 18);
        height = qFromLittleEndian<quint16>(p + 20);
        bitCount = qFromLittleEndian<quint16>(p + 24);
    } else {
        if (bytes.size() < kFileHeaderSize + 20)
            return Status(E_FAIL, QStringLiteral("Truncated BMP image header"));
        width = qFromLittleEndian<qint32>(p + 18);
        height = std::llabs(qFromLittleEndian<qint32>(p + 22)); // negative: top-down rows
        bitCount = qFromLittleEndian<quint16>(p + 28);
        compression = qFromLittleEndian<quint32>(p + 30);
    }
    // Run-length and embedded JPEG or PNG pixels have no fixed size.
    if (compression != kUncompressed && compression != kBitFields && compression != kAlphaBitFields)
        return Status::ok();
    if (width <= 0 || height == 0 || bitCount == 0 || bitCount > 32)
        return Status::ok(); // Qt's reader refuses these itself
    // Rows are padded to whole 32-bit words; a writer may leave out the
    // last row's padding. Counted in rows, so no product overflows.
    const qint64 rowBits = width * bitCount;
    const qint64 rowBytes = (rowBits + 31) / 32 * 4;
    const qint64 available = bytes.size() - qint64(pixelsAt);
    if (available < (rowBits + 7) / 8 || height - 1 > (available - (rowBits + 7) / 8) / rowBytes)
        return Status(E_FAIL, QStringLiteral("Truncated BMP image: the file ends before the %1 x %2 pixels its "
                                             "header claims")
                                      .arg(width)
                                      .arg(height));
    return Status::ok();
}

} // namespace pmvImage
