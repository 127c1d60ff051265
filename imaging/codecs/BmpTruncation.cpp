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
constexpr quint32 kRunLength8 = 1;
constexpr quint32 kRunLength4 = 2;
constexpr quint32 kBitFields = 3;
constexpr quint32 kAlphaBitFields = 6;

Status cutShort(qint64 width, qint64 height) {
    return Status(E_FAIL, QStringLiteral("Truncated BMP image: the file ends before the %1 x %2 pixels its header "
                                         "claims")
                                  .arg(width)
                                  .arg(height));
}

Status runsCutShort(qint64 width, qint64 height) {
    return Status(E_FAIL, QStringLiteral("Truncated BMP image: its run-length data ends before the last row of the "
                                         "%1 x %2 pixels its header claims")
                                  .arg(width)
                                  .arg(height));
}

// Whether run-length pixels starting at `at` reach the picture's last row.
// Runs never leave their row: only an end of line (one row) or a delta (at
// most 255 rows) moves on, and an end of bitmap stops. Qt's reader allocates
// the whole picture before it reads a code, so data that stops short of the
// last row is refused first.
bool runsReachLastRow(const QByteArray& bytes, qint64 at, qint64 height, bool fourBit) {
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData());
    const qint64 size = bytes.size();
    qint64 row = 0;
    while (row < height - 1 && at + 2 <= size) {
        const uchar count = p[at];
        const uchar code = p[at + 1];
        at += 2;
        if (count != 0)
            continue; // a run of `count` pixels of one value (or two, alternating)
        if (code == 0) {
            ++row; // end of line
        } else if (code == 1) {
            break; // end of bitmap
        } else if (code == 2) {
            if (at + 2 > size)
                break;
            row += p[at + 1]; // delta: right, then up
            at += 2;
        } else {
            // `code` pixels as they are, padded to a 16-bit word.
            const qint64 pixelBytes = fourBit ? (code + 1) / 2 : code;
            at += (pixelBytes + 1) / 2 * 2;
        }
    }
    return row >= height - 1;
}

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
    if (width <= 0 || height == 0 || bitCount == 0 || bitCount > 32)
        return Status::ok(); // Qt's reader refuses these itself
    if ((compression == kRunLength8 && bitCount == 8) || (compression == kRunLength4 && bitCount == 4))
        return runsReachLastRow(bytes, pixelsAt, height, compression == kRunLength4) ? Status::ok()
                                                                                     : runsCutShort(width, height);
    // Embedded JPEG or PNG pixels have no fixed size.
    if (compression != kUncompressed && compression != kBitFields && compression != kAlphaBitFields)
        return Status::ok();
    // Rows are padded to whole 32-bit words; a writer may leave out the
    // last row's padding. Counted in rows, so no product overflows.
    const qint64 rowBits = width * bitCount;
    const qint64 rowBytes = (rowBits + 31) / 32 * 4;
    const qint64 available = bytes.size() - qint64(pixelsAt);
    if (available < (rowBits + 7) / 8 || height - 1 > (available - (rowBits + 7) / 8) / rowBytes)
        return cutShort(width, height);
    return Status::ok();
}

} // namespace pmvImage
