/*
 * Turns the "@Header" record into a DesignHeader and back. The storage and byte-array entry points
 * only wrap their source in an archive and pass it with its size to ReadDesignHeaderRecord, so the
 * validity rules live in one place. Writing goes through WriteDesignHeaderRecord, which must keep
 * the same field order as the reader because the record has no field tags. The version word alone
 * tells the reader how many strings follow.
 */
#include "templates/DesignHeader.h"

#include "base/archive/Archive.h"
#include "base/errors/Exception.h"
#include "templates/DesignErrors.h"
#include "templates/TemplateFileErrors.h"
#include "templates/file/CompoundStorage.h"

#include <cstring>
#include <memory>

const QString kHeaderStreamName = QStringLiteral("@Header");

namespace {

// A plain character list, not a string literal, so sizeof gives 5 with no terminating zero;
// together with the version word the minimum record is 7 bytes.
constexpr char kMagic[] = {'@', 'q', 'j', 't', '@'};
constexpr std::uint32_t kMagicSize = sizeof(kMagic);
constexpr std::uint32_t kMagicAndVersionSize = kMagicSize + 2;
constexpr std::uint16_t kMajorVersionMask = 0xFF00;
constexpr std::uint16_t kMajorVersion = 0x0100;

// The single exit for data that is no template: it either throws or returns the default header,
// whose kind is DesignKindNone, so IsTemplate() is false.
DesignHeader notATemplate(bool throwIfInvalid, const char* reason = "its header is damaged") {
    if (throwIfInvalid)
        throw TemplateDamage(E_FILE_INVALID, QStringLiteral("is not a template file: %1").arg(QLatin1String(reason)));
    return DesignHeader();
}

// Builds the fields by shifts, so the result doesn't depend on the machine's byte order: bytes 78
// 56 34 12 give Data1 0x12345678.
void readGuid(Archive& archive, GUID& id) {
    // Memory order: the three leading fields little-endian, then 8 bytes.
    unsigned char bytes[16];
    if (archive.Read(bytes, sizeof bytes) != sizeof bytes)
        throw Archive::EndOfFile(__FILE__, __LINE__);
    id.Data1 = std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16 |
               std::uint32_t(bytes[3]) << 24;
    id.Data2 = static_cast<std::uint16_t>(bytes[4] | bytes[5] << 8);
    id.Data3 = static_cast<std::uint16_t>(bytes[6] | bytes[7] << 8);
    std::memcpy(id.Data4, bytes + 8, 8);
}

void writeGuid(Archive& archive, const GUID& id) {
    unsigned char bytes[16] = {
            static_cast<unsigned char>(id.Data1),       static_cast<unsigned char>(id.Data1 >> 8),
            static_cast<unsigned char>(id.Data1 >> 16), static_cast<unsigned char>(id.Data1 >> 24),
            static_cast<unsigned char>(id.Data2),       static_cast<unsigned char>(id.Data2 >> 8),
            static_cast<unsigned char>(id.Data3),       static_cast<unsigned char>(id.Data3 >> 8),
    };
    std::memcpy(bytes + 8, id.Data4, 8);
    archive.Write(bytes, sizeof bytes);
}

} // namespace

bool IsTemplateKindWithClass(std::int32_t kind) {
    return kind >= DesignKindPackLayout && kind <= DesignKindPackage && kind != 3;
}

// Tests from the newest string to the oldest, so the first non-empty one decides. With only
// SizeCode set the result is 288, and the reader then also reads the empty PriceCode before it.
std::uint16_t HeaderVersionFor(const DesignHeader& header) {
    if (!header.DefaultItem.isEmpty())
        return HeaderVersionDefaultItem;
    if (!header.ItemTags.isEmpty())
        return HeaderVersionItemTags;
    if (!header.SizeCode.isEmpty())
        return HeaderVersionSizeCode;
    if (!header.PriceCode.isEmpty())
        return HeaderVersionPriceCode;
    return HeaderVersionBase;
}

