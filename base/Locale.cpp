/*
 * Turns dates, times and money into text in the default QLocale's format, and reads typed dates
 * and amounts back. The date and time pictures, the date order and the currency digit count come
 * from one mutex-guarded cache, filled on first use and again after ResetLocaleCache. Currency
 * parsing and the final formatting ask a fresh QLocale instead, so they follow a changed default
 * locale at once while the cached parts wait for the reset. Amounts stay integers in
 * ten-thousandths until the last formatting step.
 */
#include "base/Locale.h"

#include "base/SaturatingAtoi.h"
#include "platform/Decimal.h"

#include <QDate>
#include <QLocale>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>

namespace {

// Qt's short formats often write two-digit years; a typed-back date would then
// move to another century, so the short-date picture always shows four.
QString WidenYear(const QString& picture) {
    // The lookarounds match a run of exactly two y's: "dd.MM.yy" becomes "dd.MM.yyyy", while an
    // existing "yyyy" is left alone instead of growing to eight letters.
    static const QRegularExpression shortYear(QStringLiteral("(?<!y)yy(?!y)"));
    QString widened = picture;
    widened.replace(shortYear, QStringLiteral("yyyy"));
    return widened;
}

// The long time picture without its time-zone letters: clock times carry no
// zone here.
QString WithoutTimeZone(const QString& picture) {
    QString result;
    bool quoted = false;
    for (const QChar c : picture) {
        // Text between quotes is literal, so a "t" in it stays. A doubled quote toggles twice and
        // leaves the state as it was.
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (!quoted && c == QLatin1Char('t'))
            continue;
        result += c;
    }
    // Dropping the zone from "HH:mm:ss t" leaves a blank at the end; simplified() trims it and
    // also shrinks inner runs of blanks to one.
    return result.simplified();
}

// Digits after the decimal point in the locale's currency format.
int CurrencyDigits(const QLocale& locale) {
    // Formatting a zero shows the digit count: "0,00 €" has two digits after the point before the
    // blank ends the run, and a format without a point gives 0.
    const QString zero = locale.toCurrencyString(0.0);
    const int point = zero.indexOf(locale.decimalPoint());
    if (point < 0)
        return 0;
    int digits = 0;
    for (int i = point + 1; i < zero.size() && zero.at(i).isDigit(); ++i)
        ++digits;
    return digits;
}

// Shared by all callers: lock the mutex and call Load before reading a field, and copy the value
// out before the lock goes.
struct LocaleCache {
    QMutex mutex;
    bool loaded = false;
    QString shortDate;
    QString time;
    int dateOrder = 123;
    int currencyDigits = 2;

    void Load() // with mutex held
    {
        if (loaded)
            return;
        const QLocale locale;
        shortDate = WidenYear(locale.dateFormat(QLocale::ShortFormat));
        time = WithoutTimeZone(locale.timeFormat(QLocale::LongFormat));
        // Must follow the shortDate assignment, because the order is read from that picture.
        dateOrder = DateOrderOf(shortDate);
        currencyDigits = CurrencyDigits(locale);
        loaded = true;
    }
};

LocaleCache& Cache() {
    static LocaleCache cache;
    return cache;
}

QString CachedShortDate() {
    LocaleCache& cache = Cache();
    QMutexLocker lock(&cache.mutex);
    cache.Load();
    return cache.shortDate;
}

QString CachedTime() {
    LocaleCache& cache = Cache();
    QMutexLocker lock(&cache.mutex);
    cache.Load();
    return cache.time;
}

int CachedCurrencyDigits() {
    LocaleCache& cache = Cache();
    QMutexLocker lock(&cache.mutex);
    cache.Load();
    return cache.currencyDigits;
}

} // namespace

QString GetLocaleText(int item, const QString& fallback) {
    switch (item) {
    case LOCALE_SSHORTDATE:
        return CachedShortDate();
    case LOCALE_STIMEFORMAT:
        return CachedTime();
    default:
        return fallback;
    }
}

void ResetLocaleCache() {
    LocaleCache& cache = Cache();
    QMutexLocker lock(&cache.mutex);
    // Clearing the flag is enough: the old values stay in place until the next accessor's Load
    // overwrites them.
    cache.loaded = false;
}

QString FormatDateText(const QDateTime& value, const QString& picture) {
    if (!value.isValid())
        return QString();
    return QLocale().toString(value, picture);
}

