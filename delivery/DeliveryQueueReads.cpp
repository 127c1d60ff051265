/*
 * Fills the shared delivery queue table and reads it back as entries. The reload gets a short list
 * of orders without components; a second read gets one order together with its components and
 * tells whether it is still queued or already delivered. Both reads turn a count of open retouches
 * into the held status. Filling takes two statements that share the MySQL session variable
 * @sequence, so they must run in this order on the same connection.
 */
#include "delivery/DeliveryQueueReads.h"

#include "base/sql/Server.h"
#include "base/sql/Value.h"
#include "delivery/DeliveryDates.h"

namespace {

// An order qualifies once one of its items is identified to a subject,
// family or folder and it has a digital component.
constexpr const char* kNumberAfterLargest = "SELECT @sequence:=IFNULL(MAX(Sequence),0) FROM DigitalDeliveryQueue";
// With 7 as the largest sequence, numbering goes on from 8. Orders already queued are selected
// again and use up numbers, so gaps can appear; the duplicate key clause keeps their old row,
// which relies on a unique key over OrderID. The left join with the IS NULL test drops orders that
// have a DigitalDelivery row.
constexpr const char* kAddDigitalOrders =
        "INSERT DigitalDeliveryQueue(OrderID,Sequence)(SELECT OrderID,@sequence:=@sequence+1 FROM OrderItems "
        "LEFT JOIN Orders USING(OrderID) INNER JOIN OrderComponents USING(OrderItemID) INNER JOIN Products "
        "USING(ProductID) LEFT JOIN DigitalDelivery USING(OrderID) WHERE Orders.Source IN (2,4) AND "
        "IFNULL(Orders.Existence,0)=0 AND (OrderItems.SubjectID IS NOT NULL OR OrderItems.FamilyID IS NOT NULL OR "
        "OrderItems.FolderID IS NOT NULL) AND ((IFNULL(OrderComponents.DigitalDPI,0)!=0) OR (Products.Type=4)) AND "
        "DigitalDelivery.OrderID IS NULL GROUP BY OrderID)ON DUPLICATE KEY UPDATE Sequence=Sequence";

// The left joins keep a queue row even when its order or job no longer exists; the keys and the
// name are then null.
constexpr const char* kReadQueue =
        "SELECT OrderID,DigitalDeliveryQueue.Sequence,Orders.OrderKey,Jobs.JobKey,Jobs.Name,(SELECT COUNT(*) FROM "
        "Retouches WHERE OrderID=Orders.OrderID AND Status!=-1) AS Retouch FROM DigitalDeliveryQueue LEFT JOIN "
        "DigitalDelivery USING(OrderID) LEFT JOIN Orders USING(OrderID) LEFT JOIN Jobs USING(JobID) ORDER BY "
        "Sequence,OrderID LIMIT ?";

// The job is the order's (OrderItems carries a JobID of its own); an item
// identified only to a job or a ticket counts here. The last column tells an
// order whose e-mail was already requested, by another workstation perhaps.
constexpr const char* kReadOrder =
        "SELECT DigitalDeliveryQueue.OrderID,DigitalDeliveryQueue.Sequence,Orders.OrderKey,Jobs.JobKey,Jobs.Name,"
        "(SELECT COUNT(*) FROM Retouches WHERE OrderID=Orders.OrderID AND Status!=-1) AS Retouch,OrderComponentID,"
        "DigitalDeliveryComponents.Status,DigitalDeliveryComponents.StatusDate,DigitalDeliveryComponents.ErrorLog,"
        "Products.Description,DigitalDelivery.OrderID FROM OrderItems LEFT JOIN OrderComponents USING(OrderItemID) "
        "LEFT JOIN Products USING(ProductID) LEFT JOIN Orders USING(OrderID) LEFT JOIN DigitalDelivery "
        "USING(OrderID) LEFT JOIN DigitalDeliveryComponents USING(OrderComponentID) LEFT JOIN DigitalDeliveryQueue "
        "USING(OrderID) LEFT JOIN Jobs ON Jobs.JobID=Orders.JobID WHERE OrderItems.OrderID=? AND "
        "((IFNULL(OrderComponents.DigitalDPI,0)!=0) OR (Products.Type=4)) AND (OrderItems.SubjectID IS NOT NULL OR "
        "OrderItems.FamilyID IS NOT NULL OR OrderItems.FolderID IS NOT NULL OR OrderItems.JobID IS NOT NULL OR "
        "OrderItems.TicketID IS NOT NULL) ORDER BY OrderComponentID";

// Null covers a component without a DigitalDeliveryComponents row, since that table is left
// joined. A stored 0 becomes DeliveryOther and not DeliveryHeld, although that constant is 0.
int ComponentStatus(const sql::Value& stored) {
    if (stored.IsNull())
        return DeliveryNotProcessed;
    switch (stored.ToInt()) {
    case 1:
        return DeliveryFailed;
    case 2:
        return DeliveryFinished;
    default:
        return DeliveryOther;
    }
}

// Reads from the result's current row at each access and keeps only a reference, so a Row must not
// be used after the next call of Next().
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

void AddDigitalOrdersToQueue(sql::Server& connection) {
    {
        // Run for its assignment to @sequence; the rows themselves are not used. The inner block
        // destroys the result before the connection gets the insert.
        auto numbered = connection.Execute(kNumberAfterLargest);
        while (numbered && numbered->Next()) {
        }
    }
    connection.Execute(kAddDigitalOrders);
}

std::vector<DeliveryOrderEntry> ReadDeliveryQueue(sql::Server& connection, int limit) {
    auto statement = connection.Prepare(kReadQueue);
    statement->BindValue(0, sql::Value(limit));
    auto result = statement->Execute();
    std::vector<DeliveryOrderEntry> entries;
    // A null result skips the loop and gives an empty list.
    while (result && result->Next()) {
        Row row(*result);
        DeliveryOrderEntry entry;
        entry.orderId = row[0].ToInt();
        entry.sequence = row[1].ToInt();
        entry.orderKey = row[2].ToString();
        entry.jobKey = row[3].ToString();
        entry.jobName = row[4].ToString();
        // No open retouch gives Not Processed; one or more give Held.
        entry.status = row[5].ToInt() == 0 ? DeliveryNotProcessed : DeliveryHeld;
        entry.queued = true;
        entries.push_back(std::move(entry));
    }
    return entries;
}

// The query returns one row per component and repeats the order's columns in each, so these are
// taken from the first row only. Without any row, found stays false and the entry has no more than
// the order id filled in, so callers must look at found first.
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
            // The queue table is left joined: a null order id means that the order is no longer in
            // the queue, though its components can still be read.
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

// Takes out the queue row only. AddDigitalOrdersToQueue puts the order back, with a new number, as
// long as it qualifies and has no DigitalDelivery row.
void RemoveFromDeliveryQueue(sql::Server& connection, int orderId) {
    auto statement = connection.Prepare("DELETE FROM DigitalDeliveryQueue WHERE OrderID=?");
    statement->BindValue(0, sql::Value(orderId));
    statement->Execute();
}
