// The Orders screen's commands and their update rules.
#include "base/ProgramEvents.h"
#include "base/errors/ErrorReport.h"
#include "base/errors/OperatorQuestion.h"
#include "document/TheDocument.h"
#include "orders/engine/Quenvar.h"
#include "orders/ui/screen/QuenvarFrame.h"
#include "orders/ui/screen/QuenvarQueueView.h"
#include "orders/ui/screen/OrdersScreenCommands.h"
#include "orders/ui/tools/OrdersExportCommand.h"
#include "orders/ui/tools/QuenvarSortDlg.h"
#include "orders/ui/tools/QuenvarToolsDlg.h"
#include "pages/Page.h"

#include <QScrollArea>
#include <QCoreApplication>
#include <QDockWidget>

#include <memory>

namespace {

// Looks the text up under the frame's class name; a text without a translation comes back
// unchanged.
QString FrameTr(const char* text) {
    return QCoreApplication::translate("CQuenvarFrame", text);
}

// Gathers the image ids of the pages of an item's packages, images and
// retouching products, each page prepared and drawn once per version so
// that its holders are filled.
class EditImagesCollector : public PrintPackageStream {
public:
    EditImagesCollector(CQuenvar& engine, ObjectIdSet& keys) : m_engine(engine), m_keys(keys) {}

    bool Component(int productType, const QString& componentKey, int, bool, int) override {
        if (productType != ProductTypeTemplatePackage && productType != ProductTypeImage &&
            productType != ProductTypeRetouching)
            return true;
        const std::shared_ptr<CPage> page = m_engine.GetComponentPage(componentKey);
        page->PrepareAll();
        if (page->IsMultiVersion()) {
            // The returned images are not used: the calls are made for what drawing leaves in the
            // page. Skipping a version would lose the images that only this version shows.
            for (int version = 0; version < page->GetVersionCount(); ++version) {
                page->SelectVersion(version);
                page->GetImage(0);
            }
        } else {
            page->GetImage(0);
        }
        // Read after the drawing, when the holders are filled. Inserting into a set merges an
        // image that several pages or items share, so the editor gets its id once.
        const ImageKeySet keys = page->GetObjects();
        m_keys.insert(keys.begin(), keys.end());
        return true;
    }

private:
    CQuenvar& m_engine;
    ObjectIdSet& m_keys;
};

} // namespace

// Enters a handler and an update rule for each command and notes the id in m_covered, from which
// the destructor takes the entries out again. That matters because the handlers and rules hold a
// pointer to the frame. CreateBars must have run before: the rules reach m_toolsScroll through
// ToolsBar.
void CQuenvarFrame::AddCommands() {
    CommandTable& commands = m_document.Commands();
    const auto cover = [&](int id, CommandTable::Handler handler, CommandTable::UpdateRule update) {
        commands.Cover(id, std::move(handler), std::move(update));
        m_covered << id;
    };
    // For the commands that read the selected orders alone; selected items would give their
    // handlers nothing to do.
    const auto withOrders = [this](CommandTable::State& state) {
        state.enabled = !m_engine.SelectedOrderKeys().empty();
    };
    // For the commands that go through AffectedOrders, where a selected item stands for its order,
    // so either kind of selection is enough.
    const auto withSelection = [this](CommandTable::State& state) {
        state.enabled = !m_engine.SelectedOrderKeys().empty() || !m_engine.SelectedItemKeys().isEmpty();
    };
    cover(ID_ORDERS_REFRESH, [this] { OnRefresh(); }, {});
    cover(ID_ORDERS_SORT, [this] { OnSort(); }, {});
    cover(
            ID_ORDERS_EXPORT, [this] { OnExport(); },
            [this](CommandTable::State& state) { state.enabled = !m_engine.IsEmpty(); });
    // The job commands are the tools bar's "Specific" and "All".
    cover(
            ID_ORDERS_OPEN_JOB, [this] { OnSpecificJob(); },
            [this](CommandTable::State& state) { state.enabled = ToolsBar() != nullptr; });
    cover(
            ID_ORDERS_CLOSE_JOB, [this] { OnAllJobs(); },
            [this](CommandTable::State& state) {
                // A job filter of 0 means that no single job is chosen, so there is none to close.
                state.enabled = ToolsBar() != nullptr && m_engine.GetJobFilter() != 0;
            });
    cover(
            ID_ORDERS_EDIT_IMAGE, [this] { OnEditImage(); },
            [this](CommandTable::State& state) { state.enabled = !m_engine.SelectedItemKeys().isEmpty(); });
    cover(
            ID_ORDERS_RETOUCHING_COMPLETED, [this] { OnRetouchingCompleted(); }, withOrders);
    cover(
            ID_ORDERS_NOTES_READ, [this] { OnNotesRead(); }, withOrders);
    cover(
            ID_ORDERS_REMOVE, [this] { OnRemoveOrders(); }, withSelection);
    cover(
            ID_ORDERS_RESEND_DIGITAL, [this] { OnResendDigital(); }, withSelection);
    cover(
            ID_ORDERS_IDENTIFY, [this] { OnIdentify(); },
            [this](CommandTable::State& state) { state.enabled = m_engine.GetJobFilter() != 0; });
    commands.UpdateActions();
}

