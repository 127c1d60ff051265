#pragma once
// KeyProfile: the settings of the chroma keyer, kept as text. The text is
// our own "key=value" lines (one per line, unknown keys ignored):
//   hue=0.333            key hue in turns (below 0: no hue keying)
//   range=0.08           half width of the keyed hue band, in turns
//   soft-range=0.03      band over which keying fades out, in turns
//   threshold=0.2        saturation above which pixels are keyed (0..1)
//   soft-threshold=0.1   saturation band over which keying fades in
//   fill=#RRGGBB         the background colour to fill with
#include "imaging/design/Object.h"

#include <QString>
#include <QUuid>

#include <cstdint>

namespace pmvImage {

class KeyProfile : public Object {
public:
    static const QUuid ClassId;     // {F72E8A50-0066-44AA-A6C4-59F1E0DB8889}
    static const QUuid InterfaceId; // {F72E8A52-0066-44AA-A6C4-59F1E0DB8890}
    QUuid classId() const override { return ClassId; }

    // Throws Error (E_INVALIDARG) on a malformed line or value; the profile
    // is unchanged then.
    void load(const QString& text);
    QString text() const;

    // COLORREF of the fill colour; white when the profile names none.
    std::uint32_t fillColour() const { return m_hasFill ? m_fill : 0xFFFFFFu; }

    double hue = -1;
    double range = 10.0 / 360;
    double softRange = 3.0 / 360;
    double threshold = 0.05;
    double softThreshold = 0.2;

private:
    bool m_hasFill = false;
    std::uint32_t m_fill = 0xFFFFFF;
};

} // namespace pmvImage
