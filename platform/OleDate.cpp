#include "platform/OleDate.h"
#include <QDate>
#include <cmath>

namespace {

// Julian day of 30 December 1899, day 0 of the OLE calendar.
constexpr qint64 kOleEpochJulianDay = 2415019;

} // namespace

bool OleDateFromParts(int year, int month, int day, int hour, int minute, int second, DATE* out) {
    if (year < 100 || year > 9999 || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        return false;
    const QDate d(year, month, day);
    if (!d.isValid())
        return false;
    const double days = static_cast<double>(d.toJulianDay() - kOleEpochJulianDay);
    const double fraction = (hour * 3600 + minute * 60 + second) / 86400.0;
    // Before day 0 the fraction still counts forward: -1.25 is one day back, 06:00.
    *out = days >= 0 ? days + fraction : days - fraction;
    return true;
}

bool SystemTimeToVariantTime(const SYSTEMTIME* in, DATE* out) {
    return OleDateFromParts(in->wYear, in->wMonth, in->wDay, in->wHour, in->wMinute, in->wSecond, out);
}

bool VariantTimeToSystemTime(DATE date, SYSTEMTIME* out) {
    if (!(date >= OLE_DATE_MIN && date < OLE_DATE_MAX))
        return false;
    double dayPart = 0;
    const double fraction = std::fabs(std::modf(date, &dayPart));
    qint64 days = static_cast<qint64>(dayPart);
    qint64 seconds = std::llround(fraction * 86400.0);
    if (seconds >= 86400) {
        // Rounded up to the next midnight; calendar days follow the integer
        // part in both directions, so that is always the next day number.
        seconds -= 86400;
        days += 1;
    }
    const QDate d = QDate::fromJulianDay(kOleEpochJulianDay + days);
    if (d.year() < 100 || d.year() > 9999)
        return false;
    out->wYear = static_cast<std::uint16_t>(d.year());
    out->wMonth = static_cast<std::uint16_t>(d.month());
    out->wDay = static_cast<std::uint16_t>(d.day());
    out->wDayOfWeek = static_cast<std::uint16_t>(d.dayOfWeek() % 7);
    out->wHour = static_cast<std::uint16_t>(seconds / 3600);
    out->wMinute = static_cast<std::uint16_t>(seconds / 60 % 60);
    out->wSecond = static_cast<std::uint16_t>(seconds % 60);
    out->wMilliseconds = 0;
    return true;
}
