#pragma once
// What the labeled-holder dialog edits: the holder's label and the colour
// treatment applied to whatever image fills it.
#include "designer/objects/ColourTreatment.h"

#include <QString>

namespace pmvImage {
class LabeledHolder;
}

namespace designer {

struct LabeledHolderSettings {
    QString label;
    ColourTreatment treatment;
};

LabeledHolderSettings ReadLabeledHolderSettings(const pmvImage::LabeledHolder& holder);
// Writes the label (as the label and its second copy) and a new filter for
// the treatment; no treatment removes the holder's filter.
void WriteLabeledHolderSettings(const LabeledHolderSettings& settings, pmvImage::LabeledHolder& holder);

// The hue as the dialog moves it between its controls and its field: the
// remainder by 360 with the sign of the dividend.
inline int ReducedHue(int hue) {
    return hue % 360;
}

} // namespace designer
