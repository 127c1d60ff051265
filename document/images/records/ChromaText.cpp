#include "document/images/records/ChromaText.h"

#include "base/archive/Base64.h"
#include "base/archive/Compression.h"
#include "base/SaturatingAtoi.h"

#include <QList>

// The stored texts are inflated through the bounded inflater of base: a
// profile of a few hundred kilobytes can inflate to gigabytes (a MEDIUMTEXT
// holds 16 MB of it), and such a text is refused rather than inflated whole.
QByteArray CompressBuffer(const QByteArray& bytes) {
    return CompressBuffer(bytes, kDefaultCompressionLevel);
}

bool UncompressBuffer(const QByteArray& stream, QByteArray& out) {
    out = UncompressBuffer(stream);
    return !out.isEmpty();
}

QByteArray EncodeChromaText(const QByteArray& text) {
    if (text.isEmpty())
        return QByteArray();
    const QByteArray compressed = CompressBuffer(text, kDefaultCompressionLevel);
    QByteArray encoded;
    Base64Encode(encoded, compressed.constData(), static_cast<std::size_t>(compressed.size()), true);
    return encoded;
}

QByteArray DecodeChromaText(const QByteArray& stored) {
    if (stored.isEmpty())
        return QByteArray();
    QByteArray compressed;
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
    for (int i = 0; i + 5 <= tokens.size(); i += 5) {
        ImageCacheParams::Region region;
        for (int j = 0; j < 5; ++j)
            region[static_cast<std::size_t>(j)] = SaturatingAtoi(tokens[i + j].constData());
        if (region[0] > 1)
            break;
        regions.push_back(region);
    }
    return regions;
}
