/*
 * Walks a result set already held on the client and turns each text column into a typed Value. The
 * constructor takes over the stored result, Next moves to a row and keeps its text and lengths,
 * and Get converts one column of that row by its declared type. Get throws unless the last Next
 * returned true. The row, length and field pointers point into the stored result, so they last no
 * longer than this object.
 */
#include "base/sql/MySqlResult.h"

#include "base/errors/Exception.h"
#include "base/sql/MySqlConvert.h"

#include <mysql.h>

namespace sql {

using namespace mysqlconvert;

namespace {

// Reads the runs of digits of a date or time text one after the other
// ("2024-03-05 14:07:09"): each read takes the digits at the start (none
// reads as 0) and drops them with the separators up to the next digit.
class NumberReader {
public:
    NumberReader(const char* text, std::size_t length) : m_pos(text), m_end(text + length) {}

    // For "2024-03-05" the first call returns 2024 and skips the dash, the second returns 3 and
    // the third 5. Further calls return 0, so a text without a time part reads as midnight.
    int Next() {
        int value = 0;
        while (m_pos < m_end && *m_pos >= '0' && *m_pos <= '9')
            value = value * 10 + (*m_pos++ - '0');
        while (m_pos < m_end && (*m_pos < '0' || *m_pos > '9'))
            ++m_pos;
        return value;
    }

private:
    const char* m_pos;
    const char* m_end;
};

} // namespace

MySql::Result::Result(MYSQL_RES* stored, int rowsAffected) : m_stored(stored), m_rowsAffected(rowsAffected) {
    if (m_stored) {
        m_columnCount = static_cast<int>(mysql_num_fields(m_stored));
        m_fields = mysql_fetch_fields(m_stored);
    }
}

MySql::Result::~Result() {
    if (m_stored)
        mysql_free_result(m_stored);
}

bool MySql::Result::Next() {
    if (!m_stored)
        return false;
    m_row = mysql_fetch_row(m_stored);
    // Lengths belong to the row just fetched, so they are taken anew each time. After the last row
    // both pointers are null, which makes Get throw.
    m_lengths = m_row ? mysql_fetch_lengths(m_stored) : nullptr;
    return m_row != nullptr;
}

bool MySql::Result::Get(unsigned column, Value* out) {
    if (column >= static_cast<unsigned>(m_columnCount) || !m_row)
        THROW_HR(E_INVALIDARG);
    const char* text = m_row[column];
    if (!out)
        return text != nullptr;
    if (!text) {
        *out = Value();
        return false;
    }
    // A value may contain zero bytes, so its size comes from the client library and not from a
    // terminator.
    const std::size_t length = m_lengths[column];
    const MYSQL_FIELD& field = m_fields[column];
    switch (field.type) {
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL:
        *out = DecimalValue(text, length);
        return true;
    case MYSQL_TYPE_TINY:
    case MYSQL_TYPE_SHORT:
    case MYSQL_TYPE_LONG:
    case MYSQL_TYPE_LONGLONG:
    case MYSQL_TYPE_INT24:
    case MYSQL_TYPE_YEAR:
        *out = IntegerValue(field.type, (field.flags & UNSIGNED_FLAG) != 0, ParseInteger(text, length));
        return true;
    case MYSQL_TYPE_FLOAT:
        *out = Value(static_cast<float>(ParseNumber(text, length)));
        return true;
    case MYSQL_TYPE_DOUBLE:
        *out = Value(ParseNumber(text, length));
        return true;
    case MYSQL_TYPE_TIMESTAMP:
    case MYSQL_TYPE_DATETIME: {
        NumberReader numbers(text, length);
        const int year = numbers.Next(), month = numbers.Next(), day = numbers.Next();
        const int hour = numbers.Next(), minute = numbers.Next(), second = numbers.Next();
        const QDate date(year, month, day);
        // A zero date ("0000-00-00 00:00:00") is no date-time at all.
        *out = Value::FromDateTime(date.isValid() ? QDateTime(date, QTime(hour, minute, second, 0), Qt::UTC)
                                                  : QDateTime());
        return true;
    }
    case MYSQL_TYPE_DATE: {
        NumberReader numbers(text, length);
        const int year = numbers.Next(), month = numbers.Next(), day = numbers.Next();
        *out = Value(QDate(year, month, day));
        return true;
    }
    case MYSQL_TYPE_TIME: {
        NumberReader numbers(text, length);
        const int hour = numbers.Next(), minute = numbers.Next(), second = numbers.Next();
        *out = Value(QTime(hour, minute, second, 0));
        return true;
    }
    default:
        // Text and binary columns share type codes; the column's character set tells them apart.
        if (IsBytesType(field.type)) {
            *out = BytesValue(text, length, field.charsetnr == kBinaryCharset);
            return true;
        }
        *out = Value();
        return false;
    }
}

} // namespace sql
