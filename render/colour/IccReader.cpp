/*
 * Walks the tag table of an ICC profile and turns its description texts into QStrings.
 * iccReadProfile pulls bytes through an iccReader and asks the callback about a tag first without
 * data, to learn whether it is wanted, then with the bytes. iccReadBlock hides whether those bytes
 * lie in the reader's memory or were copied to a heap block. iccReadDesc decodes them through
 * iccReadMluc or iccReadText, whose records point into the tag, so it makes its QString before
 * returning.
 */
#include "render/colour/IccReader.h"

#include <QtEndian>

#include <algorithm>

namespace pmv {

namespace {

constexpr std::uint32_t kTagTableOffset = 132;
constexpr std::uint32_t kTagEntrySize = 12;
constexpr std::uint32_t kMinTagSize = 8;
constexpr std::uint32_t kSignatureOffset = 36;
constexpr std::uint32_t kDeviceClassOffset = 12;
constexpr std::uint32_t kDataSpaceOffset = 16;
constexpr std::uint32_t kMlucHeaderSize = 16;
constexpr std::uint32_t kMlucRecordSize = 12;
// Packed the way iccReadMluc packs a run's language, so the two compare directly: 0x656E5553.
constexpr std::uint32_t kEnglishUs = std::uint32_t('e') << 24 | std::uint32_t('n') << 16 | 'U' << 8 | 'S';

std::uint32_t be32(const std::uint8_t* p) {
    return qFromBigEndian<quint32>(p);
}
std::uint16_t be16(const std::uint8_t* p) {
    return qFromBigEndian<quint16>(p);
}

// A Latin-1 text up to its first zero byte.
QString narrowText(const char* text, std::uint32_t length) {
    const char* end = std::find(text, text + length, '\0');
    return QString::fromLatin1(text, int(end - text));
}

QString untilZero(const QString& text) {
    const int zero = text.indexOf(QChar(0));
    return zero < 0 ? text : text.left(zero);
}

// The first four values index m_seen and the texts array in iccReadDesc::Tag, so their order must
// match that array.
enum WantedTag { kDesc, kDmnd, kDmdd, kCprt, kNotWanted };

WantedTag wanted(std::uint32_t signature) {
    switch (signature) {
    case iccSignature("desc"):
        return kDesc;
    case iccSignature("dmnd"):
        return kDmnd;
    case iccSignature("dmdd"):
        return kDmdd;
    case iccSignature("cprt"):
        return kCprt;
    default:
        return kNotWanted;
    }
}

bool allowed(const std::vector<std::uint32_t>& list, std::uint32_t code) {
    return list.empty() || std::find(list.begin(), list.end(), code) != list.end();
}

} // namespace

int iccMemoryReader::Read(std::uint32_t offset, std::uint32_t size, std::uint8_t* into, const std::uint8_t*& data) {
    // The sum is taken in 64 bits: offset 0xFFFFFFFF with size 2 would wrap to 1 in 32 bits and
    // pass.
    if (std::uint64_t(offset) + size > std::uint64_t(m_bytes.size()))
        return kIccShortRead;
    const auto* at = reinterpret_cast<const std::uint8_t*>(m_bytes.constData()) + offset;
    if (into) {
        std::copy(at, at + size, into);
        data = into;
    } else {
        data = at;
    }
    return kIccDone;
}

bool iccFileReader::Open(const QString& path) {
    if (m_file.isOpen())
        m_file.close();
    m_file.setFileName(path);
    const bool opened = m_file.open(QIODevice::ReadOnly);
    m_lastError = m_file.error();
    return opened;
}

int iccFileReader::Read(std::uint32_t offset, std::uint32_t size, std::uint8_t* into, const std::uint8_t*& data) {
    if (!into)
        return kIccWantsBuffer;
    if (!m_file.seek(offset)) {
        m_lastError = m_file.error() == QFileDevice::NoError ? QFileDevice::PositionError : m_file.error();
        return kIccReadError;
    }
    const qint64 got = m_file.read(reinterpret_cast<char*>(into), size);
    if (got < 0) {
        m_lastError = m_file.error();
        return kIccReadError;
    }
    if (std::uint64_t(got) < size) {
        m_lastError = QFileDevice::ReadError;
        return kIccShortRead;
    }
    m_lastError = QFileDevice::NoError;
    data = into;
    return kIccDone;
}

// Asks without a buffer first. A reader holding its bytes answers at once and heap stays
// untouched; only kIccWantsBuffer leads to an allocation and a second read. Data then points into
// heap and is lost when heap is next replaced.
int iccReadBlock(iccReader& reader, std::uint32_t offset, std::uint32_t size, const std::uint8_t*& data,
                 std::vector<std::uint8_t>& heap) {
    int result = reader.Read(offset, size, nullptr, data);
    if (result != kIccWantsBuffer)
        return result;
    // A block of its own each time, exactly as long as asked.
    std::vector<std::uint8_t>(size).swap(heap);
    result = reader.Read(offset, size, heap.data(), data);
    if (result != kIccDone)
        std::vector<std::uint8_t>().swap(heap);
    return result;
}

int iccReadProfile(iccReader& reader, iccReadFn& callback) {
    std::uint8_t header[kIccHeaderSize];
    const std::uint8_t* data = nullptr;
    int result = reader.Read(0, kIccHeaderSize, header, data);
    if (result == kIccShortRead)
        return kIccNotAProfile;
    if (result != kIccDone)
        return result;
    if (be32(header + kSignatureOffset) != iccSignature("acsp"))
        return kIccNotAProfile;
    // The size the header claims, not the bytes there really are. Tags are checked against it
    // first, and Read still checks what it can deliver.
    const std::uint64_t profileSize = be32(header);
    result = callback.Header(header);
    if (result != 0)
        return result;

    std::uint8_t countBytes[4];
    result = reader.Read(kIccHeaderSize, sizeof countBytes, countBytes, data);
    if (result != kIccDone)
        return result;
    const std::uint32_t count = be32(countBytes);
    if (count > kIccMaxTagCount)
        return kIccMalformed;
    // The table has a heap of its own because its entries are still read while tagHeap is replaced
    // tag by tag.
    std::vector<std::uint8_t> tableHeap;
    const std::uint8_t* table = nullptr;
    result = iccReadBlock(reader, kTagTableOffset, count * kTagEntrySize, table, tableHeap);
    if (result != kIccDone)
        return result;

    std::vector<std::uint8_t> tagHeap;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t* entry = table + std::size_t(i) * kTagEntrySize;
        const std::uint32_t signature = be32(entry);
        const std::uint64_t offset = be32(entry + 4);
        const std::uint64_t size = be32(entry + 8);
        // The offset is tested first so that the subtraction cannot go below zero. With a profile
        // of 1000 bytes, offset 996 leaves 4, so a size of 8 is refused. This comes before the
        // callback is asked, so a bad entry ends the walk even for an unwanted tag.
        if (offset >= profileSize || size > profileSize - offset || offset % 4 != 0 || size < kMinTagSize)
            return kIccMalformed;
        result = callback.Tag(signature, nullptr, std::uint32_t(size));
        if (result == kIccSkipTag)
            continue;
        if (result != 0)
            return result;
        // The limit counts only for tags whose bytes were asked for; larger ones can still be
        // skipped. Exactly 0x80000 is refused already.
        if (size >= kIccMaxTagSize)
            return kIccMalformed;
        const std::uint8_t* tag = nullptr;
        result = iccReadBlock(reader, std::uint32_t(offset), std::uint32_t(size), tag, tagHeap);
        if (result != kIccDone)
            return result;
        result = callback.Tag(signature, tag, std::uint32_t(size));
        if (result != 0 && result != kIccSkipTag)
            return result;
    }
    return kIccDone;
}

