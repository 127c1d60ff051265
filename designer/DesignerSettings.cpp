/*
 * Moves one process-wide settings record between memory and a profile section. Loading overwrites
 * the record field by field, and saving writes the same keys back. The grid units use a different
 * numbering in the profile than in memory, so the translations in the two functions must change
 * together. Spacings and nudges travel as text with a decimal point, which keeps the profile
 * independent of the user's locale.
 */
#include "designer/DesignerSettings.h"

#include "base/options/ProfileSection.h"
#include "base/TextUtils.h"

#include <cmath>
#include <locale>
#include <sstream>

namespace {

const QString kSection = QStringLiteral("Designer Settings");

// "%.1f" in the C locale, whatever the process's locale.
QString OneDecimal(double value) {
    // The classic locale is set on this stream alone, so a process locale with a decimal comma
    // cannot turn 0.5 into "0,5".
    std::ostringstream out;
    out.imbue(std::locale::classic());
    // With fixed notation the precision counts decimals. Without it, it would count significant
    // digits, and 12.34 would come out as "1e+01" instead of "12.3".
    out.setf(std::ios::fixed);
    out.precision(1);
    out << value;
    return QString::fromStdString(out.str());
}

double ReadNumber(const ProfileSection& profile, const char* key, const char* fallback) {
    // The fallback text goes through the same parser as a stored one.
    return ReadSettingNumber(profile.Text(QLatin1String(key), QLatin1String(fallback)));
}

} // namespace

double ReadSettingNumber(const QString& text) {
    const double value = LeadingDoubleC(text);
    // "nan" and "inf" are numbers to strtod; no grid or nudge can use them.
    return std::isfinite(value) ? value : 0;
}

DesignerSettings& TheDesignerSettings() {
    // Built with the struct's defaults on first use. Callers get a mutable reference, so a change
    // is visible at once but reaches the profile only through SaveDesignerSettings.
    static DesignerSettings settings;
    return settings;
}

void LoadDesignerSettings() {
    const ProfileSection profile(kSection);
    DesignerSettings& s = TheDesignerSettings();
    s.ShowRulers = profile.Bool(QStringLiteral("ShowRulers"), s.ShowRulers);
    s.ShowCutMarks = profile.Bool(QStringLiteral("ShowCutMarks"), s.ShowCutMarks);
    s.ShowGrid = profile.Bool(QStringLiteral("ShowGrid"), s.ShowGrid);
    s.SnapToGrid = profile.Bool(QStringLiteral("SnapToGrid"), s.SnapToGrid);
    s.GridAbstractAuto = profile.Bool(QStringLiteral("GridAbstractAuto"), s.GridAbstractAuto);
    // The profile holds 1 for units, while the enum value is 0; any other stored number reads as
    // percent.
    s.GridAbstractUnits =
            profile.Int(QStringLiteral("GridAbstractUnits"), 1) == 1 ? GridAbstractInUnits : GridAbstractInPercent;
    // The fallback texts for spacings and nudges equal the record's initial values, so a first
    // load without these keys leaves them unchanged.
    s.GridAbstractSpacing = float(ReadNumber(profile, "GridAbstractSpacing", "1"));
    s.GridAbstractSubdivisions = profile.Int(QStringLiteral("GridAbstractSubdivisions"), s.GridAbstractSubdivisions);
    s.GridAbsoluteAuto = profile.Bool(QStringLiteral("GridAbsoluteAuto"), s.GridAbsoluteAuto);
    // Stored codes are one above the enum: 2 becomes centimetres (1) and 3 becomes percent (2).
    // The default branch takes 1 and unknown numbers, so 7 reads as inches.
    switch (profile.Int(QStringLiteral("GridAbsoluteUnits"), 1)) {
    case 2:
        s.GridAbsoluteUnits = GridAbsoluteInCentimetres;
        break;
    case 3:
        s.GridAbsoluteUnits = GridAbsoluteInPercent;
        break;
    default:
        s.GridAbsoluteUnits = GridAbsoluteInInches;
        break;
    }
    s.GridAbsoluteSpacing = float(ReadNumber(profile, "GridAbsoluteSpacing", "1"));
    s.GridAbsoluteSubdivisions = profile.Int(QStringLiteral("GridAbsoluteSubdivisions"), s.GridAbsoluteSubdivisions);
    s.NudgeAbstractX = ReadNumber(profile, "NudgeAbstractX", "0.1");
    s.NudgeAbstractY = ReadNumber(profile, "NudgeAbstractY", "0.1");
    // Nudge units are stored with the enum's own numbering, with no shift; any number but 0 means
    // millimetres.
    s.NudgeAbsoluteUnits =
            profile.Int(QStringLiteral("NudgeAbsoluteUnits"), NudgeInInches) != 0 ? NudgeInMillimetres : NudgeInInches;
    s.NudgeAbsoluteX = ReadNumber(profile, "NudgeAbsoluteX", "0.1");
    s.NudgeAbsoluteY = ReadNumber(profile, "NudgeAbsoluteY", "0.1");
}

