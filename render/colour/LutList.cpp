/*
 * Keeps lists of look-up tables, moves them to and from the program's settings, and can empty the
 * living lists at once. Load and Save wrap a settings value in a memory archive for ReadLutList
 * and WriteLutList. The m_edited flag guards the stored value: SetEntries raises it, Load and a
 * finished Save lower it. Constructor and destructor keep the registry that ClearAllLutLists
 * walks.
 */
#include "render/colour/LutList.h"

#include "base/archive/Archive.h"
#include "render/colour/ProgramProfile.h"

#include <QByteArray>

#include <mutex>
#include <set>

namespace {

const QString kLutsSection = QStringLiteral("LUTs");
constexpr std::uint16_t kVersion = 0x0100;

// Never destroyed: lists held by other statics (the print settings) are
// destroyed at exit after this file's statics would be.
std::mutex& RegistryMutex() {
    static auto* mutex = new std::mutex;
    return *mutex;
}
std::set<LutList*>& Registry() {
    static auto* lists = new std::set<LutList*>;
    return *lists;
}

} // namespace

LutList::LutList() {
    std::lock_guard<std::mutex> lock(RegistryMutex());
    Registry().insert(this);
}

LutList::~LutList() {
    std::lock_guard<std::mutex> lock(RegistryMutex());
    Registry().erase(this);
}

void LutList::SetEntries(std::vector<LutEntry> entries) {
    m_entries = std::move(entries);
    m_edited = true;
}

// The edited flag stays as it was, so Save must come first: an edited list saved after this would
// be stored empty.
void LutList::Release() {
    m_entries.clear();
}

LutEntry LutList::Find(const QString& id) const {
    for (const LutEntry& entry : m_entries) {
        if (entry.Id == id)
            return entry;
    }
    return LutEntry();
}

void LutList::Load(const QString& valueName) {
    m_entries.clear();
    m_edited = false;
    QByteArray bytes = ProgramProfile(kLutsSection).settings().value(valueName).toByteArray();
    if (bytes.isEmpty())
        return;
    try {
        ArchiveMemory archive(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        ReadLutList(archive, m_entries);
    } catch (const Archive::Exception&) {
        // The entries read before the damage stay; the stored value is kept
        // as it is until the list is edited.
    }
}

void LutList::Save(const QString& valueName) {
    if (!m_edited)
        return;
    ArchiveMemory archive;
    WriteLutList(archive, m_entries);
    ProgramProfile(kLutsSection)
            .settings()
            .setValue(valueName,
                      QByteArray(reinterpret_cast<const char*>(archive.Data()), static_cast<int>(archive.Length())));
    m_edited = false;
}

void ReadLutList(Archive& archive, std::vector<LutEntry>& entries) {
    entries.clear();
    // Only the high byte must match: 0x0101 is read, 0x0200 is refused.
    if ((archive.ReadWord() >> 8) != (kVersion >> 8))
        throw Archive::BadSchema(__FILE__, __LINE__);
    // The count is not used to reserve memory; one too large runs on until the archive is short
    // and throws.
    const std::int32_t count = archive.ReadInt();
    if (count < 0)
        throw Archive::BadSchema(__FILE__, __LINE__);
    for (std::int32_t i = 0; i < count; ++i) {
        LutEntry entry;
        try {
            ReadLutEntry(archive, entry);
        } catch (const LutBytesRefused&) {
            continue; // read whole: the next entry starts right after it
        }
        // Added only once read whole, so an exception leaves complete entries in the list.
        entries.push_back(std::move(entry));
    }
}

void WriteLutList(Archive& archive, const std::vector<LutEntry>& entries) {
    archive.WriteWord(kVersion);
    archive.WriteInt(static_cast<std::int32_t>(entries.size()));
    for (const LutEntry& entry : entries)
        WriteLutEntry(archive, entry);
}

void ClearAllLutLists() {
    // The lock covers the registry, not the entries. It is not recursive, so Release must not
    // create or destroy a LutList.
    std::lock_guard<std::mutex> lock(RegistryMutex());
    for (LutList* list : Registry())
        list->Release();
}