// The layout has 23 fixed bytes around texts of n bytes, m 16-bit units and c bytes: 8 of tag
// head, 4 for n, 4 for the language, 4 for m, 2 for the script code and 1 for c. With n = 5 and m
// = 0 the script code lies at 25 and the tag needs at least 28 bytes.
int iccReadDescTag(const std::uint8_t* data, std::uint32_t size, iccTextRecord& out) {
    // Every sum is taken in 64 bits: counts near 2^32 must not wrap.
    const std::uint64_t len = size;
    if (len <= 22)
        return kIccMalformed;
    const std::uint64_t n = be32(data + 8);
    if (23 + n > len)
        return kIccMalformed;
    if (n != 0 && data[11 + n] != 0)
        return kIccMalformed;
    out.asciiLength = n == 0 ? 0 : std::uint32_t(n - 1);
    out.ascii = reinterpret_cast<const char*>(data + 12);

    const std::uint32_t language = be32(data + 12 + n);
    const std::uint64_t m = be32(data + 16 + n);
    if (m >= 0x80000000u || 23 + n + 2 * m > len)
        return kIccMalformed;
    if (m != 0 && (data[20 + n + 2 * (m - 1)] != 0 || data[21 + n + 2 * (m - 1)] != 0))
        return kIccMalformed;
    out.unicode.clear();
    // One run is stored even when m is 0, so unicode is not empty after this and iccReadDesc::Tag
    // may take its front.
    out.unicode.push_back({language, m == 0 ? 0 : std::uint32_t(m - 1), data + 20 + n});

    out.scriptCode = be16(data + 20 + n + 2 * m);
    std::uint64_t c = data[22 + n + 2 * m];
    if (23 + n + 2 * m + c > len)
        return kIccMalformed;
    out.script = data + 23 + n + 2 * m;
    if (c != 0 && out.script[c - 1] == 0)
        --c;
    out.scriptLength = std::uint32_t(c);
    return kIccDone;
}