// The operator's Refresh, from the Orders screen or the Digital Delivery
// screen, reloads what both show: the delivery queue's own reloads wait a
// minute between them, an asked one does not.
void CQuenvarFrame::OnRefresh() {
    m_engine.Refresh();
    DeliveryQueueRefreshEvent reload;
    ProgramEventSource().Fire(reload);
}

void CQuenvarFrame::OnNotesRead() {
    // Works on its own copy of the keys, so the loop does not depend on the selection while the
    // engine marks the orders.
    const ObjectIdSet orders = m_engine.SelectedOrderKeys();
    for (const QString& order : orders)
        m_engine.MarkNotesRead(order);
}

void CQuenvarFrame::OnRetouchingCompleted() {
    const ObjectIdSet orders = m_engine.SelectedOrderKeys();
    for (const QString& order : orders)
        m_engine.MarkRetouched(order);
}

QStringList CQuenvarFrame::AffectedOrders() const {
    ObjectIdSet orders = m_engine.SelectedOrderKeys();
    // Items are mapped to their orders and merged into the set. With order A selected, and items
    // of A and B, the result is A and B, with A once. An item for which the engine knows no order
    // adds nothing.
    for (const QString& item : m_engine.SelectedItemKeys()) {
        const QString order = m_engine.GetItemOrderKey(item);
        if (!order.isEmpty())
            orders.insert(order);
    }
    return QStringList(orders.begin(), orders.end());
}

void CQuenvarFrame::OnRemoveOrders() {
    // The keys are taken before the question, so the answer applies to the orders that were
    // selected when it was asked, even if the selection changes meanwhile.
    const QStringList orders = AffectedOrders();
    if (orders.isEmpty() ||
        !AskOperator({this, FrameTr("Are you really sure you want to remove selected order(s)?"), false}))
        return;
    for (const QString& order : orders)
        m_engine.RemoveOrders(order);
}

void CQuenvarFrame::OnResendDigital() {
    // As in OnRemoveOrders, the list is fixed before the operator answers, and an empty one ends
    // the command without a question.
    const QStringList orders = AffectedOrders();
    if (orders.isEmpty() ||
        !AskOperator({this, FrameTr("Are you really sure you want to resend digital for selected order(s)?"), false}))
        return;
    for (const QString& order : orders)
        m_engine.ResendDigital(order);
}

// Works in two passes: the first settles that the selected items belong to one job, the second
// gathers their images. For items of jobs 7, 7 and 8 the third one brings the message, and no
// image has been collected or opened by then.
void CQuenvarFrame::OnEditImage() {
    const QStringList items = m_engine.SelectedItemKeys();
    // Each OpenItemJob makes a new document: the jobs are told apart by key.
    std::shared_ptr<CTheDocument> job;
    for (const QString& item : items) {
        const std::shared_ptr<CTheDocument> itemJob = m_engine.OpenItemJob(item);
        if (!itemJob)
            continue;
        if (!job) {
            job = itemJob;
        } else if (itemJob->GetJobKey() != job->GetJobKey()) {
            ShowMessage(FrameTr("You can only edit images from a single job at a time"));
            return;
        }
    }
    // Reached with no job when nothing is selected or none of the items' jobs could be opened.
    if (!job)
        return;
    ObjectIdSet keys;
    EditImagesCollector collector(m_engine, keys);
    for (const QString& item : items)
        m_engine.EnumComponents(item, collector, kWalkPrint | kWalkDigital, kWalkReprint | kWalkRetouching);
    // Items without any matching image end here quietly, without starting the editor on an empty
    // list.
    if (!keys.empty())
        GetImageEditor()(*job, QStringList(keys.begin(), keys.end()));
}

void CQuenvarFrame::OnIdentify() {
    // Tested again although the update rule does the same: the method is public and can be called
    // without the command table.
    if (m_engine.GetJobFilter() != 0)
        GetIdentifyRunner()(m_engine, int(m_engine.GetJobFilter()), this);
}

void CQuenvarFrame::OnSort() {
    RunQuenvarSortDialog(m_engine, this);
}

void CQuenvarFrame::OnExport() {
    if (!m_engine.IsEmpty())
        RunOrdersExport(m_engine, this);
}

CQuenvarToolsDlg* CQuenvarFrame::ToolsBar() const {
    // The cast passes null through and gives null for a widget of another class, so callers need
    // only one test.
    return qobject_cast<CQuenvarToolsDlg*>(m_toolsScroll->widget());
}

void CQuenvarFrame::OnSpecificJob() {
    if (CQuenvarToolsDlg* bar = ToolsBar())
        bar->OnSpecificJob();
}

void CQuenvarFrame::OnAllJobs() {
    if (CQuenvarToolsDlg* bar = ToolsBar())
        bar->OnAllJobs();
}
