#pragma once
// The numbers of the designer's tools bar: how a frame or a page size is
// shown as texts in a unit, how the texts become a frame again, the angle
// in whole degrees, unit changes between inches and millimetres, and the
// arrow-key nudge steps of the designer settings in the shown unit.
#include "designer/DesignerSettings.h"
#include "imaging/Geometry.h"

#include <QString>

#include <optional>

// Lengths with 2 decimals in abstract units and inches, 1 in relative units
// and millimetres, none otherwise; never a negative zero.
QString FormatLength(int units, double value);

// Millimetres to hundredths of an inch and inches to tenths of a
// millimetre, as the nudge steps are kept.
double MillimetresToInchSteps(double mm);
double InchesToMillimetreSteps(double inches);

struct NudgeStep {
    int units = 0;
    double x = 0;
    double y = 0;
};
// The nudge steps in `units`: abstract from the abstract steps, inches and
// millimetres from the absolute ones converted as needed, 0 otherwise.
NudgeStep GetNudgeStep(const DesignerSettings& settings, int units);
// The nudge edits' text ("%g").
QString FormatNudge(double step);

// A frame's angle (turns) in whole degrees from -180 to 179; back to turns
// (single precision) for applying.
int DegreesFromTurns(double turns);
double TurnsFromDegrees(int degrees);

// The texts of the position and size fields.
struct ToolsFields {
    QString x, y, width, height;
};
ToolsFields FieldsFromFrame(const pmvImage::TPmvFrame& frame);

// The frame the fields describe in `units` (the top-left corner and size
// become a centre). Every field must hold a number (C locale, blanks
// around it allowed); otherwise the first bad field's caption is returned
// in `badField` and the result is empty.
std::optional<pmvImage::TPmvFrame> FrameFromFields(const ToolsFields& fields, int units, int degrees,
                                                   QString* badField);
// The same for the page size (width and height only).
std::optional<pmvImage::MeasuredSize> SizeFromFields(const ToolsFields& fields, int units, QString* badField);

// The fields converted when the unit picker goes from millimetres to inches
// or back; other changes convert nothing. Empty x and y stay empty.
ToolsFields ConvertFields(const ToolsFields& fields, int from, int to);
