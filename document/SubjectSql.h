#pragma once
// Small helpers of the subjects store's source files: binding ids and
// detail values, reading id columns and typed extras values.
#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Value.h"
#include "document/DetailFields.h"

#include <QString>
#include <QStringList>

namespace subjectsql {

// An id as text, NULL for the empty id.
inline sql::Value IdOrNull(const QString& id) { return sql::Value::FromTextOrNull(id); }
void BindId(sql::PreparedStmt& statement, int index, const QString& id);

// The first column of every row as id texts (NULL rows skipped).
QStringList ReadIds(sql::Result& result);

// The value as stored for a field of this type: a date field's value
// converted to a date, empty when it does not read as one; other values as
// given.
VARIANT StorableValue(int fieldType, const VARIANT& value);
// An empty value: nothing, NULL, or a text of blanks, tabs and line breaks
// only (also one passed by reference).
bool IsBlankValue(const VARIANT& value);
// Binds a detail value, NULL for an empty or NULL one.
void BindDetailValue(sql::PreparedStmt& statement, int index, const VARIANT& value);
// Index of the typed extras column a field type fills, counted from
// TextValue: 0 TextValue, 1 IntegerValue, 2 FloatValue, 3 DateValue.
int ExtrasColumnFor(int fieldType);
// Whether two detail values are the same (type and content).
bool SameValue(const VARIANT& a, const VARIANT& b);

}  // namespace subjectsql
