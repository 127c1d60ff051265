/*
 * Puts three template commands into the document's command table and runs their dialogs. The
 * report and the multi-layout editor first go through ScannedCatalogue, which may reopen the job
 * and gives null when there is nothing to show; they then return without a word.
 */
#include "app/ToolsMenu.h"

#include "base/CommandTable.h"
#include "base/ui/ModalDialog.h"
#include "document/TheDocument.h"
#include "document/TheDocumentImpl.h"
#include "document/job/shell/FileCommands.h"
#include "templates/Designs.h"
#include "templates/ui/AspectRatiosDialog.h"
#include "templates/ui/DesignMultiLayoutsDialog.h"
#include "templates/ui/DesignsReportDialog.h"

namespace {

// The open job's catalogue, scanned from the job's template folders (the
// job is opened again with template reloading when it was not).
CTemplateDesigns* ScannedCatalogue(CTheDocument& document) {
    if (!document.IsJobOpen())
        return nullptr;
    CTemplateDesigns* designs = CTemplateDesigns::Of(document.GetDesigns());
    // A catalogue already in Standard mode is used as it is; any other mode costs a reopen of the
    // job.
    if (designs && designs->GetFolderMode() != CDesigns::FolderMode::Standard) {
        if (!document.GetBackend()->Jobs().ReopenJob(kDocumentOpenJobBits))
            return nullptr;
        // Asked for again because the pointer from before the reopen may no longer be the job's
        // catalogue.
        designs = CTemplateDesigns::Of(document.GetDesigns());
    }
    return designs;
}

} // namespace

void ShowTemplateReport(CTheDocument& document, QWidget* parent) {
    CTemplateDesigns* designs = ScannedCatalogue(document);
    if (!designs)
        return;
    CDesignsReportDlg dialog(*designs, false, parent);
    RunModalDialog(dialog);
}

void ShowAspectRatios(CTheDocument& document, QWidget* parent) {
    EditAspectRatios(document, parent);
}

void ShowMultiLayouts(CTheDocument& document, QWidget* parent) {
    CTemplateDesigns* designs = ScannedCatalogue(document);
    if (!designs)
        return;
    // The job's first template folder; without one, the folder last opened.
    CDesignMultiLayoutsDlg dialog(designs->Folders().value(0), parent);
    RunModalDialog(dialog);
}

void RegisterToolsCommands(CTheDocument& document, QWidget* parent) {
    CommandTable& commands = document.Commands();
    // Evaluated whenever the state is asked for, so the commands follow the job as it opens and
    // closes. The document is captured by reference and parent as a plain pointer, so both must
    // outlive the use of these entries.
    const auto needsJob = [&document](CommandTable::State& state) { state.enabled = document.IsJobOpen(); };
    commands.Add(
            ID_JOB_TEMPLATE_REPORT, [&document, parent] { ShowTemplateReport(document, parent); }, needsJob);
    commands.Add(
            ID_EDIT_ASPECT_RATIOS, [&document, parent] { ShowAspectRatios(document, parent); }, needsJob);
    commands.Add(
            ID_EDIT_MULTI_LAYOUTS, [&document, parent] { ShowMultiLayouts(document, parent); }, needsJob);
}
