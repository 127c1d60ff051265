#pragma once
// The value kinds of the online order document, read from attribute and
// element texts.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>

namespace online {

// A decimal number in C notation, white space around it allowed; 0 when
// absent or unreadable.
double ReadAmount(QStringView text);
// An unsigned decimal integer; 0 when absent, negative, above 4294967295 or
// unreadable.
quint32 ReadCount(QStringView text);
// A signed 32-bit decimal integer; 0 when absent, out of range or unreadable.
int ReadNumber(QStringView text);
// An ISO 8601 date and time whose clock time is taken as UTC: a zone
// designator or offset after it does not shift the clock. Invalid when
// unreadable.
QDateTime ReadDateTime(QStringView text);
// An ISO 8601 calendar date (YYYY-MM-DD); invalid when unreadable.
QDate ReadDate(QStringView text);
// The customer's phone: Phone, unless ContactPhone or MobilePhone has text;
// then those of mobile and contact phone that have a character other than
// white space after their first, joined with "/". When neither qualifies,
// Phone stays.
QString CustomerPhone(const QString& phone, const QString& contactPhone, const QString& mobilePhone);

} // namespace online
