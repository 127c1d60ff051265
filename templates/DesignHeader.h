#pragma once
// The header of a design: the "@Header" record of a template file (magic
// "@qjt@", record version, kind, flags, template id, save counter and six
// strings), also filled by the layout-file readers.
#include "platform/Guid.h"

#include <QString>

#include <cstdint>

class Archive;
namespace cfile {
class CompoundStorage;
}

// Template kinds as stored in the header; 3 has no class.
enum DesignKind : std::int32_t {
    DesignKindNone = -1, // the data is not a template
    DesignKindPackLayout = 0,
    DesignKindPackPlate = 1,
    DesignKindPackPlateSized = 2,
    DesignKindGroup = 4,
    DesignKindCompositePage = 5,
    DesignKindCompositeBlock = 6,
    DesignKindCompositeBoard = 7,
    DesignKindSubjectStrip = 8,
    DesignKindFolderHeader = 9,
    DesignKindSheetLayout = 10,
    DesignKindOrderItemStrip = 11,
    DesignKindOrderHeader = 12,
    DesignKindPackage = 13,
};

// True for the kinds a template class exists for (0 to 13 except 3).
bool IsTemplateKindWithClass(std::int32_t kind);

enum DesignHeaderFlag : std::int32_t {
    HeaderDefaultOriented = 0x01, // the Default version is oriented
    HeaderNotATemplate = 0x02,    // never opened as a template
    HeaderComponent = 0x10,       // the template is a component
};

// Record versions: the high byte 1 is the major version; each step adds a string.
enum HeaderVersion : std::uint16_t {
    HeaderVersionBase = 256,        // Description, Key
    HeaderVersionPriceCode = 272,   // + PriceCode
    HeaderVersionSizeCode = 288,    // + SizeCode
    HeaderVersionItemTags = 304,    // + ItemTags
    HeaderVersionDefaultItem = 320, // + DefaultItem
};

struct DesignHeader {
    std::int32_t kind = DesignKindNone;
    std::int32_t flags = 0;
    GUID templateId = GUID_NULL;
    std::int32_t saveCounter = 0;
    QString Description;
    QString Key;
    QString PriceCode;
    QString SizeCode;
    QString ItemTags;
    QString DefaultItem;
    bool IsCompoundLayout = false;
    bool IsMultiLayout = false;

    bool IsTemplate() const { return kind != DesignKindNone; }
};

// The name of the header stream of a template file.
extern const QString kHeaderStreamName;

// The version a writer gives the header: that of its last non-empty string.
std::uint16_t HeaderVersionFor(const DesignHeader& header);

// Reads the record from an archive holding size bytes. A record that is
// shorter than magic and version, has another magic, a version whose high
// byte is not 1, or a kind without a class is not a template's: with
// throwIfInvalid that raises CMyException(E_FILE_INVALID), otherwise the
// empty header is returned. A record cut short after the version raises
// Archive::EndOfFile.
DesignHeader ReadDesignHeaderRecord(Archive& archive, std::uint64_t size, bool throwIfInvalid);
// Writes all six strings, under the version HeaderVersionFor gives.
void WriteDesignHeaderRecord(Archive& archive, const DesignHeader& header);

// "@Header" of a storage. A missing stream is a header that is not a
// template's (as above); a null storage raises E_POINTER.
DesignHeader ReadDesignHeader(cfile::CompoundStorage* storage, bool throwIfInvalid);
// The record held in the bytes of a "@Header" stream, read as above.
DesignHeader ReadDesignHeaderBytes(QByteArray bytes, bool throwIfInvalid);
// Writes the record from the stream's start (creating the stream); the
// stream is not shortened. Raises CMyException with the failure code.
void WriteDesignHeader(cfile::CompoundStorage& storage, const DesignHeader& header);
