#include "base/SharpenSettings.h"

#include "base/ProfileSection.h"

namespace {

constexpr short kDefaultKernel = 3;
constexpr short kDefaultStrength = 50;

QString SharpenSection(const QString& section) {
    return section + QStringLiteral("\\Sharpen");
}

} // namespace

void LoadSharpenSettings(const QString& section, SharpenSettings& values) {
    const ProfileSection profile(SharpenSection(section));
    values.On = profile.Bool(QStringLiteral("On"), false);
    const int kernel = profile.Int(QStringLiteral("Kernel"), kDefaultKernel);
    values.Kernel = kernel == 3 || kernel == 5 || kernel == 7 ? static_cast<short>(kernel) : kDefaultKernel;
    values.Strength = static_cast<short>(profile.Int(QStringLiteral("Strength"), kDefaultStrength));
}

void SaveSharpenSettings(const QString& section, const SharpenSettings& values) {
    ProfileSection profile(SharpenSection(section));
    profile.SetBool(QStringLiteral("On"), values.On);
    profile.SetInt(QStringLiteral("Kernel"), values.Kernel);
    profile.SetInt(QStringLiteral("Strength"), values.Strength);
}
