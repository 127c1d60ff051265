#include "base/VariantChange.h"

#include "base/Locale.h"

#include <QDateTime>
#include <QLocale>

#include <cmath>
#include <limits>

namespace {

QString NumericDateText(DATE date) {
    SYSTEMTIME st{};
    if (!VariantTimeToSystemTime(date, &st))
        return QString();
    return FormatNumericDate(QDateTime(QDate(st.wYear, st.wMonth, st.wDay), QTime(st.wHour, st.wMinute, st.wSecond)));
}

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

} // namespace

bool VariantChangeType(const VARIANT& in, VARTYPE type, VARIANT& out) {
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
