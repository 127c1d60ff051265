/*
 * Pins down the curves and factors that colour settings produce. Most tests set one field, build
 * the curves as a variant and unpack them through CurvesOf, which also checks the array's shape.
 * The expected numbers come from clipping and gamma arithmetic on levels 0 to 255. The remaining
 * tests apply curves to a bitmap, convert between factors and settings, and build a tone curve
 * directly.
 */
#include "imaging/bitmap/ColorCorrection.h"

#include "imaging/bitmap/Dib.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using Curves = std::array<std::array<int, 256>, 4>;

// Unpacks the variant into ints so that failures print as numbers. It uses EXPECT because a fatal
// ASSERT cannot stand in a function that returns a value; a missing array gives all-zero curves
// instead of a null access.
Curves CurvesOf(const ColorCorrection& cc) {
    const Variant v = cc.BuildCurves();
    EXPECT_EQ(v.vt, VT_ARRAY | VT_UI1);
    SafeArray* array = v.Array();
    Curves out{};
    if (!array)
        return out;
    EXPECT_EQ(array->Dims(), 2u);
    EXPECT_EQ(array->Bounds()[0].cElements, 256u); // input level first
    EXPECT_EQ(array->Bounds()[1].cElements, 4u);
    const auto* bytes = static_cast<const std::uint8_t*>(array->Data());
    // The input level varies fastest, so level 3 of the green curve, number 2, is byte 2 * 256 + 3
    // = 515.
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < 256; ++i)
            out[k][i] = bytes[k * 256 + i];
    return out;
}

bool IsIdentity(const std::array<int, 256>& curve) {
    for (int i = 0; i < 256; ++i)
        if (curve[i] != i)
            return false;
    return true;
}

// Names the curves in the order in which they are stored.
enum { Master, Red, Green, Blue };

TEST(ColorCorrectionTest, NeutralSettingsGiveIdentityCurves) {
    const Curves c = CurvesOf(ColorCorrection{});
    for (int k = 0; k < 4; ++k)
        EXPECT_TRUE(IsIdentity(c[k])) << "curve " << k;
    EXPECT_TRUE(ColorCorrection{}.IsNeutral());
}

// A setting of 20 cuts 20 percent, 51 levels, from either end. Raising contrast cuts the input
// range, so 51 maps to 0 and 204 to 255; lowering it cuts the output range to 51..204.
TEST(ColorCorrectionTest, ContrastClipsOrNarrowsTheMasterCurve) {
    ColorCorrection more;
    more.Contrast = 20;
    const Curves up = CurvesOf(more);
    EXPECT_EQ(up[Master][0], 0);
    EXPECT_EQ(up[Master][51], 0);
    EXPECT_GT(up[Master][52], 0);
    EXPECT_LT(up[Master][203], 255);
    EXPECT_EQ(up[Master][204], 255);
    EXPECT_EQ(up[Master][255], 255);
    // (128 - 51) * 255 / 153 = 128.3, hence the tolerance of one level.
    EXPECT_NEAR(up[Master][128], 128, 1); // linear in between
    EXPECT_TRUE(IsIdentity(up[Red]) && IsIdentity(up[Green]) && IsIdentity(up[Blue]));

    ColorCorrection less;
    less.Contrast = -20;
    const Curves down = CurvesOf(less);
    EXPECT_EQ(down[Master][0], 51);
    EXPECT_EQ(down[Master][255], 204);
    // 51 + 128 * 153 / 255 = 127.8.
    EXPECT_NEAR(down[Master][128], 128, 1);
}

TEST(ColorCorrectionTest, DensityBendsTheMasterCurve) {
    ColorCorrection lighter;
    // The two gammas fit a scale with a different slope on each side of zero: 1 + 40 / 20 = 3 and
    // 1 - 40 / 80 = 0.5. The curve's exponent is 1 / gamma, so a larger gamma lightens.
    lighter.Intensity = 40; // gamma 3
    ColorCorrection darker;
    darker.Intensity = -40; // gamma 0.5
    // 255 * (128/255)^(1/3) = 202.7; 255 * (128/255)^2 = 64.3
    EXPECT_EQ(CurvesOf(lighter)[Master][128], 203);
    EXPECT_EQ(CurvesOf(darker)[Master][128], 64);
    EXPECT_EQ(CurvesOf(darker)[Master][255], 255);
}

TEST(ColorCorrectionTest, RedBalanceRaisesRedAndLowersTheOthers) {
    ColorCorrection cc;
    // Half of the setting goes to red and a quarter, negated, to the other two: 1 + 20 / 20 = 2
    // and 1 - 10 / 80 = 0.875.
    cc.Red = 40; // red gamma F(20) = 2, green and blue F(-10) = 0.875
    const Curves c = CurvesOf(cc);
    EXPECT_EQ(c[Red][128], 181);   // 255 * sqrt(128/255) = 180.7
    EXPECT_EQ(c[Green][128], 116); // 255 * (128/255)^(1/0.875) = 116.0
    EXPECT_EQ(c[Blue], c[Green]);
    EXPECT_TRUE(IsIdentity(c[Master]));
}

// The factor is the setting divided by 50, as in 40 / 50 = 0.8.
TEST(ColorCorrectionTest, SaturationFactor) {
    const struct {
        int value;
        float factor;
    } cases[] = {{0, 0.0f}, {10, 0.2f}, {40, 0.8f}, {-10, -0.2f}, {-20, -0.4f}};
    for (const auto& c : cases) {
        ColorCorrection cc;
        cc.Saturation = c.value;
        EXPECT_FLOAT_EQ(cc.GetLastFactor(), c.factor) << c.value;
        EXPECT_TRUE(IsIdentity(CurvesOf(cc)[Master])) << "saturation makes no curve";
    }
}

