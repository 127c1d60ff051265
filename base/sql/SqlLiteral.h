#pragma once
// Values written into MariaDB statement text, for statements sent together
// in one query (ExecuteAll), where nothing can be bound. Texts that hold
// anything but printable ASCII, a quote or a backslash, and all bytes, go
// as hexadecimal literals, so no value can change what the statement does,
// whatever the session's SQL mode.
#include "base/sql/Value.h"

#include <QByteArray>

namespace sql {

// The literal the server reads as the value bound as a parameter would be:
// NULL; integers; floating-point numbers as exact DOUBLE literals (with an
// exponent); texts as _utf8mb4'...' when plain (printable ASCII without a
// quote or a backslash), else as _utf8mb4 X'...'; blobs as X'...'; dates,
// times and date-times (seconds, as bound) as DATE'...', TIME'...' and TIMESTAMP'...'
// (an invalid one is NULL); currency as decimal text. Throws
// std::invalid_argument for a type without a literal (decimal) or a
// floating-point number that is not finite.
QByteArray MySqlLiteral(const Value& value);
// MySqlLiteral of the text as a Value; a plain text is written straight
// from the string.
QByteArray MySqlTextLiteral(const QString& text);

} // namespace sql
