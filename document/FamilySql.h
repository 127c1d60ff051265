#pragma once
// Small helpers shared by the family store's source files: binding ids and
// texts, reading id columns, and storing typed detail values of families.
#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Value.h"
#include "document/DetailFields.h"

#include <QString>
#include <QStringList>

namespace familysql {

// An id as text, NULL for the empty id.
inline sql::Value IdOrNull(const QString& id) { return sql::Value::FromTextOrNull(id); }

// A text, the empty text for a null one (NOT NULL text columns).
inline sql::Value Text(const QString& text) { return sql::Value::FromText(text.isNull() ? QStringLiteral("") : text); }

// Binds the values in order from parameter 0.
void BindAll(sql::PreparedStmt& statement, std::initializer_list<sql::Value> values);

// The first column of every row as id texts (NULL rows skipped).
QStringList ReadIds(sql::Result& result);
// The first column of the first row as text; empty for no row or NULL.
QString ReadFirstText(sql::Result& result);

// The value as stored for a field of this type: dates coerced to a date,
// empty when they do not parse; other types as given.
VARIANT StorableDetailValue(int fieldType, const VARIANT& value);
// Binds a detail value (NULL for an empty one).
void BindDetailValue(sql::PreparedStmt& statement, int index, const VARIANT& value);
// The extras column a field type fills, counted from TextValue: 0 TextValue,
// 1 IntegerValue, 2 FloatValue, 3 DateValue.
int ExtrasColumnFor(int fieldType);
// The first non-NULL of the five typed extras columns starting at `first`;
// empty when all are NULL.
VARIANT ReadTypedValue(sql::Result& row, int first);
// A details column as a value (empty for NULL).
VARIANT ReadColumnValue(sql::Result& row, int column);
// Whether two detail values are the same (type and content).
bool SameDetailValue(const VARIANT& a, const VARIANT& b);

}  // namespace familysql
