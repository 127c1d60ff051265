/*
 * Reads an image hole's named values and filter into settings, and writes them back with a label
 * built from them. The lists use tabs in the hole and semicolons in the settings, so both
 * directions must swap the separators. The label is derived from the settings and never read back.
 */
#include "designer/objects/HoleSettings.h"

#include "imaging/persistence/Variant.h"

#include <QCoreApplication>

#include <algorithm>

namespace designer {

namespace {

const QString kFill = QStringLiteral("fill");
const QString kItem = QStringLiteral("item");
const QString kPoses = QStringLiteral("poses");
const QString kViews = QStringLiteral("views");
const QString kIndex = QStringLiteral("index");
const QString kNoBackground = QStringLiteral("no-background");
const QString kLabel = QStringLiteral("^label");
const QString kLabelSeparator = QStringLiteral(" \u00B7 ");

QString HoleTr(const char* text) {
    return QCoreApplication::translate("HoleSettings", text);
}

// A list value: stored with tabs, typed with semicolons.
QString ListText(const pmvImage::IImage& hole, const QString& name) {
    const Variant value = hole.namedValue(name);
    // A missing value or one of another type reads as an empty list.
    if (value.vt != VT_BSTR)
        return {};
    return QString(value.bstrVal).replace(QLatin1Char('\t'), QLatin1Char(';'));
}

void WriteText(pmvImage::IImage& hole, const QString& name, const QString& text) {
    if (text.isEmpty())
        hole.removeNamedValue(name);
    else
        hole.setNamedValue(name, Variant::FromBstr(text));
}

} // namespace

HoleSettings ReadHoleSettings(const pmvImage::IImage& hole, const pmvImage::IImageFilterHost& filters,
                              HoleRestriction restriction) {
    HoleSettings s;
    // Only the low 16 bits count, the width the value is written with, so 65535 reads as -1,
    // HoleFillNone.
    s.fill = static_cast<std::int16_t>(pmvImage::variantInt(hole.namedValue(kFill)));
    const ColourTreatment treatment = ReadColourTreatment(filters.filter().get());
    s.treatment = treatment.kind;
    s.hue = treatment.hue;
    s.intensity = treatment.intensity;
    s.contrast = treatment.contrast;
    s.saturation = treatment.saturation;
    // Applied after reading, so a restriction overrides whatever fill the hole has stored.
    if (restriction == HoleDesignOnly)
        s.fill = HoleFillItemDesign;
    else if (restriction == HoleImageOnly)
        s.fill = HoleFillImage;
    const Variant design = hole.namedValue(kItem);
    if (design.vt == VT_BSTR)
        s.design = design.bstrVal;
    s.poses = ListText(hole, kPoses);
    s.views = ListText(hole, kViews);
    s.index = ListText(hole, kIndex);
    s.noBackground = static_cast<std::int16_t>(pmvImage::variantInt(hole.namedValue(kNoBackground))) != 0;
    return s;
}

QString HoleLabel(const HoleSettings& s) {
    QStringList parts;
    // An image fill or none adds no part of its own; the label then starts with the first list
    // that has text.
    switch (s.fill) {
    case HoleFillItemDesign:
        parts << HoleTr("[item]");
        break;
    case HoleFillNamedDesign:
        if (!s.design.isEmpty())
            parts << s.design;
        break;
    case HoleFillFolder:
        parts << HoleTr("[folder]");
        break;
    case HoleFillFamily:
        parts << HoleTr("[family]");
        break;
    default:
        break;
    }
    // Empty texts are skipped so that no separator stands alone: a folder with poses "1;2" and
    // index "3" gives "[folder] · 1;2 · 3".
    for (const QString* typed : {&s.poses, &s.views, &s.index})
        if (!typed->isEmpty())
            parts << *typed;
    return parts.join(kLabelSeparator);
}

void WriteHoleSettings(const HoleSettings& s, pmvImage::IImage& hole, pmvImage::IImageFilterHost& filters) {
    // HoleFillNone and codes above the last fill leave the stored fill, filter and design name as
    // they were.
    if (s.fill >= HoleFillItemDesign && s.fill <= HoleFillFamily) {
        hole.setNamedValue(kFill, Variant::FromI2(static_cast<std::int16_t>(s.fill)));
        // The treatment belongs to an image fill alone; for the other fills a null filter is set,
        // so their treatment settings are not kept.
        filters.setFilter(s.fill == HoleFillImage
                                  ? MakeTreatmentFilter({s.treatment, s.hue, s.intensity, s.contrast, s.saturation})
                                  : nullptr);
        // Under another fill the stored design name stays in the hole, and ReadHoleSettings still
        // returns it.
        if (s.fill == HoleFillNamedDesign)
            WriteText(hole, kItem, s.design);
    }
    // The flag is off when the value is absent, so it is removed rather than written as 0.
    if (s.noBackground)
        hole.setNamedValue(kNoBackground, Variant::FromI2(1));
    else
        hole.removeNamedValue(kNoBackground);
    const std::pair<const QString*, const QString*> lists[] = {
            {&kPoses, &s.poses}, {&kViews, &s.views}, {&kIndex, &s.index}};
    for (const auto& list : lists)
        WriteText(hole, *list.first, QString(*list.second).replace(QLatin1Char(';'), QLatin1Char('\t')));
    // The label takes the lists as typed, with semicolons, not in their stored form.
    WriteText(hole, kLabel, HoleLabel(s));
}

} // namespace designer
