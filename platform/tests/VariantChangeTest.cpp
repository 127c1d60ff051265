// VariantChangeType on the scalar types: rounding, ranges, texts, booleans,
// currency and decimals, and the refusals.
#include "platform/VariantChange.h"

#include <QLocale>

#include <gtest/gtest.h>

TEST(VariantChange, ScalarConversions) {
    QLocale::setDefault(QLocale::c());
    struct Case {
        const char* what;
        Variant from;
        VARTYPE to;
        HRESULT hr;
        Variant expected;
    };
    const Case cases[] = {
            {"text to I4", Variant::FromBstr(QStringLiteral("-5")), VT_I4, S_OK, Variant::FromI4(-5)},
            {"text with a half rounds to even", Variant::FromBstr(QStringLiteral("2.5")), VT_I4, S_OK,
             Variant::FromI4(2)},
            {"R8 half rounds to even", Variant::FromR8(3.5), VT_I2, S_OK, Variant::FromI2(4)},
            {"not a number", Variant::FromBstr(QStringLiteral("abc")), VT_I4, DISP_E_TYPEMISMATCH, Variant()},
            {"out of range", Variant::FromI4(70000), VT_I2, DISP_E_OVERFLOW, Variant()},
            {"negative to unsigned", Variant::FromI4(-1), VT_UI4, DISP_E_OVERFLOW, Variant()},
            {"UI4 to I4 beyond its range", Variant::FromUI4(0xFFFFFFFFu), VT_I4, DISP_E_OVERFLOW, Variant()},
            {"true to I4", Variant::FromBool(true), VT_I4, S_OK, Variant::FromI4(-1)},
            {"true to UI1", Variant::FromBool(true), VT_UI1, S_OK, Variant::FromUI1(255)},
            {"text True to BOOL", Variant::FromBstr(QStringLiteral("true")), VT_BOOL, S_OK, Variant::FromBool(true)},
            {"text 0 to BOOL", Variant::FromBstr(QStringLiteral("0")), VT_BOOL, S_OK, Variant::FromBool(false)},
            {"I4 to text", Variant::FromI4(-12), VT_BSTR, S_OK, Variant::FromBstr(QStringLiteral("-12"))},
            {"R8 to text", Variant::FromR8(1.25), VT_BSTR, S_OK, Variant::FromBstr(QStringLiteral("1.25"))},
            {"BOOL to text", Variant::FromBool(true), VT_BSTR, S_OK, Variant::FromBstr(QStringLiteral("-1"))},
            {"empty to I4", Variant(), VT_I4, S_OK, Variant::FromI4(0)},
            {"null to I4", Variant::Null(), VT_I4, DISP_E_TYPEMISMATCH, Variant()},
            {"text to R8", Variant::FromBstr(QStringLiteral("0.125")), VT_R8, S_OK, Variant::FromR8(0.125)},
            {"R8 beyond R4", Variant::FromR8(1e300), VT_R4, DISP_E_OVERFLOW, Variant()},
            {"to a date", Variant::FromI4(1), VT_DATE, DISP_E_TYPEMISMATCH, Variant()},
            {"CY half rounds to even", Variant::FromCy(CY{25000}), VT_I4, S_OK, Variant::FromI4(2)},
            {"text to CY at four places", Variant::FromBstr(QStringLiteral("1.23456")), VT_CY, S_OK,
             Variant::FromCy(CY{12346})},
            {"DECIMAL to CY", Variant::FromDecimal(DECIMAL{0, 2, 0, 0, 12345}), VT_CY, S_OK,
             Variant::FromCy(CY{1234500})},
            {"true to CY", Variant::FromBool(true), VT_CY, S_OK, Variant::FromCy(CY{-10000})},
            {"CY to text", Variant::FromCy(CY{-12500}), VT_BSTR, S_OK, Variant::FromBstr(QStringLiteral("-1.25"))},
            {"DECIMAL to R8", Variant::FromDecimal(DECIMAL{0, 1, 0, 0, 25}), VT_R8, S_OK, Variant::FromR8(2.5)},
            {"to a decimal", Variant::FromI4(1), VT_DECIMAL, DISP_E_TYPEMISMATCH, Variant()},
    };
    for (const Case& c : cases) {
        Variant out = Variant::FromI4(99);
        EXPECT_EQ(VariantChangeType(&out, &c.from, 0, c.to), c.hr) << c.what;
        if (SUCCEEDED(c.hr)) {
            EXPECT_TRUE(IsSameVariantValue(out, c.expected)) << c.what << ": type " << out.vt;
        } else {
            EXPECT_TRUE(IsSameVariantValue(out, Variant::FromI4(99))) << c.what << ": dest changed";
        }
    }
    QLocale::setDefault(QLocale::system());
}

TEST(VariantChange, InPlaceAndAlphaBool) {
    Variant v = Variant::FromBstr(QStringLiteral("17"));
    EXPECT_EQ(VariantChangeType(&v, &v, 0, VT_UI2), S_OK);
    EXPECT_EQ(v.vt, VT_UI2);
    EXPECT_EQ(v.uiVal, 17);
    const Variant yes = Variant::FromBool(true);
    Variant text;
    EXPECT_EQ(VariantChangeType(&text, &yes, VARIANT_ALPHABOOL, VT_BSTR), S_OK);
    EXPECT_EQ(text.bstrVal, QStringLiteral("True"));
}
