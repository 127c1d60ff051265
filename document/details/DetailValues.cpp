// Conversion of detail values to a field type, to display text, and their
// ordering.
#include "document/details/DetailFields.h"

#include "base/Locale.h"
#include "base/sql/Value.h"

#include <QCollator>
#include <QLocale>

#include <cmath>
#include <limits>

namespace {

bool IsEmpty(const VARIANT& v) {
    return v.vt == VT_EMPTY;
}

QString NumericDateText(DATE date) {
    return FormatNumericDate(sql::DateTimeFromOleDate(date));
}

// --- Conversion between the value types that detail values take ----------

bool ParseNumber(const QString& text, double& out) {
    bool ok = false;
    const QString trimmed = text.trimmed();
    out = QLocale().toDouble(trimmed, &ok);
    if (!ok)
        out = trimmed.toDouble(&ok);
    return ok;
}

// The numeric value of a variant (a Boolean true is -1, a date its day count).
bool ToNumber(const VARIANT& v, double& out) {
    switch (v.vt) {
    case VT_EMPTY:
        out = 0;
        return true;
    case VT_I1:
        out = v.cVal;
        return true;
    case VT_UI1:
        out = v.bVal;
        return true;
    case VT_I2:
        out = v.iVal;
        return true;
    case VT_UI2:
        out = v.uiVal;
        return true;
    case VT_I4:
        out = v.lVal;
        return true;
    case VT_UI4:
        out = v.ulVal;
        return true;
    case VT_INT:
        out = v.intVal;
        return true;
    case VT_UINT:
        out = v.uintVal;
        return true;
    case VT_I8:
        out = static_cast<double>(v.llVal);
        return true;
    case VT_UI8:
        out = static_cast<double>(v.ullVal);
        return true;
    case VT_R4:
        out = v.fltVal;
        return true;
    case VT_R8:
        out = v.dblVal;
        return true;
    case VT_DATE:
        out = v.date;
        return true;
    case VT_BOOL:
        out = v.boolVal ? -1 : 0;
        return true;
    case VT_CY:
        return SUCCEEDED(VarR8FromCy(v.cyVal, &out));
    case VT_DECIMAL:
        return SUCCEEDED(VarR8FromDec(&v.decVal, &out));
    case VT_BSTR:
        return ParseNumber(v.bstrVal, out);
    default:
        return false;
    }
}

bool ToText(const VARIANT& v, QString& out) {
    switch (v.vt) {
    case VT_EMPTY:
        out = QString("");
        return true;
    case VT_BSTR:
        out = v.bstrVal;
        return true;
    case VT_BOOL:
        out = v.boolVal ? QStringLiteral("True") : QStringLiteral("False");
        return true;
    case VT_CY:
        return SUCCEEDED(VarBstrFromCy(v.cyVal, LOCALE_USER_DEFAULT, 0, &out));
    case VT_DECIMAL:
        return SUCCEEDED(VarBstrFromDec(&v.decVal, LOCALE_USER_DEFAULT, 0, &out));
    case VT_DATE:
        out = NumericDateText(v.date);
        return !out.isEmpty();
    case VT_I8:
        out = QString::number(v.llVal);
        return true;
    case VT_UI8:
        out = QString::number(v.ullVal);
        return true;
    case VT_R4:
    case VT_R8: {
        double d = 0;
        ToNumber(v, d);
        QLocale locale;
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
        out = locale.toString(d, 'g', v.vt == VT_R4 ? 7 : 15);
        return true;
    }
    default: {
        double d = 0;
        if (!ToNumber(v, d))
            return false;
        out = QString::number(static_cast<long long>(d));
        return true;
    }
    }
}

// Converts to one of VT_BSTR, VT_I4, VT_R8, VT_CY, VT_BOOL, VT_DATE; false
// when the value does not convert (a text that is no number, an overflow).
bool ChangeType(const VARIANT& in, VARTYPE type, VARIANT& out) {
    if (in.vt == type) {
        out = in;
        return true;
    }
    switch (type) {
    case VT_BSTR: {
        QString text;
        if (!ToText(in, text))
            return false;
        out = VARIANT::FromBstr(text);
        return true;
    }
    case VT_I4: {
        double d = 0;
        if (!ToNumber(in, d) || !std::isfinite(d))
            return false;
        d = std::nearbyint(d); // half to even
        if (d < std::numeric_limits<std::int32_t>::min() || d > std::numeric_limits<std::int32_t>::max())
            return false;
        out = VARIANT::FromI4(static_cast<std::int32_t>(d));
        return true;
    }
    case VT_R8: {
        double d = 0;
        if (!ToNumber(in, d))
            return false;
        out = VARIANT::FromR8(d);
        return true;
    }
    case VT_CY: {
        CY cy{};
        HRESULT hr = E_FAIL;
        if (in.vt == VT_BSTR)
            hr = VarCyFromStr(in.bstrVal.trimmed(), LOCALE_USER_DEFAULT, 0, &cy);
        else if (in.vt == VT_DECIMAL)
            hr = VarCyFromDec(&in.decVal, &cy);
        else {
            double d = 0;
            if (!ToNumber(in, d))
                return false;
            hr = VarCyFromR8(d, &cy);
        }
        if (FAILED(hr))
            return false;
        out = VARIANT::FromCy(cy);
        return true;
    }
    case VT_BOOL: {
        if (in.vt == VT_BSTR) {
            const QString text = in.bstrVal.trimmed();
            if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) {
                out = VARIANT::FromBool(true);
                return true;
            }
            if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) {
                out = VARIANT::FromBool(false);
                return true;
            }
        }
        double d = 0;
        if (!ToNumber(in, d))
            return false;
        out = VARIANT::FromBool(d != 0);
        return true;
    }
    case VT_DATE: {
        double d = 0;
        if (!ToNumber(in, d) || !(d >= OLE_DATE_MIN && d < OLE_DATE_MAX))
            return false;
        out = VARIANT::FromDate(d);
        return true;
    }
    default:
        return false;
    }
}

