/*
 * Converts a variant by passing plain types to the platform's conversion and routing dates through
 * their day count, or through a numeric text when a string is wanted.
 */
#include "base/archive/VariantChange.h"

#include "base/Locale.h"

#include <QDateTime>

namespace {

QString NumericDateText(DATE date) {
    SYSTEMTIME st{};
    if (!VariantTimeToSystemTime(date, &st))
        return QString();
    return FormatNumericDate(QDateTime(QDate(st.wYear, st.wMonth, st.wDay), QTime(st.wHour, st.wMinute, st.wSecond)));
}

bool Convert(const VARIANT& in, VARTYPE type, VARIANT& out) {
    return SUCCEEDED(VariantChangeType(&out, &in, VARIANT_ALPHABOOL, type));
}

} // namespace

bool VariantChangeType(const VARIANT& in, VARTYPE type, VARIANT& out) {
    if (in.vt == type) {
        out = in;
        return true;
    }
    switch (type) {
    case VT_BSTR:
    case VT_I4:
    case VT_R8:
    case VT_CY:
    case VT_BOOL:
        break;
    case VT_DATE: {
        VARIANT days;
        // Written as a negated range test so that a NaN, which fails both comparisons, is refused
        // as well.
        if (!Convert(in, VT_R8, days) || !(days.dblVal >= OLE_DATE_MIN && days.dblVal < OLE_DATE_MAX))
            return false;
        out = VARIANT::FromDate(days.dblVal);
        return true;
    }
    default:
        return false;
    }
    // Targets outside the switch are already refused here, and a date wanted as a date was copied
    // at the top.
    if (in.vt != VT_DATE)
        return Convert(in, type, out);
    if (type == VT_BSTR) {
        const QString text = NumericDateText(in.date);
        if (text.isEmpty())
            return false;
        out = VARIANT::FromBstr(text);
        return true;
    }
    // Day 2.5 asked for as VT_I4 gives 2.
    return Convert(VARIANT::FromR8(in.date), type, out);
}
