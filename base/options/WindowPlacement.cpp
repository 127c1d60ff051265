/*
 * Keeps one placement record for the process and stores it as a fixed binary value.
 * LoadWindowState replaces the record from the profile and SaveWindowState writes its current
 * state back; between the two, callers change it through the reference from SavedPlacement.
 */
#include "base/options/WindowPlacement.h"

#include "base/options/ProfileSection.h"

#include <QtEndian>

namespace {

const QString kSection = QStringLiteral("Window State");
const QString kKey = QStringLiteral("MainPlacement");

} // namespace

QByteArray WindowPlacement::ToBytes() const {
    // This order is the stored format and must match the pointer list in FromBytes. Value i sits
    // at byte 4 * i, so maxX, the sixth, starts at byte 20.
    const std::int32_t values[] = {length, flags, showCommand, minX, minY, maxX, maxY, left, top, right, bottom};
    QByteArray bytes(kBytes, '\0');
    for (int i = 0; i < 11; ++i)
        qToLittleEndian(values[i], bytes.data() + 4 * i);
    return bytes;
}

WindowPlacement WindowPlacement::FromBytes(const QByteArray& bytes) {
    WindowPlacement placement;
    if (bytes.size() != kBytes)
        return placement;
    std::int32_t* fields[] = {&placement.length, &placement.flags, &placement.showCommand, &placement.minX,
                              &placement.minY,   &placement.maxX,  &placement.maxY,        &placement.left,
                              &placement.top,    &placement.right, &placement.bottom};
    for (int i = 0; i < 11; ++i)
        *fields[i] = qFromLittleEndian<std::int32_t>(bytes.constData() + 4 * i);
    return placement;
}

WindowPlacement& SavedPlacement() {
    static WindowPlacement placement;
    return placement;
}

void LoadWindowState() {
    // A missing key gives empty bytes, so the record becomes the default one with length 0.
    SavedPlacement() = WindowPlacement::FromBytes(ProfileSection(kSection).Bytes(kKey));
}

void SaveWindowState() {
    ProfileSection(kSection).SetBytes(kKey, SavedPlacement().ToBytes());
}
