// The order store's reads of the order tables: a job's orders with their
// items, components, images and texts, the order header, keys and ids, an
// item's place, and what was ordered for an entity.
#include "document/orders/OrderCodes.h"
#include "document/orders/OrderRecords.h"
#include "document/orders/OrderTablesReads.h"
#include "document/sql/RowReader.h"

namespace ordertables {

namespace {

// Supplies the SQL texts for reading orders and turns a joined row into the header fields of an
// OrderRecord. The functions returning a QByteArray run nothing themselves: the caller prepares
// the text and binds its ? parameters in the order they stand. ReadOrderHeader and
// FirstItemEntityOfRow read the columns of this select by number, counted from 0, so a column
// added or moved here shifts the numbers used there. The FOR UPDATE texts hold their locks only
// inside a transaction, and the two texts sharing @OrderItemID must run in order on one
// connection.
const char kJobOrderRowsSelect[] =
        "SELECT OrderKey,OrderCreated,OrderDate,Source,Orders.CustomerID,"
        "(SELECT CustomerKey FROM Customers WHERE Customers.CustomerID=Orders.CustomerID),"
        "ProductsCost,OptionsCost,Discount,Deductions,PostageCost,Tax,CcSurcharge,"
        "Orders.Currency,Orders.Lastname,Orders.Firstname,Address,City,State,Postal,Country,CountryCode,"
        "DeliveryOptionCode,Orders.Email,Orders.Notes,Paid,PmtMethod,PmtReference,PmtCcType,PmtCcNumber,PmtAmount,"
        "PmtCurrency,PmtFailureReason,Existence,items.PreOrderID,"
        "(SELECT PreOrderSetID FROM PreOrders WHERE PreOrders.PreOrderID=items.PreOrderID),OrderItemKey,"
        "items.SubjectID,items.FamilyID,items.FolderID,items.TicketID,"
        "(SELECT SubjectKey FROM Subjects WHERE Subjects.SubjectID=items.SubjectID),"
        "(SELECT FamilyKey FROM Families WHERE Families.FamilyID=items.FamilyID),"
        "(SELECT FolderKey FROM Folders WHERE Folders.FolderID=items.FolderID),"
        "(SELECT TicketKey FROM Tickets WHERE Tickets.TicketID=items.TicketID),"
        "(SELECT JobKey FROM Jobs WHERE Jobs.JobID=items.JobID),"
        "offers.OfferKey,packages.PackageKey,packages.Code,packages.Name,PackageQualifier,PackageOptions,Copies,"
        "Cost,oit.Status,oic.OrderItemID,oic.Name,oic.Phone,oic.Email,oic.Notes,ois.OrderItemID,ois.Lastname,"
        "ois.Firstname,ois.ID,ois.Folder,ois.Extra,oif.OrderItemID,oif.Name,oif.Members,oif.ID,oif.Folder,oif.Extra,"
        "oig.OrderItemID,oig.Name,oig.ID,oig.Folder,oig.Extra,items.OrderItemID"
        " FROM Orders LEFT JOIN OrderItems AS items USING (OrderID)"
        " LEFT JOIN OrderItemIdentifyStatus AS oit ON oit.OrderItemID=items.OrderItemID"
        " LEFT JOIN OrderItemIdentifyContacts AS oic ON oic.OrderItemID=items.OrderItemID"
        " LEFT JOIN OrderItemIdentifySubjects AS ois ON ois.OrderItemID=items.OrderItemID"
        " LEFT JOIN OrderItemIdentifyFamilies AS oif ON oif.OrderItemID=items.OrderItemID"
        " LEFT JOIN OrderItemIdentifyFolders AS oig ON oig.OrderItemID=items.OrderItemID"
        " LEFT JOIN Packages AS packages ON packages.PackageID=items.PackageID"
        " LEFT JOIN Offers AS offers ON offers.OfferID=packages.OfferID"
        " WHERE Orders.JobID=? ORDER BY Orders.OrderID,items.OrderItemID";

// The first of the item's id columns (subject, family, folder, ticket) that
// is set, as a reference; the empty reference for none.
ObjectRef FirstItemEntityOfRow(RowReader& row) {
    // The order of the kinds matches columns 37 to 40 of the select, and it also sets the
    // priority. An item with both a subject and a folder gives the subject, because column 37 is
    // tested before column 39.
    static const int kinds[] = {ObjectKindSubject, ObjectKindFamily, ObjectKindFolder, ObjectKindTicket};
    for (int i = 0; i < 4; ++i) {
        // For i = 2 this tests column 39, items.FolderID, and pairs it with ObjectKindFolder. The
        // key columns for the same entities follow at 41 to 44 and are not used here.
        if (!row.IsNull(37 + i))
            return ObjectRef(kinds[i], row.Id(37 + i));
    }
    // Reached when all four ids are null, which includes the row of an order without items, where
    // the left join leaves the item columns null.
    return {};
}

} // namespace

// Takes the job's id as its one parameter. An order with three items comes back as at least three
// rows repeating the same header columns, and an order without items still gives one row. The sort
// keeps the rows of an order together, so a reader can start a new order whenever the order
// changes.
QByteArray JobOrderRows() {
    return kJobOrderRowsSelect;
}

// Fills the header from the current row without moving to another one. Columns 0 to 33 belong to
// the order except where items are joined in: the set id and, for source 0, the entity come from
// the item on this very row. With several items, the row passed in therefore decides those values.
void ReadOrderHeader(RowReader& row, OrderRecord& order) {
    order.OrderKey = row.Text(0);
    // Source is read before Owner and Entity because both choices below depend on it.
    order.Source = row.Int(3);
    order.OrderCreated = row.DateTime(1);
    order.OrderDate = row.Date(2);
    order.CustomerKey = row.Text(5);
    // A customer id takes precedence as owner. Without one, only an order of source 0 falls back
    // to its item's entity; for other sources Owner keeps the value the record came with.
    if (!row.IsNull(4))
        order.Owner = ObjectRef(ObjectKindCustomer, row.Id(4));
    else if (order.Source == 0)
        order.Owner = FirstItemEntityOfRow(row);
    // Set independently of the owner, so a source 0 order with a customer has the customer as
    // Owner and the item's subject, family, folder or ticket as Entity.
    if (order.Source == 0)
        order.Entity = FirstItemEntityOfRow(row);
    // The order of these pointers must follow columns 6 to 12: the first is ProductsCost at 6, the
    // last CcSurcharge at 6 + 6 = 12.
    double* amounts[] = {&order.ProductsCost, &order.OptionsCost, &order.Discount,   &order.Deductions,
                         &order.PostageCost,  &order.Tax,         &order.CcSurcharge};
    for (int i = 0; i < 7; ++i)
        *amounts[i] = row.Double(6 + i);
    // These twelve follow columns 13 to 24, from Currency at 13 to Notes at 13 + 11 = 24. Swapping
    // two entries would still compile and silently exchange the values.
    QString* texts[] = {
            &order.Currency, &order.Lastname, &order.Firstname, &order.Address,     &order.City,
            &order.State,    &order.Postal,   &order.Country,   &order.CountryCode, &order.DeliveryOptionCode,
            &order.Email,    &order.Notes};
    for (int i = 0; i < 12; ++i)
        *texts[i] = row.Text(13 + i);
    order.Paid = static_cast<short>(row.Int(25));
    order.PmtMethod = row.Text(26);
    order.PmtReference = row.Text(27);
    order.PmtCcType = row.Text(28);
    order.PmtCcNumber = row.Text(29);
    order.PmtAmount = row.Double(30);
    order.PmtCurrency = row.Text(31);
    order.PmtFailureReason = row.Text(32);
    order.Existence = static_cast<short>(row.Int(33));
    // Column 34, the item's PreOrderID, is passed over; 35 is the set that this pre-order belongs
    // to, looked up by the subselect.
    order.PreOrderSetID = row.Id(35);
}

QByteArray JobOrderKeys() {
    return "SELECT OrderKey FROM Orders WHERE Orders.JobID=?";
}

// Finds the job through the subject, family or folder of the pre-order and not through
// Orders.JobID, so the same job id is bound three times. With ofNoSet only pre-orders outside a
// set count; otherwise any pre-order does, in a set or not. DISTINCT is needed because an order
// with several matching items would repeat its key.
QByteArray JobPreOrderOrderKeys(bool ofNoSet) {
    return QByteArray("SELECT DISTINCT OrderKey FROM Orders LEFT JOIN OrderItems USING (OrderID) INNER JOIN PreOrders "
                      "USING (PreOrderID) LEFT JOIN Subjects ON Subjects.SubjectID=PreOrders.SubjectID LEFT JOIN "
                      "Families ON Families.FamilyID=PreOrders.FamilyID LEFT JOIN Folders ON "
                      "Folders.FolderID=PreOrders.FolderID WHERE (Subjects.JobID=? OR Families.JobID=? OR "
                      "Folders.JobID=?) AND ") +
           (ofNoSet ? "PreOrders.PreOrderSetID IS NULL" : "PreOrders.PreOrderID IS NOT NULL");
}

QByteArray JobOnlineOrderKeys() {
    // The parentheses keep both sources tied to the job: AND binds tighter than OR, so without
    // them orders of the second source would come from every job.
    return "SELECT OrderKey FROM Orders WHERE Orders.JobID=? AND (Orders.Source=" + SqlCode(OrderSourceOnline) +
           " OR Orders.Source=" + SqlCode(OrderSourceOnlineSecondKind) + ")";
}

// Selects by one source only. An order whose source is neither this one nor one of the two in
// JobOnlineOrderKeys appears in neither list.
QByteArray JobStudioOrderKeys() {
    return "SELECT OrderKey FROM Orders WHERE Orders.JobID=? AND Orders.Source=" + SqlCode(OrderSourceFrontend);
}

QByteArray JobOrderIds() {
    return "SELECT OrderKey,OrderID FROM Orders WHERE JobID=?";
}

// Returns both the keys and the ids of image and background; a side that is not set comes back as
// null. The sort puts the images of a component next to each other in Sequence order. Testing
// o.JobID drops images whose component, item or order row is missing, despite the left joins.
QByteArray JobComponentImages() {
    return "SELECT OrderKey,OrderComponentID,Sequence,(SELECT ImageKey FROM Images WHERE "
           "Images.ImageID=ci.ImageID),(SELECT BackgroundKey FROM Backgrounds WHERE "
           "Backgrounds.BackgroundID=ci.BackgroundID),ci.ImageID,ci.BackgroundID FROM OrderComponentImages ci "
           "LEFT JOIN OrderComponents c "
           "USING (OrderComponentID) LEFT JOIN OrderItems i USING (OrderItemID) LEFT JOIN Orders o USING "
           "(OrderID) WHERE o.JobID=? ORDER BY i.OrderID,c.OrderComponentID,ci.Sequence";
}

// Components of the same item arrive together, but their order within the item is not fixed by the
// sort. A component whose product row is missing is still returned, with null ProductKey, code and
// description.
QByteArray JobItemComponents() {
    return "SELECT OrderKey,OrderItemKey,OrderComponentID,ProductKey,products.Code,products.Description,"
           "ProductOptions,TemplateCode,components.Copies,components.DigitalDPI FROM OrderComponents components "
           "LEFT JOIN OrderItems items USING (OrderItemID) LEFT JOIN Orders orders USING (OrderID) LEFT JOIN "
           "Products products ON (products.ProductID=components.ProductID) WHERE orders.JobID=? ORDER BY "
           "items.OrderID,items.OrderItemID";
}

QByteArray JobItemTexts() {
    return "SELECT OrderKey,OrderItemKey,text.Name,text.Value FROM OrderItemText text LEFT JOIN "
           "OrderItems items USING (OrderItemID) LEFT JOIN Orders orders USING (OrderID) WHERE "
           "orders.JobID=? ORDER BY items.OrderID,items.OrderItemID";
}

QByteArray OrderIdOfKey() {
    return "SELECT OrderID FROM Orders WHERE OrderKey=?";
}

QByteArray OrderKeyOfId() {
    return "SELECT OrderKey FROM Orders WHERE OrderID=?";
}

QByteArray OrderJobOfKey() {
    return "SELECT JobID FROM Orders WHERE OrderKey=?";
}

// An item whose order row is missing still gives a row, with a null key, while an unknown item key
// gives no row.
QByteArray OrderKeyOfItemKey() {
    return "SELECT OrderKey FROM OrderItems LEFT JOIN Orders USING (OrderID) WHERE OrderItemKey=?";
}

QByteArray ItemIdOfKey() {
    return "SELECT OrderItemID FROM OrderItems WHERE OrderItemKey=?";
}

QByteArray ItemKeyOfId() {
    return "SELECT OrderItemKey FROM OrderItems WHERE OrderItemID=?";
}

// Takes five parameters: subject, family, folder and ticket id, then the item id. COALESCE returns
// the job of the first entity that is found, so ids bound as null are passed over. The one-row
// select at the start guarantees a row even if the item does not exist; then the job is still
// filled and the item and order columns are null.
QByteArray OrderItemPlace() {
    return "SELECT COALESCE((SELECT JobID FROM Subjects WHERE SubjectID=?),"
           "(SELECT JobID FROM Families WHERE FamilyID=?),(SELECT JobID FROM Folders WHERE FolderID=?),"
           "(SELECT JobID FROM Tickets WHERE TicketID=?)),items.OrderItemKey,orders.OrderID,orders.OrderKey"
           " FROM (SELECT 1) AS one LEFT JOIN OrderItems AS items ON items.OrderItemID=?"
           " LEFT JOIN Orders AS orders ON orders.OrderID=items.OrderID";
}

// Locks the matching rows until the transaction ends. The condition on OrderItems.OrderID leaves
// out pages without a component or item, although the joins are left joins.
QByteArray LockQueuePagesOfOrder() {
    return "SELECT PackPageID,QueueID FROM PackPages LEFT JOIN OrderComponents USING (OrderComponentID)"
           " LEFT JOIN OrderItems USING (OrderItemID) WHERE OrderItems.OrderID=? FOR UPDATE";
}

QByteArray ItemIdsOfOrder() {
    return "SELECT OrderItemID FROM OrderItems WHERE OrderID=? ORDER BY OrderItemID";
}

QByteArray ComponentIdsOfOrder() {
    return "SELECT OrderComponentID FROM OrderComponents INNER JOIN OrderItems USING (OrderItemID) WHERE "
           "OrderItems.OrderID=? ORDER BY OrderComponentID";
}

QByteArray OrderIdOfItemKey() {
    return "SELECT OrderID FROM OrderItems WHERE OrderItemKey=?";
}

QByteArray LockOrder() {
    return "SELECT OrderID FROM Orders WHERE OrderID=? FOR UPDATE";
}

// Besides locking, this returns the item's subject, family and folder ids, the same three values
// that the two counting texts below compare, in the same order.
QByteArray LockItemOfKey() {
    return "SELECT OrderItemID,SubjectID,FamilyID,FolderID FROM OrderItems WHERE OrderItemKey=? FOR UPDATE";
}

// DISTINCT gives a product once even if several components of the item use it.
QByteArray ItemRetouchProducts() {
    return "SELECT DISTINCT ProductID FROM OrderComponents INNER JOIN Products USING (ProductID) WHERE "
           "OrderItemID=? AND Products.Type=" +
           SqlCode(ProductTypeRetouching);
}

// The entity ids are compared with <=>, which treats two nulls as equal. For an item on subject 7
// with no family or folder, a plain = against null would never be true and the count would be 0.
QByteArray CountOrderRetouchesOn() {
    return "SELECT COUNT(*) FROM Retouches WHERE OrderID=? AND ProductID=? AND SubjectID<=>? AND FamilyID<=>? AND "
           "FolderID<=>?";
}

// Counts items and not components: an item holding the product in two components counts once. The
// last parameter is the item to leave out, so 0 means that no other item of the order has this
// product on the same entity.
QByteArray CountOtherItemsOn() {
    return "SELECT COUNT(DISTINCT oi.OrderItemID) FROM OrderItems oi INNER JOIN OrderComponents oc USING "
           "(OrderItemID) WHERE oi.OrderID=? AND oc.ProductID=? AND oi.SubjectID<=>? AND oi.FamilyID<=>? AND "
           "oi.FolderID<=>? AND oi.OrderItemID<>?";
}

// Gives one row with the subject, family, folder, ticket and job keys, null where the item has no
// such entity; an unknown item key gives no row.
QByteArray ItemTargetKeys() {
    return "SELECT (SELECT SubjectKey FROM Subjects WHERE Subjects.SubjectID=items.SubjectID),(SELECT FamilyKey FROM "
           "Families WHERE Families.FamilyID=items.FamilyID),(SELECT FolderKey FROM Folders WHERE "
           "Folders.FolderID=items.FolderID),(SELECT TicketKey FROM Tickets WHERE Tickets.TicketID=items.TicketID),"
           "(SELECT JobKey FROM Jobs WHERE Jobs.JobID=items.JobID) FROM OrderItems AS items WHERE "
           "OrderItemID=(SELECT OrderItemID FROM OrderItems WHERE OrderItemKey=?)";
}

// The variable belongs to the connection, so QueuePagesOfItemVariable must follow on the same one.
// An unknown key sets it to null, and the comparison there then matches no component, hence no
// page.
QByteArray SetItemIdVariable() {
    return "SET @OrderItemID=(SELECT OrderItemID FROM OrderItems WHERE OrderItemKey=?)";
}

QByteArray QueuePagesOfItemVariable() {
    return "SELECT PackPageID FROM PackPages WHERE OrderComponentID IN(SELECT OrderComponentID FROM OrderComponents "
           "WHERE OrderItemID = @OrderItemID)";
}

// The parameters are the entity's id for subject, family and folder, then the product type. The
// choice of columns changes the shape of the row: two columns for OrderedTemplateCopies, four
// otherwise, with the copies second in both. Items from a pre-order count whatever the order's
// source; the others need one of the two listed sources.
QByteArray OrderedForEntity(OrderedColumns columns) {
    return QByteArray("SELECT ") +
           (columns == OrderedTemplateCopies
                    ? "Products.TemplateKey,OrderComponents.Copies"
                    : "ExtractProductOption(PackageOptions,Products.Type),OrderComponents.Copies,"
                      "Products.SubType,Products.VersionCode") +
           " FROM OrderItems LEFT JOIN Orders USING (OrderID) LEFT JOIN OrderComponents USING (OrderItemID) LEFT "
           "JOIN Products USING (ProductID) WHERE (OrderItems.SubjectID=? OR OrderItems.FamilyID=? OR "
           "OrderItems.FolderID=?) AND (OrderItems.PreOrderID IS NOT NULL OR Orders.Source IN (" +
           SqlCode(OrderSourceOnline) + "," + SqlCode(OrderSourceFrontend) + ")) AND Products.Type=?";
}

} // namespace ordertables
