/*
 * Copies a labeled holder's label and colour treatment into settings and writes them back.
 */
#include "designer/objects/LabeledHolderSettings.h"

#include "imaging/design/Holders.h"

namespace designer {

LabeledHolderSettings ReadLabeledHolderSettings(const pmvImage::LabeledHolder& holder) {
    LabeledHolderSettings s;
    s.label = holder.label();
    s.treatment = ReadColourTreatment(holder.filter().get());
    return s;
}

void WriteLabeledHolderSettings(const LabeledHolderSettings& s, pmvImage::LabeledHolder& holder) {
    holder.setLabel(s.label);
    holder.setSecondLabel(s.label);
    ColourTreatment treatment = s.treatment;
    // Reduced on a copy, so the caller's settings stay as typed; 400 becomes 40 and -400 becomes
    // -40.
    treatment.hue = ReducedHue(treatment.hue);
    holder.setFilter(MakeTreatmentFilter(treatment));
}

} // namespace designer
