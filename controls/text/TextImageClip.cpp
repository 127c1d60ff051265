#include "controls/text/TextImageClip.h"

#include <QtEndian>

#include <cstdint>
#include <cstring>

namespace {

constexpr int kOffsetBytes = 4;
constexpr int kCountBytes = 4;
constexpr int kCharacterRecordBytes = kOffsetBytes + int(sizeof(pmvImage::TextFormat));
constexpr int kParagraphRecordBytes = kOffsetBytes + int(sizeof(pmvImage::ParagraphFormat));

void AppendInt32(QByteArray& out, std::int32_t value) {
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

template <class Format>
void AppendRecords(QByteArray& out, const std::vector<std::pair<int, Format>>& records) {
    AppendInt32(out, std::int32_t(records.size()));
    for (const auto& [offset, format] : records) {
        AppendInt32(out, offset);
        out.append(reinterpret_cast<const char*>(&format), sizeof format);
    }
}

// Reads a record list at `at`, advancing it; false when a record says
// another size or an offset falls or leaves the text.
template <class Format>
bool ReadRecords(const QByteArray& block, qint64& at, std::uint32_t count, int textLength,
                 std::vector<std::pair<int, Format>>& out) {
    const char* data = block.constData();
    int previous = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        const int offset = qFromLittleEndian<std::int32_t>(data + at);
        Format format;
        std::memcpy(&format, data + at + kOffsetBytes, sizeof format);
        at += kOffsetBytes + qint64(sizeof format);
        if (format.structSize != sizeof format || offset < previous || offset >= textLength)
            return false;
        if (!out.empty() && out.back().first == offset)
            out.back().second = format;
        else
            out.emplace_back(offset, format);
        previous = offset;
    }
    return true;
}

} // namespace

QByteArray WriteTextImageClip(const TextImageClip& clip) {
    QByteArray out;
    out.reserve(2 * clip.text.size() + 10 + kCharacterRecordBytes * int(clip.characterFormats.size()) +
                kParagraphRecordBytes * int(clip.paragraphFormats.size()));
    for (const QChar c : clip.text) {
        char bytes[2];
        qToLittleEndian(c.unicode(), bytes);
        out.append(bytes, 2);
    }
    out.append(2, '\0');
    AppendRecords(out, clip.characterFormats);
    AppendRecords(out, clip.paragraphFormats);
    return out;
}

std::optional<TextImageClip> ReadTextImageClip(const QByteArray& block) {
    const qint64 size = block.size();
    const char* data = block.constData();
    qint64 n = 0;
    while (2 * n + 2 <= size && qFromLittleEndian<quint16>(data + 2 * n) != 0)
        ++n;
    qint64 at = 2 * n + 2;
    if (at + kCountBytes > size)
        return std::nullopt; // no closing zero, or no room for the first count
    const std::uint32_t characters = qFromLittleEndian<std::uint32_t>(data + at);
    at += kCountBytes;
    if (qint64(characters) * kCharacterRecordBytes + kCountBytes > size - at)
        return std::nullopt;
    const qint64 paragraphsAt = at + qint64(characters) * kCharacterRecordBytes;
    const std::uint32_t paragraphs = qFromLittleEndian<std::uint32_t>(data + paragraphsAt);
    if (size != 2 * n + 10 + qint64(characters) * kCharacterRecordBytes + qint64(paragraphs) * kParagraphRecordBytes)
        return std::nullopt;

    TextImageClip clip;
    clip.text.resize(int(n));
    for (int i = 0; i < int(n); ++i)
        clip.text[i] = QChar(qFromLittleEndian<quint16>(data + 2 * i));
    if (!ReadRecords(block, at, characters, int(n), clip.characterFormats))
        return std::nullopt;
    at += kCountBytes;
    if (!ReadRecords(block, at, paragraphs, int(n), clip.paragraphFormats))
        return std::nullopt;
    return clip;
}
