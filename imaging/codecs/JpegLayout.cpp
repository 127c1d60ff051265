#include "imaging/codecs/JpegLayout.h"

#include <QtEndian>

#include <algorithm>
#include <vector>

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

// A frame component's blocks: its own share of the picture, and rounded up
// to whole sampling units as an interleaved scan walks them.
struct ComponentBlocks {
    uchar id = 0;
    qint64 own = 0;
    qint64 padded = 0;
};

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
void readFrame(uchar marker, const uchar* p, qint64 length, JpegLayout* layout,
               std::vector<ComponentBlocks>* components) {
    if (length < 6 || length < 6 + 3 * qint64(p[5]))
        return;
    const qint64 height = qFromBigEndian<quint16>(p + 1);
    const qint64 width = qFromBigEndian<quint16>(p + 3);
    const int count = p[5];
    qint64 maxH = 1, maxV = 1;
    for (int c = 0; c < count; ++c) {
        maxH = std::max<qint64>(maxH, p[6 + 3 * c + 1] >> 4);
        maxV = std::max<qint64>(maxV, p[6 + 3 * c + 1] & 0x0F);
    }
    layout->frame = true;
    layout->huffman = marker >= kBaseline && marker <= kProgressive;
    for (int c = 0; c < count; ++c) {
        const qint64 h = std::max(1, p[6 + 3 * c + 1] >> 4);
        const qint64 v = std::max(1, p[6 + 3 * c + 1] & 0x0F);
        const qint64 across = divideRoundingUp(width * h, maxH * kDctSize);
        const qint64 down = divideRoundingUp(height * v, maxV * kDctSize);
        ComponentBlocks blocks;
        blocks.id = p[6 + 3 * c];
        blocks.own = across * down;
        blocks.padded = divideRoundingUp(across, h) * h * divideRoundingUp(down, v) * v;
        components->push_back(blocks);
        layout->blocks += blocks.own;
        layout->paddedBlocks += blocks.padded;
    }
    layout->coefficientBytes = layout->paddedBlocks * kBlockBytes;
}

// The blocks the scan whose header (after its length) is `length` bytes at
// `p` passes over: a scan of one component its own blocks, an interleaved
// one those of whole sampling units. Components the frame does not have
// count none (libjpeg refuses the scan).
qint64 scanBlocks(const uchar* p, qint64 length, const std::vector<ComponentBlocks>& components) {
    if (length < 1 || length < 1 + 2 * qint64(p[0]))
        return 0;
    const int count = p[0];
    qint64 blocks = 0;
    for (int c = 0; c < count; ++c) {
        const auto found = std::find_if(components.begin(), components.end(),
                                        [&](const ComponentBlocks& component) { return component.id == p[1 + 2 * c]; });
        if (found != components.end())
            blocks += count == 1 ? found->own : found->padded;
    }
    return blocks;
}

} // namespace

// Bytes between segments are skipped as libjpeg skips them; only the first
// frame header counts (libjpeg refuses a second).
JpegLayout jpegLayout(const QByteArray& bytes) {
    JpegLayout layout;
    std::vector<ComponentBlocks> components;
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
        const uchar* segment = p + at + 2;
        at += length;
        if (isStartOfFrame(marker) && !layout.frame)
            readFrame(marker, segment, length - 2, &layout, &components);
        if (marker == kStartOfScan) {
            ++layout.scans;
            layout.scannedBlocks += scanBlocks(segment, length - 2, components);
            const qint64 end = endOfEntropyCodedData(p, size, at);
            layout.entropyCodedBytes += end - at;
            at = end;
        }
    }
    return layout;
}

} // namespace pmvImage
