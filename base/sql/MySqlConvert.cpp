#include "base/sql/MySqlConvert.h"

#include <charconv>
#include <limits>
#include <mysql.h>

namespace sql::mysqlconvert {

namespace {

std::int32_t SaturateToInt32(std::int64_t value) {
    if (value > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    if (value < std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

} // namespace

void SetIntegerValue(Value& out, int fieldType, bool isUnsigned, std::int64_t value) {
    switch (fieldType) {
    case MYSQL_TYPE_TINY:
        out.SetInt16(isUnsigned ? std::int16_t(static_cast<std::uint8_t>(value))
                                : std::int16_t(static_cast<std::int8_t>(value)));
        return;
    case MYSQL_TYPE_SHORT:
        if (isUnsigned)
            out.SetUInt16(static_cast<std::uint16_t>(value));
        else
            out.SetInt16(static_cast<std::int16_t>(value));
        return;
    case MYSQL_TYPE_LONG:
        if (isUnsigned)
            out.SetUInt32(static_cast<std::uint32_t>(value));
        else
            out.SetInt32(static_cast<std::int32_t>(value));
        return;
    default:
        out.SetInt32(SaturateToInt32(value));
        return;
    }
}

Value IntegerValue(int fieldType, bool isUnsigned, std::int64_t value) {
    Value out;
    SetIntegerValue(out, fieldType, isUnsigned, value);
    return out;
}

std::int64_t ParseInteger(const char* text, std::size_t length) {
    std::size_t i = 0;
    const bool negative = length > 0 && text[0] == '-';
    if (length > 0 && (text[0] == '-' || text[0] == '+'))
        ++i;
    // Accumulate towards the sign so that the most negative value fits.
    std::int64_t value = 0;
    const std::int64_t limit =
            negative ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
    for (; i < length && text[i] >= '0' && text[i] <= '9'; ++i) {
        const int digit = text[i] - '0';
        if (negative) {
            if (value < (limit + digit) / 10)
                return limit;
            value = value * 10 - digit;
        } else {
            if (value > (limit - digit) / 10)
                return limit;
            value = value * 10 + digit;
        }
    }
    return value;
}

double ParseNumber(const char* text, std::size_t length) {
    double value = 0.0;
    const char* end = text + length;
    const auto [parsed, error] = std::from_chars(text, end, value);
    return error == std::errc() && parsed == end ? value : 0.0;
}

Value DecimalValue(const char* text, std::size_t length) {
    return Value(ToDecimal(ParseNumber(text, length)));
}

bool IsBytesType(int fieldType) {
    switch (fieldType) {
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
    case MYSQL_TYPE_BLOB:
    case MYSQL_TYPE_VAR_STRING:
    case MYSQL_TYPE_STRING:
        return true;
    default:
        return false;
    }
}

void SetBytesValue(Value& out, const char* bytes, std::size_t length, bool binary) {
    if (binary)
        out.SetBlob(bytes, static_cast<int>(length));
    else
        out.SetText(CP_UTF8, bytes, static_cast<int>(length));
}

Value BytesValue(const char* bytes, std::size_t length, bool binary) {
    Value out;
    SetBytesValue(out, bytes, length, binary);
    return out;
}

QByteArray CurrencyText(CY value) {
    const bool negative = value.int64 < 0;
    const std::uint64_t magnitude =
            negative ? 0 - static_cast<std::uint64_t>(value.int64) : static_cast<std::uint64_t>(value.int64);
    QByteArray fraction = QByteArray::number(static_cast<qulonglong>(magnitude % 10000));
    fraction = fraction.rightJustified(4, '0');
    return (negative ? "-" : "") + QByteArray::number(static_cast<qulonglong>(magnitude / 10000)) + '.' + fraction;
}

} // namespace sql::mysqlconvert
