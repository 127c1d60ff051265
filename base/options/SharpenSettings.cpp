/*
 * Carries the sharpening values to and from two places: a profile section and an archive. The
 * profile form is tolerant, with defaults for what is missing and a check on the kernel. The
 * archive form is a fixed run of bytes behind a marker and version, and the reader throws when
 * these do not fit. Writer and reader must keep the same field order.
 */
#include "base/options/SharpenSettings.h"

#include "base/archive/Archive.h"
#include "base/options/ProfileSection.h"

#include <cstdint>

namespace {

constexpr short kDefaultKernel = 3;
constexpr short kDefaultStrength = 50;

constexpr std::uint8_t kMarker = 0x2A;
constexpr std::uint16_t kVersion = 0x0100;

QString SharpenSection(const QString& section) {
    return section + QStringLiteral("\\Sharpen");
}

} // namespace

void LoadSharpenSettings(const QString& section, SharpenSettings& values) {
    const ProfileSection profile(SharpenSection(section));
    values.On = profile.Bool(QStringLiteral("On"), false);
    const int kernel = profile.Int(QStringLiteral("Kernel"), kDefaultKernel);
    // Checked as an int before narrowing: 65541 would turn into 5 as a short, but here it gives
    // the default.
    values.Kernel = kernel == 3 || kernel == 5 || kernel == 7 ? static_cast<short>(kernel) : kDefaultKernel;
    values.Strength = static_cast<short>(profile.Int(QStringLiteral("Strength"), kDefaultStrength));
}

void SaveSharpenSettings(const QString& section, const SharpenSettings& values) {
    ProfileSection profile(SharpenSection(section));
    profile.SetBool(QStringLiteral("On"), values.On);
    profile.SetInt(QStringLiteral("Kernel"), values.Kernel);
    profile.SetInt(QStringLiteral("Strength"), values.Strength);
}

void WriteSharpenValues(Archive& archive, const SharpenSettings& values) {
    archive.WriteByte(kMarker);
    archive.WriteWord(kVersion);
    archive.WriteByte(values.On ? 1 : 0);
    // The cast keeps the bit pattern, so a negative short such as -1 travels as 0xFFFF and reads
    // back as -1.
    archive.WriteWord(static_cast<std::uint16_t>(values.Kernel));
    archive.WriteWord(static_cast<std::uint16_t>(values.Strength));
}

void ReadSharpenValues(Archive& archive, SharpenSettings& values) {
    std::uint8_t marker = 0;
    if (archive.Read(&marker, 1) != 1)
        throw Archive::EndOfFile("sharpenvalues", __LINE__);
    if (marker != kMarker)
        throw Archive::BadSchema("sharpenvalues", __LINE__);
    // Compares just the high byte, so 0x0105 is accepted as major version 1 and 0x0200 is refused.
    if ((archive.ReadWord() >> 8) != (kVersion >> 8))
        throw Archive::BadSchema("sharpenvalues", __LINE__);
    // Read into locals first, so that an exception on the way leaves the caller's values as they
    // were.
    const std::uint8_t on = archive.ReadByte();
    const auto kernel = static_cast<short>(archive.ReadWord());
    const auto strength = static_cast<short>(archive.ReadWord());
    values.On = on != 0;
    values.Kernel = kernel;
    values.Strength = strength;
}
