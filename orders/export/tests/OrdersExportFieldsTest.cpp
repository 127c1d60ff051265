// The export's fields against what Qt writes for the same values: amounts
// as QString::number(value, 'f', 2), texts as their UTF-8 with the quote and
// line-feed replacements.
#include "orders/export/OrdersExportFields_p.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

QByteArray MoneyField(double value) {
    QByteArray line;
    OrdersExportFields(line, ',').Money(value);
    return line;
}

TEST(OrdersExportFields, AmountsAreWrittenAsQtWritesThem) {
    // Exact ties at the cent round away from zero in Qt; zero's sign,
    // infinities and very large values are Qt's own.
    const double values[] = {0.0,
                             -0.0,
                             0.005,
                             0.015,
                             0.125,
                             -0.125,
                             0.375,
                             2.5,
                             12.5,
                             1.005,
                             4.5,
                             -4.5,
                             19.995,
                             0.045,
                             1e14 + 0.125,
                             1e15,
                             1e300,
                             -1e-300,
                             5e-324,
                             1.0 / 3,
                             2.0 / 3,
                             123456.785,
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN()};
    for (const double value : values)
        EXPECT_EQ(MoneyField(value), QString::number(value, 'f', 2).toLatin1()) << value;
    // Every thousandth and eighth of a range of amounts, and random ones.
    for (int i = -200000; i <= 200000; ++i) {
        ASSERT_EQ(MoneyField(i / 1000.0), QString::number(i / 1000.0, 'f', 2).toLatin1()) << i;
        ASSERT_EQ(MoneyField(i / 8.0), QString::number(i / 8.0, 'f', 2).toLatin1()) << i;
    }
    QRandomGenerator random(75);
    for (int i = 0; i < 100000; ++i) {
        const double value = (random.generateDouble() - 0.5) * std::pow(10.0, random.bounded(12));
        ASSERT_EQ(MoneyField(value), QString::number(value, 'f', 2).toLatin1()) << value;
    }
}

TEST(OrdersExportFields, TextsNumbersAndEmptyFieldsJoinedByTheDelimiter) {
    const struct {
        QString text;
        QByteArray field;
    } texts[] = {
            {QString(), "\"\""},
            {"plain", "\"plain\""},
            {"say \"hi\"", "\"say ''hi''\""},
            {"1 Road\nTown", "\"1 Road, Town\""},
            {"=SUM(A1)", "\"=SUM(A1)\""},
            {QString::fromUtf8("Zoë \"Ø\"\n€"), QByteArray("\"Zo\xc3\xab ''\xc3\x98'', \xe2\x82\xac\"")},
            {QString::fromUtf8("\xf0\x9f\x93\xb7 camera"), QByteArray("\"\xf0\x9f\x93\xb7 camera\"")},
            // A lone surrogate, as toUtf8 writes it.
            {QString(QChar(0xd83d)), '"' + QString(QChar(0xd83d)).toUtf8() + '"'},
    };
    for (const auto& text : texts) {
        QByteArray line;
        OrdersExportFields(line, ';').Text(text.text);
        EXPECT_EQ(line, text.field) << text.text.toStdString();
    }
    QByteArray line = "before\r\n";
    OrdersExportFields fields(line, ';');
    fields.Number(-12).Empty().Number(2147483647).Encoded("\"a\";\"b\"").Money(12.5).Text("x");
    fields.Text(QString::fromUtf8("\xc3\xa9 \"q\"")).Text(QString());
    EXPECT_EQ(line, "before\r\n-12;;2147483647;\"a\";\"b\";12.50;\"x\";\"\xc3\xa9 ''q''\";\"\"");
}

} // namespace
