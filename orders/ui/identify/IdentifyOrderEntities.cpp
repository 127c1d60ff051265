/*
 * Runs the identification dialog for one job inside a scope guard. The guard turns the queue view
 * off when it is built, then takes over the document that the engine opens, and the engine is
 * attached before the dialog starts. The dialog is declared after the guard, so it is destroyed
 * first, while the document is still held.
 */
#include "orders/ui/identify/IdentifyOrderEntities.h"

#include "base/errors/ErrorReport.h"
#include "document/TheDocument.h"
#include "orders/engine/Quenvar.h"
#include "orders/ui/identify/OrdersItemsIdentifyDlg.h"
#include "print/PrintWindow.h"

#include <QObject>

#include <memory>

namespace {

// Undoes the command's steps in reverse order, however it ends.
class IdentifyRunGuard {
public:
    explicit IdentifyRunGuard(CQuenvar& engine) : m_engine(engine), m_window(CurrentPrintWindow()) {
        m_window->EnableQueueView(false);
    }
    ~IdentifyRunGuard() {
        // Null when the job was not opened; only the queue view is then left to restore.
        if (document)
            document->Unadvise(&m_engine);
        document.reset();
        m_window->RestoreQueueView();
    }
    IdentifyRunGuard(const IdentifyRunGuard&) = delete;
    IdentifyRunGuard& operator=(const IdentifyRunGuard&) = delete;

    std::shared_ptr<CTheDocument> document;

private:
    CQuenvar& m_engine;
    std::shared_ptr<PrintWindow> m_window;
};

} // namespace

bool RunIdentifyOrderEntities(CQuenvar& engine, int jobId, QWidget* parent) {
    bool ran = false;
    RunReported([&] {
        IdentifyRunGuard guard(engine);
        guard.document = engine.OpenJob(jobId, 0);
        if (!guard.document) {
            ShowMessage(QObject::tr("The job cannot be opened."), ReportIcon::Error);
            return;
        }
        guard.document->Advise(&engine);
        OrdersItemsIdentifyDlg dialog(*guard.document, parent);
        dialog.RunModal();
        ran = true;
    });
    return ran;
}
