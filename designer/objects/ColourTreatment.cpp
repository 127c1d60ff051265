/*
 * Converts between the factors a filter stores and the whole-number settings a user edits, with
 * ColorCorrection doing the arithmetic in both directions. The filter's class decides the kind
 * when reading, and the kind decides the class when making one. Reading takes the settings as the
 * conversion gives them; limits are applied only on the way back.
 */
#include "designer/objects/ColourTreatment.h"

#include "imaging/bitmap/ColorCorrection.h"

#include <algorithm>
#include <cstdint>

namespace designer {

ColourTreatment ReadColourTreatment(const pmvImage::Filter* filter) {
    ColourTreatment t;
    ColorCorrection correction;
    // A dynamic_cast of a null pointer gives null, so a null filter fails all three tests and ends
    // in the last branch.
    if (dynamic_cast<const pmvImage::BlackWhiteFilter*>(filter)) {
        t.kind = HoleTreatment::BlackWhite;
        correction.SetFromFactors(float(filter->property(pmvImage::BlackWhiteDensity)),
                                  float(filter->property(pmvImage::BlackWhiteContrast)), 0);
    } else if (dynamic_cast<const pmvImage::SepiaFilter*>(filter)) {
        t.kind = HoleTreatment::Sepia;
        t.hue = static_cast<std::int16_t>(filter->property(pmvImage::SepiaHue));
        correction.SetFromFactors(float(filter->property(pmvImage::SepiaDensity)),
                                  float(filter->property(pmvImage::SepiaContrast)), 0);
    } else if (dynamic_cast<const pmvImage::CrossProcessFilter*>(filter)) {
        t.kind = HoleTreatment::CrossProcess;
        correction.SetFromFactors(float(filter->property(pmvImage::CrossProcessDensity)),
                                  float(filter->property(pmvImage::CrossProcessContrast)),
                                  float(filter->property(pmvImage::CrossProcessSaturation)));
        // Copied for this kind alone; the other two pass 0 as the third factor and leave the
        // record's saturation at 0.
        t.saturation = correction.Saturation;
    } else {
        return t;
    }
    t.intensity = correction.Intensity;
    t.contrast = correction.Contrast;
    return t;
}

std::shared_ptr<pmvImage::Filter> MakeTreatmentFilter(const ColourTreatment& t) {
    ColorCorrection correction;
    // Clamped before the factors are computed, and in a local object: an intensity of 55 is
    // converted as 40 while the treatment passed in still says 55.
    correction.Intensity = std::clamp(t.intensity, -40, 40);
    correction.Contrast = std::clamp(t.contrast, -20, 20);
    correction.Saturation = std::clamp(t.saturation, -20, 40);
    const ColorCorrectionFactors f = correction.GetFactors();
    switch (t.kind) {
    case HoleTreatment::BlackWhite: {
        auto filter = pmvImage::BlackWhiteFilter::make();
        filter->setProperty(pmvImage::BlackWhiteDensity, f.GammaDensity);
        filter->setProperty(pmvImage::BlackWhiteContrast, f.Contrast);
        return filter;
    }
    case HoleTreatment::Sepia: {
        auto filter = pmvImage::SepiaFilter::make();
        // The hue is not clamped but cut to 16 bits, so 40000 would be stored as -25536.
        filter->setProperty(pmvImage::SepiaHue, static_cast<std::int16_t>(t.hue));
        filter->setProperty(pmvImage::SepiaDensity, f.GammaDensity);
        filter->setProperty(pmvImage::SepiaContrast, f.Contrast);
        return filter;
    }
    case HoleTreatment::CrossProcess: {
        auto filter = pmvImage::CrossProcessFilter::make();
        filter->setProperty(pmvImage::CrossProcessSaturation, f.Saturation);
        filter->setProperty(pmvImage::CrossProcessContrast, f.Contrast);
        filter->setProperty(pmvImage::CrossProcessDensity, f.GammaDensity);
        return filter;
    }
    case HoleTreatment::None:
        break;
    }
    return nullptr;
}

} // namespace designer