// An imaging object that is not a Dib, for the case where ApplyLut must refuse its target.
class NotABitmap : public pmvImage::Object {
public:
    QUuid classId() const override { return QUuid(); }
};

TEST(ColorCorrectionTest, ApplyLutHandsCurvesToBitmapsOnly) {
    auto dib = pmvImage::Dib::make();
    QImage picture(2, 1, QImage::Format_RGB32);
    picture.setPixel(0, 0, qRgb(40, 128, 220));
    picture.setPixel(1, 0, qRgb(255, 0, 10));
    dib->attachBitmap(picture);

    // An empty variant counts as success and leaves the pixels alone, unlike an unsuitable target,
    // which returns false.
    EXPECT_TRUE(ApplyLut(Variant(), dib.get())); // no curves: nothing to do
    EXPECT_EQ(dib->image().pixel(0, 0), qRgb(40, 128, 220));

    ColorCorrection cc;
    cc.Contrast = 20;
    const Variant curves = cc.BuildCurves();
    NotABitmap other;
    EXPECT_FALSE(ApplyLut(curves, &other));
    EXPECT_FALSE(ApplyLut(curves, nullptr));

    EXPECT_TRUE(ApplyLut(curves, dib.get()));
    // The first pixel's red of 40 falls under the lower clip point and its blue of 220 over the
    // upper one.
    EXPECT_EQ(qRed(dib->image().pixel(0, 0)), 0);    // below 51
    EXPECT_EQ(qBlue(dib->image().pixel(0, 0)), 255); // above 204
    EXPECT_EQ(qRed(dib->image().pixel(1, 0)), 255);

    // Has the right 1024 bytes but only one dimension; a wrong shape is reported by an exception,
    // not by false.
    const Variant wrong = Variant::FromArray(SafeArrayCreateVector(VT_UI1, 0, 1024));
    EXPECT_THROW(ApplyLut(wrong, dib.get()), pmvImage::Error);
}

} // namespace

namespace {

TEST(ColorCorrectionTest, FactorsBothWays) {
    ColorCorrection red;
    red.Red = 40;
    const ColorCorrectionFactors f = red.GetFactors();
    EXPECT_FLOAT_EQ(f.GammaRed, 2.0f);
    EXPECT_FLOAT_EQ(f.GammaGreen, 0.875f);
    EXPECT_FLOAT_EQ(f.GammaBlue, 0.875f);
    EXPECT_FLOAT_EQ(f.GammaDensity, 1.0f);
    EXPECT_FLOAT_EQ(f.Contrast, 0.0f);

    struct Case {
        float density, contrast, saturation;
        int intensity, contrastSetting, saturationSetting;
    };
    // Contrast and saturation are multiplied by 50, then rounded: 0.25 gives 12.5 and so 13. The
    // limits are not symmetrical for saturation, which runs from -20 to 40. 1e30 does not fit an
    // int, so clamping has to come before the conversion.
    const Case cases[] = {
            {3.0f, 0.4f, 0.8f, 40, 20, 40},                                           // the ends of the ranges
            {5.0f, 1.0f, 1.0f, 40, 20, 40},                                           // clamped
            {0.5f, -0.4f, -0.4f, -40, -20, -20}, {0.0f, -9.0f, -9.0f, -40, -20, -20}, // clamped below
            {1.0f, 0.25f, -0.25f, 0, 13, -13},                                        // half away from zero
            {1e30f, 1e30f, -1e30f, 40, 20, -20},
    };
    for (const Case& c : cases) {
        ColorCorrection cc = red;
        // Starts from nonzero colour balances to show that SetFromFactors resets all three, since
        // its arguments carry none.
        cc.Green = cc.Blue = 7;
        cc.SetFromFactors(c.density, c.contrast, c.saturation);
        EXPECT_EQ(cc.Red, 0);
        EXPECT_EQ(cc.Green, 0);
        EXPECT_EQ(cc.Blue, 0);
        EXPECT_EQ(cc.Intensity, c.intensity) << c.density;
        EXPECT_EQ(cc.Contrast, c.contrastSetting) << c.contrast;
        EXPECT_EQ(cc.Saturation, c.saturationSetting) << c.saturation;
        // And back: the factors of the settings made.
        const ColorCorrectionFactors back = cc.GetFactors();
        // The two ways of asking for the saturation factor must agree.
        EXPECT_FLOAT_EQ(back.Saturation, cc.GetLastFactor());
    }
}

TEST(ColorCorrectionTest, ToneCurveOffsetAndClamp) {
    std::uint8_t curve[256];
    ToneCurveParams p;
    // Level 155 reaches exactly 255; from 156 on the sum would no longer fit a byte and has to be
    // held at 255.
    p.Offset = 100;
    BuildToneCurve(p, curve);
    EXPECT_EQ(curve[0], 100);
    EXPECT_EQ(curve[155], 255);
    EXPECT_EQ(curve[255], 255);
    // Reset so that the offset of 100 does not carry over into the gamma check.
    p = ToneCurveParams();
    p.Gamma = 0; // counts as 1
    BuildToneCurve(p, curve);
    EXPECT_EQ(curve[77], 77);
}

} // namespace
