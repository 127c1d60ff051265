#pragma once
// The template designer's settings: what the canvas shows, how its grid is
// spaced and how far the arrow keys move an object, for "absolute" designs
// (layouts with real sizes) and "abstract" ones (designs measured in
// abstract units). One record for the process, read from the profile
// section "Designer Settings" at start-up and written back at exit by the
// application shell; main thread only.
//
// Reading: a missing key keeps the field's current value; a spacing or
// nudge is the leading number of its text (text that is no number, and a
// value that is not finite, reads as 0). Writing: spacings and nudges keep
// one decimal ("%.1f"), so 0.25 comes back as 0.2.
#include <QString>

enum GridAbstractUnitsCode : int { GridAbstractInUnits = 0, GridAbstractInPercent = 1 };
enum GridAbsoluteUnitsCode : int { GridAbsoluteInInches = 0, GridAbsoluteInCentimetres = 1, GridAbsoluteInPercent = 2 };
enum NudgeAbsoluteUnitsCode : int { NudgeInInches = 0, NudgeInMillimetres = 1 };

struct DesignerSettings {
    bool ShowRulers = true;
    bool ShowCutMarks = true;
    bool ShowGrid = false;
    bool SnapToGrid = true;
    bool GridAbstractAuto = true;
    int GridAbstractUnits = GridAbstractInUnits;
    float GridAbstractSpacing = 1.0f;
    int GridAbstractSubdivisions = 2;
    bool GridAbsoluteAuto = true;
    int GridAbsoluteUnits = GridAbsoluteInInches;
    float GridAbsoluteSpacing = 1.0f;
    int GridAbsoluteSubdivisions = 4;
    double NudgeAbstractX = 0.1;
    double NudgeAbstractY = 0.1;
    int NudgeAbsoluteUnits = NudgeInInches;
    double NudgeAbsoluteX = 0.1;
    double NudgeAbsoluteY = 0.1;
};

// The process's record.
DesignerSettings& TheDesignerSettings();

void LoadDesignerSettings();
void SaveDesignerSettings();

// The leading number of a text as the C library reads it; 0 for text that
// is no number and for a value that is not finite.
double ReadSettingNumber(const QString& text);
