/*
 * Converts measured sizes between units and reads a size and a mode from a colon-separated text.
 */
#include "templates/layouts/PlacementSpec.h"

#include "base/SaturatingAtoi.h"
#include "base/TextUtils.h"

namespace {
constexpr double kHundredths = 100.0;
} // namespace

pmvImage::MeasuredSize ConvertMeasuredSize(const pmvImage::MeasuredSize& size, std::int32_t units) {
    pmvImage::MeasuredSize converted = size;
    // Both conversions start from the units of size, so the argument must carry its true units.
    converted.width = pmvImage::ConvertUnits(size.width, size.units, units);
    converted.height = pmvImage::ConvertUnits(size.height, size.units, units);
    converted.units = units;
    return converted;
}

pmvImage::MeasuredSize ParsePlacementSpec(const QString& text, std::int32_t& mode) {
    pmvImage::MeasuredSize size;
    // An empty text means the full relative size; mode keeps the caller's value.
    if (text.isEmpty()) {
        size.units = pmvImage::UnitsRelative;
        size.width = 1.0;
        size.height = 1.0;
        return size;
    }
    QString rest = text;
    // The calls take fields off the front of rest, so their order matters: "2150:1500:3" gives
    // 21.5 x 15 mm and mode 3.
    const int width = SaturatingAtoi(NextCsvField(rest, QLatin1Char(':')));
    const int height = SaturatingAtoi(NextCsvField(rest, QLatin1Char(':')));
    mode = SaturatingAtoi(rest);
    size.units = pmvImage::UnitsMillimetre;
    size.width = width / kHundredths;
    size.height = height / kHundredths;
    return size;
}
