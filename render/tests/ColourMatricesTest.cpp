// The 3x3 routines and the working spaces they make: inversion with
// complete pivoting, the Bradford D50 endpoints of sRGB, and all nine
// working spaces against the colorant tags LittleCMS writes for the same
// primaries.
#include "render/colour/ColorSpace.h"
#include "render/colour/ColourMatrices.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <stdexcept>
#include <string>

namespace {

constexpr double kExact = 1e-12;

Matrix3 identity() {
    return {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
}

void expectNear(const Matrix3& a, const Matrix3& b, double tolerance, const char* what) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(a[r][c], b[r][c], tolerance) << what << " [" << r << "][" << c << "]";
}

} // namespace

TEST(ColourMatrices, InvertMatrix3Table) {
    struct Case {
        const char* what;
        Matrix3 a;
        const char* error; // null: invertible
    };
    const Case cases[] = {
            {"identity", identity(), nullptr},
            {"diagonal", {{{2, 0, 0}, {0, 4, 0}, {0, 0, 0.5}}}, nullptr},
            {"zero in the first pivot place", {{{0, 2, 1}, {1, 0, 3}, {4, 1, 0}}}, nullptr},
            {"a permutation", {{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}}, nullptr},
            {"negative and mixed magnitudes", {{{-3, 1e-3, 7}, {2, -5, 0.25}, {1e3, 2, -1}}}, nullptr},
            {"sRGB primaries",
             {{{0.64 / 0.33, 0.3 / 0.6, 0.15 / 0.06}, {1, 1, 1}, {0.03 / 0.33, 0.1 / 0.6, 0.79 / 0.06}}},
             nullptr},
            {"two equal rows", {{{1, 2, 3}, {1, 2, 3}, {0, 1, 4}}}, "matrix is not invertable!"},
            {"all zero", {}, "matrix is not invertable!"},
            {"rank one", {{{1, 2, 3}, {2, 4, 6}, {3, 6, 9}}}, "matrix is not invertable!"},
    };
    for (const Case& c : cases) {
        if (c.error) {
            try {
                InvertMatrix3(c.a);
                ADD_FAILURE() << c.what << ": no error";
            } catch (const std::invalid_argument& e) {
                EXPECT_EQ(std::string(e.what()), c.error) << c.what;
            }
            continue;
        }
        const Matrix3 inverse = InvertMatrix3(c.a);
        expectNear(Multiply(c.a, inverse), identity(), 1e-12, c.what);
        expectNear(Multiply(inverse, c.a), identity(), 1e-12, c.what);
    }
    expectNear(InvertMatrix3(identity()), identity(), 0, "the identity's inverse is the identity exactly");
}

TEST(ColourMatrices, LuSolveOfASingularSystem) {
    // x + y = 2 twice, z free: consistent, so the free component is 0.
    const LuDecomposition d = LuDecompose({{{1, 1, 0}, {1, 1, 0}, {0, 0, 0}}});
    const Vector3 x = LuSolve(d, {2, 2, 0});
    EXPECT_NEAR(x[0] + x[1], 2, kExact);
    EXPECT_EQ(x[2], 0);
    // x + y = 2 and x + y = 3: no solution.
    EXPECT_THROW(LuSolve(d, {2, 3, 0}), std::invalid_argument);
}

TEST(ColourMatrices, SrgbEndpointsToFiveDecimals) {
    const std::array<double, 9> e = ComputeWorkingSpaceEndpoints(WorkingSpaceDefinitionOf(kWorkingSpaceSrgb));
    const double expected[9] = {0.43604, 0.22248, 0.01392, 0.38511, 0.71691, 0.09707, 0.14305, 0.06061, 0.71391};
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(e[std::size_t(i)], expected[i], 0.5e-5) << "endpoint " << i;
    // The data a ColorSpace holds are those numbers too.
    const auto data = GetWorkingSpace(kWorkingSpaceSrgb)->data();
    EXPECT_NEAR(data->endpoints[0], 0.43604, 0.5e-5);
    EXPECT_FLOAT_EQ(data->gamma[0], 2.2f);
}

TEST(ColourMatrices, AllNineWorkingSpacesMatchTheColorantTagsLittleCmsWrites) {
    const cmsTagSignature colorants[3] = {cmsSigRedColorantTag, cmsSigGreenColorantTag, cmsSigBlueColorantTag};
    for (int id = kFirstWorkingSpace; id <= kLastWorkingSpace; ++id) {
        const WorkingSpaceDefinition& d = WorkingSpaceDefinitionOf(id);
        const std::array<double, 9> ours = ComputeWorkingSpaceEndpoints(d);
        const QByteArray bytes = MakeWorkingSpaceProfile(d);
        cmsHPROFILE profile = cmsOpenProfileFromMem(bytes.constData(), cmsUInt32Number(bytes.size()));
        ASSERT_TRUE(profile) << d.name;
        for (int c = 0; c < 3; ++c) {
            const auto* xyz = static_cast<const cmsCIEXYZ*>(cmsReadTag(profile, colorants[c]));
            ASSERT_TRUE(xyz) << d.name;
            EXPECT_NEAR(ours[std::size_t(3 * c)], xyz->X, 1e-4) << d.name << " primary " << c;
            EXPECT_NEAR(ours[std::size_t(3 * c + 1)], xyz->Y, 1e-4) << d.name << " primary " << c;
            EXPECT_NEAR(ours[std::size_t(3 * c + 2)], xyz->Z, 1e-4) << d.name << " primary " << c;
        }
        char name[256] = {};
        cmsGetProfileInfoASCII(profile, cmsInfoDescription, "en", "US", name, sizeof name);
        EXPECT_STREQ(name, d.name);
        cmsCloseProfile(profile);
    }
}
