#pragma once
// What the hole dialog edits: what fills an image hole (a named value
// "fill"), the image's colour treatment (a filter on the hole), the
// design name, poses, views and image number to match, the no-background
// flag, and the label the hole shows ("^label").
#include "designer/objects/ColourTreatment.h"
#include "imaging/design/Image.h"

#include <QString>

namespace designer {

enum HoleFill : int {
    HoleFillNone = -1,
    HoleFillItemDesign = 0, // the selected item design, or the image without one
    HoleFillImage = 1,
    HoleFillNamedDesign = 2,
    HoleFillFolder = 3,
    HoleFillFamily = 4,
};

// Which fills the caller allows: every one, only the image, or only the
// selected item design.
enum HoleRestriction : int { HoleAnyFill = -1, HoleDesignOnly = 0, HoleImageOnly = 1 };

struct HoleSettings {
    int fill = HoleFillNone;
    QString design;
    HoleTreatment treatment = HoleTreatment::None;
    int hue = 30;
    int intensity = 0;
    int contrast = 0;
    int saturation = 0;
    bool noBackground = false;
    QString poses; // several separated by ";"
    QString views;
    QString index;
};

// Reads the hole's named values and filter, then applies the restriction.
HoleSettings ReadHoleSettings(const pmvImage::IImage& hole, const pmvImage::IImageFilterHost& filters,
                              HoleRestriction restriction);
// The label the settings give the hole: "[item]", the design name,
// "[folder]" or "[family]" by fill, then the poses, views and image number
// as typed, joined by " · ".
QString HoleLabel(const HoleSettings& settings);
// Writes the named values and the filter (intensity, contrast and saturation
// clamped to their ranges for the conversion).
void WriteHoleSettings(const HoleSettings& settings, pmvImage::IImage& hole, pmvImage::IImageFilterHost& filters);

} // namespace designer
