/*
 * Prepares a subject's detail values for the database: a value is first converted to the form its
 * field keeps, can then be tested for blankness, and is last bound to a statement, where empty and
 * NULL both become SQL NULL.
 */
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
    // A text passed by reference whose pointer is null counts as blank too.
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

} // namespace subjectsql
