#pragma once
// DATE, the OLE Automation date: days since 30 December 1899 as a double, the
// time of day as the fraction. Before that day the integer part counts back
// while the fraction still counts forward (-1.25 is 29 December 1899, 06:00).
// Valid range: 1 January 100 (-657434) to 31 December 9999 (2958465.99999...).
#include <cstdint>

using DATE = double;

struct SYSTEMTIME {
    std::uint16_t wYear;
    std::uint16_t wMonth;
    std::uint16_t wDayOfWeek; // 0 = Sunday
    std::uint16_t wDay;
    std::uint16_t wHour;
    std::uint16_t wMinute;
    std::uint16_t wSecond;
    std::uint16_t wMilliseconds;
};

constexpr DATE OLE_DATE_MIN = -657434.0;
constexpr DATE OLE_DATE_MAX = 2958466.0; // exclusive

// Splits a date into its parts, rounded to the nearest second (milliseconds
// 0). Returns false (output untouched) outside the valid range or for NaN.
bool VariantTimeToSystemTime(DATE date, SYSTEMTIME* out);
// Builds a date from its parts (milliseconds ignored). Returns false for a
// year outside 100..9999, a month outside 1..12, a day that the month does not
// have, or hour/minute/second above 23/59/59.
bool SystemTimeToVariantTime(const SYSTEMTIME* in, DATE* out);

// The date number of a calendar moment; false for invalid parts (as above).
bool OleDateFromParts(int year, int month, int day, int hour, int minute, int second, DATE* out);
