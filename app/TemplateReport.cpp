/*
 * Finds the single job behind the selected orders and items, opens it and shows its template
 * catalogue in a modal dialog. The selection is reduced to a set of job ids, with the lookups
 * passed in as functions, so that part works without an engine. Anything but exactly one id ends
 * in a message.
 */
#include "app/TemplateReport.h"

#include "base/errors/ErrorReport.h"
#include "base/ui/ModalDialog.h"
#include "document/TheDocument.h"
#include "orders/engine/Quenvar.h"
#include "templates/Designs.h"
#include "templates/ui/DesignsReportDialog.h"

#include <QCoreApplication>

#include <stdexcept>

namespace {

// The open flags of a job opened for its templates.
constexpr int kOpenForTemplates = 8;

// Only std::out_of_range skips a key; another exception from jobOf reaches the caller with the ids
// added so far left in the set.
void AddJobIds(std::set<int>& ids, const QStringList& keys, const std::function<int(const QString&)>& jobOf) {
    for (const QString& key : keys) {
        try {
            ids.insert(jobOf(key));
        } catch (const std::out_of_range&) {
            // Refreshed away since it was selected.
        }
    }
}

} // namespace

std::set<int> SelectedJobIds(const QStringList& orderKeys, const QStringList& itemKeys,
                             const std::function<int(const QString&)>& orderJob,
                             const std::function<int(const QString&)>& itemJob) {
    std::set<int> ids;
    AddJobIds(ids, orderKeys, orderJob);
    AddJobIds(ids, itemKeys, itemJob);
    return ids;
}

void RunTemplateReport(CQuenvar& engine, QWidget* parent) {
    QStringList orders;
    for (const QString& key : engine.SelectedOrderKeys())
        orders << key;
    const std::set<int> jobs = SelectedJobIds(
            orders, engine.SelectedItemKeys(), [&engine](const QString& key) { return engine.GetOrderJobId(key); },
            [&engine](const QString& key) { return engine.GetItemJobId(key); });
    // The set drops duplicates: two orders and an item of job 12 give {12} and pass, while jobs 12
    // and 15 give two ids. An empty selection, or one whose keys are all gone, gives none and gets
    // the same message.
    if (jobs.size() != 1) {
        ShowMessage(QCoreApplication::translate("TemplateReport", "Select one or more items for the same job."),
                    ReportIcon::Information);
        return;
    }
    // This shared pointer has to live until the dialog closes, because the catalogue is reached
    // through the job.
    const std::shared_ptr<CTheDocument> job = engine.OpenJob(*jobs.begin(), kOpenForTemplates);
    CTemplateDesigns* designs = job ? CTemplateDesigns::Of(job->GetDesigns()) : nullptr;
    if (!designs)
        return;
    CDesignsReportDlg dialog(*designs, false, parent);
    RunModalDialog(dialog);
}
