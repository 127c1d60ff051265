#include "app/Registrations.h"

#include "document/job/WorkstationOptions.h"
#include "document/ui/JobDialogs.h"
#include "templates/Designs.h"

void RegisterWorkstationParts() {
    RegisterJobDialogs();
    RegisterTemplateCatalogue();
}

void LoadStartupOptions() {
    LoadWorkstationOptions();
}
