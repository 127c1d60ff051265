#pragma once
// Dates, times and money in the operator's regional format (QLocale()).
// Date-times follow the program's rule: a QDateTime whose fields are the
// wall-clock value; formatting shows those fields without conversion.
#include <QDateTime>
#include <QString>
#include <QtGlobal>

// Locale items that GetLocaleText answers.
constexpr int LOCALE_SSHORTDATE = 31;
constexpr int LOCALE_STIMEFORMAT = 4099;

// An amount of money in ten-thousandths, with its status.
struct CurrencyAmount {
    enum Status { Valid = 0, Invalid = 1, Null = 2 };
    qint64 value = 0;
    Status status = Valid;
};

// The locale's text for LOCALE_SSHORTDATE or LOCALE_STIMEFORMAT (Qt picture
// letters); the fallback for any other item.
QString GetLocaleText(int item, const QString& fallback = QString());
// The short-date and time pictures are read once; call this after the
// default locale changed.
void ResetLocaleCache();

// The date (and time) of value written with picture in the user's locale;
// empty for an invalid value.
QString FormatDateText(const QDateTime& value, const QString& picture);
// The date in the short-date picture; empty for a null or invalid value.
QString FormatShortDate(const QDateTime& value);
// The date in the short-date picture with the month as a number.
QString FormatNumericDate(const QDateTime& value);
// The time of day in the time picture.
QString FormatTime(const QDateTime& value);

// 123 (day, month, year), 213 (month, day, year) or 321 (any other order) of
// a picture, and of the user's short-date picture (cached).
int DateOrderOf(const QString& picture);
int GetDateOrder();

// Reads a typed date: up to three digit groups in the user's date order; a
// one- or two-digit year gets the century by the cut-off "current year's last
// two digits + 10". The result is that day at 00:00 (wall clock, marked UTC),
// or an invalid QDateTime when the groups form no date in 100..9999.
QDateTime ParseDate(const QString& text);
QDateTime ParseDate(const QString& text, int dateOrder, int currentYear);

// The plain decimal text of an amount: the integer part, then "." and four
// digits when there is a fraction (12345 -> "1.2345", -5000 -> "-0.5000").
QString CurrencyNumberText(qint64 value);
// The amount in the user's currency format; empty unless valid.
QString FormatCurrency(const CurrencyAmount& amount);
// Reads an amount typed in the user's format (group separators, the locale's
// decimal point, an optional currency symbol and sign). Empty text gives a
// null amount; an unreadable or out-of-range text an invalid one.
CurrencyAmount ParseCurrency(const QString& text);
