/*
 * Keeps one starting size per template kind in a program-wide map and moves these sizes to and
 * from the settings. LoadExtraSizes puts three kinds into the map, from the settings or from
 * defaults; SetNewTemplateSize replaces an entry, and SaveExtraSizes writes out whatever the map
 * holds by then. Sizes stay in the units they were given in, and GetNewTemplateSize converts a
 * copy.
 */
#include "templates/layouts/NewTemplateSizes.h"

#include "base/TextUtils.h"
#include "templates/DesignHeader.h"

#include <QSettings>
#include <QStringList>

#include <cerrno>

#include <map>

using pmvImage::MeasuredSize;

namespace {

const QString kSection = QStringLiteral("Design");

std::map<std::int32_t, MeasuredSize>& sizes() {
    static std::map<std::int32_t, MeasuredSize> map;
    return map;
}

MeasuredSize make(std::int32_t units, double width, double height) {
    MeasuredSize size;
    size.units = units;
    size.width = width;
    size.height = height;
    return size;
}

QString key(std::int32_t kind) {
    return kSection + QStringLiteral("/Size%1").arg(kind);
}

} // namespace

MeasuredSize GetNewTemplateSize(std::int32_t kind, bool metricUnits) {
    auto it = sizes().find(kind);
    if (it == sizes().end())
        it = sizes().emplace(kind, make(pmvImage::UnitsRelative, 1.0, 1.0)).first;
    MeasuredSize size = it->second;
    if (size.units == pmvImage::UnitsAbstract)
        return size;
    const std::int32_t units = metricUnits ? pmvImage::UnitsMillimetre : pmvImage::UnitsInch;
    size.width = pmvImage::ConvertUnits(size.width, size.units, units);
    size.height = pmvImage::ConvertUnits(size.height, size.units, units);
    // Changed after both conversions, which need the old units as their source.
    size.units = units;
    return size;
}

void SetNewTemplateSize(std::int32_t kind, const MeasuredSize& size) {
    sizes()[kind] = size;
}

MeasuredSize ReadNewTemplateSize(QSettings& settings, std::int32_t kind, const MeasuredSize& fallback) {
    // A missing key gives an empty text, which splits into one field and so yields the fallback.
    // Runs of blanks count as one, and fields after the third are ignored.
    const QStringList fields = settings.value(key(kind)).toString().simplified().split(QLatin1Char(' '));
    if (fields.size() < 3)
        return fallback;
    bool unitsOk = false;
    const int units = fields[0].toInt(&unitsOk);
    // Cleared first, because errno is how the two parses below report failure and it may still
    // hold an earlier error.
    errno = 0;
    const double width = ParseDoubleWithSeparator(fields[1].toLatin1(), ".");
    const bool widthOk = errno == 0;
    const double height = ParseDoubleWithSeparator(fields[2].toLatin1(), ".");
    const bool heightOk = errno == 0;
    // For a package, whose default is abstract, "1 30 10" is taken and "2 8 2" gives the default;
    // for an order header it is the other way round.
    const bool abstractMatches = (units == pmvImage::UnitsAbstract) == (fallback.units == pmvImage::UnitsAbstract);
    if (!unitsOk || !widthOk || !heightOk || units == 0 || !abstractMatches)
        return fallback;
    return make(units, width, height);
}

void LoadExtraSizes(QSettings& settings) {
    const struct {
        std::int32_t kind;
        MeasuredSize fallback;
    } defaults[] = {
            {DesignKindOrderItemStrip, make(pmvImage::UnitsInch, 8.0, 2.0)},
            {DesignKindOrderHeader, make(pmvImage::UnitsInch, 8.0, 2.0)},
            {DesignKindPackage, make(pmvImage::UnitsAbstract, 30.0, 10.0)},
    };
    for (const auto& d : defaults)
        SetNewTemplateSize(d.kind, ReadNewTemplateSize(settings, d.kind, d.fallback));
}

void SaveExtraSizes(QSettings& settings) {
    // "%d %g %g" in the C locale, whatever the user's locale.
    for (const auto& [kind, size] : sizes())
        settings.setValue(key(kind), QStringLiteral("%1 %2 %3")
                                             .arg(size.units)
                                             .arg(QString::number(size.width, 'g', 6))
                                             .arg(QString::number(size.height, 'g', 6)));
}
