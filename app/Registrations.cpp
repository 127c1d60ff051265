#include "app/Registrations.h"

#include "base/ui/Busy.h"
#include "base/ui/MessageBoxes.h"
#include "controls/grid/GridCtrl.h"
#include "document/job/WorkstationOptions.h"
#include "document/ui/JobDialogs.h"
#include "templates/Designs.h"
#include "templates/DesignsReport.h"
#include "templates/NewTemplateSizes.h"
#include "templates/ui/TemplateFileDialogWidget.h"

#include <QSettings>

void RegisterWorkstationParts() {
    InstallMessageBoxes();
    InstallBusyState();
    RegisterJobDialogs();
    RegisterTemplateCatalogue();
    RegisterTemplateDialogs();
    RegisterGridCtlClass();
}

namespace {

// The program's profile, section "Settings".
struct ProgramSettings {
    ProgramSettings() { settings.beginGroup(QStringLiteral("Settings")); }
    QSettings settings{QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Brevamont"),
                       QStringLiteral("Quenvar")};
};

} // namespace

void LoadStartupOptions() {
    LoadWorkstationOptions();
    ProgramSettings profile;
    LoadExtraSizes(profile.settings);
    SetDesignsReportPath(profile.settings.value(QStringLiteral("DesignsReportPath")).toString());
    CTemplateDesigns::OnSettingsLoaded();
    CTemplateDesigns::RescanAll(false);
}

void SaveShutdownSettings() {
    ProgramSettings profile;
    SaveExtraSizes(profile.settings);
    profile.settings.setValue(QStringLiteral("DesignsReportPath"), GetDesignsReportPath());
    SaveWorkstationOptions();
    CTemplateDesigns::OnSettingsSaved();
}
