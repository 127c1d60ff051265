#pragma once
// Profiles made byte by byte for the reader's tests, and a reader that
// copies every block into a buffer of exactly its size, so that under
// AddressSanitizer a read past a block's end is caught.
#include "render/colour/IccReader.h"

#include <QByteArray>
#include <QtEndian>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace iccfixtures {

inline void put32(QByteArray& bytes, int at, std::uint32_t value) {
    qToBigEndian<quint32>(value, bytes.data() + at);
}

inline QByteArray be32(std::uint32_t value) {
    QByteArray bytes(4, '\0');
    put32(bytes, 0, value);
    return bytes;
}

inline QByteArray be16(std::uint16_t value) {
    QByteArray bytes(2, '\0');
    qToBigEndian<quint16>(value, bytes.data());
    return bytes;
}

inline QByteArray utf16be(const std::u16string& text) {
    QByteArray bytes;
    for (char16_t c : text)
        bytes += be16(std::uint16_t(c));
    return bytes;
}

// A "text" tag.
inline QByteArray textTag(const QByteArray& text) {
    return QByteArray("text") + QByteArray(4, '\0') + text + '\0';
}

// A "desc" tag: ASCII (with its zero), Unicode units (with a final zero
// unit when not empty), an empty ScriptCode of 67 bytes.
inline QByteArray descTag(const QByteArray& ascii, const QByteArray& unicodeUnits = QByteArray(),
                          std::uint32_t language = 0) {
    QByteArray tag = QByteArray("desc") + QByteArray(4, '\0');
    tag += be32(ascii.isEmpty() ? 0 : std::uint32_t(ascii.size() + 1));
    if (!ascii.isEmpty())
        tag += ascii + '\0';
    tag += be32(language);
    tag += be32(unicodeUnits.isEmpty() ? 0 : std::uint32_t(unicodeUnits.size() / 2 + 1));
    if (!unicodeUnits.isEmpty())
        tag += unicodeUnits + QByteArray(2, '\0');
    tag += be16(0) + QByteArray(1, '\0') + QByteArray(67, '\0');
    return tag;
}

// An "mluc" tag of (language, country, text) records.
struct MlucRecord {
    const char* language;
    const char* country;
    std::u16string text;
};
inline QByteArray mlucTag(const std::vector<MlucRecord>& records) {
    QByteArray tag = QByteArray("mluc") + QByteArray(4, '\0') + be32(std::uint32_t(records.size())) + be32(12);
    std::uint32_t offset = 16 + 12 * std::uint32_t(records.size());
    QByteArray texts;
    for (const MlucRecord& r : records) {
        const QByteArray units = utf16be(r.text);
        tag += QByteArray(r.language, 2) + QByteArray(r.country, 2) + be32(std::uint32_t(units.size())) +
               be32(offset + std::uint32_t(texts.size()));
        texts += units;
    }
    return tag + texts;
}

// A profile: header, tag table and tags, each tag at a 4-byte boundary.
// The table may be given entries of its own (offsets, sizes) to make it lie.
struct Tag {
    const char* signature;
    QByteArray data;
};

inline QByteArray profile(const std::vector<Tag>& tags, const char* deviceClass = "mntr",
                          const char* dataSpace = "RGB ") {
    QByteArray header(128, '\0');
    std::memcpy(header.data() + 12, deviceClass, 4);
    std::memcpy(header.data() + 16, dataSpace, 4);
    std::memcpy(header.data() + 20, "XYZ ", 4);
    std::memcpy(header.data() + 36, "acsp", 4);
    QByteArray table = be32(std::uint32_t(tags.size()));
    QByteArray data;
    const int dataStart = 128 + 4 + 12 * int(tags.size());
    for (const Tag& tag : tags) {
        while ((dataStart + data.size()) % 4 != 0)
            data += '\0';
        table += QByteArray(tag.signature, 4) + be32(std::uint32_t(dataStart + data.size())) +
                 be32(std::uint32_t(tag.data.size()));
        data += tag.data;
    }
    QByteArray bytes = header + table + data;
    put32(bytes, 0, std::uint32_t(bytes.size()));
    return bytes;
}

// Sets the offset (and size) of tag `index` in a profile's table.
inline void setTagEntry(QByteArray& bytes, int index, std::uint32_t offset, std::uint32_t size) {
    put32(bytes, 132 + 12 * index + 4, offset);
    put32(bytes, 132 + 12 * index + 8, size);
}

// A reader over an exact copy of the bytes that copies every block.
class CopyingReader : public pmv::iccReader {
public:
    explicit CopyingReader(const QByteArray& bytes) : m_bytes(bytes.begin(), bytes.end()) {}
    int Read(std::uint32_t offset, std::uint32_t size, std::uint8_t* into, const std::uint8_t*& data) override {
        if (!into)
            return pmv::kIccWantsBuffer;
        if (std::uint64_t(offset) + size > m_bytes.size())
            return pmv::kIccShortRead;
        std::memcpy(into, m_bytes.data() + offset, size);
        data = into;
        return pmv::kIccDone;
    }

private:
    std::vector<std::uint8_t> m_bytes;
};

} // namespace iccfixtures
