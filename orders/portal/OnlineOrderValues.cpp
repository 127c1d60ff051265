#include "orders/portal/OnlineOrderValues_p.h"

#include <QLocale>
#include <QStringList>

#include <cmath>

namespace online {

namespace {

// C notation without group separators: "1,5" is no number.
const QLocale& CNumbers() {
    static const QLocale locale = [] {
        QLocale c = QLocale::c();
        c.setNumberOptions(QLocale::RejectGroupSeparator);
        return c;
    }();
    return locale;
}

// The number of the digits at text[at, at + count), or -1.
int Digits(QStringView text, int at, int count) {
    if (at + count > text.size())
        return -1;
    int value = 0;
    for (int i = at; i < at + count; ++i) {
        const QChar c = text.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

bool IsAt(QStringView text, int at, char c) {
    return at < text.size() && text.at(at) == QLatin1Char(c);
}

// "YYYY-MM-DD" at the start of text; invalid otherwise.
QDate DateAtStart(QStringView text) {
    const int year = Digits(text, 0, 4);
    const int month = Digits(text, 5, 2);
    const int day = Digits(text, 8, 2);
    if (year < 0 || month < 0 || day < 0 || !IsAt(text, 4, '-') || !IsAt(text, 7, '-'))
        return QDate();
    return QDate(year, month, day);
}

// Has a character other than white space after its first one.
bool HasTextAfterFirst(const QString& text) {
    for (int i = 1; i < text.size(); ++i) {
        if (!text.at(i).isSpace())
            return true;
    }
    return false;
}

} // namespace

double ReadAmount(QStringView text) {
    bool ok = false;
    const double value = CNumbers().toDouble(text.trimmed(), &ok);
    return ok && std::isfinite(value) ? value : 0;
}

quint32 ReadCount(QStringView text) {
    bool ok = false;
    const qulonglong value = CNumbers().toULongLong(text.trimmed(), &ok);
    return ok && value <= 0xFFFFFFFFull ? static_cast<quint32>(value) : 0;
}

int ReadNumber(QStringView text) {
    bool ok = false;
    const int value = CNumbers().toInt(text.trimmed(), &ok);
    return ok ? value : 0;
}

QDateTime ReadDateTime(QStringView text) {
    const QDate date = DateAtStart(text);
    if (!date.isValid() || !(IsAt(text, 10, 'T') || IsAt(text, 10, 't') || IsAt(text, 10, ' ')))
        return QDateTime();
    const int hour = Digits(text, 11, 2);
    const int minute = Digits(text, 14, 2);
    int second = 0;
    int millisecond = 0;
    if (hour < 0 || minute < 0 || !IsAt(text, 13, ':'))
        return QDateTime();
    if (IsAt(text, 16, ':')) {
        second = Digits(text, 17, 2);
        if (second < 0)
            return QDateTime();
        // A fraction of a second, to the millisecond.
        if (IsAt(text, 19, '.') || IsAt(text, 19, ',')) {
            int scale = 100;
            for (int i = 20; i < text.size() && text.at(i).isDigit(); ++i, scale /= 10)
                millisecond += (text.at(i).unicode() - '0') * scale;
        }
    }
    const QTime time(hour, minute, second, millisecond);
    if (!time.isValid())
        return QDateTime();
    return QDateTime(date, time, Qt::UTC);
}

QDate ReadDate(QStringView text) {
    return text.size() == 10 ? DateAtStart(text) : QDate();
}

QString CustomerPhone(const QString& phone, const QString& contactPhone, const QString& mobilePhone) {
    if (contactPhone.isEmpty() && mobilePhone.isEmpty())
        return phone;
    QStringList kept;
    for (const QString* candidate : {&mobilePhone, &contactPhone}) {
        if (HasTextAfterFirst(*candidate))
            kept << *candidate;
    }
    return kept.isEmpty() ? phone : kept.join(QLatin1Char('/'));
}

} // namespace online
