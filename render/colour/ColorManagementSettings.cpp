/*
 * Holds the soft-proofing flag and the rendering intent in two atomics and passes the on/off
 * switch through to the document's setting, so the three can be read and set one at a time but not
 * as one consistent set. Load and Save move them between memory and the profile section. The
 * intent is an ICC number in memory and a list position in the profile, and StoredIntent and
 * IntentFromStored convert between the two.
 */
#include "render/colour/ColorManagementSettings.h"

#include "document/job/shell/ColorManagementSwitch.h"
#include "render/colour/ProgramProfile.h"

#include <atomic>

namespace ColorManagementSettings {

namespace {

const QString kColorManagementSection = QStringLiteral("Color Management");
const QString kEnabledKey = QStringLiteral("Enabled");
const QString kSoftProofingKey = QStringLiteral("SoftProofing");
const QString kIntentKey = QStringLiteral("Intent");

// The intents in the order of the dialog's list ("Perceptual (recommended)",
// "Saturation", "Relative Colorimetric", "Absolute Colorimetric").
constexpr int kIntentByPosition[] = {kIntentPerceptual, kIntentSaturation, kIntentRelativeColorimetric,
                                     kIntentAbsoluteColorimetric};

std::atomic<bool> g_softProofing{false};
std::atomic<int> g_intent{kIntentPerceptual};

bool validIntent(int intent) {
    return intent >= kIntentPerceptual && intent <= kIntentAbsoluteColorimetric;
}

} // namespace

bool Enabled() {
    return IsColorManagementEnabled();
}

void SetEnabled(bool enabled) {
    SetColorManagementEnabled(enabled);
}

bool SoftProofing() {
    return g_softProofing.load();
}

void SetSoftProofing(bool on) {
    g_softProofing.store(on);
}

int Intent() {
    return g_intent.load();
}

void SetIntent(int intent) {
    g_intent.store(validIntent(intent) ? intent : kIntentPerceptual);
}

// The two orders differ in the middle: ICC 1 (relative colorimetric) is stored as position 2, and
// ICC 2 (saturation) as position 1.
int StoredIntent(int intent) {
    for (int position = 0; position < 4; ++position)
        if (kIntentByPosition[position] == intent)
            return position;
    return -1;
}

// The range test also guards the table index. Position 0 needs no case of its own because it is
// perceptual, like the fallback.
int IntentFromStored(int position) {
    return position >= 1 && position <= 3 ? kIntentByPosition[position] : kIntentPerceptual;
}

void Load() {
    ProgramProfile profile(kColorManagementSection);
    QSettings& settings = profile.settings();
    SetEnabled(settings.value(kEnabledKey, Enabled() ? 1 : 0).toInt() != 0);
    SetSoftProofing(settings.value(kSoftProofingKey, SoftProofing() ? 1 : 0).toInt() != 0);
    // Unlike the two switches, a missing key does not keep the intent in memory: it reads as -1,
    // which becomes perceptual.
    SetIntent(IntentFromStored(settings.value(kIntentKey, -1).toInt()));
}

void Save() {
    ProgramProfile profile(kColorManagementSection);
    QSettings& settings = profile.settings();
    settings.setValue(kEnabledKey, Enabled() ? 1 : 0);
    settings.setValue(kSoftProofingKey, SoftProofing() ? 1 : 0);
    settings.setValue(kIntentKey, StoredIntent(Intent()));
}

} // namespace ColorManagementSettings
