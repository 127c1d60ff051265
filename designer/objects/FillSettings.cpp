/*
 * Translates a fill into the numbers and texts of its dialog and back. The path is
 * ReadFillSettings, the edits, CheckFillSettings, then WriteFillSettings, which tests nothing
 * itself and relies on the check having passed. Opacity is a fraction in the fill and a percentage
 * here; the angle is in turns there and in degrees here.
 */
#include "designer/objects/FillSettings.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <cmath>

namespace designer {

namespace {

const QString kColourFromField = QStringLiteral("color1field");
const QString kColourToField = QStringLiteral("color2field");

QString FillTr(const char* text) {
    return QCoreApplication::translate("FillSettings", text);
}

// The leading integer of the text, or `empty` when it has none.
int LeadingInt(const QString& text, int empty) {
    // The match is limited to nine digits so that toInt stays in range. Text without a leading
    // number, such as "abc", gives the same default as an empty edit.
    static const QRegularExpression number(QStringLiteral("^\\s*([+-]?\\d{1,9})"));
    const QRegularExpressionMatch m = number.match(text);
    return m.hasMatch() ? m.captured(1).toInt() : empty;
}

QString FieldText(const pmvImage::Fill& fill, const QString& name) {
    const Variant value = fill.namedValue(name);
    return value.vt == VT_BSTR ? value.bstrVal : QString();
}

void WriteField(pmvImage::Fill& fill, const QString& name, const QString& text) {
    if (text.isEmpty())
        fill.removeNamedValue(name);
    else
        fill.setNamedValue(name, Variant::FromBstr(text));
}

} // namespace

int ReadOpacityPercent(const QString& text) {
    return LeadingInt(text, 100);
}

int ReadAngleDegrees(const QString& text) {
    return LeadingInt(text, -45);
}

int AngleDegreesFromTurns(double turns) {
    if (!std::isfinite(turns))
        return 0;
    // The remainder is taken before the cast, which keeps the value small enough for an int. 0.875
    // turns are 315 degrees, which the next step turns into -45.
    int degrees = static_cast<int>(std::fmod(std::trunc(turns * 360), 360.0));
    if (degrees >= 180)
        degrees -= 360;
    return degrees;
}

double AngleTurnsFromDegrees(int degrees) {
    // Adding 360 first keeps the remainder from being negative: -45 becomes 315, stored as 0.875
    // turns.
    return static_cast<float>(((degrees + 360) % 360) / 360.0);
}

FillSettings ReadFillSettings(const pmvImage::Fill& fill) {
    FillSettings s;
    s.type = fill.type();
    s.opacityPercent = static_cast<int>(fill.opacity() * 100);
    s.angleDegrees = AngleDegreesFromTurns(fill.angle());
    s.colourFrom = fill.colourFrom();
    s.colourTo = fill.colourTo();
    s.colourFromField = FieldText(fill, kColourFromField);
    s.colourToField = FieldText(fill, kColourToField);
    return s;
}

// Stops at the first failure, so one message is given even when several settings are out of range.
QString CheckFillSettings(const FillSettings& s) {
    if (s.type != pmvImage::FillFlat && s.type != pmvImage::FillFountain)
        return FillTr("Choose a fill type.");
    if (s.opacityPercent < 0 || s.opacityPercent > 100)
        return FillTr("The opacity must be between 0 and 100.");
    if (s.angleDegrees < -180 || s.angleDegrees > 179)
        return FillTr("The angle must be between -180 and 179.");
    return {};
}

void WriteFillSettings(const FillSettings& s, pmvImage::Fill& fill) {
    fill.setType(s.type);
    fill.setOpacity(static_cast<float>(s.opacityPercent / 100.0));
    fill.setAngle(AngleTurnsFromDegrees(s.angleDegrees));
    fill.setColours(s.colourFrom, s.colourTo);
    WriteField(fill, kColourFromField, s.colourFromField);
    WriteField(fill, kColourToField, s.colourToField);
}

} // namespace designer
