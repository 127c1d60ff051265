#include "fuzz/PrintJobRecords.h"

#include "base/archive/Archive.h"
#include "platform/Variant.h"
#include "templates/layouts/CutMarks.h"

#include <algorithm>

namespace {

constexpr std::uint16_t kVersionWithProfiles = 1024;
constexpr std::int32_t kStoredProfile = -2;
constexpr std::uint32_t kMagicSize = 5;
constexpr std::uint32_t kGuidSize = 16;

// A fixed archive over the bytes; it only reads them.
ArchiveMemory archiveOver(const QByteArray& bytes) {
    return ArchiveMemory(const_cast<char*>(bytes.constData()), std::uint32_t(bytes.size()));
}

bool atEnd(const ArchiveMemory& archive) {
    return archive.Position() >= archive.Length();
}

void skip(ArchiveMemory& archive, std::uint32_t count) {
    if (count > archive.Length() - std::min(archive.Position(), archive.Length()))
        throw Archive::EndOfFile(__FILE__, __LINE__);
    archive.Seek(std::int32_t(count), 1);
}

void readProfile(ArchiveMemory& archive) {
    if (archive.ReadInt() == kStoredProfile)
        skip(archive, std::uint32_t(archive.ReadInt()));
}

void readPageRecord(ArchiveMemory& archive) {
    archive.ReadWord();                // kind
    archive.ReadInt();                 // composite
    archive.ReadString();              // caption
    archive.ReadString();              // image name
    archive.ReadInt();                 // copies
    skip(archive, 2 * sizeof(double)); // width, height
    CCutMarks marks;
    marks.Read(archive);
    archive.ReadInt(); // alignment
    archive.ReadInt(); // reserved
    archive.ReadVariant();
}

} // namespace

void readPrintJobHeader(const QByteArray& bytes) {
    ArchiveMemory archive = archiveOver(bytes);
    skip(archive, kMagicSize);
    archive.ReadString(); // kind
    const std::uint16_t version = archive.ReadWord();
    skip(archive, kGuidSize);
    archive.ReadInt();             // reserved
    archive.ReadString();          // user
    archive.ReadString();          // computer
    skip(archive, sizeof(double)); // created
    archive.ReadString();          // application
    archive.ReadString();          // job
    archive.ReadWord();            // check
    if (version == kVersionWithProfiles) {
        // Each profile after its image type (0 when there is only one).
        const std::int32_t profiles = archive.ReadInt();
        for (std::int32_t i = 0; i < profiles; ++i) {
            archive.ReadInt();
            readProfile(archive);
        }
    }
    archive.ReadInt(); // page count
    while (!atEnd(archive))
        readPageRecord(archive);
}

void readPrintJobCutter(const QByteArray& bytes) {
    ArchiveMemory archive = archiveOver(bytes);
    archive.ReadString(); // name
    archive.ReadString(); // description
    archive.ReadInt();    // order count
    while (!atEnd(archive)) {
        archive.ReadInt();    // first page
        archive.ReadString(); // lines
    }
}