void SaveDesignerSettings() {
    ProfileSection profile(kSection);
    const DesignerSettings& s = TheDesignerSettings();
    profile.SetBool(QStringLiteral("ShowRulers"), s.ShowRulers);
    profile.SetBool(QStringLiteral("ShowCutMarks"), s.ShowCutMarks);
    profile.SetBool(QStringLiteral("ShowGrid"), s.ShowGrid);
    profile.SetBool(QStringLiteral("SnapToGrid"), s.SnapToGrid);
    profile.SetBool(QStringLiteral("GridAbstractAuto"), s.GridAbstractAuto);
    // Reverses the mapping used on load: 0 in memory is written as 1, and 1 as 2.
    const int abstractUnits = s.GridAbstractUnits == GridAbstractInUnits     ? 1
                              : s.GridAbstractUnits == GridAbstractInPercent ? 2
                                                                             : 0;
    profile.SetInt(QStringLiteral("GridAbstractUnits"), abstractUnits);
    profile.SetText(QStringLiteral("GridAbstractSpacing"), OneDecimal(s.GridAbstractSpacing));
    profile.SetInt(QStringLiteral("GridAbstractSubdivisions"), s.GridAbstractSubdivisions);
    profile.SetBool(QStringLiteral("GridAbsoluteAuto"), s.GridAbsoluteAuto);
    // Checked before the shift by one, so that a field outside the enum is written as 0, which
    // loads as inches, and not as a meaningless code.
    const bool knownAbsolute =
            s.GridAbsoluteUnits >= GridAbsoluteInInches && s.GridAbsoluteUnits <= GridAbsoluteInPercent;
    profile.SetInt(QStringLiteral("GridAbsoluteUnits"), knownAbsolute ? s.GridAbsoluteUnits + 1 : 0);
    profile.SetText(QStringLiteral("GridAbsoluteSpacing"), OneDecimal(s.GridAbsoluteSpacing));
    profile.SetInt(QStringLiteral("GridAbsoluteSubdivisions"), s.GridAbsoluteSubdivisions);
    profile.SetText(QStringLiteral("NudgeAbstractX"), OneDecimal(s.NudgeAbstractX));
    profile.SetText(QStringLiteral("NudgeAbstractY"), OneDecimal(s.NudgeAbstractY));
    profile.SetInt(QStringLiteral("NudgeAbsoluteUnits"), s.NudgeAbsoluteUnits != 0 ? 1 : 0);
    profile.SetText(QStringLiteral("NudgeAbsoluteX"), OneDecimal(s.NudgeAbsoluteX));
    profile.SetText(QStringLiteral("NudgeAbsoluteY"), OneDecimal(s.NudgeAbsoluteY));
    profile.Flush();
}
