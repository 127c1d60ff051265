/*
 * Converts between the numbers of frames, page sizes and nudge steps and the texts a user edits.
 * Frames hold a centre and an angle in turns, the fields a top-left corner and whole degrees, so
 * reading and writing mirror each other. Texts use the C locale in both directions. Formatting
 * rounds to the unit's decimals, so a value that passes through the fields keeps only that
 * precision.
 */
#include "designer/ToolsBarValues.h"

#include "base/TextUtils.h"

#include <QLocale>

#include <cmath>

namespace {

int DecimalsFor(int units) {
    switch (units) {
    case pmvImage::UnitsAbstract:
    case pmvImage::UnitsInch:
        return 2;
    case pmvImage::UnitsRelative:
    case pmvImage::UnitsMillimetre:
        return 1;
    default:
        return 0;
    }
}

// A small negative value can round to a signed zero: -0.04 with one decimal prints as "-0.0". The
// text is read back, compares equal to 0 and is printed again as "0.0".
QString FormatFixed(int decimals, double value) {
    QString text = QString::asprintf("%.*f", decimals, value);
    if (LeadingDoubleC(text) == 0)
        text = QString::asprintf("%.*f", decimals, 0.0);
    return text;
}

std::optional<double> ReadNumber(const QString& text) {
    bool ok = false;
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace

QString FormatLength(int units, double value) {
    return FormatFixed(DecimalsFor(units), value);
}

double MillimetresToInchSteps(double mm) {
    // Adding a half before the cast rounds a positive step to the nearest hundredth: 5 mm gives
    // 19.69, then 20.19, cut to 20, so 0.2 inch.
    return static_cast<int>(static_cast<float>(mm) / 25.4 * 100 + 0.5) / 100.0;
}

double InchesToMillimetreSteps(double inches) {
    // Works in tenths: 0.1 inch gives 25.4, then 25.9, cut to 25, so 2.5 mm.
    return static_cast<int>(inches * 25.4 * 10 + 0.5) / 10.0;
}

NudgeStep GetNudgeStep(const DesignerSettings& settings, int units) {
    NudgeStep step;
    step.units = units;
    // One absolute pair serves both inches and millimetres; NudgeAbsoluteUnits tells which unit it
    // is stored in. With any other value there the steps stay 0.
    const double ax = settings.NudgeAbsoluteX, ay = settings.NudgeAbsoluteY;
    switch (units) {
    case pmvImage::UnitsAbstract:
        step.x = settings.NudgeAbstractX;
        step.y = settings.NudgeAbstractY;
        break;
    case pmvImage::UnitsInch:
        if (settings.NudgeAbsoluteUnits == NudgeInInches) {
            step.x = ax;
            step.y = ay;
        } else if (settings.NudgeAbsoluteUnits == NudgeInMillimetres) {
            step.x = MillimetresToInchSteps(ax);
            step.y = MillimetresToInchSteps(ay);
        }
        break;
    case pmvImage::UnitsMillimetre:
        if (settings.NudgeAbsoluteUnits == NudgeInMillimetres) {
            step.x = ax;
            step.y = ay;
        } else if (settings.NudgeAbsoluteUnits == NudgeInInches) {
            step.x = InchesToMillimetreSteps(ax);
            step.y = InchesToMillimetreSteps(ay);
        }
        break;
    default:
        break;
    }
    return step;
}

QString FormatNudge(double step) {
    return QString::asprintf("%g", step);
}

int DegreesFromTurns(double turns) {
    // The remainder drops whole turns, and the upper half of the circle becomes negative: 0.75
    // turns is 270 degrees, shown as -90, and half a turn shows as -180.
    int degrees = static_cast<int>(turns * 360 + 0.5) % 360;
    if (degrees >= 180)
        degrees -= 360;
    return degrees;
}

double TurnsFromDegrees(int degrees) {
    // Adding 360 first keeps the remainder from going negative for angles down to -360: -90
    // becomes 270, so 0.75 turns.
    return static_cast<float>(((degrees + 360) % 360) / 360.0f);
}

ToolsFields FieldsFromFrame(const pmvImage::TPmvFrame& f) {
    return {FormatLength(f.units, f.cx - f.width / 2), FormatLength(f.units, f.cy - f.height / 2),
            FormatLength(f.units, f.width), FormatLength(f.units, f.height)};
}

std::optional<pmvImage::TPmvFrame> FrameFromFields(const ToolsFields& fields, int units, int degrees,
                                                   QString* badField) {
    // The order decides which field is reported when several are bad.
    const std::pair<const QString*, const char*> order[] = {
            {&fields.x, "x"}, {&fields.y, "y"}, {&fields.width, "width"}, {&fields.height, "height"}};
    double values[4];
    for (int i = 0; i < 4; ++i) {
        const auto value = ReadNumber(*order[i].first);
        if (!value) {
            if (badField)
                *badField = QString::fromLatin1(order[i].second);
            return std::nullopt;
        }
        values[i] = *value;
    }
    // Undoes the corner calculation of FieldsFromFrame: x 10 with width 4 gives a centre of 12.
    return pmvImage::TPmvFrame::Make(units, values[0] + values[2] / 2, values[1] + values[3] / 2, values[2], values[3],
                                     TurnsFromDegrees(degrees));
}

std::optional<pmvImage::MeasuredSize> SizeFromFields(const ToolsFields& fields, int units, QString* badField) {
    const auto width = ReadNumber(fields.width);
    const auto height = ReadNumber(fields.height);
    if (!width || !height) {
        // Width is named when both are bad. A caller that doesn't need the name may pass null.
        if (badField)
            *badField = width ? QStringLiteral("height") : QStringLiteral("width");
        return std::nullopt;
    }
    pmvImage::MeasuredSize size;
    size.units = units;
    size.width = *width;
    size.height = *height;
    return size;
}

ToolsFields ConvertFields(const ToolsFields& fields, int from, int to) {
    const bool toInches = from == pmvImage::UnitsMillimetre && to == pmvImage::UnitsInch;
    const bool toMillimetres = from == pmvImage::UnitsInch && to == pmvImage::UnitsMillimetre;
    if (!toInches && !toMillimetres)
        return fields;
    // Works on the shown text, not on the frame behind it, so switching back and forth can lose a
    // little: "10" mm becomes "0.39" inches and then "9.9" mm.
    const auto convert = [&](const QString& text, bool keepEmpty) {
        if (keepEmpty && text.isEmpty())
            return text;
        const float value = static_cast<float>(LeadingDoubleC(text));
        return toInches ? FormatFixed(2, value / 25.4f) : FormatFixed(1, value * 25.4f);
    };
    return {convert(fields.x, true), convert(fields.y, true), convert(fields.width, false),
            convert(fields.height, false)};
}
