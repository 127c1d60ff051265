#include "app/Registrations.h"

#include "base/ui/MessageBoxes.h"
#include "document/job/WorkstationOptions.h"
#include "document/ui/JobDialogs.h"
#include "templates/Designs.h"
#include "templates/ui/TemplateFileDialogWidget.h"

void RegisterWorkstationParts() {
    InstallMessageBoxes();
    RegisterJobDialogs();
    RegisterTemplateCatalogue();
    RegisterTemplateDialogs();
}

void LoadStartupOptions() {
    LoadWorkstationOptions();
}
