#pragma once
// How the subjects store keeps its detail values: which value is stored,
// which counts as blank and how one is bound.
#include "base/sql/PreparedStmt.h"
#include "document/details/DetailFields.h"

namespace subjectsql {

// The value as stored for a field of this type: a date field's value
// converted to a date, empty when it does not read as one; other values as
// given.
VARIANT StorableValue(int fieldType, const VARIANT& value);
// An empty value: nothing, NULL, or a text of blanks, tabs and line breaks
// only (also one passed by reference).
bool IsBlankValue(const VARIANT& value);
// Binds a detail value, NULL for an empty or NULL one.
void BindDetailValue(sql::PreparedStmt& statement, int index, const VARIANT& value);

} // namespace subjectsql
