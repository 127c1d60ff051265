// CQuenvar: the operator's commands that change orders in the job database,
// and the tree where it mirrors the change.
#include "orders/engine/Quenvar.h"

#include "base/ProgramEvents.h"
#include "base/SystemUtils.h"
#include "base/sql/Value.h"
#include "document/orders/OrderTables.h"
#include "orders/engine/QuenvarEvents.h"

#include <utility>

namespace {

// Who acted, as the order tables record it.
QString Stamp() {
    return GetUserAtComputer() + QStringLiteral("/Quenvar");
}

} // namespace

void CQuenvar::RemoveOrders(const QString& orderKey) {
    QuenvarRemovingEvent removing(orderKey);
    Fire(removing);
    const sql::Value key = sql::Value::FromText(orderKey);
    ordertables::RemoveOrder(*m_connection, key);
    if (const auto order = m_tree.orders.find(orderKey); order != m_tree.orders.end()) {
        for (const QString& itemKey : order->second.ItemKeys)
            EraseTreeItem(itemKey);
        m_selectedOrders.erase(orderKey);
        m_index.EraseOrder(orderKey);
        m_tree.orders.erase(order);
    }
    QuenvarRemovedEvent removed(orderKey);
    Fire(removed);
}

void CQuenvar::ResendDigital(const QString& orderKey) {
    ordertables::ForgetOrderDelivery(*m_connection, sql::Value::FromText(orderKey));
    // The Digital Delivery screen shows the order waiting at once.
    DeliveryQueueRefreshEvent refresh;
    ProgramEventSource().Fire(refresh);
}

void CQuenvar::MarkNotesRead(const QString& orderKey) {
    ordertables::MarkNotesRead(*m_connection, sql::Value::FromText(orderKey), Stamp());
    if (const auto order = m_tree.orders.find(orderKey); order != m_tree.orders.end())
        order->second.NotesRead = true;
    QuenvarReadNotesEvent event(orderKey);
    Fire(event);
}

void CQuenvar::MarkRetouched(const QString& orderKey) {
    ordertables::MarkRetouchingDone(*m_connection, sql::Value::FromText(orderKey), Stamp());
    if (const auto order = m_tree.orders.find(orderKey); order != m_tree.orders.end()) {
        order->second.NeedsRetouching = false;
        // The order's components were held for the retouching: they are due
        // as stored again, so that printing the order now prints them.
        for (const QString& itemKey : order->second.ItemKeys) {
            const auto item = m_tree.items.find(itemKey);
            if (item == m_tree.items.end())
                continue;
            for (const QString& componentKey : item->second.ComponentKeys)
                if (const auto component = m_tree.components.find(componentKey); component != m_tree.components.end())
                    component->second.Status = component->second.StoredStatus;
        }
    }
    QuenvarRetouchedEvent event(orderKey);
    Fire(event);
}

void CQuenvar::SetComponentPrinted(const QString& componentKey, bool printed) {
    const auto component = m_tree.components.find(componentKey);
    if (component == m_tree.components.end())
        return;
    const ComponentStatusCode status = printed ? ComponentPrinted : ComponentToPrint;
    ordertables::SetComponentStatus(*m_connection, sql::Value::FromText(componentKey), status);
    component->second.Status = status;
    component->second.StoredStatus = status;
    const QString itemKey = component->second.ItemKey;
    if (printed && ShowsUnprintedOnly()) {
        // A print run walks the tree while it marks: its items leave when
        // it releases the engine.
        if (m_busy != 0)
            m_printedWhileBusy.insert(itemKey);
        else
            DropPrintedItem(itemKey);
    }
    QuenvarPrintedEvent event(componentKey, itemKey);
    Fire(event);
}

void CQuenvar::DropItemsPrintedWhileBusy() {
    if (m_printedWhileBusy.empty())
        return;
    const ObjectIdSet items = std::exchange(m_printedWhileBusy, {});
    if (!ShowsUnprintedOnly())
        return;
    for (const QString& itemKey : items)
        DropPrintedItem(itemKey);
    QuenvarPrintedItemsLeftEvent event;
    Fire(event);
}

void CQuenvar::EraseTreeItem(const QString& itemKey) {
    const auto item = m_tree.items.find(itemKey);
    if (item == m_tree.items.end())
        return;
    for (const QString& componentKey : item->second.ComponentKeys)
        m_tree.components.erase(componentKey);
    m_index.EraseItem(itemKey);
    m_tree.items.erase(item);
    // The next whole-tree walk must not meet the erased item.
    m_sortedItems.removeAll(itemKey);
}

// The tree of the unprinted view mirrors its query: an item none of whose
// components is still to print is no longer there, nor an order without
// items. The query leaves out the retouches of an order whose retouching is
// done: they are never printed, and hold no item once it is done.
void CQuenvar::DropPrintedItem(const QString& itemKey) {
    const QuenvarItemEntry* item = FindItem(itemKey);
    if (!item)
        return;
    const QuenvarOrderEntry* order = FindOrder(item->OrderKey);
    const bool retouchingDone = order && !order->NeedsRetouching && !m_withClosedRetouching;
    for (const QString& componentKey : item->ComponentKeys) {
        const auto found = m_tree.components.find(componentKey);
        if (found == m_tree.components.end())
            continue;
        const QuenvarComponent& component = found->second;
        const bool left = retouchingDone && component.ProductType == ProductTypeRetouching;
        if (component.StoredStatus != ComponentPrinted && !left)
            return;
    }
    const QString orderKey = item->OrderKey;
    EraseTreeItem(itemKey);
    const auto entry = m_tree.orders.find(orderKey);
    if (entry == m_tree.orders.end())
        return;
    entry->second.ItemKeys.removeAll(itemKey);
    if (entry->second.ItemKeys.isEmpty()) {
        m_selectedOrders.erase(orderKey);
        m_index.EraseOrder(orderKey);
        m_tree.orders.erase(entry);
    }
}

// Every component is tried: one failed update must not leave the others
// unmarked, and the failed ones stay remembered so that the caller can show
// them and they are not printed again unnoticed.
QStringList CQuenvar::MarkPrinted(bool printed) {
    QStringList failed;
    const ObjectIdSet keys = m_printedComponents;
    for (const QString& key : keys) {
        try {
            SetComponentPrinted(key, printed);
            m_printedComponents.erase(key);
        } catch (...) {
            failed << key;
        }
    }
    return failed;
}
