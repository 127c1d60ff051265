// PNG: Qt's reader allocates the whole picture its header claims before
// libpng inflates a row, so a few bytes claiming a large picture cost its
// memory before they are found short.
#include "imaging/codecs/DibCodecs.h"

#include <QtEndian>

namespace pmvImage {

namespace {

constexpr qint64 kSignatureSize = 8;
constexpr qint64 kHeaderDataSize = 13;
// A deflate stream unpacks to at most about 1032 times its size (a 258-byte
// match in two bits), with room for its block headers.
constexpr qint64 kDeflateMostExpansion = 1032;
constexpr qint64 kDeflateSlack = 4096;

// Samples a pixel of the colour type: grey, RGB, palette, grey and alpha,
// RGBA; 0 for a type libpng refuses itself.
int samplesOf(int colourType) {
    switch (colourType) {
    case 0:
    case 3:
        return 1;
    case 4:
        return 2;
    case 2:
        return 3;
    case 6:
        return 4;
    default:
        return 0;
    }
}

struct Chunk {
    qint64 dataAt = 0;
    qint64 length = 0; // as much of it as the bytes hold
    QByteArray type;
};

// The chunk at `at`; false when not even its length and type are there.
bool chunkAt(const QByteArray& bytes, qint64 at, Chunk* chunk) {
    if (at + 8 > bytes.size())
        return false;
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData()) + at;
    chunk->dataAt = at + 8;
    chunk->length = qMin<qint64>(qFromBigEndian<quint32>(p), bytes.size() - chunk->dataAt);
    chunk->type = bytes.mid(int(at + 4), 4);
    return true;
}

} // namespace

Status pngTruncation(const QByteArray& bytes) {
    Chunk header;
    if (!chunkAt(bytes, kSignatureSize, &header) || header.type != "IHDR" || header.length < kHeaderDataSize)
        return Status::ok(); // not ours to judge: libpng refuses it without allocating
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData()) + header.dataAt;
    const qint64 width = qFromBigEndian<quint32>(p);
    const qint64 height = qFromBigEndian<quint32>(p + 4);
    const int bitDepth = p[8];
    const int samples = samplesOf(p[9]);
    const bool interlaced = p[12] != 0;
    if (width <= 0 || height <= 0 || samples == 0 || bitDepth < 1 || bitDepth > 16)
        return Status::ok();
    qint64 packed = 0;
    Chunk chunk;
    for (qint64 at = header.dataAt + header.length + 4; chunkAt(bytes, at, &chunk) && chunk.type != "IEND";
         at = chunk.dataAt + chunk.length + 4)
        if (chunk.type == "IDAT")
            packed += chunk.length;
    // Each row is a filter byte and its packed samples; an interlaced
    // picture's passes hold at least the samples' bytes. Compared row by
    // row: the whole picture's bytes may not fit 64 bits.
    const qint64 sampleBits = width * samples * bitDepth;
    const qint64 bytesARow = interlaced ? sampleBits / 8 : (sampleBits + 7) / 8 + 1;
    const qint64 mostUnpacked = packed * kDeflateMostExpansion + kDeflateSlack;
    if (bytesARow > 0 && height > mostUnpacked / bytesARow)
        return Status(E_FAIL, QStringLiteral("Truncated PNG image: its data cannot hold the %1 x %2 pixels its "
                                             "header claims")
                                      .arg(width)
                                      .arg(height));
    return Status::ok();
}

} // namespace pmvImage