QString FormatShortDate(const QDateTime& value) {
    return FormatDateText(value, CachedShortDate());
}

QString FormatNumericDate(const QDateTime& value) {
    QString picture = CachedShortDate();
    // The four-letter run is tested first: replacing "MMM" inside "MMMM" would give "MM" plus the
    // left-over "M", which is a month name again.
    if (picture.contains(QLatin1String("MMMM")))
        picture.replace(QLatin1String("MMMM"), QLatin1String("MM"));
    else
        picture.replace(QLatin1String("MMM"), QLatin1String("MM"));
    return FormatDateText(value, picture);
}

QString FormatTime(const QDateTime& value) {
    return FormatDateText(value, CachedTime());
}

int DateOrderOf(const QString& picture) {
    int order = 0;
    QChar previous;
    // Each run of one letter adds a digit: "dd.MM.yyyy" goes 1, 12, 123, "M/d/yyyy" ends at 213,
    // and "yyyy-MM-dd" at 321.
    for (const QChar c : picture) {
        const QChar lower = c.toLower();
        const bool part = lower == QLatin1Char('d') || lower == QLatin1Char('m') || lower == QLatin1Char('y');
        if (part && lower != previous) {
            const int digit = lower == QLatin1Char('d') ? 1 : lower == QLatin1Char('m') ? 2 : 3;
            // Saturate: a long picture only needs to be "not 123 or 213".
            order = order > 100000 ? order : order * 10 + digit;
        }
        // Any other character ends the run, so a weekday counts as a second day part: "ddd,
        // dd.MM.yyyy" gives 1123 and so falls back to 321.
        previous = part ? lower : QChar();
    }
    return order == 123 || order == 213 ? order : 321;
}

int GetDateOrder() {
    LocaleCache& cache = Cache();
    QMutexLocker lock(&cache.mutex);
    cache.Load();
    return cache.dateOrder;
}

QDateTime ParseDate(const QString& text) {
    return ParseDate(text, GetDateOrder(), QDate::currentDate().year());
}

QDateTime ParseDate(const QString& text, int dateOrder, int currentYear) {
    enum { Day, Month, Year };
    int roles[3];
    int widths[3];
    switch (dateOrder) {
    case 123:
        roles[0] = Day, roles[1] = Month, roles[2] = Year;
        widths[0] = 2, widths[1] = 2, widths[2] = 4;
        break;
    case 213:
        roles[0] = Month, roles[1] = Day, roles[2] = Year;
        widths[0] = 2, widths[1] = 2, widths[2] = 4;
        break;
    default:
        roles[0] = Year, roles[1] = Month, roles[2] = Day;
        // With the year first, the length of the whole text picks the year's width: "240315"
        // splits into 24, 03, 15 and "20240315" into 2024, 03, 15.
        widths[0] = text.size() < 8 ? 2 : 4, widths[1] = 2, widths[2] = 2;
        break;
    }

    QString groups[3];
    int g = 0;
    for (const QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            // A full group passes its next digit on to the following group, so "15032024" in order
            // 123 needs no separators. Stopping at g == 3 keeps the index inside the arrays and
            // ignores the text after the third group.
            if (groups[g].size() == widths[g] && ++g == 3)
                break;
            groups[g] += c;
        } else if (++g == 3) {
            break;
        }
    }

    int values[3] = {};
    // The typed width is kept because the number alone can't tell "24" from "0024"; only the short
    // form gets a century, and the long one fails the range test below.
    int yearLength = 0;
    for (int i = 0; i < 3; ++i) {
        values[roles[i]] = SaturatingAtoi(groups[i]);
        if (roles[i] == Year)
            yearLength = groups[i].size();
    }
    int year = values[Year];
    if (year < 100 && yearLength <= 2) {
        // With currentYear 2024 the cut-off is 34: a typed 33 becomes 2033, and 34 becomes 1934.
        const int cutOff = currentYear % 100 + 10;
        year += year < cutOff ? 2000 : 1900;
    }
    // The range of the program's date values.
    if (year < 100 || year > 9999)
        return QDateTime();
    const QDate date(year, values[Month], values[Day]);
    if (!date.isValid())
        return QDateTime();
    // UTC has no daylight-saving changes, so midnight exists on every day.
    return QDateTime(date, QTime(0, 0), Qt::UTC);
}

