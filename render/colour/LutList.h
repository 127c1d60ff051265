#pragma once
// Named look-up tables kept in the program's profile (section "LUTs", one
// binary value per list: the print settings keep theirs as "Print"). Every
// list is known to ClearAllLutLists while it exists.
//
// Stored form: word 0x0100, int32 count, then the entries (LutEntry.h).
#include "document/images/LutEntry.h"

#include <QString>

#include <vector>

class Archive;

class LutList {
public:
    LutList();
    ~LutList();
    LutList(const LutList&) = delete;
    LutList& operator=(const LutList&) = delete;

    const std::vector<LutEntry>& Entries() const { return m_entries; }
    // Replaces the entries; the list counts as edited.
    void SetEntries(std::vector<LutEntry> entries);
    // Empties the list, releasing its LUTs, without counting as an edit.
    void Release();
    // A copy of the entry with exactly that id (case counts), or an empty
    // entry.
    LutEntry Find(const QString& id) const;

    // The list stored under `valueName`; what reads whole before a damaged
    // entry is kept. A missing or empty value gives an empty list.
    void Load(const QString& valueName);
    // Writes the list under `valueName`, but only once it has been edited:
    // a list loaded in part never overwrites what is stored.
    void Save(const QString& valueName);
    bool IsEdited() const { return m_edited; }

private:
    std::vector<LutEntry> m_entries;
    bool m_edited = false;
};

// Reads a stored list into `entries` (emptied first). An entry whose LUT
// bytes are refused is skipped; at a wrong version, a bad entry or a short
// read it stops, keeping the entries read before, and throws
// Archive::BadSchema or Archive::EndOfFile.
void ReadLutList(Archive& archive, std::vector<LutEntry>& entries);
void WriteLutList(Archive& archive, const std::vector<LutEntry>& entries);

// Empties every list there is (at exit, after the settings were saved).
void ClearAllLutLists();
