#pragma once
// The page size a new template of each kind starts with, program-wide; kept
// in the settings (section "Design", keys "Size<kind>") as "units width
// height", always in the C locale.
#include "imaging/Geometry.h"

#include <cstdint>

class QSettings;

// The size for a kind (units 2, 1 x 1 when none is known), converted to
// millimetres or inches by the measurement option unless it is in abstract
// units (1).
pmvImage::MeasuredSize GetNewTemplateSize(std::int32_t kind, bool metricUnits);
void SetNewTemplateSize(std::int32_t kind, const pmvImage::MeasuredSize& size);

// Reads the size of a kind from the settings; the default when the text does
// not hold units, width and height, the units are 0, or abstract units (1)
// are found where the default has others or the other way round.
pmvImage::MeasuredSize ReadNewTemplateSize(QSettings& settings, std::int32_t kind,
                                           const pmvImage::MeasuredSize& fallback);
// Order item strips, order headers and packages, with their defaults.
void LoadExtraSizes(QSettings& settings);
void SaveExtraSizes(QSettings& settings);
