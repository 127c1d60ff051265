/*
 * Moves effect values between the floats an object stores and the whole numbers its edits show.
 * Multiplying by EffectUnitScale gives the shown length and dividing by it gives the stored one,
 * so the two directions agree only while both take the scale from there. ConvertLength works on
 * real lengths, ConvertShownLength on numbers already scaled. Results that become integers are
 * cut, not rounded.
 */
#include "designer/objects/EffectUnits.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace designer {

namespace {

constexpr double kEffectMmPerInch = 25.4;
constexpr double kTwipsPerInch = 1440;
constexpr double kTwipsPerMillimetre = 56.69291338582677;

// A length in `from` units as `to` units; pairs without a factor are kept.
double ConvertLength(double value, std::int32_t from, std::int32_t to) {
    using namespace pmvImage;
    struct Factor {
        std::int32_t from, to;
        double factor;
    };
    // Each pair stands here once; the loop divides by the factor for the opposite direction, so a
    // reversed row would be redundant.
    static const Factor factors[] = {
            {UnitsInch, UnitsMillimetre, kEffectMmPerInch},
            {UnitsInch, UnitsTwip, kTwipsPerInch},
            {UnitsMillimetre, UnitsTwip, kTwipsPerMillimetre},
    };
    for (const Factor& f : factors) {
        if (f.from == from && f.to == to)
            return value * f.factor;
        if (f.from == to && f.to == from)
            return value / f.factor;
    }
    return value;
}

} // namespace

int EffectUnitScale(std::int32_t units) {
    switch (units) {
    case pmvImage::UnitsAbstract:
    case pmvImage::UnitsRelative:
    case pmvImage::UnitsInch:
        return 100;
    case pmvImage::UnitsMillimetre:
        return 10;
    default:
        return 1;
    }
}

int ShownEffectLength(float stored, std::int32_t units) {
    const float shown = stored * static_cast<float>(EffectUnitScale(units));
    // The clamp comes before the cast because casting a float beyond the range of int is
    // undefined; 2e9 still fits in 32 bits. 1.5 shows as 150 in inches and as 15 in millimetres.
    return std::isfinite(shown) ? static_cast<int>(std::clamp(shown, -2e9f, 2e9f)) : 0;
}

float StoredEffectLength(int shown, std::int32_t units) {
    return static_cast<float>(shown) / static_cast<float>(EffectUnitScale(units));
}

int ShownOpacityPercent(float fraction) {
    const float shown = fraction * 100.0f;
    return std::isfinite(shown) ? static_cast<int>(std::clamp(shown, -2e9f, 2e9f)) : 0;
}

float StoredOpacity(int percent) {
    return static_cast<float>(percent / 100.0);
}

int ConvertShownLength(int shown, std::int32_t from, std::int32_t to) {
    using namespace pmvImage;
    if (from == to || !((from == UnitsInch && to == UnitsMillimetre) || (from == UnitsMillimetre && to == UnitsInch)))
        return shown;
    const double real = static_cast<double>(shown) / EffectUnitScale(from);
    const double converted = from == UnitsInch ? real * kEffectMmPerInch : real / kEffectMmPerInch;
    // The cut makes a round trip lossy: 16 inch/100 becomes 40 mm/10, and 40 mm/10 is 0.157 inch,
    // which comes back as 15.
    return static_cast<int>(converted * EffectUnitScale(to));
}

int ReadEffectEdit(const QString& text, int fallback) {
    if (text.trimmed().isEmpty())
        return fallback;
    // Nine digits at most, so that toInt cannot overflow; "12.7" reads as 12.
    static const QRegularExpression number(QStringLiteral("^\\s*([+-]?\\d{1,9})"));
    const QRegularExpressionMatch m = number.match(text);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

int EffectLengthUpper(const CDesignEffects::SizeRecord& size, std::int32_t displayUnit, EffectLength length) {
    const double base = displayUnit == pmvImage::UnitsRelative
                                ? 1.0
                                : ConvertLength(std::max(size.width, size.height), size.units, displayUnit);
    // A 6 inch side shown in millimetres gives 1524 for a distance, 152 for a size or spread and
    // 76 for a choke.
    const double divisor = length == EffectLength::Distance ? 1 : length == EffectLength::Choke ? 20 : 10;
    // A hair added before cutting, so that 6 inches read as 1524 mm/10
    // rather than the 1523.999... the binary product gives.
    const double upper = EffectUnitScale(displayUnit) * base / divisor + 1e-9;
    return std::isfinite(upper) ? static_cast<int>(std::clamp(upper, 0.0, 2e9)) : 0;
}

} // namespace designer
