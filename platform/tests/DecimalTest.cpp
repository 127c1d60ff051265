#include "platform/Decimal.h"
#include <QLocale>
#include <gtest/gtest.h>
#include <cmath>
#include <limits>

namespace {

DECIMAL Dec(const char* text) {
    DECIMAL d{};
    EXPECT_EQ(VarDecFromStr(QString::fromLatin1(text), LOCALE_INVARIANT, 0, &d), S_OK) << text;
    return d;
}

QString Text(const DECIMAL& d) {
    QString s;
    EXPECT_EQ(VarBstrFromDec(&d, LOCALE_INVARIANT, 0, &s), S_OK);
    return s;
}

// Pins the user's locale for one test.
struct LocaleScope {
    explicit LocaleScope(QLocale::Language language) { QLocale::setDefault(QLocale(language)); }
    ~LocaleScope() { QLocale::setDefault(QLocale::c()); }
};

} // namespace

TEST(Decimal, FromDoubleKeepsFifteenSignificantDigits) {
    struct Case {
        double in;
        const char* text;
    } cases[] = {
            {0.0, "0"},
            {0.1, "0.1"},
            {2.5, "2.5"},
            {-1234.5678, "-1234.5678"},
            {1.0 / 3.0, "0.333333333333333"},
            {123456789012345678.0, "123456789012346000"},
            {1e20, "100000000000000000000"},
            {7.9e28, "79000000000000000000000000000"},
            {1.25e-27, "0.0000000000000000000000000012"}, // 28 places, half to even
            {1.35e-27, "0.0000000000000000000000000014"},
            {1e-30, "0"},
    };
    for (const Case& c : cases) {
        DECIMAL d{};
        ASSERT_EQ(VarDecFromR8(c.in, &d), S_OK) << c.in;
        EXPECT_EQ(Text(d), QLatin1String(c.text)) << c.in;
    }
}

