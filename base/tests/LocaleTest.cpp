/*
 * Pins the locale functions to literal expected texts: formatting and parsing of dates, times and
 * currency amounts. Each test starts under the German locale that the fixture sets as Qt's
 * process-wide default, and moves to another one through the fixture when the result depends on
 * it. Tables cover the parsing rules and their edge cases. Two tests end by feeding formatted text
 * back to the parser, so writer and reader have to agree on the same format.
 */
#include "base/Locale.h"
#include "tests/support/PrintQString.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <ctime>

namespace {

// Pins the locale and the time zone for one test.
class LocaleTest : public ::testing::Test {
protected:
    // The old default has to be read before Use replaces it, or TearDown would restore the German
    // one.
    void SetUp() override {
        m_savedLocale = QLocale();
        qputenv("TZ", "Europe/Berlin");
        // Makes the C library take up the TZ just set. Berlin differs from UTC, so an unwanted
        // conversion shows: 14:07:09 UTC would come out as 15:07:09 in March.
        tzset();
        Use(QLocale(QLocale::German, QLocale::Germany));
    }
    void TearDown() override {
        QLocale::setDefault(m_savedLocale);
        ResetLocaleCache();
    }
    // The cache is dropped after the default changes, so what is cached next comes from the new
    // locale.
    static void Use(const QLocale& locale) {
        QLocale::setDefault(locale);
        ResetLocaleCache();
    }

private:
    QLocale m_savedLocale;
};

// QDateTime compares instants, so a parse result at midnight Berlin time would not equal the UTC
// midnight built here.
QDateTime At(int y, int m, int d, int hh = 0, int mm = 0, int ss = 0) {
    return QDateTime(QDate(y, m, d), QTime(hh, mm, ss), Qt::UTC);
}

} // namespace

