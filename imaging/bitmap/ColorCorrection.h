#pragma once
// The colour correction of an image: six integer settings turned into four
// 256-entry tone curves (master, red, green, blue) and a saturation factor,
// and the hand-over of such curves to an imaging object.
#include "platform/Variant.h"

#include <cstdint>

namespace pmvImage {
class Object;
}

// One tone curve: levels below InputLow give OutputLow, above InputHigh
// OutputHigh, and a gamma ramp in between; Offset is added to every level
// and the result clamped to 0..255. A gamma of 0 counts as 1.
struct ToneCurveParams {
    float Gamma = 1;
    int InputLow = 0;
    int InputHigh = 255;
    int OutputLow = 0;
    int OutputHigh = 255;
    int Offset = 0;
};
void BuildToneCurve(const ToneCurveParams& params, std::uint8_t* curve);

// The factors the settings stand for (the gammas of the three channels and
// of the density, the contrast and the saturation factor).
struct ColorCorrectionFactors {
    float GammaRed = 1;
    float GammaGreen = 1;
    float GammaBlue = 1;
    float GammaDensity = 1;
    float Contrast = 0;
    float Saturation = 0;
};

// The six settings in the order of the Images columns CcRed, CcGreen, CcBlue,
// CcIntensity, CcContrast, CcSaturation. Balances and intensity run
// -40..40, contrast -20..20, saturation -20..40; all 0 means no correction.
struct ColorCorrection {
    std::int32_t Red = 0;
    std::int32_t Green = 0;
    std::int32_t Blue = 0;
    std::int32_t Intensity = 0;
    std::int32_t Contrast = 0;
    std::int32_t Saturation = 0;

    bool IsNeutral() const;

    // VT_ARRAY|VT_UI1 over a two-dimensional byte array, bounds 256 (input
    // level) then 4 (curve: 0 master, 1 red, 2 green, 3 blue); each curve's
    // bytes are contiguous. Built from the first five settings only.
    Variant BuildCurves() const;

    // The saturation setting as the factor of the saturation operation:
    // -20..40 gives -0.4..0.8.
    float GetLastFactor() const;

    ColorCorrectionFactors GetFactors() const;
    // Density, contrast and saturation from their factors (rounded half away
    // from zero and clamped to their ranges); the balances become 0.
    void SetFromFactors(float densityGamma, float contrast, float saturation);

    friend bool operator==(const ColorCorrection& a, const ColorCorrection& b);
    friend bool operator!=(const ColorCorrection& a, const ColorCorrection& b) { return !(a == b); }
};

// The master curve of a density gamma (0.5..3.0; 1 leaves the levels) and a
// contrast factor (-1..1; 0 leaves them), into 256 bytes: the curve the
// colour correction and the holes' colour filters share.
void BuildMasterCurve(float densityGamma, float contrast, std::uint8_t* curve);

// Applies curves made by BuildCurves to an imaging object through its
// look-up-table capability. Without curves (an empty variant) it does
// nothing and answers true; an object without the capability answers false.
// A malformed array or a failing apply throws pmvImage::Error.
bool ApplyLut(const Variant& curves, pmvImage::Object* object);
