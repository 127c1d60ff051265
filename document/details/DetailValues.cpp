// Conversion of detail values to a field type, to display text, and their
// ordering.
#include "document/details/DetailFields.h"

#include "base/Locale.h"
#include "base/archive/VariantChange.h"
#include "base/sql/Value.h"

#include <QCollator>

namespace {

// Converts detail values to a field's type, turns them into text and orders them. Coerce does the
// conversion, and CoerceDetailValue wraps it so that an exception becomes an empty VARIANT; the
// field texts and the typed comparison build on that wrapper. The sql::Value overloads either
// return a text directly or change to a VARIANT and join the same path.
bool IsEmpty(const VARIANT& v) {
    return v.vt == VT_EMPTY;
}

QString NumericDateText(DATE date) {
    return FormatNumericDate(sql::DateTimeFromOleDate(date));
}

// An empty input becomes the neutral value of the type, such as 0 or false, except for a date,
// which has none and stays empty. Types without a case, DetailTypeKey among them, give an empty
// VARIANT, so DetailFieldText shows nothing for a key field.
VARIANT Coerce(const VARIANT& value, int type) {
    VARIANT result;
    switch (type) {
    case DetailTypeText:
        if (value.vt == VT_DATE)
            return VARIANT::FromBstr(NumericDateText(value.date));
        if (IsEmpty(value))
            return VARIANT::FromBstr(QString(""));
        VariantChangeType(value, VT_BSTR, result);
        return result;
    case DetailTypeInteger:
        if (IsEmpty(value))
            return VARIANT::FromI4(0);
        VariantChangeType(value, VT_I4, result);
        return result;
    case DetailTypeFloat:
        if (IsEmpty(value))
            return VARIANT::FromR8(0.0);
        VariantChangeType(value, VT_R8, result);
        return result;
    case DetailTypeCurrency:
        if (IsEmpty(value))
            return VARIANT::FromCy(CY{});
        VariantChangeType(value, VT_CY, result);
        return result;
    case DetailTypeBoolean:
        if (IsEmpty(value))
            return VARIANT::FromBool(false);
        VariantChangeType(value, VT_BOOL, result);
        return result;
    case DetailTypeDate:
        if (IsEmpty(value))
            return result;
        // Date texts are read by ParseDate and not by VariantChangeType. The empty result for an
        // unparsable text is the signal that the store and the comparison test for.
        if (value.vt == VT_BSTR) {
            const QDateTime parsed = ParseDate(value.bstrVal);
            if (parsed.isValid())
                return VARIANT::FromDate(OleDateOf(parsed));
            return result;
        }
        VariantChangeType(value, VT_DATE, result);
        return result;
    default:
        return result;
    }
}

} // namespace

// OLE dates count days from 30 December 1899 with the time as a day fraction, so noon on 1 January
// 1900 gives 2.5. Milliseconds are dropped. Check isValid before calling, as an invalid value has
// no usable parts.
DATE OleDateOf(const QDateTime& value) {
    DATE date = 0;
    const QDate d = value.date();
    const QTime t = value.time();
    OleDateFromParts(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), &date);
    return date;
}

VARIANT CoerceDetailValue(const VARIANT& value, int type) {
    try {
        return Coerce(value, type);
    } catch (...) {
        return VARIANT();
    }
}

QString DetailValueToText(const VARIANT& value) {
    try {
        switch (value.vt) {
        case VT_EMPTY:
            return QString();
        case VT_I4:
            return QString::number(value.lVal);
        case VT_R8:
            // Always two decimals and a point, whatever the locale: 1.5 becomes "1.50".
            return QString::number(value.dblVal, 'f', 2);
        case VT_DATE:
            return NumericDateText(value.date);
        case VT_BSTR:
            return value.bstrVal;
        default: {
            VARIANT text;
            return VariantChangeType(value, VT_BSTR, text) ? text.bstrVal : QString();
        }
        }
    } catch (...) {
        return QString();
    }
}