QString CurrencyNumberText(qint64 value) {
    const qint64 whole = value / 10000;
    const qint64 fraction = value % 10000;
    QString text = QString::number(whole);
    // Division truncates toward zero, so -5000 has a whole part of 0, which prints no sign; -12345
    // has -1, which brings its own.
    if (value < 0 && whole == 0)
        text.prepend(QLatin1Char('-'));
    // The remainder takes the value's sign, hence qAbs. Padding keeps the place value: 10050
    // leaves 50, written as "1.0050" and not "1.50".
    if (fraction != 0)
        text += QLatin1Char('.') + QString::number(qAbs(fraction)).rightJustified(4, QLatin1Char('0'));
    return text;
}

QString FormatCurrency(const CurrencyAmount& amount) {
    if (amount.status != CurrencyAmount::Valid)
        return QString();
    // Round the exact amount to the currency's digits (half away from zero)
    // before it becomes a double, so that no binary fraction decides a cent.
    const int digits = qBound(0, CachedCurrencyDigits(), 4);
    // The last shown digit's worth in ten-thousandths: 100 for two digits, 10000 for none, and 1
    // for four, where nothing is left to round.
    qint64 step = 1;
    for (int i = digits; i < 4; ++i)
        step *= 10;
    qint64 value = amount.value;
    const qint64 rest = value % step;
    value -= rest;
    // With two digits, 12350 has a rest of 50 and goes from 12300 up to 12400. For -50 the value
    // is already 0 here, so the sign of the rest has to send it to -100.
    if (2 * qAbs(rest) >= step)
        value += value < 0 || (value == 0 && rest < 0) ? -step : step;
    const double number = CurrencyNumberText(value).toDouble();
    return QLocale().toCurrencyString(number);
}

CurrencyAmount ParseCurrency(const QString& text) {
    CurrencyAmount result;
    QString s = text.trimmed();
    if (s.isEmpty()) {
        result.status = CurrencyAmount::Null;
        return result;
    }
    // Set ahead of the parsing, so that each early return below reports an invalid amount.
    result.status = CurrencyAmount::Invalid;

    const QLocale locale;
    for (const QString& symbol :
         {locale.currencySymbol(QLocale::CurrencySymbol), locale.currencySymbol(QLocale::CurrencyIsoCode)}) {
        if (!symbol.isEmpty())
            s.remove(symbol);
    }
    s = s.trimmed();
    bool negative = false;
    // Parentheses mark a negative amount, as in accounting. A minus inside them flips the sign
    // back, so "(-5)" reads as 5.
    if (s.startsWith(QLatin1Char('(')) && s.endsWith(QLatin1Char(')'))) {
        negative = true;
        s = s.mid(1, s.size() - 2).trimmed();
    }
    const QChar minus = locale.negativeSign();
    if (!s.isEmpty() && (s.front() == QLatin1Char('-') || s.front() == minus)) {
        negative = !negative;
        s = s.mid(1).trimmed();
    } else if (!s.isEmpty() && (s.back() == QLatin1Char('-') || s.back() == minus)) {
        negative = !negative;
        s.chop(1);
        s = s.trimmed();
    } else if (!s.isEmpty() && s.front() == QLatin1Char('+')) {
        s = s.mid(1).trimmed();
    }

    // Group separators may stand only before the decimal point; what is left
    // goes to the system's currency conversion.
    const QChar point = locale.decimalPoint();
    const QChar group = locale.groupSeparator();
    // Where the locale groups with a blank such as a no-break space, any white space before the
    // decimal point is dropped, so an ordinary typed space works too.
    const bool blankGroup = group.isSpace() || group == QChar(0x202F);
    QString plain;
    bool inFraction = false;
    for (const QChar c : s) {
        if (c == point)
            inFraction = true;
        else if (!inFraction && (c == group || (blankGroup && c.isSpace())))
            continue;
        plain += c;
    }
    // Text that held just a symbol, a sign or "()" is empty by now and counts as invalid, not as
    // null.
    if (plain.isEmpty() || (!plain.front().isDigit() && plain.front() != point))
        return result; // a second sign or other leading text
    if (negative)
        plain.prepend(QLatin1Char('-'));
    CY cy{};
    if (FAILED(VarCyFromStr(plain, LOCALE_USER_DEFAULT, 0, &cy)))
        return result; // unreadable or out of range
    // CY also counts in ten-thousandths, so the integer is taken over unscaled.
    result.value = cy.int64;
    result.status = CurrencyAmount::Valid;
    return result;
}
