#include "platform/Variant.h"
#include <gtest/gtest.h>
#include <array>

TEST(Variant, FactoriesSetExactTags) {
    struct Case {
        Variant v;
        VARTYPE vt;
    } cases[] = {
            {Variant(), VT_EMPTY},
            {Variant::Null(), VT_NULL},
            {Variant::FromI1(-1), VT_I1},
            {Variant::FromUI1(1), VT_UI1},
            {Variant::FromI2(1), VT_I2},
            {Variant::FromUI2(1), VT_UI2},
            {Variant::FromI4(1), VT_I4},
            {Variant::FromUI4(1), VT_UI4},
            {Variant::FromInt(1), VT_INT},
            {Variant::FromUInt(1), VT_UINT},
            {Variant::FromI8(1), VT_I8},
            {Variant::FromUI8(1), VT_UI8},
            {Variant::FromR4(1), VT_R4},
            {Variant::FromR8(1), VT_R8},
            {Variant::FromCy(CY{1}), VT_CY},
            {Variant::FromDate(1), VT_DATE},
            {Variant::FromBstr(QStringLiteral("a")), VT_BSTR},
            {Variant::FromError(E_FAIL), VT_ERROR},
            {Variant::FromBool(true), VT_BOOL},
            {Variant::FromDecimal(DECIMAL{}), VT_DECIMAL},
            {Variant::FromArray(SafeArrayCreateVector(VT_I4, 0, 2)), VT_ARRAY | VT_I4},
            {Variant::FromArray(nullptr), VT_EMPTY},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.v.vt, c.vt);
    EXPECT_EQ(Variant::FromBool(true).boolVal, VARIANT_TRUE);
    EXPECT_EQ(Variant::FromI4(-7).lVal, -7);
}

TEST(Variant, CopyDuplicatesArraysAndClearRespectsLocks) {
    Variant a = Variant::FromArray(SafeArrayCreateVector(VT_BSTR, 1, 2));
    const std::int32_t index = 2;
    const QString text = QStringLiteral("x");
    ASSERT_EQ(SafeArrayPutElement(a.Array(), &index, &text), S_OK);

    Variant b;
    ASSERT_EQ(VariantCopy(&b, &a), S_OK);
    ASSERT_NE(b.Array(), a.Array());
    QString other = QStringLiteral("y");
    ASSERT_EQ(SafeArrayPutElement(b.Array(), &index, &other), S_OK);
    QString read;
    ASSERT_EQ(SafeArrayGetElement(a.Array(), &index, &read), S_OK);
    EXPECT_EQ(read, text);

    ASSERT_EQ(SafeArrayLock(a.Array()), S_OK);
    EXPECT_EQ(VariantClear(&a), DISP_E_ARRAYISLOCKED);
    EXPECT_EQ(a.vt, VT_ARRAY | VT_BSTR);
    ASSERT_EQ(SafeArrayUnlock(a.Array()), S_OK);
    EXPECT_EQ(VariantClear(&a), S_OK);
    EXPECT_EQ(a.vt, VT_EMPTY);
    EXPECT_EQ(a.Array(), nullptr);
}

TEST(Variant, ByReferenceArrayIsFollowed) {
    std::shared_ptr<SafeArray> array = SafeArrayCreateVector(VT_R8, 0, 3);
    const Variant v = Variant::FromByRef(VT_ARRAY | VT_R8, &array);
    EXPECT_EQ(v.vt, VT_BYREF | VT_ARRAY | VT_R8);
    EXPECT_EQ(v.Array(), array.get());
    const Variant copy = v; // a reference copies only the pointer
    EXPECT_EQ(copy.Array(), array.get());
}

TEST(SafeArray, FirstDimensionVariesFastest) {
    const SAFEARRAYBOUND bounds[] = {{2, 0}, {3, 0}};
    std::shared_ptr<SafeArray> a = SafeArrayCreate(VT_I4, 2, bounds);
    ASSERT_TRUE(a);
    for (std::int32_t j = 0; j < 3; ++j)
        for (std::int32_t i = 0; i < 2; ++i) {
            const std::int32_t idx[] = {i, j};
            const std::int32_t value = 10 * i + j;
            ASSERT_EQ(SafeArrayPutElement(a.get(), idx, &value), S_OK);
        }
    const auto* data = static_cast<const std::int32_t*>(a->Data());
    const std::int32_t expected[] = {0, 10, 1, 11, 2, 12};
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(data[k], expected[k]) << k;
    EXPECT_EQ(SafeArrayGetElemsize(a.get()), 4u);
}

TEST(SafeArray, BoundsAreCheckedPerDimension) {
    const SAFEARRAYBOUND bounds[] = {{4, -2}, {2, 10}};
    std::shared_ptr<SafeArray> a = SafeArrayCreate(VT_UI1, 2, bounds);
    ASSERT_TRUE(a);
    EXPECT_EQ(SafeArrayGetDim(a.get()), 2u);

    std::int32_t bound = 0;
    EXPECT_EQ(SafeArrayGetLBound(a.get(), 1, &bound), S_OK);
    EXPECT_EQ(bound, -2);
    EXPECT_EQ(SafeArrayGetUBound(a.get(), 1, &bound), S_OK);
    EXPECT_EQ(bound, 1);
    EXPECT_EQ(SafeArrayGetLBound(a.get(), 2, &bound), S_OK);
    EXPECT_EQ(bound, 10);
    EXPECT_EQ(SafeArrayGetUBound(a.get(), 2, &bound), S_OK);
    EXPECT_EQ(bound, 11);
    EXPECT_EQ(SafeArrayGetLBound(a.get(), 0, &bound), DISP_E_BADINDEX);
    EXPECT_EQ(SafeArrayGetUBound(a.get(), 3, &bound), DISP_E_BADINDEX);

    void* p = nullptr;
    const std::int32_t last[] = {1, 11};
    ASSERT_EQ(SafeArrayPtrOfIndex(a.get(), last, &p), S_OK);
    EXPECT_EQ(static_cast<unsigned char*>(p) - static_cast<unsigned char*>(a->Data()), 7);
    for (const auto& bad : {std::array<std::int32_t, 2>{2, 10}, std::array<std::int32_t, 2>{-3, 10},
                            std::array<std::int32_t, 2>{0, 12}, std::array<std::int32_t, 2>{0, 9}})
        EXPECT_EQ(SafeArrayPtrOfIndex(a.get(), bad.data(), &p), DISP_E_BADINDEX);

    EXPECT_FALSE(SafeArrayCreate(VT_EMPTY, 2, bounds));
    EXPECT_FALSE(SafeArrayCreate(VT_I4, 0, bounds));
}
