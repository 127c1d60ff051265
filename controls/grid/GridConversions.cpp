#include "controls/grid/GridConversions.h"

#include "base/Locale.h"
#include "base/TextUtils.h"
#include "base/archive/VariantChange.h"
#include "platform/NullableDate.h"

#include <QDateTime>

#include <cerrno>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale.h>

namespace {

// The C locale, so that numbers read and written here use "." whatever the
// process's numeric locale is.
locale_t CLocale() {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return c;
}

// The leading base-10 integer of text, saturated to 32 bits; 0 without digits.
std::int32_t LeadingInteger(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    const long long value = strtoll_l(bytes.constData(), nullptr, 10, CLocale());
    return static_cast<std::int32_t>(qBound<long long>(INT_MIN, value, INT_MAX));
}

DATE OleDateOfDay(const QDateTime& value) {
    DATE date = 0;
    const QDate d = value.date();
    OleDateFromParts(d.year(), d.month(), d.day(), 0, 0, 0, &date);
    return date;
}

QDateTime DateTimeOf(DATE date) {
    SYSTEMTIME st{};
    if (!VariantTimeToSystemTime(date, &st))
        return QDateTime();
    return QDateTime(QDate(st.wYear, st.wMonth, st.wDay), QTime(st.wHour, st.wMinute, st.wSecond));
}

QString IntegerText(const Variant& value) {
    Variant converted;
    if (!VariantChangeType(value, VT_I4, converted))
        return QString();
    return QString::number(converted.lVal);
}

QString ChoiceText(const Variant& value, const GridChoices& choices) {
    for (const GRID_CHOICE& choice : choices)
        if (IsSameVariantValue(choice.value, value))
            return choice.text;
    return QString();
}

} // namespace

bool KindKeepsValue(int kind) {
    return kind == GRID_KIND_TEXT || kind == GRID_KIND_LIST || KindKeepsText(kind);
}

bool KindKeepsText(int kind) {
    return kind == GRID_KIND_TEXT || kind == GRID_KIND_CHECK || kind == GRID_KIND_OWNERDRAW ||
           kind == GRID_KIND_EXPANDER;
}

Variant ValueFromText(int kind, const QString& text) {
    if (text.isEmpty())
        return Variant();
    switch (kind) {
    case GRID_KIND_MULTILINE:
        return Variant::FromBstr(text);
    case GRID_KIND_INTEGER:
        return Variant::FromI4(LeadingInteger(text));
    case GRID_KIND_DECIMAL:
        return Variant::FromR8(LeadingDoubleC(text));
    case GRID_KIND_DATE: {
        const QDateTime date = ParseDate(text);
        return date.isValid() ? Variant::FromDate(OleDateOfDay(date)) : Variant();
    }
    case GRID_KIND_CURRENCY: {
        const CurrencyAmount amount = ParseCurrency(text);
        return amount.status == CurrencyAmount::Valid ? Variant::FromCy(CY{amount.value}) : Variant();
    }
    default:
        return Variant();
    }
}

QString TextFromValue(int kind, const Variant& value, int decimals, const GridChoices& choices) {
    if (kind == GRID_KIND_LIST)
        return ChoiceText(value, choices);
    if (value.vt == VT_EMPTY)
        return QString();
    switch (kind) {
    case GRID_KIND_MULTILINE: {
        Variant converted;
        return VariantChangeType(value, VT_BSTR, converted) ? converted.bstrVal : QString();
    }
    case GRID_KIND_INTEGER:
        return IntegerText(value);
    case GRID_KIND_DECIMAL:
        return FormatDecimal(value, decimals);
    case GRID_KIND_DATE:
        return FormatNumericDate(DateOfValue(value));
    case GRID_KIND_CURRENCY:
        return FormatCurrency(AmountOfValue(value));
    default:
        return QString();
    }
}

QDateTime DateOfValue(const Variant& value) {
    const NullableDate date(value);
    return date.isNull ? QDateTime() : DateTimeOf(date.value);
}

CurrencyAmount AmountOfValue(const Variant& value) {
    if (value.vt == VT_EMPTY)
        return CurrencyAmount{0, CurrencyAmount::Null};
    Variant converted;
    if (!VariantChangeType(value, VT_CY, converted))
        return CurrencyAmount{0, CurrencyAmount::Invalid};
    return CurrencyAmount{converted.cyVal.int64, CurrencyAmount::Valid};
}

std::optional<bool> BoolOfValue(const Variant& value) {
    Variant flag;
    if (!VariantChangeType(value, VT_BOOL, flag))
        return std::nullopt;
    return flag.boolVal != 0;
}

QString FormatDecimal(const Variant& value, int decimals) {
    Variant converted;
    if (value.vt == VT_EMPTY || !VariantChangeType(value, VT_R8, converted) || !std::isfinite(converted.dblVal))
        return QString();
    const double number = converted.dblVal;
    decimals = qBound(0, decimals, 300);
    // Enough digits past the rounding place to see which side of the half the
    // exact binary value lies on; then round half away from zero by hand.
    const int precision = decimals + 25;
    const int length = std::snprintf(nullptr, 0, "%.*f", precision, std::fabs(number));
    QByteArray digits(length + 1, Qt::Uninitialized);
    locale_t old = uselocale(CLocale());
    std::snprintf(digits.data(), digits.size(), "%.*f", precision, std::fabs(number));
    uselocale(old);
    digits.truncate(length);
    const int point = digits.indexOf('.');
    QByteArray whole = digits.left(point);
    QByteArray fraction = digits.mid(point + 1, decimals);
    if (digits.at(point + 1 + decimals) >= '5') {
        QByteArray all = whole + fraction;
        int i = all.size() - 1;
        for (; i >= 0 && all[i] == '9'; --i)
            all[i] = '0';
        if (i < 0)
            all.prepend('1');
        else
            all[i] = static_cast<char>(all[i] + 1);
        whole = all.left(all.size() - decimals);
        fraction = all.right(decimals);
    }
    while (whole.size() > 1 && whole.startsWith('0'))
        whole.remove(0, 1);
    const QByteArray text = (number < 0 ? "-" : "") + whole + '.' + fraction;
    return QString::fromLatin1(text);
}
