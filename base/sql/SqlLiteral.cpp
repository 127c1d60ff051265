/*
 * Turns values into the text of MySQL literals, to be written straight into a statement.
 * MySqlLiteral picks the form by the value's type: bare digits for integers, exponent form for
 * floating point, typed quotes for dates and times, hexadecimal for blobs. Text goes between
 * quotes only when each byte is plain, and otherwise as hexadecimal, so no escaping is needed in
 * any SQL mode. MySqlTextLiteral is a one-pass route for plain strings that falls back on
 * MySqlLiteral.
 */
#include "base/sql/SqlLiteral.h"

#include "base/sql/MySqlConvert.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace sql {

namespace {

QByteArray DoubleLiteral(double value) {
    if (!std::isfinite(value))
        throw std::invalid_argument("A number that is not finite has no SQL literal.");
    // The shortest digits that give the double back exactly; the exponent
    // makes the server read a DOUBLE, not a DECIMAL.
    return QByteArray::number(value, 'e', QLocale::FloatingPointShortest);
}

// prefix X'<hexadecimal digits of bytes>'
QByteArray HexLiteral(const char* prefix, int prefixSize, const QByteArray& bytes) {
    static const char digits[] = "0123456789abcdef";
    // The 3 is for the X and the two quotes: two bytes after a 9-character prefix take 9 + 4 + 3 =
    // 16. The buffer starts uninitialised, so the writes below must fill it exactly.
    QByteArray out(prefixSize + 2 * bytes.size() + 3, Qt::Uninitialized);
    char* at = out.data();
    for (int i = 0; i < prefixSize; ++i)
        *at++ = prefix[i];
    *at++ = 'X';
    *at++ = '\'';
    for (const char byte : bytes) {
        // Where char is signed, a byte such as 0xe9 would be negative and index outside digits; as
        // unsigned it gives 'e' and '9'.
        const auto b = static_cast<unsigned char>(byte);
        *at++ = digits[b >> 4];
        *at++ = digits[b & 0xf];
    }
    *at = '\'';
    return out;
}

const char kPlainTextIntroducer[] = "_utf8mb4'";
// Less the terminating zero that sizeof counts; the opening quote is included.
constexpr int kPlainTextIntroducerSize = int(sizeof(kPlainTextIntroducer)) - 1;

// Printable ASCII but the quote and the backslash: between quotes these
// mean the same in every SQL mode, and are shorter to send and quicker for
// the server to read than hexadecimal.
bool IsPlainCharacter(unsigned code) {
    return code >= 0x20 && code <= 0x7e && code != '\'' && code != '\\';
}

bool IsPlainText(const QByteArray& bytes) {
    for (const char byte : bytes)
        if (!IsPlainCharacter(static_cast<unsigned char>(byte)))
            return false;
    return true;
}

QByteArray Quoted(const char* prefix, const QString& text) {
    return prefix + ("'" + text.toLatin1() + "'");
}

} // namespace

QByteArray MySqlLiteral(const Value& value) {
    switch (value.GetType()) {
    case Value::Null:
        return QByteArrayLiteral("NULL");
    case Value::Int8:
        return QByteArray::number(value.GetInt8());
    case Value::UInt8:
        return QByteArray::number(value.GetUInt8());
    case Value::Bool:
        return value.GetBool() ? QByteArrayLiteral("1") : QByteArrayLiteral("0");
    case Value::Int16:
        return QByteArray::number(value.GetInt16());
    case Value::UInt16:
        return QByteArray::number(value.GetUInt16());
    case Value::Int32:
        return QByteArray::number(value.GetInt32());
    case Value::UInt32:
        return QByteArray::number(value.GetUInt32());
    // Widening is exact, so 0.1f is written with the digits of the double it becomes, not as 0.1.
    case Value::Float:
        return DoubleLiteral(static_cast<double>(value.GetFloat()));
    case Value::Double:
        return DoubleLiteral(value.GetDouble());
    case Value::Text: {
        const EncodedText& text = value.GetText();
        const QByteArray utf8 =
                text.CodePage() == CP_UTF8 || text.CodePage() == CP_ACP ? text.Bytes() : text.ToCodePage(CP_UTF8);
        if (IsPlainText(utf8))
            return kPlainTextIntroducer + utf8 + '\'';
        // No quote here, as X'...' follows. Without the introducer the server would take the
        // hexadecimal as a binary string, which is what the Blob case wants.
        static const char introducer[] = "_utf8mb4 ";
        return HexLiteral(introducer, int(sizeof(introducer)) - 1, utf8);
    }
    case Value::Blob:
        return HexLiteral("", 0, value.GetBlob());
    case Value::DateTime: {
        const QDateTime& dateTime = value.GetDateTime();
        if (!dateTime.isValid())
            return QByteArrayLiteral("NULL");
        // Whole seconds only: 14:30:05.750 is written as 14:30:05.
        return Quoted("TIMESTAMP", dateTime.date().toString(QStringLiteral("yyyy-MM-dd")) + ' ' +
                                           dateTime.time().toString(QStringLiteral("HH:mm:ss")));
    }
    case Value::Date: {
        const QDate& date = value.GetDate();
        return date.isValid() ? Quoted("DATE", date.toString(QStringLiteral("yyyy-MM-dd"))) : QByteArrayLiteral("NULL");
    }
    case Value::Time: {
        const QTime& time = value.GetTime();
        return time.isValid() ? Quoted("TIME", time.toString(QStringLiteral("HH:mm:ss"))) : QByteArrayLiteral("NULL");
    }
    case Value::Currency:
        return mysqlconvert::CurrencyText(value.GetCurrency());
    default:
        throw std::invalid_argument("A value of this type has no SQL literal.");
    }
}

QByteArray MySqlTextLiteral(const QString& text) {
    // Sized for plain text, one byte per UTF-16 unit: "abc" takes 9 + 3 + 1 = 13.
    QByteArray literal(kPlainTextIntroducerSize + text.size() + 1, Qt::Uninitialized);
    char* at = std::copy(kPlainTextIntroducer, kPlainTextIntroducer + kPlainTextIntroducerSize, literal.data());
    for (const QChar c : text) {
        // The first other character, surrogates included, abandons the partly filled buffer and
        // converts the whole text again.
        if (!IsPlainCharacter(c.unicode()))
            return MySqlLiteral(Value::FromText(text));
        *at++ = char(c.unicode());
    }
    *at = '\'';
    return literal;
}

} // namespace sql