VARIANT Coerce(const VARIANT& value, int type) {
    VARIANT result;
    switch (type) {
    case DetailTypeText:
        if (value.vt == VT_DATE)
            return VARIANT::FromBstr(NumericDateText(value.date));
        if (IsEmpty(value))
            return VARIANT::FromBstr(QString(""));
        ChangeType(value, VT_BSTR, result);
        return result;
    case DetailTypeInteger:
        if (IsEmpty(value))
            return VARIANT::FromI4(0);
        ChangeType(value, VT_I4, result);
        return result;
    case DetailTypeFloat:
        if (IsEmpty(value))
            return VARIANT::FromR8(0.0);
        ChangeType(value, VT_R8, result);
        return result;
    case DetailTypeCurrency:
        if (IsEmpty(value))
            return VARIANT::FromCy(CY{});
        ChangeType(value, VT_CY, result);
        return result;
    case DetailTypeBoolean:
        if (IsEmpty(value))
            return VARIANT::FromBool(false);
        ChangeType(value, VT_BOOL, result);
        return result;
    case DetailTypeDate:
        if (IsEmpty(value))
            return result;
        if (value.vt == VT_BSTR) {
            const QDateTime parsed = ParseDate(value.bstrVal);
            if (parsed.isValid())
                return VARIANT::FromDate(OleDateOf(parsed));
            return result;
        }
        ChangeType(value, VT_DATE, result);
        return result;
    default:
        return result;
    }
}

} // namespace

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
            return QString::number(value.dblVal, 'f', 2);
        case VT_DATE:
            return NumericDateText(value.date);
        case VT_BSTR:
            return value.bstrVal;
        default: {
            VARIANT text;
            return ChangeType(value, VT_BSTR, text) ? text.bstrVal : QString();
        }
        }
    } catch (...) {
        return QString();
    }
}

int CompareInts(const int* a, const int* b) {
    return *a < *b ? -1 : *a > *b ? 1 : 0;
}

namespace {

template <typename T>
int CompareNumbers(T a, T b) {
    return a < b ? -1 : b < a ? 1 : 0;
}

int CompareTyped(const VARIANT& a, const VARIANT& b, int type) {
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
        return CompareNumbers(DetailValueToText(ca).compare(DetailValueToText(cb)), 0);
    case DetailTypeInteger:
        return CompareInts(&ca.lVal, &cb.lVal);
    case DetailTypeFloat:
        return CompareNumbers(ca.dblVal, cb.dblVal);
    case DetailTypeDate:
        return CompareNumbers(ca.date, cb.date);
    case DetailTypeCurrency:
        return CompareNumbers(ca.cyVal.int64, cb.cyVal.int64);
    case DetailTypeBoolean:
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
        return 0;
    }
}

int CompareDetailValues(const VARIANT& a, const VARIANT& b, int type) {
    try {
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
