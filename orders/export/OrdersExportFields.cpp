#include "orders/export/OrdersExportFields_p.h"

#include <charconv>
#include <cmath>

namespace {

// Whether std::to_chars writes the amount as Qt does. Both round to the
// nearest cent, but an exact tie (an odd number of eighths) goes away from
// zero in Qt and to the even cent in to_chars; zero keeps its sign in one of
// them only, and the largest values are left to Qt.
bool PlainAmount(double value) {
    if (!std::isfinite(value) || value == 0 || std::fabs(value) >= 1e15)
        return false;
    const double eighths = value * 8;
    return std::trunc(eighths) != eighths || std::fmod(eighths, 2) == 0;
}

// Writes an amount whose cents come out whole (most amounts), as Qt writes
// it; false for any other. Below 10^14 cents the product is within 1/64 of
// the exact one, so a whole product is the amount's own rounding to cents.
// Zero is left out for its sign.
bool AppendWholeCents(QByteArray& line, double value) {
    const double cents = value * 100;
    if (value == 0 || !(std::fabs(cents) < 1e14) || std::trunc(cents) != cents)
        return false;
    const long long whole = static_cast<long long>(cents);
    const unsigned long long magnitude = whole < 0 ? 0ULL - static_cast<unsigned long long>(whole) : whole;
    char digits[32];
    char* end = std::to_chars(digits, digits + sizeof digits, magnitude / 100).ptr;
    *end++ = '.';
    *end++ = static_cast<char>('0' + magnitude % 100 / 10);
    *end++ = static_cast<char>('0' + magnitude % 10);
    if (whole < 0)
        line += '-';
    line.append(digits, static_cast<int>(end - digits));
    return true;
}

} // namespace

void OrdersExportFields::Separate() {
    if (!m_first)
        m_line += m_delimiter;
    m_first = false;
}

OrdersExportFields& OrdersExportFields::Text(const QString& value) {
    const int size = value.size();
    const int at = m_line.size();
    // The field's bytes when it is plain: delimiter, quotes and characters.
    const int needed = at + (m_first ? 0 : 1) + size + 2;
    if (m_line.capacity() < needed)
        m_line.reserve(needed + needed / 2);
    // Most values are plain ASCII, copied byte by byte as they are checked
    // (a loop without an early exit, which the compiler vectorizes).
    m_line.resize(needed);
    char* out = m_line.data() + at;
    if (!m_first)
        *out++ = m_delimiter;
    *out++ = '"';
    const ushort* units = reinterpret_cast<const ushort*>(value.constData());
    unsigned special = 0;
    for (int i = 0; i < size; ++i) {
        const unsigned c = units[i];
        special |= unsigned(c >= 0x80) | unsigned(c == '"') | unsigned(c == '\n');
        out[i] = static_cast<char>(c);
    }
    if (special == 0) {
        out[size] = '"';
        m_first = false;
        return *this;
    }
    m_line.resize(at);
    Separate();
    m_line += '"';
    if (value.contains(QLatin1Char('"')) || value.contains(QLatin1Char('\n'))) {
        QString text = value;
        text.replace(QLatin1Char('"'), QLatin1String("''"));
        text.replace(QLatin1Char('\n'), QLatin1String(", "));
        m_line += text.toUtf8();
    } else {
        m_line += value.toUtf8();
    }
    m_line += '"';
    return *this;
}

OrdersExportFields& OrdersExportFields::Money(double value) {
    Separate();
    if (AppendWholeCents(m_line, value))
        return *this;
    char digits[32];
    const std::to_chars_result written =
            PlainAmount(value) ? std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 2)
                               : std::to_chars_result{digits, std::errc::value_too_large};
    if (written.ec == std::errc())
        m_line.append(digits, static_cast<int>(written.ptr - digits));
    else if (value == 0 && !std::signbit(value))
        m_line.append("0.00", 4); // the common zero amount, as Qt writes it
    else
        m_line += QString::number(value, 'f', 2).toLatin1();
    return *this;
}

OrdersExportFields& OrdersExportFields::Number(int value) {
    Separate();
    char digits[16];
    const std::to_chars_result written = std::to_chars(digits, digits + sizeof digits, value);
    m_line.append(digits, static_cast<int>(written.ptr - digits));
    return *this;
}

OrdersExportFields& OrdersExportFields::Empty() {
    Separate();
    return *this;
}

OrdersExportFields& OrdersExportFields::Encoded(std::string_view fields) {
    Separate();
    // Copied as bytes: an empty line would otherwise share the fields and
    // drop the capacity reserved for it.
    m_line.append(fields.data(), static_cast<int>(fields.size()));
    return *this;
}