int iccReadMluc(const std::uint8_t* data, std::uint32_t size, iccTextRecord& out) {
    const std::uint64_t len = size;
    if (len < kMlucHeaderSize)
        return kIccMalformed;
    const std::uint64_t count = be32(data + 8);
    const std::uint64_t recordSize = be32(data + 12);
    // Records may be longer than 12 bytes and are stepped over by their stated size. The product
    // of two 32-bit numbers plus 16 still fits 64 bits, so a huge count cannot wrap past the test.
    if (recordSize < kMlucRecordSize || kMlucHeaderSize + count * recordSize > len)
        return kIccMalformed;
    out = iccTextRecord();
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint8_t* record = data + kMlucHeaderSize + i * recordSize;
        const std::uint64_t length = be32(record + 4);
        const std::uint64_t offset = be32(record + 8);
        if (length % 2 != 0 || offset + length > len)
            return kIccMalformed;
        out.unicode.push_back(
                {std::uint32_t(be16(record)) << 16 | be16(record + 2), std::uint32_t(length / 2), data + offset});
    }
    return kIccDone;
}

int iccReadText(const std::uint8_t* data, std::uint32_t size, iccTextRecord& out) {
    if (size < 8)
        return kIccMalformed;
    switch (be32(data)) {
    case iccSignature("text"): {
        out = iccTextRecord();
        std::uint32_t length = size - 8;
        // Without the length test a tag of just 8 bytes would look at data[7], and a zero there
        // would wrap length to 2^32 - 1.
        if (length != 0 && data[8 + length - 1] == 0)
            --length;
        out.ascii = reinterpret_cast<const char*>(data + 8);
        out.asciiLength = length;
        return kIccDone;
    }
    case iccSignature("desc"):
        out = iccTextRecord();
        return iccReadDescTag(data, size, out);
    default:
        return kIccUnsupportedType;
    }
}

// The mark is included in count but left out of the text: FF FE 41 00 and the unmarked 00 41 both
// give "A". Zero units are kept; iccReadDesc::Tag cuts them with untilZero.
QString iccDecodeUnicode(const std::uint8_t* units, std::uint32_t count) {
    if (count == 0)
        return QString();
    QString text;
    text.reserve(int(count));
    std::uint32_t first = 0;
    bool littleEndian = false;
    if (units[0] == 0xFF && units[1] == 0xFE) {
        littleEndian = true;
        first = 1;
    } else if (units[0] == 0xFE && units[1] == 0xFF) {
        first = 1;
    }
    for (std::uint32_t i = first; i < count; ++i) {
        const std::uint8_t* unit = units + 2 * std::size_t(i);
        text.append(QChar(littleEndian ? qFromLittleEndian<quint16>(unit) : qFromBigEndian<quint16>(unit)));
    }
    return text;
}

int iccReadDesc::Header(const std::uint8_t* header) {
    if (!allowed(m_classes, be32(header + kDeviceClassOffset)) || !allowed(m_spaces, be32(header + kDataSpaceOffset)))
        return 1;
    return 0;
}

// The first call for a wanted tag only marks it as seen and asks for its bytes; the second decodes
// them. If a signature comes twice, the later text replaces the earlier. The marks are not reset,
// so each walk needs an object of its own.
int iccReadDesc::Tag(std::uint32_t signature, const std::uint8_t* data, std::uint32_t size) {
    const WantedTag which = wanted(signature);
    if (which != kNotWanted && !data) {
        m_seen[which] = true;
        return 0;
    }
    if (which != kNotWanted) {
        iccTextRecord record;
        QString text;
        if (size >= 8 && be32(data) == iccSignature("mluc")) {
            // Version 4 texts: the US English record, else the first.
            const int result = iccReadMluc(data, size, record);
            if (result != kIccDone)
                return result;
            const auto us = std::find_if(record.unicode.begin(), record.unicode.end(),
                                         [](const iccUnicodeRun& run) { return run.language == kEnglishUs; });
            const auto chosen = us != record.unicode.end() ? us : record.unicode.begin();
            if (chosen != record.unicode.end())
                text = untilZero(iccDecodeUnicode(chosen->units, chosen->length));
        } else {
            const int result = iccReadText(data, size, record);
            if (result != kIccDone)
                return result;
            // A "desc" tag with an empty ASCII part falls back to its Unicode run; an empty "text"
            // tag has no run and gives an empty string.
            if (record.asciiLength != 0 || record.unicode.empty())
                text = narrowText(record.ascii, record.asciiLength);
            else
                text = untilZero(iccDecodeUnicode(record.unicode.front().units, record.unicode.front().length));
        }
        QString* texts[] = {&desc, &dmnd, &dmdd, &cprt};
        *texts[which] = text;
    }
    return m_seen[kDesc] && m_seen[kDmnd] && m_seen[kDmdd] && m_seen[kCprt] ? kIccStopped : kIccSkipTag;
}

} // namespace pmv
