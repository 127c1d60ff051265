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

Value IntegerValue(int fieldType, bool isUnsigned, std::int64_t value) {
    switch (fieldType) {
    case MYSQL_TYPE_TINY:
        return Value(
                static_cast<short>(isUnsigned ? static_cast<std::uint8_t>(value) : static_cast<std::int8_t>(value)));
    case MYSQL_TYPE_SHORT:
        return isUnsigned ? Value::FromUInt16(static_cast<std::uint16_t>(value)) : Value(static_cast<short>(value));
    case MYSQL_TYPE_LONG:
        if (isUnsigned)
            return Value(static_cast<unsigned>(value));
        return Value(static_cast<int>(value));
    default:
        return Value(static_cast<int>(SaturateToInt32(value)));
    }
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

Value BytesValue(const char* bytes, std::size_t length, bool binary) {
    const QByteArray data(bytes, static_cast<int>(length));
    if (binary)
        return Value::FromBlob(data);
    return Value::FromEncodedText(EncodedText(CP_UTF8, data));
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
