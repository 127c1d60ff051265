#include "print/pdf/Numbers.h"

#include "print/pdf/Error.h"

#include <charconv>
#include <cmath>

namespace pdf {

namespace {

// Wide enough for any double in fixed-point with six decimals.
constexpr int kNumberBuffer = 400;

QByteArray Format(double value, std::chars_format format, int precision) {
    if (!std::isfinite(value))
        throw Error(QStringLiteral("A PDF file cannot hold the number %1").arg(value));
    char buffer[kNumberBuffer];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, format, precision);
    return QByteArray(buffer, static_cast<int>(result.ptr - buffer));
}

} // namespace

QByteArray FormatFileReal(double value) {
    return Format(value, std::chars_format::fixed, 1);
}

QByteArray FormatContentNumber(double value) {
    constexpr int kSignificantDigits = 6;
    QByteArray text = Format(value, std::chars_format::general, kSignificantDigits);
    if (!text.contains('e'))
        return text;
    text = Format(value, std::chars_format::fixed, kSignificantDigits);
    while (text.endsWith('0'))
        text.chop(1);
    if (text.endsWith('.'))
        text.chop(1);
    return text;
}

} // namespace pdf
