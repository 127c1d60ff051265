/*
 * Runs the settings modules through one ordered table of steps, each a pair of load and save
 * functions. LoadAllSettings takes a snapshot of the profile and then loads; SaveAllSettings takes
 * a second snapshot, lets the steps write, and hands both snapshots to the merge. Loading
 * therefore has to come before saving, and the designer's handlers must be registered before
 * loading to take part in it.
 */
#include "app/AllSettings.h"

#include "base/options/Options.h"
#include "base/options/ProfileChanges.h"
#include "base/options/ProfilePaths.h"
#include "base/options/WindowPlacement.h"
#include "imaging/codecs/PictureLimit.h"
#include "orders/engine/QuenvarSettings.h"
#include "print/PrintSettings.h"
#include "render/colour/ColorManagementSettings.h"
#include "render/colour/LutList.h"
#include "templates/Designs.h"
#include "templates/layouts/NewTemplateSizes.h"

#include <QSettings>

namespace {

struct DesignerSettingsHandlers {
    std::function<void()> load;
    std::function<void()> save;
};

// The profile as this copy read it at start-up.
ProfileValues& LoadedProfile() {
    static ProfileValues values;
    return values;
}

// The designer step looks here each time it runs, so handlers registered after the step table was
// built still count.
DesignerSettingsHandlers& Designer() {
    static DesignerSettingsHandlers handlers;
    return handlers;
}

// QSettings can be neither copied nor moved; returning it by value works because it is built
// directly in the caller's variable.
QSettings Profile() {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Brevamont"),
                     QStringLiteral("Quenvar"));
}

} // namespace

std::vector<SettingsStep> DefaultSettingsSteps() {
    return {
            {"window state", LoadWindowState, SaveWindowState},
            {"options",
             [] {
                 GetOptions().Load();
                 // Widened to 64 bits before multiplying: from 2148 megapixels on, the pixel count
                 // no longer fits a signed 32-bit number.
                 pmvImage::setPictureLimit(qint64(GetOptions().PictureLimitMegapixels) * 1'000'000);
             },
             [] { GetOptions().Save(); }},
            {"colour management", ColorManagementSettings::Load, ColorManagementSettings::Save},
            {"print", [] { CPrint::Instance().Load(); }, [] { CPrint::Instance().Save(); }},
            {"index line", LoadIndexLineSettings, SaveIndexLineSettings},
            {"paths", LoadPaths, SavePaths},
            {"extra sizes",
             [] {
                 QSettings profile = Profile();
                 LoadExtraSizes(profile);
             },
             [] {
                 // The destructor of this local object writes pending changes, so the sizes are
                 // stored before the next step runs.
                 QSettings profile = Profile();
                 SaveExtraSizes(profile);
             }},
            {"designer",
             [] {
                 if (Designer().load)
                     Designer().load();
             },
             [] {
                 if (Designer().save)
                     Designer().save();
             }},
            // Loading rescans every catalogue; saving empties them.
            {"template catalogues", [] { CTemplateDesigns::RescanAll(false); }, CTemplateDesigns::OnSettingsSaved},
            {"production engine", LoadQuenvarSettings, SaveQuenvarSettings},
            {"look-up tables", nullptr, ClearAllLutLists},
    };
}

std::vector<SettingsStep>& SettingsSteps() {
    static std::vector<SettingsStep> steps = DefaultSettingsSteps();
    return steps;
}

void SetDesignerSettingsHandlers(std::function<void()> load, std::function<void()> save) {
    Designer() = {std::move(load), std::move(save)};
}

void LoadAllSettings() {
    LoadedProfile() = ReadProfile();
    for (const SettingsStep& step : SettingsSteps())
        if (step.load)
            step.load();
}

void SaveAllSettings() {
    // Another copy or a script may have changed options since start-up:
    // only what this copy changed replaces them.
    const ProfileValues beforeSave = ReadProfile();
    for (const SettingsStep& step : SettingsSteps())
        if (step.save)
            step.save();
    // Has to follow the saves. If an option was 1 at start-up and 2 just before saving, the
    // difference between the snapshots shows that it was changed elsewhere.
    KeepChangesMadeElsewhere(LoadedProfile(), beforeSave);
}
