#include "base/TextUtils.h"

#include "base/errors/Exception.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

TEST(TextConversionTest, CodePages) {
    const QString e = QStringLiteral("\u00e9");
    EXPECT_EQ(ToUtf8(e), QByteArray("\xc3\xa9"));
    EXPECT_EQ(FromUtf8("\xc3\xa9"), e);
    EXPECT_EQ(ToAnsi(e), QByteArray("\xc3\xa9")); // the ANSI code page is UTF-8
    EXPECT_EQ(ToMultiByte(e, CP_ACP), QByteArray("\xc3\xa9"));
    EXPECT_EQ(FromMultiByte("\xc3\xa9", CP_UTF8), e);

    EXPECT_EQ(ToMultiByte(e, CP_WINDOWS_1252), QByteArray("\xe9"));
    EXPECT_EQ(FromMultiByte("\xe9\x80", CP_WINDOWS_1252), QStringLiteral("\u00e9\u20ac"));
    EXPECT_EQ(ToMultiByte(QStringLiteral("\u03a9"), CP_WINDOWS_1252), QByteArray("?"));
    EXPECT_EQ(FromAnsi("a\xff"), QStringLiteral("a\ufffd")); // invalid UTF-8 is marked, not dropped

    EXPECT_TRUE(ToMultiByte(QString(), CP_WINDOWS_1252).isEmpty());
    EXPECT_TRUE(FromMultiByte(QByteArray(), CP_UTF8).isEmpty());
    EXPECT_THROW(ToMultiByte(e, 12345), CMyException);
    EXPECT_THROW(FromMultiByte("x", 12345), CMyException);

    // An embedded NUL is part of the text, not its end.
    const QByteArray withNul("a\0b", 3);
    EXPECT_EQ(FromUtf8(withNul).size(), 3);
    EXPECT_EQ(FromMultiByte(withNul, CP_UTF8).size(), 3);
}

