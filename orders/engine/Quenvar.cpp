// CQuenvar: lifetime, refresh, selection and identified items.
#include "orders/engine/Quenvar.h"

#include "base/errors/OperatorExplainedError.h"
#include "base/sql/MultiRowInsert.h"
#include "base/sql/PreparedStmt.h"

#include "document/TheDocument.h"
#include "document/orders/OrderCodes.h"
#include "document/orders/OrderEvents.h"
#include "document/orders/OrderTablesReads.h"
#include "orders/engine/LiveEngines_p.h"
#include "orders/engine/QuenvarEvents.h"
#include "orders/engine/QuenvarSettings.h"
#include "orders/engine/RefreshErrorReporter.h"
#include "orders/portal/OnlineOrderImport.h"
#include "orders/portal/RefreshWarning.h"
#include "base/options/Options.h"
#include "base/WaitCursor.h"
#include "templates/Designs.h"

#include <QCoreApplication>

namespace {

// Looked up at each call, so the text follows the translator installed at that moment.
QString DownloadMessage() {
    return QCoreApplication::translate("CQuenvar",
                                       "A problem has occurred while downloading online orders from the web site."
                                       "\n\nThis error will disappear automatically once the orders have been "
                                       "successfully downloaded.");
}

// Also stands in as the list's failure text when the error gives the operator no words of its own.
QString QueryMessage() {
    return QCoreApplication::translate("CQuenvar",
                                       "A problem has occurred retrieving orders from the database. The list may be "
                                       "incomplete.\n\nThis error will disappear automatically once the list of "
                                       "orders has been successfully refreshed.");
}

// For events without data. The event lives only for the length of Fire, so a listener must not
// keep a pointer to it.
template <typename E>
void Raise(CQuenvar& engine) {
    E event;
    engine.Fire(event);
}

} // namespace

// m_pages is declared before m_tree, so it gets the address of a tree not yet built and may only
// store it here. The parameter is moved from first, hence the later members read m_connection.
CQuenvar::CQuenvar(std::shared_ptr<sql::Server> connection)
    : m_connection(std::move(connection)), m_pages(m_connection, &m_tree), m_statements(m_connection) {
    // From here a broadcast can reach the engine, so this stays after the members are built.
    live_engines::Add(this);
}

CQuenvar::~CQuenvar() {
    // Comes first, while every member still exists: a broadcast on another thread may be inside
    // Fire on this engine, and the call waits for it.
    live_engines::Remove(this);
}

void CQuenvar::Start() {
    m_started = true;
    // Components a killed run printed whole are marked before the view of
    // unprinted ones is read.
    SettlePrintFiles();
    ShowUnprinted();
    Raise<QuenvarStartEvent>(*this);
}

void CQuenvar::Stop() {
    m_started = false;
    Raise<QuenvarStopEvent>(*this);
    // Cleared after the event, so its listeners can still read the selection; no selection event
    // follows.
    m_selectedOrders.clear();
    m_selectedItems.clear();
}

bool CQuenvar::SetBusy(int state) {
    // Busy states do not nest: with state 1 set, a second SetBusy(1) fails as SetBusy(2) does, and
    // a single SetBusy(0) frees the engine.
    if (state != 0 && m_busy != 0)
        return false;
    m_busy = state;
    if (state == 0)
        DropItemsPrintedWhileBusy();
    return true;
}

void CQuenvar::DownloadOrders() {
    const COptions& options = GetOptions();
    // A workstation without a portal address has nothing to download.
    if (options.YxoPortalUrl.trimmed().isEmpty())
        return;
    // A throw here skips the second download as well; Refresh catches it.
    DownloadOnlineOrders(*m_connection, QString());
    if (!options.YxoPortalQuenvarer.isEmpty())
        DownloadOnlineOrders(*m_connection, options.YxoPortalQuenvarer);
}

