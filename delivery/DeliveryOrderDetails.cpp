#include "delivery/DeliveryOrderDetails.h"

#include "base/sql/Server.h"
#include "base/sql/Value.h"
#include "delivery/DeliveryClock.h"
#include "document/orders/OrderCodes.h"

namespace {

// The number of the order's retouches not done yet: the order is held.
const QByteArray kOpenRetouches =
        "(SELECT COUNT(*) FROM Retouches WHERE OrderID=Orders.OrderID AND Status!=" + SqlCode(RetouchDone) + ")";
// A component of an image product, or one with a resolution of its own.
const QByteArray kDigitalComponent =
        "((IFNULL(OrderComponents.DigitalDPI,0)!=0) OR (Products.Type=" + SqlCode(ProductTypeImage) + "))";

const QByteArray kReadQueue =
        "SELECT OrderID,DigitalDeliveryQueue.Sequence,Orders.OrderKey,Jobs.JobKey,Jobs.Name," + kOpenRetouches +
        " AS Retouch FROM DigitalDeliveryQueue LEFT JOIN "
        "DigitalDelivery USING(OrderID) LEFT JOIN Orders USING(OrderID) LEFT JOIN Jobs USING(JobID) ORDER BY "
        "Sequence,OrderID LIMIT ?";

// The job is the order's (OrderItems carries a JobID of its own); an item
// identified only to a job or a ticket counts here. The last column tells an
// order whose e-mail was already requested, by another workstation perhaps.
const QByteArray kReadOrder =
        "SELECT DigitalDeliveryQueue.OrderID,DigitalDeliveryQueue.Sequence,Orders.OrderKey,Jobs.JobKey,Jobs.Name," +
        kOpenRetouches +
        " AS Retouch,OrderComponentID,"
        "DigitalDeliveryComponents.Status,DigitalDeliveryComponents.StatusDate,DigitalDeliveryComponents.ErrorLog,"
        "Products.Description,DigitalDelivery.OrderID FROM OrderItems LEFT JOIN OrderComponents USING(OrderItemID) "
        "LEFT JOIN Products USING(ProductID) LEFT JOIN Orders USING(OrderID) LEFT JOIN DigitalDelivery "
        "USING(OrderID) LEFT JOIN DigitalDeliveryComponents USING(OrderComponentID) LEFT JOIN DigitalDeliveryQueue "
        "USING(OrderID) LEFT JOIN Jobs ON Jobs.JobID=Orders.JobID WHERE OrderItems.OrderID=? AND " +
        kDigitalComponent +
        " AND (OrderItems.SubjectID IS NOT NULL OR "
        "OrderItems.FamilyID IS NOT NULL OR OrderItems.FolderID IS NOT NULL OR OrderItems.JobID IS NOT NULL OR "
        "OrderItems.TicketID IS NOT NULL) ORDER BY OrderComponentID";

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
    auto statement = connection.Prepare(kReadQueue);
    statement->BindValue(0, sql::Value(limit));
    auto result = statement->Execute();
    std::vector<DeliveryOrderEntry> entries;
    while (result && result->Next()) {
        Row row(*result);
        DeliveryOrderEntry entry;
        entry.orderId = row[0].ToInt();
        entry.sequence = row[1].ToInt();
        entry.orderKey = row[2].ToString();
        entry.jobKey = row[3].ToString();
        entry.jobName = row[4].ToString();
        entry.status = row[5].ToInt() == 0 ? DeliveryNotProcessed : DeliveryHeld;
        entry.queued = true;
        entries.push_back(std::move(entry));
    }
    return entries;
}

DeliveryOrderDetails ReadDeliveryOrder(sql::Server& connection, int orderId) {
    auto statement = connection.Prepare(kReadOrder);
    statement->BindValue(0, sql::Value(orderId));
    auto result = statement->Execute();
    DeliveryOrderDetails details;
    DeliveryOrderEntry& entry = details.entry;
    entry.orderId = orderId;
    while (result && result->Next()) {
        Row row(*result);
        if (!details.found) {
            details.found = true;
            const sql::Value queuedOrder = row[0];
            entry.sequence = row[1].ToInt();
            entry.orderKey = row[2].ToString();
            entry.jobKey = row[3].ToString();
            entry.jobName = row[4].ToString();
            entry.queued = !queuedOrder.IsNull();
            entry.status = row[5].ToInt() == 0 ? DeliveryNotProcessed : DeliveryHeld;
        }
        DeliveryComponentEntry component;
        component.componentId = row[6].ToInt();
        component.status = ComponentStatus(row[7]);
        component.statusDate = DeliveryDateFromStored(row[8].ToDateTime());
        component.errorLog = row[9].ToString();
        component.description = row[10].ToString();
        if (!row[11].IsNull())
            details.delivered = true;
        entry.components.push_back(std::move(component));
    }
    return details;
}