TEST(Decimal, FromDoubleOutOfRangeOverflows) {
    for (double in : {1e29, -8e28, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
        DECIMAL d = Dec("7");
        EXPECT_EQ(VarDecFromR8(in, &d), DISP_E_OVERFLOW) << in;
        EXPECT_EQ(Text(d), QLatin1String("7")) << "output untouched on failure";
    }
}

TEST(Decimal, ToInt32RoundsHalfToEvenAndChecksRange) {
    struct Case {
        const char* in;
        HRESULT hr;
        std::int32_t out;
    } cases[] = {
            {"2.5", S_OK, 2},
            {"3.5", S_OK, 4},
            {"-2.5", S_OK, -2},
            {"-3.5", S_OK, -4},
            {"2.4999999999", S_OK, 2},
            {"2.5000000001", S_OK, 3},
            {"2147483647.4", S_OK, 2147483647},
            {"2147483647.5", DISP_E_OVERFLOW, 0},
            {"-2147483648.5", S_OK, -2147483647 - 1},
            {"-2147483649", DISP_E_OVERFLOW, 0},
            {"79228162514264337593543950335", DISP_E_OVERFLOW, 0},
    };
    for (const Case& c : cases) {
        const DECIMAL d = Dec(c.in);
        std::int32_t out = 0;
        EXPECT_EQ(VarI4FromDec(&d, &out), c.hr) << c.in;
        EXPECT_EQ(out, c.out) << c.in;
    }
}

TEST(Decimal, ToCurrencyRoundsToFourPlacesHalfToEven) {
    struct Case {
        const char* in;
        HRESULT hr;
        std::int64_t units;
    } cases[] = {
            {"1.23455", S_OK, 12346},
            {"1.23445", S_OK, 12344},
            {"-1.23455", S_OK, -12346},
            {"12.5", S_OK, 125000},
            {"922337203685477.5807", S_OK, std::numeric_limits<std::int64_t>::max()},
            {"-922337203685477.5808", S_OK, std::numeric_limits<std::int64_t>::min()},
            {"922337203685477.5808", DISP_E_OVERFLOW, 0},
            {"1000000000000000", DISP_E_OVERFLOW, 0},
    };
    for (const Case& c : cases) {
        const DECIMAL d = Dec(c.in);
        CY cy{0};
        EXPECT_EQ(VarCyFromDec(&d, &cy), c.hr) << c.in;
        EXPECT_EQ(cy.int64, c.units) << c.in;
    }
}

TEST(Decimal, ToDoubleIsCorrectlyRounded) {
    struct Case {
        const char* in;
        double out;
    } cases[] = {
            {"0.1", 0.1},
            {"-2.5", -2.5},
            {"79228162514264337593543950335", 79228162514264337593543950335.0},
            {"0.0000000000000000000000000001", 1e-28},
    };
    for (const Case& c : cases) {
        const DECIMAL d = Dec(c.in);
        double out = 0;
        EXPECT_EQ(VarR8FromDec(&d, &out), S_OK);
        EXPECT_EQ(out, c.out) << c.in;
    }
}

TEST(Decimal, TextDropsTrailingZerosAndUsesTheLocalePoint) {
    EXPECT_EQ(Text(Dec("1.50")), QLatin1String("1.5"));
    EXPECT_EQ(Text(Dec("0.05")), QLatin1String("0.05"));
    EXPECT_EQ(Text(Dec("-0.05")), QLatin1String("-0.05"));
    EXPECT_EQ(Text(Dec("-0.000")), QLatin1String("0"));
    EXPECT_EQ(Text(Dec("100")), QLatin1String("100"));

    LocaleScope german(QLocale::German);
    const DECIMAL d = Dec("1.5");
    QString s;
    ASSERT_EQ(VarBstrFromDec(&d, LOCALE_USER_DEFAULT, 0, &s), S_OK);
    EXPECT_EQ(s, QLatin1String("1,5"));
    DECIMAL back{};
    ASSERT_EQ(VarDecFromStr(s, LOCALE_USER_DEFAULT, 0, &back), S_OK);
    EXPECT_EQ(VarDecCmp(&back, &d), VARCMP_EQ);
}

TEST(Decimal, FromTextLimits) {
    DECIMAL d{};
    EXPECT_EQ(VarDecFromStr(QStringLiteral("79228162514264337593543950336"), LOCALE_INVARIANT, 0, &d), DISP_E_OVERFLOW);
    EXPECT_EQ(VarDecFromStr(QStringLiteral("abc"), LOCALE_INVARIANT, 0, &d), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(VarDecFromStr(QString(), LOCALE_INVARIANT, 0, &d), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(VarDecFromStr(QStringLiteral("1.2.3"), LOCALE_INVARIANT, 0, &d), DISP_E_TYPEMISMATCH);
    // Fraction digits beyond what fits are rounded off, half to even.
    EXPECT_EQ(Text(Dec("0.12345678901234567890123456785")), QLatin1String("0.1234567890123456789012345678"));
    EXPECT_EQ(Text(Dec("0.12345678901234567890123456775")), QLatin1String("0.1234567890123456789012345678"));
    EXPECT_EQ(Text(Dec("1.99999999999999999999999999999")), QLatin1String("2"));
}

TEST(Decimal, FromTextAcceptsTheStandardNumberForms) {
    struct Case {
        const char* in;
        HRESULT hr;
        const char* text;
    } cases[] = {
            {" 1,234.5 ", S_OK, "1234.5"},
            {"(12.5)", S_OK, "-12.5"},
            {"12.5-", S_OK, "-12.5"},
            {"+.5", S_OK, "0.5"},
            {"1.5e3", S_OK, "1500"},
            {"2.5E+1", S_OK, "25"},
            {"1e-30", S_OK, "0"},
            {"0.000", S_OK, "0"},
            {"7.9228162514264337593543950335e28", S_OK, "79228162514264337593543950335"},
            {"1e29", DISP_E_OVERFLOW, ""},
            {"--1", DISP_E_TYPEMISMATCH, ""},
            {"1e", DISP_E_TYPEMISMATCH, ""},
            {".", DISP_E_TYPEMISMATCH, ""},
            {",5", DISP_E_TYPEMISMATCH, ""},
    };
    for (const Case& c : cases) {
        DECIMAL d{};
        EXPECT_EQ(VarDecFromStr(QString::fromLatin1(c.in), LOCALE_INVARIANT, 0, &d), c.hr) << c.in;
        if (c.hr == S_OK) {
            EXPECT_EQ(Text(d), QLatin1String(c.text)) << c.in;
        }
    }

    LocaleScope german(QLocale::German);
    CY cy{0};
    EXPECT_EQ(VarCyFromStr(QStringLiteral("1.234,5"), LOCALE_USER_DEFAULT, 0, &cy), S_OK);
    EXPECT_EQ(cy.int64, 12345000);
    EXPECT_EQ(VarCyFromStr(QStringLiteral("-12,50 \u20ac"), LOCALE_USER_DEFAULT, 0, &cy), S_OK);
    EXPECT_EQ(cy.int64, -125000);
}

TEST(Decimal, CompareByValue) {
    struct Case {
        const char* a;
        const char* b;
        HRESULT cmp;
    } cases[] = {
            {"1.50", "1.5", VARCMP_EQ},
            {"-0", "0", VARCMP_EQ},
            {"-1", "0.5", VARCMP_LT},
            {"-1", "-2", VARCMP_GT},
            {"79228162514264337593543950335", "0.0000000000000000000000000001", VARCMP_GT},
    };
    for (const Case& c : cases) {
        const DECIMAL a = Dec(c.a);
        const DECIMAL b = Dec(c.b);
        EXPECT_EQ(VarDecCmp(&a, &b), c.cmp) << c.a << " vs " << c.b;
    }
}

TEST(Currency, Conversions) {
    std::int32_t i = 0;
    EXPECT_EQ(VarI4FromCy(CY{25000}, &i), S_OK);
    EXPECT_EQ(i, 2);
    EXPECT_EQ(VarI4FromCy(CY{35000}, &i), S_OK);
    EXPECT_EQ(i, 4);
    EXPECT_EQ(VarI4FromCy(CY{-25001}, &i), S_OK);
    EXPECT_EQ(i, -3);
    EXPECT_EQ(VarI4FromCy(CY{std::numeric_limits<std::int64_t>::max()}, &i), DISP_E_OVERFLOW);

    double d = 0;
    EXPECT_EQ(VarR8FromCy(CY{125000}, &d), S_OK);
    EXPECT_EQ(d, 12.5);

    CY cy{0};
    EXPECT_EQ(VarCyFromR8(12.5, &cy), S_OK);
    EXPECT_EQ(cy.int64, 125000);
    // 0.03125 and 0.09375 are exact doubles whose units end in a half.
    EXPECT_EQ(VarCyFromR8(0.03125, &cy), S_OK);
    EXPECT_EQ(cy.int64, 312);
    EXPECT_EQ(VarCyFromR8(-0.09375, &cy), S_OK);
    EXPECT_EQ(cy.int64, -938);
    EXPECT_EQ(VarCyFromR8(1e15, &cy), DISP_E_OVERFLOW);
    EXPECT_EQ(VarCyFromR8(std::nan(""), &cy), DISP_E_OVERFLOW);

    QString s;
    EXPECT_EQ(VarBstrFromCy(CY{125000}, LOCALE_INVARIANT, 0, &s), S_OK);
    EXPECT_EQ(s, QLatin1String("12.5"));
    EXPECT_EQ(VarBstrFromCy(CY{-1}, LOCALE_INVARIANT, 0, &s), S_OK);
    EXPECT_EQ(s, QLatin1String("-0.0001"));
    EXPECT_EQ(VarBstrFromCy(CY{std::numeric_limits<std::int64_t>::min()}, LOCALE_INVARIANT, 0, &s), S_OK);
    EXPECT_EQ(s, QLatin1String("-922337203685477.5808"));
}