bool CQuenvar::Refresh() {
    Raise<QuenvarRefreshBeginEvent>(*this);
    const QuenvarWhere where = BuildWhere();
    if (where.isEmpty()) {
        ReplaceTree(QuenvarOrderTree());
        m_listFailure.clear();
        m_listFailureWarned = false;
        return false;
    }
    WaitCursor waitCursor;
    RefreshErrorReporter reporter;
    try {
        DownloadOrders();
    } catch (...) {
        // The failure ends here, so the orders already in the database are still listed.
        reporter.Report(DownloadMessage());
    }
    // The list shown stays until a new one has been read whole: a server
    // that is away for a moment leaves the operator the orders they saw.
    try {
        QuenvarOrderTree tree;
        QuenvarDetailColumns columns(m_connection);
        columns.LoadOrders(ordertables::OrderListOnlineCondition(where.text), where.parameters, m_withClosedRetouching,
                           m_notesFilter, tree);
        ReplaceTree(std::move(tree));
        m_listFailure.clear();
        m_listFailureWarned = false;
    } catch (...) {
        m_listFailure = CurrentOperatorText();
        // An empty text means the list was read, so a failure must never leave it empty.
        if (m_listFailure.isEmpty())
            m_listFailure = QueryMessage();
        // A download failure reported earlier in this refresh may hold the warning; the flag keeps
        // RaiseOrderListWarning from taking that one for the list's.
        m_listFailureWarned = reporter.Report(QueryMessage());
    }
    // Sent after a failed query too, and the result is still true: callers learn of the failure
    // from OrderListFailure.
    Raise<QuenvarRefreshEndEvent>(*this);
    Raise<QuenvarRefreshEvent>(*this);
    if (!reporter.HasReported())
        HideRefreshWarning();
    return true;
}

bool CQuenvar::RaiseOrderListWarning() const {
    return !m_listFailure.isEmpty() && m_listFailureWarned && RaiseRefreshWarning();
}

void CQuenvar::SetSelection(const ObjectIdSet& orderKeys, const QStringList& itemKeys) {
    // A caller may pass SelectedOrderKeys() itself to change only the items. Both sets are stored
    // before the first event, so every listener sees the new pair.
    if (&orderKeys != &m_selectedOrders)
        m_selectedOrders = orderKeys;
    if (&itemKeys != &m_selectedItems)
        m_selectedItems = itemKeys;
    Raise<QuenvarOrdersSelectedEvent>(*this);
    Raise<QuenvarItemsSelectedEvent>(*this);
    Raise<QuenvarChangeEvent>(*this);
}

long CQuenvar::OnEvent(EventSource* source, Event* event) {
    auto* identified = EventAs<OrderItemIdentifiedEvent>(event);
    auto* document = dynamic_cast<CTheDocument*>(source);
    if (!identified || !document)
        return 0;
    // The event names the portal's keys; the tree keys by row id.
    QString itemId;
    try {
        itemId = document->GetOrderItemId(identified->orderItemKey);
    } catch (...) {
        return 0; // as a failing re-read: nothing changes
    }
    ReloadIdentifiedItem(itemId);
    return 0;
}

void CQuenvar::ReloadIdentifiedItem(const QString& itemId) {
    bool ok = false;
    const unsigned id = itemId.toUInt(&ok);
    if (!ok)
        return; // no such item
    // Normalises the key to the tree's form: "007" becomes "7". Only digits thus join the
    // condition's text below.
    const QString itemKey = QString::number(id);
    QuenvarOrderTree tree;
    try {
        QuenvarDetailColumns columns(m_connection);
        // Read with closed retouching and an empty notes filter, so the screen's filters do not
        // hide the item.
        if (!columns.LoadOrders(ordertables::OrderListItemConditionPrefix() + itemKey.toLatin1(), true,
                                QuenvarNotesFilter(), tree))
            return;
    } catch (...) {
        // The item stays as it was; listeners still hear of it.
        if (const QuenvarItemEntry* held = FindItem(itemKey)) {
            QuenvarOrderItemIdentifiedEvent event(held->OrderKey, itemKey);
            Fire(event);
        }
        return;
    }
    auto read = tree.items.find(itemKey);
    if (read == tree.items.end())
        return;
    // An item whose order the tree does not hold would have no order for
    // the sort and the walk to find.
    const QString orderKey = read->second.OrderKey;
    if (!FindOrder(orderKey))
        return;
    QuenvarItemEntry& entry = m_tree.items[itemKey];
    entry = std::move(read->second);
    // Forgets the kept picture answer, so that ItemLacksPicture works it out afresh for the item
    // as now identified.
    entry.LacksPicture.reset();
    // The index must follow the new entry before listeners call FindItem.
    m_index.SetItem(itemKey, entry);
    QuenvarOrderItemIdentifiedEvent event(orderKey, itemKey);
    Fire(event);
}
