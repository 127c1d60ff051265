#pragma once
// How the effects dialog shows an effect's values as whole numbers:
// lengths in a display unit (2 "relative" in hundredths of the object,
// 3 "inch/100", 4 "mm/10"), opacities in per cent, angles in degrees
// (FillSettings' conversions), and the slider ranges of the lengths, sized
// by the object.
#include "designer/objects/DesignEffects.h"

#include <QString>

namespace designer {

// 100 for units 1, 2 and 3, 10 for 4, 1 for any other code.
int EffectUnitScale(std::int32_t units);
// Stored length x scale, cut toward zero; and back.
int ShownEffectLength(float stored, std::int32_t units);
float StoredEffectLength(int shown, std::int32_t units);
int ShownOpacityPercent(float fraction);
float StoredOpacity(int percent);

// A shown length moved between inch/100 and mm/10 through the real length,
// cut toward zero (16 inch/100 is 40 mm/10); other pairs are kept.
int ConvertShownLength(int shown, std::int32_t from, std::int32_t to);

// What an edit's text gives: its fall-back when empty or blank, else its
// leading integer, 0 when it has none.
int ReadEffectEdit(const QString& text, int fallback);

// The length edits of the pages, by how far their sliders reach.
enum class EffectLength : int { Distance, Size, Spread, Choke };
// The slider's upper end for the display unit: the object's larger side in
// that unit (1 for relative) times the unit's scale, divided by 1 for a
// distance, 20 for a choke and 10 otherwise, cut toward zero.
int EffectLengthUpper(const CDesignEffects::SizeRecord& size, std::int32_t displayUnit, EffectLength length);

} // namespace designer
