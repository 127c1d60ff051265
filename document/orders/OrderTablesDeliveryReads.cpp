// The reads of digital delivery: its queue, an order's digital components
// and their delivery records, and what the e-mail of a delivered order needs.
#include "document/orders/OrderCodes.h"
#include "document/orders/OrderTablesReads.h"

namespace ordertables {

namespace {

// The number of the order's retouches not done yet: the order is held.
const QByteArray& OpenRetouchCount() {
    // The sub-query is correlated through Orders.OrderID, so a statement using it must have a
    // table visible under the name Orders. Where an outer join found no order, that id is NULL,
    // nothing matches and the count is 0. The text is built once, on the first call.
    static const QByteArray count =
            "(SELECT COUNT(*) FROM Retouches WHERE OrderID=Orders.OrderID AND Status!=" + SqlCode(RetouchDone) + ")";
    return count;
}

} // namespace

// Starting from the queue with LEFT JOINs keeps an entry whose order or job is not found, its key
// and name columns NULL. OrderID breaks ties between equal sequences, so the LIMIT cuts at a
// definite place.
QByteArray DeliveryQueueRows() {
    static const QByteArray text =
            "SELECT OrderID,DigitalDeliveryQueue.Sequence,Orders.OrderKey,Jobs.JobKey,Jobs.Name," + OpenRetouchCount() +
            " AS Retouch FROM DigitalDeliveryQueue LEFT JOIN "
            "DigitalDelivery USING(OrderID) LEFT JOIN Orders USING(OrderID) LEFT JOIN Jobs "
            "USING(JobID) ORDER BY Sequence,OrderID LIMIT ?";
    return text;
}

// A component qualifies by either test: one with a DigitalDPI of 300 passes whatever its product
// type, one with 0 or NULL passes only for an image product. An item without components fails both
// and drops out despite the LEFT JOIN. The delivery columns are NULL where no delivery row exists
// yet.
QByteArray DeliveryOrderRows() {
    // The job is the order's (OrderItems carries a JobID of its own); an item
    // identified only to a job or a ticket counts here.
    static const QByteArray text =
            "SELECT DigitalDeliveryQueue.OrderID,DigitalDeliveryQueue.Sequence,Orders.OrderKey,Jobs.JobKey,Jobs.Name," +
            OpenRetouchCount() +
            " AS Retouch,OrderComponentID,"
            "DigitalDeliveryComponents.Status,DigitalDeliveryComponents.StatusDate,DigitalDeliveryComponents.ErrorLog,"
            "Products.Description,DigitalDelivery.OrderID FROM OrderItems LEFT JOIN OrderComponents USING(OrderItemID) "
            "LEFT JOIN Products USING(ProductID) LEFT JOIN Orders USING(OrderID) LEFT JOIN DigitalDelivery "
            "USING(OrderID) LEFT JOIN DigitalDeliveryComponents USING(OrderComponentID) LEFT JOIN DigitalDeliveryQueue "
            "USING(OrderID) LEFT JOIN Jobs ON Jobs.JobID=Orders.JobID WHERE OrderItems.OrderID=? AND "
            "((IFNULL(OrderComponents.DigitalDPI,0)!=0) OR (Products.Type=" +
            SqlCode(ProductTypeImage) +
            "))"
            " AND (OrderItems.SubjectID IS NOT NULL OR "
            "OrderItems.FamilyID IS NOT NULL OR OrderItems.FolderID IS NOT NULL OR OrderItems.JobID IS NOT NULL OR "
            "OrderItems.TicketID IS NOT NULL) ORDER BY OrderComponentID";
    return text;
}

// A component whose product is not found still gives a row, with NULL product columns; an unknown
// component id gives none.
QByteArray ComponentOutputRow() {
    return "SELECT Products.Type,Products.Specialize,DigitalDpi,OrderComponents.DigitalDPI FROM OrderComponents "
           "LEFT JOIN Products USING(ProductID) WHERE OrderComponentID=? LIMIT 1";
}

QByteArray OrderAndJobKeys() {
    return "SELECT Orders.OrderKey,Jobs.JobKey FROM Orders LEFT JOIN Jobs USING (JobID) WHERE OrderID=? LIMIT 1";
}

// An order without a customer still gives its row, with the last three columns NULL, so the e-mail
// may be missing.
QByteArray OrderCustomerNames() {
    return "SELECT Language,Orders.Lastname,Orders.Firstname,Customers.Lastname,Customers.Firstname,Customers.Email "
           "FROM Orders LEFT JOIN Customers USING(CustomerID) WHERE OrderID=?";
}

// Having a row in DigitalDeliveryComponents is what selects a component; its Status is not asked
// here.
QByteArray DeliveredComponents() {
    return "SELECT OrderComponentID,Products.Description,DigitalDeliveryComponents.Url,OrderItems.SubjectID,"
           "OrderItems.FamilyID,OrderItems.FolderID,OrderItems.TicketID,OrderItems.JobID FROM "
           "DigitalDeliveryComponents LEFT JOIN OrderComponents USING(OrderComponentID) LEFT JOIN OrderItems "
           "USING(OrderItemID) LEFT JOIN Products USING(ProductID) LEFT JOIN Subjects "
           "ON(Subjects.SubjectID=OrderItems.SubjectID) LEFT JOIN Families ON(Families.FamilyID=OrderItems.FamilyID) "
           "LEFT JOIN Folders ON(Folders.FolderID=OrderItems.FolderID) LEFT JOIN Tickets "
           "ON(Tickets.TicketID=OrderItems.TicketID) LEFT JOIN Jobs ON(Jobs.JobID=OrderItems.JobID) WHERE OrderID=? "
           "ORDER BY OrderComponentID";
}

// The answer is whether a row comes back; the value 1 carries nothing.
QByteArray OrderDeliveryRecorded() {
    return "SELECT 1 FROM DigitalDelivery WHERE OrderID=? LIMIT 1";
}

QByteArray OrderJob() {
    return "SELECT Orders.JobID FROM Orders WHERE OrderID=? LIMIT 1";
}

} // namespace ordertables
