// The one rule the stores use to skip writing a value that did not change.
#include "platform/Variant.h"

#include <gtest/gtest.h>

#include <memory>

TEST(Variant, IsSameVariantValueTable) {
    Variant truthy = Variant::FromBool(true);
    truthy.boolVal = 1; // any non-zero is true
    DECIMAL one{};
    one.Lo64 = 1;
    DECIMAL oneTenth = one;
    oneTenth.scale = 1;
    auto array = SafeArrayCreateVector(VT_I4, 0, 1);
    struct Case {
        const char* name;
        Variant a;
        Variant b;
        bool same;
    } cases[] = {
            {"empty, empty", Variant(), Variant(), true},
            {"null, null", Variant::Null(), Variant::Null(), true},
            {"empty is not null", Variant(), Variant::Null(), false},
            {"same text", Variant::FromBstr("Room 4"), Variant::FromBstr("Room 4"), true},
            {"text by case", Variant::FromBstr("room 4"), Variant::FromBstr("Room 4"), false},
            {"same number", Variant::FromI4(12), Variant::FromI4(12), true},
            {"other number", Variant::FromI4(12), Variant::FromI4(13), false},
            {"same number, other type", Variant::FromI4(12), Variant::FromI2(12), false},
            {"signed byte", Variant::FromI1(-1), Variant::FromI1(-1), true},
            {"64-bit", Variant::FromI8(1LL << 40), Variant::FromI8((1LL << 40) + 1), false},
            {"double", Variant::FromR8(0.5), Variant::FromR8(0.5), true},
            {"date", Variant::FromDate(45000.25), Variant::FromDate(45000.5), false},
            {"booleans by truth", Variant::FromBool(true), truthy, true},
            {"true is not false", Variant::FromBool(true), Variant::FromBool(false), false},
            {"currency", Variant::FromCy(CY{15000}), Variant::FromCy(CY{15000}), true},
            {"decimal scale counts", Variant::FromDecimal(one), Variant::FromDecimal(oneTenth), false},
            {"decimal", Variant::FromDecimal(one), Variant::FromDecimal(one), true},
            {"arrays are always written", Variant::FromArray(array), Variant::FromArray(array), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsSameVariantValue(c.a, c.b), c.same) << c.name;
        EXPECT_EQ(IsSameVariantValue(c.b, c.a), c.same) << c.name << " (swapped)";
    }
}