TEST(XmlTextTest, Escape) {
    const struct {
        QString in;
        QString out;
    } cases[] = {
            {QStringLiteral("a\tb\n<&"), QStringLiteral("a\tb&#xA;&lt;&amp;")},
            {QStringLiteral("\r>'\""), QStringLiteral("&#xD;&gt;&apos;&quot;")},
            {QStringLiteral("x\u0007\u001fy"), QStringLiteral("xy")}, // other controls vanish
            {QStringLiteral("&amp;"), QStringLiteral("&amp;amp;")},   // escaped once only
            {QStringLiteral("\u00e9 plain"), QStringLiteral("\u00e9 plain")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(XmlEscape(c.in), c.out) << c.in.toStdString();
        EXPECT_EQ(XmlEscapeToUtf8(c.in), c.out.toUtf8());
    }
}

TEST(XmlTextTest, Unescape) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
            {"&lt;&gt;&amp;&apos;&quot;", "<>&'\""},
            {"&#xA;", "&#xA;"},   // numeric references stay
            {"&amp;lt;", "&lt;"}, // no second pass over written text
            {"a & b &unknown; &", "a & b &unknown; &"},
            {"&l", "&l"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(XmlUnescape(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(XmlTextTest, ElementText) {
    const struct {
        const char* text;
        const char* tag;
        const char* out;
    } cases[] = {
            {"<r><id>42</id><id>7</id></r>", "id", "42"},
            {"<id>open only", "id", ""},
            {"close only</id>", "id", ""},
            {"<id k=\"1\">x</id>", "id", ""}, // no attributes
            {"<ID>x</ID>", "id", ""},         // case-sensitive
            {"</id><id>x", "id", ""},         // closing tag before the opening one
            {"<id></id>", "id", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetXmlElementText(QString::fromUtf8(c.text), QString::fromUtf8(c.tag)), QString::fromUtf8(c.out))
                << c.text;
}

TEST(CsvFieldTest, NextFieldTakesOneFieldOffTheLine) {
    const struct {
        const char* line;
        char separator;
        const char* field;
        const char* rest;
    } cases[] = {
            {"\"a\"\"b\";c", ';', "a\"b", "c"},
            {"x;y", ';', "x", "y"},
            {"whole", ';', "whole", ""},
            {"a\"b\";c", ';', "a\"b\"", "c"}, // quotes inside an unquoted field stay
            {"", ';', "", ""},
            {";x", ';', "", "x"},
            {"\"a;b\";c", ';', "a;b", "c"},
            {"\"\";x", ';', "", "x"},
            {"\"open", ';', "open", ""},   // only the opening quote: to the end
            {"\"ab\"cd;e", ';', "ab", ""}, // no quote before a separator: to the last quote
            {"date(1)", '(', "date", "1)"},
            {"SQL:Spring:AB12CD34", ':', "SQL", "Spring:AB12CD34"},
    };
    for (const auto& c : cases) {
        QString line = QString::fromUtf8(c.line);
        EXPECT_EQ(NextCsvField(line, QLatin1Char(c.separator)), QString::fromUtf8(c.field)) << c.line;
        EXPECT_EQ(line, QString::fromUtf8(c.rest)) << c.line;
    }

    QString line = QStringLiteral("a,\"b,c\",d");
    QStringList fields;
    while (!line.isEmpty())
        fields << NextCsvField(line, QLatin1Char(','));
    EXPECT_EQ(fields, (QStringList{"a", "b,c", "d"}));
}

TEST(KeyValueListTest, Parse) {
    using Map = QMap<QString, QString>;
    const struct {
        const char* text;
        Map expected;
    } cases[] = {
            {"subtype=2,size=8x10", Map{{"subtype", "2"}, {"size", "8x10"}}},
            {"a=b=c,ok=1", Map{{"ok", "1"}}},
            {"k&equals;1=v&comma;w", Map{{"k=1", "v,w"}}},
            {"x=&amp;", Map{{"x", "&"}}},
            {"k=1,,k=2", Map{{"k", "2"}}},
            {"=v,e=", Map{{"", "v"}, {"e", ""}}},
            {"", Map{}},
            {"novalue", Map{}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseKeyValueList(QString::fromUtf8(c.text)), c.expected) << c.text;
}

TEST(ParseDoubleTest, PointOrLocaleSeparator) {
    const struct {
        const char* text;
        const char* separator;
        double value;
        int error;
    } cases[] = {
            {"3.5", ".", 3.5, 0},
            {"3,5", ",", 3.5, 0},
            {"3.5", ",", 3.5, 0}, // the point is always accepted
            {"3,5", ".", 0, ERANGE},
            {" -4.25 ", ".", -4.25, 0},
            {"2e3", ".", 2000, 0},
            {".5", ".", 0.5, 0},
            {"3.", ".", 3, 0},
            {"1.5.2", ".", 0, ERANGE},
            {"12abc", ".", 0, ERANGE},
            {"", ".", 0, ERANGE},
            {"   ", ".", 0, ERANGE},
            {"1e", ".", 0, ERANGE},  // digit and a lone e
            {"1+2", ".", 0, ERANGE}, // two numbers joined by a plus sign
            {"+", ".", 0, ERANGE},
            {"1d3", ".", 0, ERANGE},
            {"1e999", ".", 0, ERANGE}, // out of range
            {"1\xd9\xab"
             "5",
             "\xd9\xab", 1.5, 0}, // a multi-byte locale separator
    };
    for (const auto& c : cases) {
        errno = EINVAL;
        EXPECT_EQ(ParseDoubleWithSeparator(c.text, c.separator), c.value) << c.text;
        EXPECT_EQ(errno, c.error) << c.text;
    }
}

TEST(ParseDoubleTest, UsesTheCurrentLocale) {
    errno = EINVAL;
    EXPECT_EQ(ParseDouble("3.5"), 3.5);
    EXPECT_EQ(errno, 0);
    EXPECT_EQ(ParseDouble(QStringLiteral("-0.125")), -0.125);
    EXPECT_EQ(ParseDouble(QByteArray("2e3")), 2000);
    EXPECT_EQ(ParseDouble(QStringLiteral("12\u00e9")), 0);
    EXPECT_EQ(errno, ERANGE);
}

TEST(TrimSpacesTest, OnlyBlanksAreTrimmed) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
            {"  a ", "a"},  {"\ta ", "\ta"}, // a tab is no blank
            {"a\t", "a\t"}, {"   ", ""},     {"", ""}, {" a b ", "a b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TrimSpaces(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(FormatNumberTest, SevenSignificantDigitsAndADecimalZeroForWholeNumbers) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
            {12, "12.0"}, {0.25, "0.25"},         {0, "0.0"},      {-3, "-3.0"},        {1234567.8, "1234568.0"},
            {0.1, "0.1"}, {2.0 / 3, "0.6666667"}, {1e10, "1e+10"}, {1.5e-7, "1.5e-07"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatNumber(c.value), QString::fromUtf8(c.text)) << c.value;
}

} // namespace
