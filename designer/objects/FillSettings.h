#pragma once
// What the fill dialog edits: the fill type, opacity in per cent, the
// gradient angle in degrees, both colours and the texts standing in for
// them (named values "color1field" and "color2field").
#include "imaging/design/BarcodesFills.h"

#include <QString>

namespace designer {

struct FillSettings {
    int type = pmvImage::FillFlat;
    int opacityPercent = 100;
    int angleDegrees = 0; // -180..179
    std::uint32_t colourFrom = 0;
    std::uint32_t colourTo = 0;
    QString colourFromField;
    QString colourToField;
};

// The edits' readings: an empty opacity edit is 100 %, an empty angle -45°;
// otherwise the leading integer (a unit sign after it is ignored).
int ReadOpacityPercent(const QString& text);
int ReadAngleDegrees(const QString& text);

// Turns (the object's unit) to the dialog's degrees, in -180..179; and back.
int AngleDegreesFromTurns(double turns);
double AngleTurnsFromDegrees(int degrees);

FillSettings ReadFillSettings(const pmvImage::Fill& fill);
// Why the settings cannot be written, or empty.
QString CheckFillSettings(const FillSettings& settings);
// Writes checked settings; an empty field text removes its named value.
void WriteFillSettings(const FillSettings& settings, pmvImage::Fill& fill);

} // namespace designer
