#pragma once
// A named look-up table: an id (22-character key text), the name shown to
// the operator, the mode the LUT is edited in, and the LUT itself (four
// 256-entry curves), made on first use and shared by copies of the entry.
//
// Stored form (little-endian): the object-id record (word 0x0100, the id),
// the name string, the marker byte '*', int32 N, then N bytes: the LUT's
// stand-alone form (its class id, then its saved fields), N = 0 for an entry
// without a LUT.
#include "base/archive/Archive.h"
#include "imaging/bitmap/Lut.h"

#include <QString>

#include <cstdint>
#include <memory>

namespace pmvImage {
class Object;
}

struct LutEntry {
    // The LUT object's mode for each entry mode (0 or 1).
    enum Mode : std::uint8_t { kCurvesMode = 0, kLevelsMode = 1 };

    QString Id;
    QString Name;
    std::uint8_t EntryMode = kCurvesMode; // not stored
    std::shared_ptr<pmv::Lut> Object;     // null until first used

    // No LUT: applying the entry changes nothing.
    bool IsEmpty() const { return !Object; }
    // The LUT, made (with the entry's mode) when the entry has none.
    const std::shared_ptr<pmv::Lut>& GetObject();
    // Stores the mode and gives it to the LUT when there is one.
    void SetMode(std::uint8_t mode);
    // Hands the LUT's curves to an object that takes look-up tables; does
    // nothing without a LUT or for another kind of object.
    void ApplyTo(pmvImage::Object* target) const;
};

// Thrown for an entry read whole whose LUT bytes are not a look-up table:
// the archive stands after the entry, so a list can read on.
struct LutBytesRefused : Archive::BadSchema {
    LutBytesRefused(const char* sourceFile, int line) : Archive::BadSchema(sourceFile, line) {}
};

// Reads an entry written by WriteLutEntry into `entry`. Throws
// Archive::EndOfFile on a short read and Archive::BadSchema on a wrong
// version or marker, a negative length or a length beyond the bytes left;
// LutBytesRefused when the LUT bytes are not a look-up table (another class
// is never created).
void ReadLutEntry(Archive& archive, LutEntry& entry);
// A LUT that cannot be saved is written as length 0.
void WriteLutEntry(Archive& archive, const LutEntry& entry);
