#include "imaging/bitmap/ColorCorrection.h"

#include "imaging/bitmap/Dib.h"
#include "imaging/persistence/Records.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Gamma of a balance or intensity value: -40..40 maps to 0.5..3.0.
float GammaFactor(float v) {
    return v >= 0 ? 1.0f + 2.0f * v / 40.0f : 1.0f - 0.5f * v / -40.0f;
}

float ChannelGamma(std::int32_t own, std::int32_t other1, std::int32_t other2) {
    return GammaFactor(static_cast<float>(own / 2.0 - other1 / 4.0 - other2 / 4.0));
}

// Contrast -20..20 maps to -0.4..0.4.
float ContrastFactor(std::int32_t v) {
    return v >= 0 ? v / 20.0f * 0.4f : v / -20.0f * -0.4f;
}

// Rounds half away from zero and clamps to low..high.
std::int32_t RoundedSetting(float value, int low, int high) {
    if (std::isnan(value))
        return 0;
    const float rounded = value > 0 ? value + 0.5f : value - 0.5f;
    // Clamped before the cast: a huge factor must not overflow it.
    return static_cast<std::int32_t>(std::clamp(rounded, static_cast<float>(low), static_cast<float>(high + 1) - 0.5f));
}

constexpr int kBalanceLimit = 40;
constexpr int kContrastLimit = 20;
constexpr int kSaturationLow = -20;
constexpr int kSaturationHigh = 40;

} // namespace

void BuildToneCurve(const ToneCurveParams& p, std::uint8_t* curve) {
    const float gamma = p.Gamma == 0.0f ? 1.0f : p.Gamma;
    const float exponent = 1.0f / gamma;
    for (int i = 0; i < 256; ++i) {
        int out;
        if (i < p.InputLow) {
            out = p.OutputLow + p.Offset;
        } else if (i > p.InputHigh) {
            out = p.OutputHigh + p.Offset;
        } else {
            // The rounding steps mix single and double precision on purpose:
            // stored curves must come out the same level for level.
            const float ratio = static_cast<float>(i - p.InputLow) / static_cast<float>(p.InputHigh - p.InputLow);
            const double power = std::pow(static_cast<double>(ratio), static_cast<double>(exponent));
            const float scaled = static_cast<float>(power) * static_cast<float>(p.OutputHigh - p.OutputLow);
            out = p.OutputLow + static_cast<int>(std::trunc(static_cast<double>(scaled) + 0.5)) + p.Offset;
        }
        curve[i] = static_cast<std::uint8_t>(std::clamp(out, 0, 255));
    }
}

void BuildMasterCurve(float densityGamma, float contrast, std::uint8_t* curve) {
    ToneCurveParams master;
    master.Gamma = densityGamma;
    const int t = static_cast<int>(255.0f * contrast) / 2;
    if (contrast > 0 && contrast <= 1) { // more contrast: clip both ends of the input
        master.InputLow = t;
        master.InputHigh = 255 - t;
    } else if (contrast < 0 && contrast >= -1) { // less contrast: narrow the output
        master.OutputLow = -t;
        master.OutputHigh = 255 + t;
    }
    BuildToneCurve(master, curve);
}

bool ColorCorrection::IsNeutral() const {
    return Red == 0 && Green == 0 && Blue == 0 && Intensity == 0 && Contrast == 0 && Saturation == 0;
}

bool operator==(const ColorCorrection& a, const ColorCorrection& b) {
    return a.Red == b.Red && a.Green == b.Green && a.Blue == b.Blue && a.Intensity == b.Intensity &&
           a.Contrast == b.Contrast && a.Saturation == b.Saturation;
}

float ColorCorrection::GetLastFactor() const {
    return Saturation >= 0 ? Saturation / 40.0f * 0.8f : Saturation / -20.0f * -0.4f;
}

ColorCorrectionFactors ColorCorrection::GetFactors() const {
    ColorCorrectionFactors f;
    f.GammaRed = ChannelGamma(Red, Green, Blue);
    f.GammaGreen = ChannelGamma(Green, Red, Blue);
    f.GammaBlue = ChannelGamma(Blue, Red, Green);
    f.GammaDensity = GammaFactor(static_cast<float>(Intensity));
    f.Contrast = ContrastFactor(Contrast);
    f.Saturation = GetLastFactor();
    return f;
}

void ColorCorrection::SetFromFactors(float densityGamma, float contrast, float saturation) {
    const float density = densityGamma >= 1 ? 20.0f * (densityGamma - 1.0f) : -80.0f * (1.0f - densityGamma);
    Red = Green = Blue = 0;
    Intensity = RoundedSetting(density, -kBalanceLimit, kBalanceLimit);
    Contrast = RoundedSetting(50.0f * contrast, -kContrastLimit, kContrastLimit);
    Saturation = RoundedSetting(50.0f * saturation, kSaturationLow, kSaturationHigh);
}

Variant ColorCorrection::BuildCurves() const {
    std::uint8_t curves[4][256];

    ToneCurveParams channel;
    channel.Gamma = ChannelGamma(Red, Green, Blue);
    BuildToneCurve(channel, curves[1]);
    channel.Gamma = ChannelGamma(Green, Red, Blue);
    BuildToneCurve(channel, curves[2]);
    channel.Gamma = ChannelGamma(Blue, Red, Green);
    BuildToneCurve(channel, curves[3]);

    BuildMasterCurve(GammaFactor(static_cast<float>(Intensity)), ContrastFactor(Contrast), curves[0]);

    const SAFEARRAYBOUND bounds[2] = {{256, 0}, {4, 0}};
    std::shared_ptr<SafeArray> array = SafeArrayCreate(VT_UI1, 2, bounds);
    if (!array)
        throw std::bad_alloc();
    if (FAILED(SafeArrayLock(array.get())))
        return Variant();
    for (std::int32_t k = 0; k < 4; ++k) {
        const std::int32_t index[2] = {0, k};
        void* at = nullptr;
        if (FAILED(SafeArrayPtrOfIndex(array.get(), index, &at))) {
            SafeArrayUnlock(array.get());
            return Variant();
        }
        std::memcpy(at, curves[k], 256);
    }
    SafeArrayUnlock(array.get());
    return Variant::FromArray(std::move(array));
}

bool ApplyLut(const Variant& curves, pmvImage::Object* object) {
    SafeArray* array = curves.Array();
    if (!array)
        return true;
    auto* target = pmvImage::query<pmvImage::Dib>(object);
    if (!target)
        return false;

    const auto& bounds = array->Bounds();
    if (array->ElementType() != VT_UI1 || bounds.size() != 2 || bounds[0].cElements != 256 || bounds[1].cElements != 4)
        pmvImage::fail(E_INVALIDARG, QStringLiteral("ApplyLut"),
                       QStringLiteral("The curves are not a 256 x 4 byte array."));
    pmvImage::LutValues values;
    std::memcpy(values.curves, array->Data(), sizeof values.curves);
    target->applyLut(values);
    return true;
}
