#include "document/subjects/SubjectSql.h"

#include "base/sql/Value.h"

namespace subjectsql {

VARIANT StorableValue(int fieldType, const VARIANT& value) {
    if (fieldType == DetailTypeDate && value.vt != VT_EMPTY && value.vt != VT_NULL)
        return CoerceDetailValue(value, DetailTypeDate);
    return value;
}

bool IsBlankValue(const VARIANT& value) {
    const QString* text = nullptr;
    if (value.vt == VT_EMPTY || value.vt == VT_NULL)
        return true;
    if (value.vt == VT_BSTR)
        text = &value.bstrVal;
    else if (value.vt == (VT_BSTR | VT_BYREF))
        text = static_cast<const QString*>(value.byref);
    else
        return false;
    if (!text)
        return true;
    for (const QChar c : *text) {
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
            return false;
    }
    return true;
}

void BindDetailValue(sql::PreparedStmt& statement, int index, const VARIANT& value) {
    if (value.vt == VT_EMPTY || value.vt == VT_NULL)
        statement.BindValue(index, sql::Value(), false);
    else
        statement.BindValue(index, sql::Value::FromVariant(value));
}

bool SameValue(const VARIANT& a, const VARIANT& b) {
    if (a.vt != b.vt)
        return false;
    switch (a.vt) {
    case VT_EMPTY:
    case VT_NULL:
        return true;
    case VT_BSTR:
        return a.bstrVal == b.bstrVal;
    case VT_I1:
    case VT_UI1:
        return a.bVal == b.bVal;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL:
        return a.uiVal == b.uiVal;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_ERROR:
        return a.ulVal == b.ulVal;
    case VT_I8:
    case VT_UI8:
        return a.ullVal == b.ullVal;
    case VT_R4:
        return a.fltVal == b.fltVal;
    case VT_R8:
        return a.dblVal == b.dblVal;
    case VT_DATE:
        return a.date == b.date;
    case VT_CY:
        return a.cyVal == b.cyVal;
    case VT_DECIMAL:
        return a.decVal == b.decVal;
    default:
        return false; // arrays, objects, references: never taken as unchanged
    }
}

} // namespace subjectsql
