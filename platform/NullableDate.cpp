#include "platform/NullableDate.h"

#include "platform/Variant.h"

#include <QDateTime>

NullableDate::NullableDate(const Variant& variant) {
    switch (variant.vt) {
    case VT_DATE:
        value = variant.date;
        return;
    case VT_R8:
        value = variant.dblVal;
        return;
    case VT_R4:
        value = variant.fltVal;
        return;
    case VT_I1:
        value = variant.cVal;
        return;
    case VT_UI1:
        value = variant.bVal;
        return;
    case VT_I2:
        value = variant.iVal;
        return;
    case VT_UI2:
        value = variant.uiVal;
        return;
    case VT_I4:
    case VT_INT:
        value = variant.lVal;
        return;
    case VT_UI4:
    case VT_UINT:
        value = variant.ulVal;
        return;
    case VT_BSTR: {
        const QDateTime parsed = QDateTime::fromString(variant.bstrVal.trimmed(), Qt::ISODate);
        const QDate date = parsed.date();
        const QTime time = parsed.time();
        if (parsed.isValid() &&
            OleDateFromParts(date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second(), &value))
            return;
        break;
    }
    default:
        break;
    }
    value = 0;
    isNull = 1;
}
