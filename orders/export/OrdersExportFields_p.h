#pragma once
// The fields of the orders export file, appended as UTF-8 bytes to a line:
// texts quoted, with a double quote written as two apostrophes and a line
// feed as ", "; amounts with two decimals and numbers in plain digits, both
// unquoted. Each field but a line's first is preceded by the delimiter.
#include <QByteArray>
#include <QString>

#include <string_view>

// The bytes of fields encoded before, as Encoded takes them.
inline std::string_view BytesView(const QByteArray& bytes) {
    return std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

class OrdersExportFields {
public:
    OrdersExportFields(QByteArray& line, char delimiter) : m_line(line), m_delimiter(delimiter) {}

    OrdersExportFields& Text(const QString& value);
    // As QString::number(value, 'f', 2) writes it.
    OrdersExportFields& Money(double value);
    OrdersExportFields& Number(int value);
    OrdersExportFields& Empty();
    // Fields encoded before (by an OrdersExportFields of their own), written
    // as they are.
    OrdersExportFields& Encoded(std::string_view fields);

private:
    void Separate();

    QByteArray& m_line;
    char m_delimiter;
    bool m_first = true;
};