// The field's type decides the form, not the stored type: the text "3" in a Float field shows as
// "3.00". An empty value in an Integer field shows as "0", so callers that want a blank must test
// for empty first.
QString DetailFieldText(const VARIANT& value, int type) {
    return DetailValueToText(CoerceDetailValue(value, type));
}

QString DetailValueToText(const sql::Value& value) {
    switch (value.GetType()) {
    case sql::Value::Null:
        return QString();
    case sql::Value::Text:
        return value.ToString();
    default:
        return DetailValueToText(value.ToVariant());
    }
}

QString DetailFieldText(const sql::Value& value, int type) {
    if (type == DetailTypeText && value.GetType() == sql::Value::Text)
        return value.ToString();
    return DetailFieldText(value.ToVariant(), type);
}

int CompareInts(const int* a, const int* b) {
    // Compares instead of subtracting, since a difference of two ints can overflow.
    return *a < *b ? -1 : *a > *b ? 1 : 0;
}

namespace {

template <typename T>
int CompareNumbers(T a, T b) {
    return a < b ? -1 : b < a ? 1 : 0;
}

int CompareTyped(const VARIANT& a, const VARIANT& b, int type) {
    // Empty orders before every value, and two empties are equal. This must be tested before
    // coercion, which would turn an empty integer into 0 and make it equal to a real 0.
    if (IsEmpty(a) || IsEmpty(b))
        return IsEmpty(a) == IsEmpty(b) ? 0 : IsEmpty(a) ? -1 : 1;
    if (type == DetailTypeKey) // a key has no display text of its own: its stored text orders it
        return CompareNumbers(DetailValueToText(a).compare(DetailValueToText(b)), 0);
    const VARIANT ca = CoerceDetailValue(a, type);
    const VARIANT cb = CoerceDetailValue(b, type);
    // A value that does not convert (a date text that does not parse) orders
    // like an empty one.
    if (IsEmpty(ca) || IsEmpty(cb))
        return IsEmpty(ca) == IsEmpty(cb) ? 0 : IsEmpty(ca) ? -1 : 1;
    switch (type) {
    case DetailTypeText:
        // This comparison is case-sensitive and goes by character code, so "Zoo" comes before
        // "apple".
        return CompareNumbers(DetailValueToText(ca).compare(DetailValueToText(cb)), 0);
    case DetailTypeInteger:
        return CompareInts(&ca.lVal, &cb.lVal);
    case DetailTypeFloat:
        return CompareNumbers(ca.dblVal, cb.dblVal);
    case DetailTypeDate:
        return CompareNumbers(ca.date, cb.date);
    case DetailTypeCurrency:
        // Currency is held as a count of ten-thousandths, 1.5 as 15000, so comparing the integers
        // is exact.
        return CompareNumbers(ca.cyVal.int64, cb.cyVal.int64);
    case DetailTypeBoolean:
        // With the usual VARIANT_TRUE of -1, true orders before false.
        return CompareNumbers<int>(ca.boolVal, cb.boolVal);
    default:
        return 0;
    }
}

} // namespace

int CompareTypedDetailValues(const VARIANT& a, const VARIANT& b, int type) {
    try {
        return CompareTyped(a, b, type);
    } catch (...) {
        // A failed comparison counts as equal, so no exception reaches a sort that uses this
        // function.
        return 0;
    }
}

int CompareDetailValues(const VARIANT& a, const VARIANT& b, int type) {
    try {
        // Two non-empty texts are collated by locale without regard to case, so "apple" comes
        // before "Banana", which CompareTyped would reverse. Other types, and texts where one side
        // is empty, take the typed path.
        if (type == DetailTypeText && !IsEmpty(a) && !IsEmpty(b)) {
            QCollator collator;
            collator.setCaseSensitivity(Qt::CaseInsensitive);
            return CompareNumbers(collator.compare(DetailValueToText(a), DetailValueToText(b)), 0);
        }
        return CompareTypedDetailValues(a, b, type);
    } catch (...) {
        return 0;
    }
}
