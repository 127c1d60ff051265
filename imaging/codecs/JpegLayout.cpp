#include "imaging/codecs/JpegLayout.h"

#include <QtEndian>

#include <algorithm>

namespace pmvImage {

namespace {

constexpr uchar kTem = 0x01, kStartOfScan = 0xDA, kEndOfImage = 0xD9;
constexpr uchar kHuffmanTables = 0xC4, kArithmeticCoding = 0xCC, kJpgExtension = 0xC8;
// Baseline, extended and progressive frames, the ones libjpeg decodes with
// Huffman tables.
constexpr uchar kBaseline = 0xC0, kProgressive = 0xC2;
constexpr qint64 kDctSize = 8;
constexpr qint64 kBlockBytes = 64 * 2; // 64 coefficients of 16 bits

bool isRestartMarker(uchar marker) {
    return marker >= 0xD0 && marker <= 0xD7;
}

bool isStartOfFrame(uchar marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != kHuffmanTables && marker != kJpgExtension &&
           marker != kArithmeticCoding;
}

qint64 divideRoundingUp(qint64 a, qint64 b) {
    return (a + b - 1) / b;
}

// Where the entropy-coded data starting at `at` ends: at the first marker
// other than a stuffed 0xFF 0x00 or a restart marker, or at the end.
qint64 endOfEntropyCodedData(const uchar* p, qint64 size, qint64 at) {
    for (; at + 1 < size; ++at)
        if (p[at] == 0xFF && p[at + 1] != 0x00 && !isRestartMarker(p[at + 1]))
            return at;
    return size;
}

// The components of the frame header whose segment (after its length) is
// `length` bytes at `p`, counted in blocks as libjpeg counts them: each
// component's share of the picture by its sampling, in whole blocks, and
// its coefficient array rounded up to whole sampling units.
void readFrame(uchar marker, const uchar* p, qint64 length, JpegLayout* layout) {
    if (length < 6 || length < 6 + 3 * qint64(p[5]))
        return;
    const qint64 height = qFromBigEndian<quint16>(p + 1);
    const qint64 width = qFromBigEndian<quint16>(p + 3);
    const int components = p[5];
    qint64 maxH = 1, maxV = 1;
    for (int c = 0; c < components; ++c) {
        maxH = std::max<qint64>(maxH, p[6 + 3 * c + 1] >> 4);
        maxV = std::max<qint64>(maxV, p[6 + 3 * c + 1] & 0x0F);
    }
    layout->frame = true;
    layout->huffman = marker >= kBaseline && marker <= kProgressive;
    for (int c = 0; c < components; ++c) {
        const qint64 h = std::max(1, p[6 + 3 * c + 1] >> 4);
        const qint64 v = std::max(1, p[6 + 3 * c + 1] & 0x0F);
        const qint64 across = divideRoundingUp(width * h, maxH * kDctSize);
        const qint64 down = divideRoundingUp(height * v, maxV * kDctSize);
        layout->blocks += across * down;
        layout->coefficientBytes += divideRoundingUp(across, h) * h * divideRoundingUp(down, v) * v * kBlockBytes;
    }
}

} // namespace

// Bytes between segments are skipped as libjpeg skips them; only the first
// frame header counts (libjpeg refuses a second).
JpegLayout jpegLayout(const QByteArray& bytes) {
    JpegLayout layout;
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData());
    const qint64 size = bytes.size();
    qint64 at = 2; // after the start-of-image marker
    while (at < size) {
        if (p[at] != 0xFF) {
            ++at;
            continue;
        }
        while (at < size && p[at] == 0xFF) // fill bytes before a marker
            ++at;
        if (at >= size || p[at] == kEndOfImage)
            break;
        const uchar marker = p[at++];
        if (marker == kTem || isRestartMarker(marker))
            continue; // no length follows
        if (at + 2 > size)
            break;
        const qint64 length = qFromBigEndian<quint16>(p + at);
        if (length < 2 || at + length > size)
            break;
        if (isStartOfFrame(marker) && !layout.frame)
            readFrame(marker, p + at + 2, length - 2, &layout);
        at += length;
        if (marker == kStartOfScan) {
            ++layout.scans;
            const qint64 end = endOfEntropyCodedData(p, size, at);
            layout.entropyCodedBytes += end - at;
            at = end;
        }
    }
    return layout;
}

} // namespace pmvImage
