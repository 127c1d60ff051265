// Repeated row texts decoded once per result.
#include "orders/engine/QuenvarRowTexts.h"

#include <algorithm>

QuenvarRowTexts::QuenvarRowTexts(sql::Result& result)
    : m_result(result), m_texts(static_cast<std::size_t>(std::max(0, result.ColumnCount()))) {}

QString QuenvarRowTexts::Text(int column) {
    if (!m_result.Get(static_cast<unsigned>(column), &m_value))
        return QString();
    if (m_value.GetType() != sql::Value::Text || static_cast<std::size_t>(column) >= m_texts.size())
        return m_value.ToQString();
    const QByteArray& bytes = m_value.GetText().Bytes();
    QHash<QByteArray, QString>& known = m_texts[static_cast<std::size_t>(column)];
    const auto found = known.constFind(bytes);
    if (found != known.constEnd())
        return found.value();
    QString text = m_value.ToQString();
    // A copy of its own: the value's buffer is reused for the next row.
    if (known.size() < kLimit)
        known.insert(QByteArray(bytes.constData(), bytes.size()), text);
    return text;
}

QuenvarRowTexts::Found QuenvarRowTexts::AppendUtf8(int column, QByteArray& buffer) {
    if (!m_result.Get(static_cast<unsigned>(column), &m_value))
        return Found::Null;
    const std::int32_t codePage = m_value.GetText().CodePage();
    // Code page 0 is UTF-8 on this platform.
    if (m_value.GetType() != sql::Value::Text || (codePage != CP_UTF8 && codePage != CP_ACP))
        return Found::Other;
    buffer += m_value.GetText().Bytes();
    return Found::Utf8;
}

bool QuenvarRowTexts::ReadNumber(qint64& number) {
    switch (m_value.GetType()) {
    case sql::Value::Int8:
    case sql::Value::UInt8:
    case sql::Value::Int16:
    case sql::Value::UInt16:
    case sql::Value::Int32:
        number = m_value.ToInt();
        return true;
    case sql::Value::UInt32:
        number = m_value.GetUInt32();
        return true;
    default:
        return false;
    }
}

QString QuenvarRowTexts::Id(int column) {
    if (!m_result.Get(static_cast<unsigned>(column), &m_value))
        return QString();
    qint64 number = 0;
    if (!ReadNumber(number))
        return m_value.ToString();
    return QuenvarSharedValue(m_ids, number, [number] { return QuenvarIdText(number); });
}

QString QuenvarRowTexts::UniqueId(int column) {
    if (!m_result.Get(static_cast<unsigned>(column), &m_value))
        return QString();
    qint64 number = 0;
    return ReadNumber(number) ? QuenvarIdText(number) : m_value.ToString();
}

QString QuenvarIdText(qint64 id) {
    // Digits written backwards into a buffer, then one allocation.
    QChar digits[20];
    int start = 20;
    quint64 rest = id < 0 ? 0 - static_cast<quint64>(id) : static_cast<quint64>(id);
    do {
        digits[--start] = QLatin1Char(static_cast<char>('0' + rest % 10));
        rest /= 10;
    } while (rest != 0);
    if (id < 0)
        digits[--start] = QLatin1Char('-');
    return QString(digits + start, 20 - start);
}
