#include "designer/objects/HoleSettings.h"

#include "imaging/bitmap/ColorCorrection.h"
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

QString tr(const char* text) {
    return QCoreApplication::translate("HoleSettings", text);
}

// A list value: stored with tabs, typed with semicolons.
QString ListText(const pmvImage::IImage& hole, const QString& name) {
    const Variant value = hole.namedValue(name);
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

void ReadFilter(const pmvImage::Filter& filter, HoleSettings& s) {
    ColorCorrection correction;
    if (dynamic_cast<const pmvImage::BlackWhiteFilter*>(&filter)) {
        s.treatment = HoleTreatment::BlackWhite;
        correction.SetFromFactors(float(filter.property(pmvImage::BlackWhiteDensity)),
                                  float(filter.property(pmvImage::BlackWhiteContrast)), 0);
    } else if (dynamic_cast<const pmvImage::SepiaFilter*>(&filter)) {
        s.treatment = HoleTreatment::Sepia;
        s.hue = static_cast<int>(filter.property(pmvImage::SepiaHue));
        correction.SetFromFactors(float(filter.property(pmvImage::SepiaDensity)),
                                  float(filter.property(pmvImage::SepiaContrast)), 0);
    } else if (dynamic_cast<const pmvImage::CrossProcessFilter*>(&filter)) {
        s.treatment = HoleTreatment::CrossProcess;
        correction.SetFromFactors(float(filter.property(pmvImage::CrossProcessDensity)),
                                  float(filter.property(pmvImage::CrossProcessContrast)),
                                  float(filter.property(pmvImage::CrossProcessSaturation)));
        s.saturation = correction.Saturation;
    } else {
        return;
    }
    s.intensity = correction.Intensity;
    s.contrast = correction.Contrast;
}

std::shared_ptr<pmvImage::Filter> MakeFilter(const HoleSettings& s) {
    ColorCorrection correction;
    correction.Intensity = std::clamp(s.intensity, -40, 40);
    correction.Contrast = std::clamp(s.contrast, -20, 20);
    correction.Saturation = std::clamp(s.saturation, -20, 40);
    const ColorCorrectionFactors f = correction.GetFactors();
    switch (s.treatment) {
    case HoleTreatment::BlackWhite: {
        auto filter = pmvImage::BlackWhiteFilter::make();
        filter->setProperty(pmvImage::BlackWhiteDensity, f.GammaDensity);
        filter->setProperty(pmvImage::BlackWhiteContrast, f.Contrast);
        return filter;
    }
    case HoleTreatment::Sepia: {
        auto filter = pmvImage::SepiaFilter::make();
        filter->setProperty(pmvImage::SepiaHue, static_cast<std::int16_t>(s.hue));
        filter->setProperty(pmvImage::SepiaDensity, f.GammaDensity);
        filter->setProperty(pmvImage::SepiaContrast, f.Contrast);
        return filter;
    }
    case HoleTreatment::CrossProcess: {
        auto filter = pmvImage::CrossProcessFilter::make();
        filter->setProperty(pmvImage::CrossProcessSaturation, f.Saturation);
        filter->setProperty(pmvImage::CrossProcessContrast, f.Contrast);
        filter->setProperty(pmvImage::CrossProcessDensity, f.GammaDensity);
        return filter;
    }
    case HoleTreatment::None:
        break;
    }
    return nullptr;
}

} // namespace

HoleSettings ReadHoleSettings(const pmvImage::IImage& hole, const pmvImage::IImageFilterHost& filters,
                              HoleRestriction restriction) {
    HoleSettings s;
    s.fill = static_cast<std::int16_t>(pmvImage::variantInt(hole.namedValue(kFill)));
    if (filters.filter())
        ReadFilter(*filters.filter(), s);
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
    switch (s.fill) {
    case HoleFillItemDesign:
        parts << tr("[item]");
        break;
    case HoleFillNamedDesign:
        if (!s.design.isEmpty())
            parts << s.design;
        break;
    case HoleFillFolder:
        parts << tr("[folder]");
        break;
    case HoleFillFamily:
        parts << tr("[family]");
        break;
    default:
        break;
    }
    for (const QString* typed : {&s.poses, &s.views, &s.index})
        if (!typed->isEmpty())
            parts << *typed;
    return parts.join(kLabelSeparator);
}

void WriteHoleSettings(const HoleSettings& s, pmvImage::IImage& hole, pmvImage::IImageFilterHost& filters) {
    if (s.fill >= HoleFillItemDesign && s.fill <= HoleFillFamily) {
        hole.setNamedValue(kFill, Variant::FromI2(static_cast<std::int16_t>(s.fill)));
        filters.setFilter(s.fill == HoleFillImage ? MakeFilter(s) : nullptr);
        if (s.fill == HoleFillNamedDesign)
            WriteText(hole, kItem, s.design);
    }
    if (s.noBackground)
        hole.setNamedValue(kNoBackground, Variant::FromI2(1));
    else
        hole.removeNamedValue(kNoBackground);
    const std::pair<const QString*, const QString*> lists[] = {
            {&kPoses, &s.poses}, {&kViews, &s.views}, {&kIndex, &s.index}};
    for (const auto& list : lists)
        WriteText(hole, *list.first, QString(*list.second).replace(QLatin1Char(';'), QLatin1Char('\t')));
    WriteText(hole, kLabel, HoleLabel(s));
}

} // namespace designer
