#include "app/Registrations.h"

#include "app/AllSettings.h"
#include "app/ScreenFactories.h"
#include "base/QMfcThread.h"
#include "app/ui/DatabaseDialogs.h"
#include "app/ui/OptionsSheet.h"
#include "base/options/Options.h"
#include "base/ui/Busy.h"
#include "base/sql/MySql.h"
#include "base/ui/MessageBoxes.h"
#include "controls/grid/GridCtrl.h"
#include "designer/DesignerSettings.h"
#include "designer/ui/DesignFrame.h"
#include "designer/ui/dialogs/DesignDialogRunners.h"
#include "controls/lists/MenuList.h"
#include "controls/lists/PickList.h"
#include "delivery/DigitalDeliveryQueueModel.h"
#include "delivery/ui/QuenvarDigitalDeliveryFrame.h"
#include "document/ui/EditWaitDialog.h"
#include "document/ui/JobDialogs.h"
#include "orders/ui/RefreshErrorDialog.h"
#include "orders/ui/statistics/QueueStatisticsDlg.h"
#include "pages/GroupPage.h"
#include "pages/composite/CompositePage.h"
#include "print/PrintPageCache.h"
#include "print/PrintSettings.h"
#include "print/backends/PrintToBitmap.h"
#include "print/backends/PrintToPdf.h"
#include "print/ui/PrintDialogs.h"
#include "print/ui/PrintSetupDlg.h"
#include "print/plugins/PrintToBmpDump.h"
#include "print/backends/PrintToScript.h"
#include "print/ui/ScrCutterSetupDialog.h"
#include "print/ui/SystemPrinters.h"
#include "render/colour/ColorManagementSettings.h"
#include "render/colour/LutList.h"
#include "render/PrintOutput.h"
#include "templates/Designs.h"
#include "templates/layouts/NewTemplateSizes.h"
#include "templates/ui/TemplateFileDialogWidget.h"

#include <QSettings>

void RegisterWorkstationParts() {
    InstallMessageBoxes();
    InstallBusyState();
    RegisterJobDialogs();
    RegisterDatabaseDialogs();
    RegisterEditWaitDialog();
    RegisterTemplateCatalogue();
    RegisterTemplateDialogs();
    RegisterGridCtlClass();
    RegisterPickListClass();
    RegisterMenuListClass();
    RegisterOptionsSheet();
    RegisterRefreshErrorDialog();
    InstallQueueStatisticsDialog();
    // The function itself is handed over, not called, so no rescan takes place at this point.
    SetDefaultTemplateFoldersChangedHandler(&CTemplateDesigns::RescanAllStandard);
    SetPrintOutput(CPrint::Shared());
    InstallSystemPrinterLookup();
    InstallPrintDialogs();
    RegisterBitmapPrintTo();
    RegisterPdfPrintTo();
    RegisterPrintJobFileOutput();
    RegisterBmpDumpPrintTo();
    InstallPrintSetupDialog();
    RegisterScrCutterSetup();
    RegisterGroupPageMaker();
    RegisterCompositePageMaker();
    SetDesignerSettingsHandlers(LoadDesignerSettings, SaveDesignerSettings);
    // The frame is made when the factory is called, not during registration. Each call gives a new
    // frame, and registering again merely replaces the function in this slot.
    TheScreenFactories().designer = [](CTheDocument& document) { return new CDesignFrame(&document); };
    InstallDesignDialogs();
    // Worker threads talk to the database through connections of their own.
    QMfcThread::RegisterThreadSetup(sql::InitThread, sql::EndThread);
    // This screen needs only the queue model, so the document and the engine go unused. The
    // address taken is that of the caller's own model, not of a copy, so the model has to stay
    // alive for as long as the frame uses it.
    TheScreenFactories().delivery = [](CTheDocument&, CQuenvar&, DigitalDeliveryQueueModel& queue) {
        return new QuenvarDigitalDeliveryFrame(&queue);
    };
}
