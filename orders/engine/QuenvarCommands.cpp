// CQuenvar: the operator's commands that change orders in the job database,
// and the tree where it mirrors the change.
#include "orders/engine/Quenvar.h"

#include "base/SystemUtils.h"
#include "base/sql/PreparedStmt.h"
#include "base/sql/Server.h"
#include "base/sql/Transaction.h"
#include "base/sql/Value.h"
#include "orders/engine/QuenvarEvents.h"

#include <initializer_list>

namespace {

// Who acted, as the order tables record it.
QString Stamp() {
    return GetUserAtComputer() + QStringLiteral("/Quenvar");
}

// Runs the statement with the texts bound in order; the result is dropped.
void Run(sql::Server& connection, const char* text, std::initializer_list<sql::Value> values) {
    const std::unique_ptr<sql::PreparedStmt> statement = connection.Prepare(text);
    int index = 0;
    for (const sql::Value& value : values)
        statement->BindValue(index++, value);
    statement->Execute();
}

} // namespace

void CQuenvar::RemoveOrders(const QString& orderKey) {
    QuenvarRemovingEvent removing(orderKey);
    Fire(removing);
    const sql::Value key = sql::Value::FromText(orderKey);
    {
        sql::Transaction transaction(*m_connection);
        Run(*m_connection, "DELETE FROM DigitalDeliveryQueue WHERE OrderID=?", {key});
        Run(*m_connection, "DELETE FROM Orders WHERE OrderID=?", {key});
        transaction.Commit();
    }
    if (const auto order = m_tree.orders.find(orderKey); order != m_tree.orders.end()) {
        for (const QString& itemKey : order->second.ItemKeys) {
            const auto item = m_tree.items.find(itemKey);
            if (item == m_tree.items.end())
                continue;
            for (const QString& componentKey : item->second.ComponentKeys)
                m_tree.components.erase(componentKey);
            m_tree.items.erase(item);
            // The next whole-tree walk must not meet the removed item.
            m_sortedItems.removeAll(itemKey);
        }
        m_selectedOrders.erase(orderKey);
        m_tree.orders.erase(order);
    }
    QuenvarRemovedEvent removed(orderKey);
    Fire(removed);
}

void CQuenvar::ResendDigital(const QString& orderKey) {
    const sql::Value key = sql::Value::FromText(orderKey);
    sql::Transaction transaction(*m_connection);
    Run(*m_connection, "DELETE FROM DigitalDelivery WHERE OrderID=?", {key});
    Run(*m_connection,
        "DELETE FROM DigitalDeliveryComponents WHERE OrderComponentID IN (SELECT OrderComponentID FROM OrderItems "
        "LEFT JOIN OrderComponents USING (OrderItemID) WHERE OrderID=?)",
        {key});
    Run(*m_connection, "DELETE FROM DigitalDeliveryQueue WHERE OrderID=?", {key});
    transaction.Commit();
}

void CQuenvar::MarkNotesRead(const QString& orderKey) {
    Run(*m_connection,
        "UPDATE OrderNoteReads SET ReadAt=CURRENT_TIMESTAMP,ReadBy=?,IsPending=0,Status=-1 WHERE OrderID=? AND "
        "Status!=-1",
        {sql::Value::FromText(Stamp()), sql::Value::FromText(orderKey)});
    if (const auto order = m_tree.orders.find(orderKey); order != m_tree.orders.end())
        order->second.NotesRead = true;
    QuenvarReadNotesEvent event(orderKey);
    Fire(event);
}

void CQuenvar::MarkRetouched(const QString& orderKey) {
    Run(*m_connection,
        "UPDATE Retouches SET CompletedAt=CURRENT_TIMESTAMP,CompletedBy=?,IsPending=0,Status=-1 WHERE OrderID=?",
        {sql::Value::FromText(Stamp()), sql::Value::FromText(orderKey)});
    if (const auto order = m_tree.orders.find(orderKey); order != m_tree.orders.end())
        order->second.NeedsRetouching = false;
    QuenvarRetouchedEvent event(orderKey);
    Fire(event);
}

void CQuenvar::SetComponentPrinted(const QString& componentKey, bool printed) {
    const auto component = m_tree.components.find(componentKey);
    if (component == m_tree.components.end())
        return;
    const int status = printed ? kStatusPrinted : 1;
    Run(*m_connection, "UPDATE OrderComponents SET Status=? WHERE OrderComponentID=?",
        {sql::Value(status), sql::Value::FromText(componentKey)});
    component->second.Status = status;
    QuenvarPrintedEvent event(componentKey, component->second.ItemKey);
    Fire(event);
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
