#pragma once
// The program-wide colour-management settings: whether colour management
// is on (the document's switch, ColorManagementSwitch.h, read and written
// here, never copied), whether the screen shows images as the current print
// output will render them (soft proofing), and the rendering intent. Render
// devices on any thread read them; each is one atomic value.
//
// Profile section "Color Management": "Enabled" and "SoftProofing" 0 or 1
// (a missing key keeps the value in memory); "Intent" the position in the
// dialog's intent list, not the ICC number (see RenderingIntent).

// ICC rendering intents.
enum RenderingIntent : int {
    kIntentPerceptual = 0,
    kIntentRelativeColorimetric = 1,
    kIntentSaturation = 2,
    kIntentAbsoluteColorimetric = 3,
};

namespace ColorManagementSettings {

bool Enabled();
void SetEnabled(bool enabled);
bool SoftProofing();
void SetSoftProofing(bool on);
// An ICC intent, 0 to 3.
int Intent();
// Any value outside 0 to 3 is kept as perceptual.
void SetIntent(int intent);

// The stored list position of an intent (-1 for a value that is none), and
// the intent of a stored position (perceptual for any but 1, 2 and 3).
int StoredIntent(int intent);
int IntentFromStored(int position);

// Read at start-up after the options and before the print settings;
// written at exit in the same order.
void Load();
void Save();

} // namespace ColorManagementSettings
