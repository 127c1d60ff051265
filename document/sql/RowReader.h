#pragma once
// RowReader: the columns of the current row of a result by position, NULL
// read as an empty text, 0 or an invalid date; the stores' one way of reading
// a row.
#include "base/sql/Result.h"
#include "base/sql/Value.h"

#include <QDate>
#include <QDateTime>
#include <QString>

class RowReader {
public:
    explicit RowReader(sql::Result& result) : m_result(result) {}
    bool IsNull(int column) { return !m_result.Get(static_cast<unsigned>(column), &m_value); }
    QString Text(int column) { return IsNull(column) ? QString() : m_value.ToQString(); }
    QString Id(int column) { return IsNull(column) ? QString() : m_value.ToString(); }
    int Int(int column) { return IsNull(column) ? 0 : m_value.ToInt(); }
    double Double(int column) { return IsNull(column) ? 0 : m_value.ToDouble(); }
    QDate Date(int column) { return IsNull(column) ? QDate() : m_value.ToDate(); }
    QDateTime DateTime(int column) { return IsNull(column) ? QDateTime() : m_value.ToDateTime(); }

private:
    sql::Result& m_result;
    sql::Value m_value;
};