TEST_F(LocaleTest, PicturesAndDateOrder) {
    EXPECT_EQ(GetLocaleText(LOCALE_SSHORTDATE), QStringLiteral("dd.MM.yyyy"));
    EXPECT_EQ(GetLocaleText(LOCALE_STIMEFORMAT), QStringLiteral("HH:mm:ss"));
    EXPECT_EQ(GetLocaleText(42, QStringLiteral("x")), QStringLiteral("x"));
    // The digits 1, 2 and 3 stand for day, month and year in the order they appear: 123 is day
    // first, 213 month first, 321 year first.
    EXPECT_EQ(GetDateOrder(), 123);
    Use(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(GetDateOrder(), 213);
    Use(QLocale(QLocale::Swedish, QLocale::Sweden));
    EXPECT_EQ(GetDateOrder(), 321);

    // The empty picture gives 321, and so does one that opens with the weekday name, although its
    // day precedes its year.
    struct {
        const char* picture;
        int order;
    } cases[] = {
            {"dd.MM.yyyy", 123}, {"yyyy/M/d", 321},           {"M/d/yy", 213}, {"yyyy-MM-dd", 321},
            {"DD/mm/YY", 123},   {"dddd, d. MMMM yyyy", 321}, {"", 321},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DateOrderOf(QString::fromUtf8(c.picture)), c.order) << c.picture;
}

TEST_F(LocaleTest, FormatsDatesTimesOfTheWallClock) {
    const QDateTime t = At(2024, 3, 5, 14, 7, 9);
    EXPECT_EQ(FormatShortDate(t), QStringLiteral("05.03.2024"));
    EXPECT_EQ(FormatNumericDate(t), QStringLiteral("05.03.2024"));
    EXPECT_EQ(FormatTime(t), QStringLiteral("14:07:09"));
    // The picture is the caller's, but the month name still comes from the locale.
    EXPECT_EQ(FormatDateText(t, QStringLiteral("d. MMMM yyyy")), QStringLiteral("5. März 2024"));
    EXPECT_EQ(FormatShortDate(QDateTime()), QString());
    EXPECT_EQ(FormatTime(QDateTime()), QString());

    Use(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(FormatShortDate(t), QStringLiteral("3/5/2024"));
    EXPECT_EQ(FormatTime(t), QStringLiteral("2:07:09 PM"));
}

TEST_F(LocaleTest, ParseDateByOrderAndCentury) {
    struct {
        const char* text;
        int order;
        int y, m, d;
    } cases[] = {
            {"5.3.24", 123, 2024, 3, 5},
            {"5.3.33", 123, 2033, 3, 5},
            {"5.3.34", 123, 1934, 3, 5},
            {"05032024", 123, 2024, 3, 5}, // full groups run on
            {"5.3.2024", 123, 2024, 3, 5},
            {"3/5/24", 213, 2024, 3, 5},
            {"20240305", 321, 2024, 3, 5}, // 8 characters: four-digit year
            {"24/3/5", 321, 2024, 3, 5},   // shorter: two-digit year
            {"2024-03-05", 321, 2024, 3, 5},
            {"2024/3/5", 321, 2024, 3, 5},
            {" 5.3.99", 123, 0, 0, 0}, // a leading separator empties the day
            {"31.02.2024", 123, 0, 0, 0},
            {"5.13.2024", 123, 0, 0, 0},
            {"5.3.024", 123, 0, 0, 0},   // three characters: year 24, out of range
            {"5..3.2024", 123, 0, 0, 0}, // two separators leave the month empty
            {"", 123, 0, 0, 0},
    };
    for (const auto& c : cases) {
        // The year is passed in so that the century rows do not age: from 2024, 33 is nine years
        // ahead and stays in 2033, while 34 is ten ahead and becomes 1934.
        const QDateTime parsed = ParseDate(QString::fromUtf8(c.text), c.order, 2024);
        // QDate has no year 0, so 0 can mark the rows that must be refused.
        if (c.y == 0) {
            EXPECT_FALSE(parsed.isValid()) << c.text;
        } else {
            EXPECT_EQ(parsed, At(c.y, c.m, c.d)) << c.text;
        }
    }
    // The user's order and this year are used by default.
    EXPECT_EQ(ParseDate(QStringLiteral("5.3.2024")), At(2024, 3, 5));
    // The year 1930 needs four digits in the shown date; a bare 30 would read as 2030 by the
    // window above.
    const QDateTime typed = ParseDate(FormatShortDate(At(1930, 6, 1)));
    EXPECT_EQ(typed, At(1930, 6, 1)); // the shown date reads back unchanged
}

TEST_F(LocaleTest, CurrencyTexts) {
    // Values count ten-thousandths: 12345 is 1.2345. The text has a decimal point even under the
    // German locale, and either four decimals or, for whole amounts, none.
    struct {
        qint64 value;
        const char* text;
    } cases[] = {
            {12345, "1.2345"}, {10000, "1"}, {-5000, "-0.5000"}, {5, "0.0005"}, {-123450000, "-12345"}, {0, "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CurrencyNumberText(c.value), QString::fromUtf8(c.text)) << c.value;

    EXPECT_EQ(FormatCurrency({12345, CurrencyAmount::Valid}), QStringLiteral("1,23\u00a0€"));
    // 10050 is 1.0050, and the half cent rounds up to 1,01.
    EXPECT_EQ(FormatCurrency({10050, CurrencyAmount::Valid}), QStringLiteral("1,01\u00a0€"));
    EXPECT_EQ(FormatCurrency({-5000, CurrencyAmount::Valid}), QStringLiteral("-0,50\u00a0€"));
    // The status decides, not the value: 12345 is ignored here.
    EXPECT_EQ(FormatCurrency({12345, CurrencyAmount::Invalid}), QString());
    EXPECT_EQ(FormatCurrency({0, CurrencyAmount::Null}), QString());
    Use(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(FormatCurrency({12345678, CurrencyAmount::Valid}), QStringLiteral("$1,234.57"));
}

TEST_F(LocaleTest, ParseCurrencyInTheUsersFormat) {
    // Blank text is Null, not Invalid. The rounding rows work on the fifth decimal: 0,00005 is 0.5
    // units and goes to the even 0, 0,00015 is 1.5 and goes to 2, 0,000051 is 0.51 and goes to 1.
    struct {
        const char* text;
        qint64 value;
        CurrencyAmount::Status status;
    } cases[] = {
            {"", 0, CurrencyAmount::Null},
            {"   ", 0, CurrencyAmount::Null},
            {"1,2345", 12345, CurrencyAmount::Valid},
            {"1.234,50 €", 12345000, CurrencyAmount::Valid},
            {"-0,5", -5000, CurrencyAmount::Valid},
            {"12", 120000, CurrencyAmount::Valid},
            {"0,00005", 0, CurrencyAmount::Valid}, // half to even
            {"0,00015", 2, CurrencyAmount::Valid},
            {"0,000051", 1, CurrencyAmount::Valid},
            {"(1,50 €)", -15000, CurrencyAmount::Valid},
            {"1,5-", -15000, CurrencyAmount::Valid},
            {"--1", 0, CurrencyAmount::Invalid},
            {"abc", 0, CurrencyAmount::Invalid},
            {"1,2,3", 0, CurrencyAmount::Invalid},
            {"€", 0, CurrencyAmount::Invalid},
            {"99999999999999999999", 0, CurrencyAmount::Invalid}, // out of range
    };
    for (const auto& c : cases) {
        const CurrencyAmount amount = ParseCurrency(QString::fromUtf8(c.text));
        EXPECT_EQ(amount.status, c.status) << c.text;
        if (c.status == CurrencyAmount::Valid) {
            EXPECT_EQ(amount.value, c.value) << c.text;
        }
    }
    // What FormatCurrency writes reads back.
    EXPECT_EQ(ParseCurrency(FormatCurrency({-12345000, CurrencyAmount::Valid})).value, -12345000);
}
