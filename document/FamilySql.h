#pragma once
// Small helpers shared by the family store's source files: binding ids and
// texts, and reading id columns.
#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Value.h"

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

}  // namespace familysql
