#pragma once
// Conversions between MySQL's wire forms and sql::Value shared by the plain
// and the prepared results and the parameter binding.
#include "base/sql/Value.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>

namespace sql::mysqlconvert {

// The character set number of binary columns (BLOB, VARBINARY).
constexpr unsigned kBinaryCharset = 63;

// An integer column's value by its field type: TINYINT and signed SMALLINT as
// Int16, SMALLINT UNSIGNED as UInt16, INT UNSIGNED as UInt32, the rest as
// Int32. There is no 64-bit value type: BIGINT saturates at the Int32 limits.
Value IntegerValue(int fieldType, bool isUnsigned, std::int64_t value);
// The same, written into an existing value (a row read).
void SetIntegerValue(Value& out, int fieldType, bool isUnsigned, std::int64_t value);

// The leading decimal integer of the text (0 when there is none), saturated
// at the 64-bit limits.
std::int64_t ParseInteger(const char* text, std::size_t length);

// A number as the server writes it (always with a decimal point, whatever
// the user's locale); 0 when the text is not a number.
double ParseNumber(const char* text, std::size_t length);

// A DECIMAL column's text as a Decimal value.
Value DecimalValue(const char* text, std::size_t length);

// Whether a field type holds bytes: character and binary strings, and the
// blob kinds of every size (the server reports those for TEXT columns and
// for expressions such as HEX(blob) or IFNULL(text,'') too).
bool IsBytesType(int fieldType);

// Bytes of a character or binary column: Blob when binary, else UTF-8 Text.
Value BytesValue(const char* bytes, std::size_t length, bool binary);
void SetBytesValue(Value& out, const char* bytes, std::size_t length, bool binary);

// A currency as locale-independent decimal text with four places: "12.5000".
QByteArray CurrencyText(CY value);

} // namespace sql::mysqlconvert
