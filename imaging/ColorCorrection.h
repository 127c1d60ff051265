#pragma once
// The colour correction of an image: six integer settings turned into four
// 256-entry tone curves (master, red, green, blue) and a saturation factor,
// and the hand-over of such curves to an imaging object.
#include "platform/Variant.h"

#include <cstdint>

namespace pmvImage {
class Object;
}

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
