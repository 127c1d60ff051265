#pragma once
// Splitting of SQL scripts into single statements: the client sends one
// statement per query.

#include <QByteArray>

#include <vector>

namespace sql {

// The statements of an SQL script, trimmed, without their delimiters and
// without comments ("-- ", "#" and "/* */" outside quoted text). The delimiter
// is ";" until a line "DELIMITER x" at the start of a statement changes it,
// as in the mysql client, so that stored routines can hold ";" in their body.
std::vector<QByteArray> SplitSqlScript(const QByteArray& script);

} // namespace sql
