#pragma once
// The colour treatment an image holder applies to its image: none, black and
// white, sepia/colorized with a hue, or E6 cross processing, each with the
// intensity, contrast and (cross processing only) saturation settings of
// the colour correction. The hole and labeled-holder dialogs share it.
#include "imaging/design/Effects.h"

#include <memory>

namespace designer {

enum class HoleTreatment { None, BlackWhite, Sepia, CrossProcess };

struct ColourTreatment {
    HoleTreatment kind = HoleTreatment::None;
    int hue = 30; // degrees, as the sepia filter holds it (16-bit, signed)
    int intensity = 0;
    int contrast = 0;
    int saturation = 0;
};

// The treatment of a filter; a null filter or one of another kind gives the
// defaults (none, hue 30, the settings 0).
ColourTreatment ReadColourTreatment(const pmvImage::Filter* filter);
// A new filter for the treatment (null for none), with intensity, contrast
// and saturation clamped to their ranges for the conversion and the hue's
// low 16 bits.
std::shared_ptr<pmvImage::Filter> MakeTreatmentFilter(const ColourTreatment& treatment);

} // namespace designer
