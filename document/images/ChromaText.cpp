/*
 * Packs text for storage as zlib data in Base64, unpacks it again, and reads keying regions out of
 * such text. Encoding runs through CompressBuffer and decoding through UncompressBuffer; an empty
 * text passes either way as empty. ParseChromaRegions is a separate step that expects the unpacked
 * text.
 */
#include "document/images/ChromaText.h"

#include "base/Base64.h"
#include "base/SaturatingAtoi.h"

#include <QList>

#include <zlib.h>

namespace {

constexpr int kInflateChunk = 64 * 1024;

} // namespace

QByteArray CompressBuffer(const QByteArray& bytes) {
    // compressBound gives the worst case, so the output always fits; compress2 then lowers length
    // to the bytes really written.
    uLongf length = compressBound(static_cast<uLong>(bytes.size()));
    QByteArray out(static_cast<int>(length), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &length, reinterpret_cast<const Bytef*>(bytes.constData()),
                  static_cast<uLong>(bytes.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
        return QByteArray();
    out.resize(static_cast<int>(length));
    return out;
}

bool UncompressBuffer(const QByteArray& stream, QByteArray& out) {
    out.clear();
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return false;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.constData()));
    z.avail_in = static_cast<uInt>(stream.size());
    char chunk[kInflateChunk];
    int status = Z_OK;
    while (status == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(chunk);
        z.avail_out = sizeof chunk;
        status = inflate(&z, Z_NO_FLUSH);
        if (status == Z_OK || status == Z_STREAM_END)
            out.append(chunk, static_cast<int>(sizeof chunk - z.avail_out));
        // Spare room in the chunk with no input left means inflate has nothing more to give. A
        // full chunk proves nothing, so the loop goes round again: 150000 bytes leave as 65536,
        // 65536 and 18928.
        if (status == Z_OK && z.avail_in == 0 && z.avail_out != 0)
            status = Z_BUF_ERROR; // the stream ended early
    }
    inflateEnd(&z);
    if (status != Z_STREAM_END) {
        out.clear();
        return false;
    }
    return true;
}

QByteArray EncodeChromaText(const QByteArray& text) {
    if (text.isEmpty())
        return QByteArray();
    const QByteArray compressed = CompressBuffer(text);
    QByteArray encoded;
    Base64Encode(encoded, compressed.constData(), static_cast<std::size_t>(compressed.size()), true);
    return encoded;
}

QByteArray DecodeChromaText(const QByteArray& stored) {
    if (stored.isEmpty())
        return QByteArray();
    QByteArray compressed;
    // A value that Base64Decode refuses counts as plain text and comes back unchanged, while one
    // that decodes but does not inflate gives an empty text.
    if (!Base64Decode(stored.constData(), static_cast<std::size_t>(stored.size()), compressed))
        return stored;
    QByteArray text;
    UncompressBuffer(compressed, text);
    return text;
}

std::vector<ImageCacheParams::Region> ParseChromaRegions(const QByteArray& text) {
    QList<QByteArray> tokens;
    QByteArray token;
    for (char c : text) {
        if (c == '\r' || c == '\n' || c == '\t' || c == ' ') {
            if (!token.isEmpty())
                tokens.append(token);
            token.clear();
        } else {
            token.append(c);
        }
    }
    if (!token.isEmpty())
        tokens.append(token);

    std::vector<ImageCacheParams::Region> regions;
    // Five numbers make a region and a short tail is dropped: 11 tokens give two regions.
    for (int i = 0; i + 5 <= tokens.size(); i += 5) {
        ImageCacheParams::Region region;
        for (int j = 0; j < 5; ++j)
            region[static_cast<std::size_t>(j)] = SaturatingAtoi(tokens[i + j].constData());
        // A first number above 1 ends the list; the regions before it are kept.
        if (region[0] > 1)
            break;
        regions.push_back(region);
    }
    return regions;
}
