#pragma once
// Size texts of the form "w:h:n" (whole hundredths of a millimetre and a
// mode number) used by the page builders, and unit conversion of a size.
#include "imaging/Geometry.h"

#include <QString>

#include <cstdint>

// A copy with width and height converted to units; the fourth value kept.
pmvImage::MeasuredSize ConvertMeasuredSize(const pmvImage::MeasuredSize& size, std::int32_t units);

// "w:h:n" gives millimetres w/100 by h/100 and mode n (each field read from
// its leading digits, 0 without). An empty text gives relative 1 by 1 and
// leaves mode as it was, so callers set it to 0 first.
pmvImage::MeasuredSize ParsePlacementSpec(const QString& text, std::int32_t& mode);
