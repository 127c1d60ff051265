/*
 * Holds one program-wide set of options, filled from the user's INI settings and partly written
 * back. Loading copies the stored values into the shared object and also passes the draft-resize
 * switch to the bitmap routines, so it must run before code relies on either; until then the
 * defaults hold.
 */
#include "document/job/WorkstationOptions.h"

#include "document/images/BitmapRoutines.h"

#include <QSettings>

WorkstationOptions& GetWorkstationOptions() {
    static WorkstationOptions options;
    return options;
}

namespace {

// The program's profile, section "Settings".
struct OptionsProfile {
    // The member is constructed before this body runs, so the group opens on ready settings and
    // applies to each key used through the profile.
    OptionsProfile() { settings.beginGroup(QStringLiteral("Settings")); }
    QSettings settings{QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Brevamont"),
                       QStringLiteral("Quenvar")};
};

// The order views are 0 to 4; any other stored value shows every order.
int ReadOrdersFilter(int stored) {
    constexpr int kLastOrdersFilter = 4;
    // 4 is kept, while 5 or -1 becomes 0.
    return stored >= 0 && stored <= kLastOrdersFilter ? stored : 0;
}

} // namespace

void LoadWorkstationOptions() {
    OptionsProfile profile;
    QSettings& settings = profile.settings;
    WorkstationOptions& options = GetWorkstationOptions();
    options.PrimaryIsFirst = settings.value(QStringLiteral("PrimaryIsFirst"), false).toBool();
    options.MonitorMismatched = settings.value(QStringLiteral("MonitorMismatched"), false).toBool();
    options.FileOnNew = settings.value(QStringLiteral("FileOnNew"), false).toBool();
    options.ResizeDraftOnly = settings.value(QStringLiteral("ResizeDraftOnly"), false).toBool();
    options.UseMetricUnits = settings.value(QStringLiteral("UseMetricUnits"), false).toBool();
    options.SolidARLines = settings.value(QStringLiteral("SolidARLines"), false).toBool();
    options.MatchTableSlide = settings.value(QStringLiteral("MatchTableSlide"), false).toBool();
    options.OrdersFilter = ReadOrdersFilter(settings.value(QStringLiteral("OrdersFilter"), 0).toInt());
    // The bitmap routines keep their own switch.
    SetResizeDraftOnly(options.ResizeDraftOnly);
}

void SaveWorkstationOptions() {
    OptionsProfile profile;
    // Stored as 1 or 0, which toBool reads back as true or false.
    profile.settings.setValue(QStringLiteral("SolidARLines"), GetWorkstationOptions().SolidARLines ? 1 : 0);
}
