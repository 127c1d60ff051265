#pragma once
// The layout of a JPEG stream, found by walking its markers as libjpeg does
// before any decoder starts: its frame's components, its scans and the
// bytes of their entropy-coded data. A few bytes claiming a huge picture or
// thousands of scans are refused from it before the decoder takes memory.
#include <QByteArray>
#include <QtGlobal>

namespace pmvImage {

struct JpegLayout {
    // The scans' entropy-coded bytes, where the pixels are packed: without
    // the headers, tables and metadata, and without whatever follows the
    // end marker or a segment that runs past the end of the bytes.
    qint64 entropyCodedBytes = 0;
    int scans = 0;
    bool frame = false;   // a frame header was found
    bool huffman = false; // its data is Huffman coded (baseline, extended or progressive)
    // The 8 x 8 blocks of all its components, and what libjpeg holds of
    // them at once when the picture has several scans: every component's
    // blocks rounded up to whole sampling units.
    qint64 blocks = 0;
    qint64 paddedBlocks = 0;
    qint64 coefficientBytes = 0;
    // The blocks its scans pass over, each scan over those of the components
    // it holds (an interleaved scan's padding included): the decoder's work,
    // whatever the bytes of the scans.
    qint64 scannedBlocks = 0;
};

JpegLayout jpegLayout(const QByteArray& bytes);

} // namespace pmvImage
