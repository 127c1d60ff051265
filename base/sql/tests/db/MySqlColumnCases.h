/*
 * Supplies the column cases that the plain and the prepared read tests share, and the text form in
 * which they compare what was read. A test joins the definitions into a CREATE TABLE and the
 * literals into an INSERT, reads column i back and compares its DescribeValue text with case i, so
 * position alone ties a case to its column. As the text starts with the type, a right number read
 * as the wrong type fails too.
 */
#pragma once
// One table with a column of every kind the drivers read, and what each
// column reads back as, for the plain and the prepared results alike.
#include "base/sql/Value.h"
#include "tests/support/PrintQString.h"

#include <QString>
#include <ostream>
#include <vector>

namespace testdb {

struct ColumnCase {
    const char* definition;                 // column type
    // Pasted into the INSERT as it stands, so dates, times and strings carry their own SQL quotes.
    const char* literal;                    // SQL literal inserted
    const char* expected;                   // DescribeValue of the read value
    // Null means that both kinds of read agree. YEAR alone sets it: a plain read gives Int32, a
    // prepared one Int16.
    const char* preparedExpected = nullptr; // when a prepared read differs
};

// Built on the first call and shared afterwards, so references to it last for the run. The BIGINT
// cases pin down clamping to Int32: 5000000000 reads as 2147483647 and -5000000000 as -2147483648,
// while 42 passes unchanged.
inline const std::vector<ColumnCase>& ColumnCases() {
    static const std::vector<ColumnCase> cases = {
            {"TINYINT", "-5", "Int16:-5"},
            {"TINYINT UNSIGNED", "200", "Int16:200"},
            {"SMALLINT", "-30000", "Int16:-30000"},
            {"SMALLINT UNSIGNED", "65535", "UInt16:65535"},
            {"INT", "-2000000000", "Int32:-2000000000"},
            {"INT UNSIGNED", "4000000000", "UInt32:4000000000"},
            {"BIGINT", "5000000000", "Int32:2147483647"},
            {"BIGINT", "-5000000000", "Int32:-2147483648"},
            {"BIGINT UNSIGNED", "18446744073709551615", "Int32:2147483647"},
            {"BIGINT", "42", "Int32:42"},
            {"YEAR", "2024", "Int32:2024", "Int16:2024"},
            {"FLOAT", "2.5", "Float:2.5"},
            {"DOUBLE", "-1.25e10", "Double:-1.25e+10"},
            {"DECIMAL(10,4)", "12.5", "Decimal:12.5"},
            {"DATE", "'2024-03-05'", "Date:2024-03-05"},
            {"DATETIME", "'2024-03-05 14:07:09'", "DateTime:2024-03-05T14:07:09Z"},
            {"TIMESTAMP NULL", "'2024-03-05 14:07:09'", "DateTime:2024-03-05T14:07:09Z"},
            {"TIME", "'13:14:15'", "Time:13:14:15"},
            {"TIME", "'25:00:00'", "Time:null"}, // no time of day
            {"CHAR(3)", "'abc'", "Text:abc"},
            {"VARCHAR(20)", "'Zo\xc3\xab \xf0\x9f\x98\x80'", "Text:Zo\xc3\xab \xf0\x9f\x98\x80"}, // beyond the BMP
            {"TEXT", "'long text'", "Text:long text"},
            {"VARBINARY(8)", "X'00FF41'", "Blob:00ff41"},
            {"BLOB", "X'0102'", "Blob:0102"},
            {"INT", "NULL", "Null"},
    };
    return cases;
}

// "Type:value" of a value read from a column.
inline QString DescribeValue(const sql::Value& value) {
    switch (value.GetType()) {
    case sql::Value::Null:
        return QStringLiteral("Null");
    case sql::Value::Int16:
        return QStringLiteral("Int16:%1").arg(value.GetInt16());
    case sql::Value::UInt16:
        return QStringLiteral("UInt16:%1").arg(value.GetUInt16());
    case sql::Value::Int32:
        return QStringLiteral("Int32:%1").arg(value.GetInt32());
    case sql::Value::UInt32:
        return QStringLiteral("UInt32:%1").arg(value.GetUInt32());
    case sql::Value::Float:
        return QStringLiteral("Float:%1").arg(double(value.GetFloat()));
    case sql::Value::Double:
        return QStringLiteral("Double:%1").arg(value.GetDouble());
    case sql::Value::Decimal:
        // Goes through double, so the scale is lost: 12.5 in a DECIMAL(10,4) prints as 12.5, not
        // 12.5000.
        return QStringLiteral("Decimal:%1").arg(value.ToDouble());
    case sql::Value::Date:
        return QStringLiteral("Date:") + value.GetDate().toString(Qt::ISODate);
    case sql::Value::DateTime:
        return QStringLiteral("DateTime:") + value.GetDateTime().toString(Qt::ISODate);
    case sql::Value::Time:
        // A TIME that is no time of day keeps the type Time but holds no value; "Time:null" tells
        // it apart from an SQL NULL, which prints "Null".
        return QStringLiteral("Time:") +
               (value.IsNull() ? QStringLiteral("null") : value.GetTime().toString(Qt::ISODate));
    case sql::Value::Text:
        // Text in another code page gets a marked prefix, so it cannot match an expected "Text:"
        // even when the characters agree.
        return QStringLiteral("Text%1:").arg(value.GetText().CodePage() == sql::CP_UTF8 ? "" : "(not UTF-8)") +
               value.ToQString();
    case sql::Value::Blob:
        return QStringLiteral("Blob:") + QString::fromLatin1(value.GetBlob().toHex());
    default:
        return QStringLiteral("Type%1").arg(int(value.GetType()));
    }
}

} // namespace testdb
