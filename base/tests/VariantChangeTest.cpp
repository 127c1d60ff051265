// The program's value conversion: dates as day counts and numeric short
// dates, Booleans as words, and the platform's conversions behind it.
#include "base/Locale.h"
#include "base/archive/VariantChange.h"

#include <QLocale>

#include <gtest/gtest.h>

TEST(BaseVariantChange, DatesBooleansAndTheRest) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    ResetLocaleCache();
    DATE may4 = 0;
    ASSERT_TRUE(OleDateFromParts(2026, 5, 4, 13, 30, 0, &may4));
    struct Case {
        const char* what;
        VARIANT from;
        VARTYPE to;
        bool converts;
        VARIANT expected;
    };
    const Case cases[] = {
            {"date as text", VARIANT::FromDate(may4), VT_BSTR, true, VARIANT::FromBstr(QStringLiteral("5/4/2026"))},
            {"date out of range as text", VARIANT::FromDate(OLE_DATE_MAX + 1), VT_BSTR, false, VARIANT()},
            {"date as its day count, rounded", VARIANT::FromDate(may4), VT_I4, true, VARIANT::FromI4(46147)},
            {"date as currency", VARIANT::FromDate(1.5), VT_CY, true, VARIANT::FromCy(CY{15000})},
            {"number to a date", VARIANT::FromR8(45000.25), VT_DATE, true, VARIANT::FromDate(45000.25)},
            {"currency to a date", VARIANT::FromCy(CY{20000}), VT_DATE, true, VARIANT::FromDate(2)},
            {"number beyond the dates", VARIANT::FromI4(3000000), VT_DATE, false, VARIANT()},
            {"text to a date as a number", VARIANT::FromBstr(QStringLiteral("12")), VT_DATE, true,
             VARIANT::FromDate(12)},
            {"true as a word", VARIANT::FromBool(true), VT_BSTR, true, VARIANT::FromBstr(QStringLiteral("True"))},
            {"currency as text", VARIANT::FromCy(CY{12345}), VT_BSTR, true,
             VARIANT::FromBstr(QStringLiteral("1.2345"))},
            {"null", VARIANT::Null(), VT_I4, false, VARIANT()},
            {"null to itself", VARIANT::Null(), VT_NULL, true, VARIANT::Null()},
            {"not one of the six", VARIANT::FromI4(1), VT_I2, false, VARIANT()},
    };
    for (const Case& c : cases) {
        VARIANT out = VARIANT::FromI4(99);
        EXPECT_EQ(VariantChangeType(c.from, c.to, out), c.converts) << c.what;
        EXPECT_TRUE(IsSameVariantValue(out, c.converts ? c.expected : VARIANT::FromI4(99))) << c.what;
    }
    QLocale::setDefault(QLocale::c());
    ResetLocaleCache();
}