DesignHeader ReadDesignHeaderRecord(Archive& archive, std::uint64_t size, bool throwIfInvalid) {
    if (size < kMagicAndVersionSize)
        return notATemplate(throwIfInvalid);
    char magic[kMagicSize];
    if (archive.Read(magic, kMagicSize) != kMagicSize || std::memcmp(magic, kMagic, kMagicSize) != 0)
        return notATemplate(throwIfInvalid);
    const std::uint16_t version = archive.ReadWord();
    // Only the high byte must match: 0x0140 passes and 0x0200 fails. A higher minor version such
    // as 0x0150 is accepted, and what follows the six known strings is left unread.
    if ((version & kMajorVersionMask) != kMajorVersion)
        return notATemplate(throwIfInvalid);

    // IsCompoundLayout and IsMultiLayout are not part of the record and stay false here.
    DesignHeader header;
    header.kind = archive.ReadInt();
    header.flags = archive.ReadInt();
    readGuid(archive, header.templateId);
    header.saveCounter = archive.ReadInt();
    // Checked before the strings, so a kind such as 3 is rejected without reading them.
    if (!IsTemplateKindWithClass(header.kind))
        return notATemplate(throwIfInvalid);

    archive.ReadString(header.Description);
    archive.ReadString(header.Key);
    if (version >= HeaderVersionPriceCode)
        archive.ReadString(header.PriceCode);
    if (version >= HeaderVersionSizeCode)
        archive.ReadString(header.SizeCode);
    if (version >= HeaderVersionItemTags)
        archive.ReadString(header.ItemTags);
    if (version >= HeaderVersionDefaultItem)
        archive.ReadString(header.DefaultItem);
    return header;
}

// Strings beyond the written version are empty by the choice of HeaderVersionFor, so a reader that
// stops early loses nothing.
void WriteDesignHeaderRecord(Archive& archive, const DesignHeader& header) {
    archive.Write(kMagic, kMagicSize);
    archive.WriteWord(HeaderVersionFor(header));
    archive.WriteInt(header.kind);
    archive.WriteInt(header.flags);
    writeGuid(archive, header.templateId);
    archive.WriteInt(header.saveCounter);
    for (const QString* text :
         {&header.Description, &header.Key, &header.PriceCode, &header.SizeCode, &header.ItemTags, &header.DefaultItem})
        archive.WriteString(*text);
}

DesignHeader ReadDesignHeader(cfile::CompoundStorage* storage, bool throwIfInvalid) {
    if (!storage)
        throw CMyException(E_POINTER, "E_POINTER", __FILE__, __LINE__);
    IStream* raw = nullptr;
    const HRESULT hr = storage->openStream(kHeaderStreamName, cfile::StreamAccess::Read, &raw);
    // Only a missing stream counts as "not a template"; other failures to open throw even when
    // throwIfInvalid is false.
    if (hr == STG_E_FILENOTFOUND)
        return notATemplate(throwIfInvalid, "it has no @Header stream");
    if (FAILED(hr))
        throw CMyException(hr, "hr", __FILE__, __LINE__);
    StreamRef stream(raw);
    STATSTG stat;
    const HRESULT statHr = stream->Stat(&stat, 0);
    if (FAILED(statHr))
        throw CMyException(statHr, "hr", __FILE__, __LINE__);
    ArchiveStream archive(stream.get());
    return ReadDesignHeaderRecord(archive, stat.cbSize, throwIfInvalid);
}

// Taken by value because the archive needs a writable pointer; data() detaches, so the caller's
// bytes stay untouched.
DesignHeader ReadDesignHeaderBytes(QByteArray bytes, bool throwIfInvalid) {
    ArchiveMemory archive(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    return ReadDesignHeaderRecord(archive, static_cast<std::uint64_t>(bytes.size()), throwIfInvalid);
}

// Bytes of a longer earlier record may remain after the new one; the reader stops at the last
// string of the version and doesn't reach them.
void WriteDesignHeader(cfile::CompoundStorage& storage, const DesignHeader& header) {
    IStream* raw = nullptr;
    const HRESULT hr = storage.createStream(kHeaderStreamName, &raw);
    if (FAILED(hr))
        throw CMyException(hr, "hr", __FILE__, __LINE__);
    StreamRef stream(raw);
    ArchiveStream archive(stream.get());
    WriteDesignHeaderRecord(archive, header);
}
