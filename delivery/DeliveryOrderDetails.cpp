/*
 * Reads the delivery queue and single orders from the database into entries. ReadDeliveryQueue
 * gives one entry per row, without components; ReadDeliveryOrder gathers all rows of one order
 * into one entry with its components. Both read columns by position through Row, so the indexes
 * must follow the column order of the queries in ordertables.
 */
#include "delivery/DeliveryOrderDetails.h"

#include "base/sql/Server.h"
#include "base/sql/Value.h"
#include "delivery/DeliveryClock.h"
#include "document/orders/OrderCodes.h"
#include "document/orders/OrderTablesReads.h"

namespace {

// NULL is tested before the number because it means that nothing was recorded yet, whereas an
// unknown number becomes DeliveryOther.
int ComponentStatus(const sql::Value& stored) {
    if (stored.IsNull())
        return DeliveryNotProcessed;
    switch (stored.ToInt()) {
    case DeliveryRowFailed:
        return DeliveryFailed;
    case DeliveryRowDelivered:
        return DeliveryFinished;
    default:
        return DeliveryOther;
    }
}

// Reads columns of the result's current row and keeps only a reference, so it must not outlive the
// result, and after Next it reads the new row.
struct Row {
    explicit Row(sql::Result& result) : result(result) {}
    sql::Value operator[](unsigned column) {
        sql::Value value;
        result.Get(column, &value);
        return value;
    }
    sql::Result& result;
};

} // namespace

std::vector<DeliveryOrderEntry> ReadDeliveryQueue(sql::Server& connection, int limit) {
    auto statement = connection.Prepare(ordertables::DeliveryQueueRows());
    statement->BindValue(0, sql::Value(limit));
    auto result = statement->Execute();
    std::vector<DeliveryOrderEntry> entries;
    while (result && result->Next()) {
        Row row(*result);
        // Made anew on each turn, since the push_back below moves it away.
        DeliveryOrderEntry entry;
        entry.orderId = row[0].ToInt();
        entry.sequence = row[1].ToInt();
        entry.orderKey = row[2].ToString();
        entry.jobKey = row[3].ToString();
        entry.jobName = row[4].ToString();
        // Any value but 0 in this column means held.
        entry.status = row[5].ToInt() == 0 ? DeliveryNotProcessed : DeliveryHeld;
        entry.queued = true;
        entries.push_back(std::move(entry));
    }
    return entries;
}

DeliveryOrderDetails ReadDeliveryOrder(sql::Server& connection, int orderId) {
    auto statement = connection.Prepare(ordertables::DeliveryOrderRows());
    statement->BindValue(0, sql::Value(orderId));
    auto result = statement->Execute();
    DeliveryOrderDetails details;
    DeliveryOrderEntry& entry = details.entry;
    // Set before reading, so the id is filled in even when no row comes back and found stays
    // false.
    entry.orderId = orderId;
    while (result && result->Next()) {
        Row row(*result);
        // Each row repeats the order's own columns beside one component, so they are taken from
        // the first row only.
        if (!details.found) {
            details.found = true;
            const sql::Value queuedOrder = row[0];
            entry.sequence = row[1].ToInt();
            entry.orderKey = row[2].ToString();
            entry.jobKey = row[3].ToString();
            entry.jobName = row[4].ToString();
            // The order can be found without being queued: a NULL in the first column tells that.
            entry.queued = !queuedOrder.IsNull();
            entry.status = row[5].ToInt() == 0 ? DeliveryNotProcessed : DeliveryHeld;
        }
        DeliveryComponentEntry component;
        component.componentId = row[6].ToInt();
        component.status = ComponentStatus(row[7]);
        component.statusDate = DeliveryDateFromStored(row[8].ToDateTime());
        component.errorLog = row[9].ToString();
        component.description = row[10].ToString();
        // One component with a value here marks the whole order as delivered, and later rows do
        // not reset it.
        if (!row[11].IsNull())
            details.delivered = true;
        entry.components.push_back(std::move(component));
    }
    return details;
}
