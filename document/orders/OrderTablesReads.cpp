/*
 * Assembles the SQL that reads orders with their items, components, retouches and queue pages, and
 * runs a few of these reads itself. The order list is put together from fixed columns, the
 * caller's detail columns, fixed joins, a condition and a fixed sort; the small condition
 * functions supply pieces of that condition. ReadComponentRow runs the same statement for one
 * component, so its rows share the list's layout. The print file reads share one column list and
 * one row reader, which have to change together.
 */
#include "document/orders/OrderTablesReads.h"

#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Server.h"
#include "base/sql/Value.h"
#include "document/orders/OrderCodes.h"

#include <algorithm>
#include <memory>

namespace ordertables {

namespace {

// The columns of an order row before the detail columns, numbered from 0;
// %1 is the status of a retouch row done.
const char* const kOrderListColumns =
        "SELECT Accounts.Code,Accounts.Description,Jobs.JobKey,Jobs.Name,Orders.OrderID,Orders.OrderKey,"
        "Orders.OrderCreated,Orders.OrderDate,Orders.JobID,Orders.CustomerID,Orders.Currency,"
        "IFNULL(Orders.ProductsCost,0),IFNULL(Orders.OptionsCost,0),IFNULL(Orders.Discount,0),"
        "IFNULL(Orders.Deductions,0),IFNULL(Orders.PostageCost,0),IFNULL(Orders.Surcharge,0),IFNULL(Orders.Tax,0),"
        "IFNULL(Orders.CcSurcharge,0),Orders.Lastname,Orders.Firstname,Orders.Address,Orders.City,Orders.State,"
        "Orders.Postal,Orders.Country,Orders.CountryCode,Orders.Email,Orders.DeliveryOptionCode,Orders.Notes,"
        "Orders.Paid,Orders.PmtMethod,Orders.PmtReference,Orders.PmtCcType,Orders.PmtCcNumber,PmtAmount,PmtCurrency,"
        "Orders.Existence,(SELECT COUNT(*) FROM Retouches WHERE OrderID=Orders.OrderID AND Status!=%1) AS Retouch,"
        "Customers.CustomerKey,Customers.Username,Customers.Lastname,Customers.Firstname,Customers.Address,"
        "Customers.City,Customers.State,Customers.Postal,Customers.Country,Customers.CountryCode,Customers.Email,"
        "Customers.Phone,OrderNoteReads.Status,OrderItems.OrderItemID,OrderItems.SubjectID,OrderItems.FamilyID,"
        "OrderItems.FolderID,OrderItems.TicketID,OrderItems.JobID,Subjects.FolderID,Families.FolderID,"
        "Folders.FolderID,OrderItems.Copies,OrderItems.PackageQualifier,OrderItems.PackageOptions,OrderItems.Cost,"
        "(SELECT GROUP_CONCAT(CONCAT(REPLACE(Name,':','&colon;'),':',REPLACE(IFNULL(Value,''),'|','&upright;')) "
        "SEPARATOR '|') FROM OrderItemText WHERE OrderItemID=OrderItems.OrderItemID) AS ItemText,oit.Status,"
        "oic.OrderItemID,oic.Name,oic.Phone,oic.Email,oic.Notes,ois.OrderItemID,ois.Lastname,ois.Firstname,ois.ID,"
        "ois.Folder,ois.Extra,oif.OrderItemID,oif.Name,oif.Members,oif.ID,oif.Folder,oif.Extra,oig.OrderItemID,"
        "oig.Name,oig.ID,oig.Folder,oig.Extra,OrderComponents.OrderComponentID,OrderComponents.ProductID,"
        "OrderComponents.ProductOptions,OrderComponents.TemplateCode,OrderComponents.Copies,"
        "OrderComponents.DigitalDPI,OrderComponents.Status,OrderComponentImages.ImageID,"
        "OrderComponentImages.BackgroundID,Packages.PackageKey,Packages.Code,Packages.Name,Products.ProductKey,"
        "Products.Code,Products.Description,Products.Type,Products.SubType,Products.VersionCode,Products.Target,"
        "Products.Specialize,Subjects.SubjectKey,Families.FamilyKey,Folders.FolderKey,Tickets.TicketKey,"
        "Tickets.Name,";

// LEFT JOINs throughout keep an order that has no items, or an item that has no components. The
// aliases oit, oic, ois, oif and oig are named by the column list above. The detail tables,
// Offers, Printers and PrinterFamilies supply no fixed column; they are there for the caller's
// detail columns and condition to name. The text ends in WHERE, so a condition must follow.
const char* const kOrderListJoins =
        " FROM Orders  LEFT JOIN Customers USING (CustomerID) LEFT JOIN OrderNoteReads USING (OrderID) LEFT JOIN "
        "OrderItems USING (OrderID) LEFT JOIN OrderItemIdentifyStatus AS oit ON oit.OrderItemID=OrderItems.OrderItemID "
        "LEFT JOIN OrderItemIdentifyContacts AS oic ON oic.OrderItemID=OrderItems.OrderItemID LEFT JOIN "
        "OrderItemIdentifySubjects AS ois ON ois.OrderItemID=OrderItems.OrderItemID LEFT JOIN "
        "OrderItemIdentifyFamilies AS oif ON oif.OrderItemID=OrderItems.OrderItemID LEFT JOIN "
        "OrderItemIdentifyFolders AS oig ON oig.OrderItemID=OrderItems.OrderItemID LEFT JOIN Subjects ON "
        "Subjects.SubjectID=OrderItems.SubjectID LEFT JOIN Families ON Families.FamilyID=OrderItems.FamilyID LEFT "
        "JOIN Folders ON Folders.FolderID=OrderItems.FolderID LEFT JOIN Tickets ON "
        "Tickets.TicketID=OrderItems.TicketID LEFT JOIN SubjectDetails ON "
        "SubjectDetails.SubjectID=OrderItems.SubjectID LEFT JOIN FamilyDetails ON "
        "FamilyDetails.FamilyID=OrderItems.FamilyID LEFT JOIN FolderDetails ON "
        "FolderDetails.FolderID=OrderItems.FolderID LEFT JOIN OrderComponents ON "
        "OrderComponents.OrderItemID=OrderItems.OrderItemID LEFT JOIN OrderComponentImages USING "
        "(OrderComponentID) LEFT JOIN Packages ON Packages.PackageID=OrderItems.PackageID LEFT JOIN Jobs ON "
        "Jobs.JobID=Orders.JobID LEFT JOIN Offers ON Offers.OfferID=Jobs.OfferID LEFT JOIN Products USING "
        "(ProductID) LEFT JOIN Printers ON Products.ToPrinterID=Printers.PrinterID LEFT JOIN PrinterFamilies ON "
        "Products.ToPrinterFamilyID=PrinterFamilies.PrinterFamilyID LEFT JOIN Accounts ON "
        "Accounts.AccountID=Jobs.AccountID WHERE ";

// The rows of one component are its image rows; ordering them by sequence
// makes the component's first image row its first image.
const char* const kOrderListOrder = " ORDER BY Orders.OrderID,OrderItems.OrderItemID,OrderComponents.OrderComponentID,"
                                    "OrderComponentImages.Sequence";

} // namespace

// The fixed column list ends in a comma, so detailColumns must not be empty, and neither may where
// be. Marks in detailColumns come before those in where and are bound first.
QByteArray OrderListStatement(const QByteArray& detailColumns, const QByteArray& where) {
    // The status code is filled in before the caller's texts are joined on, so a %1 inside those
    // is left alone. Being static, the replacement is done once.
    static const QByteArray head = QByteArray(kOrderListColumns).replace("%1", SqlCode(RetouchDone));
    return head + detailColumns + kOrderListJoins + where + kOrderListOrder;
}

// The brackets matter when the filters hold an OR. Filters of A OR B become (A OR B) AND source
// AND paid; without brackets AND would bind tighter and A alone would let an order through. Empty
// filters would leave an empty pair of brackets, which is not valid SQL.
QByteArray OrderListOnlineCondition(const QByteArray& filters) {
    // Begins with the bracket that closes the one opened before the filters.
    static const QByteArray online = ") AND Orders.Source IN (" + SqlCode(OrderSourceOnlineSecondKind) + "," +
                                     SqlCode(OrderSourceFrontendSecondKind) + ") AND Orders.Paid IN (" +
                                     SqlCodeList(kOrderPaidStatesForProduction) + ")";
    return "(" + filters + online;
}

// The condition text brings its own operator: "= 1" gives OrderComponents.Status = 1. NULL copies
// count as 0 and are left out. A component without a product is left out too, since comparing a
// NULL type is never true. The outer brackets let the result stand beside an OR.
QByteArray OrderListUnprinted(const char* statusCondition) {
    return QByteArray("(OrderComponents.Status ") + statusCondition +
           " && IFNULL(OrderComponents.Copies,0) != 0 && Products.Type != " + SqlCode(ProductTypeImage) + ")";
}

// The bound is a day, not a moment: on the 10th, 7 days gives the 3rd, and the date has to lie
// after it. There is no upper bound, so orders dated ahead pass as well.
QByteArray OrderListDatedWithin(unsigned days) {
    return "Orders.OrderDate > FROM_DAYS(TO_DAYS(NOW())-" + QByteArray::number(days) + ")";
}

// On the 10th this asks for dates after the 8th and up to the 9th, so a plain date of the 9th
// passes. The upper bound is the one OrderListDatedWithin(1) starts after, so the two ranges meet
// without overlapping.
QByteArray OrderListDatedYesterday() {
    return "Orders.OrderDate > FROM_DAYS(TO_DAYS(NOW())-2) && Orders.OrderDate <= FROM_DAYS(TO_DAYS(NOW())-1)";
}

QByteArray OrderListOfJob(unsigned jobId) {
    return "Orders.JobID = " + QByteArray::number(jobId);
}

// A NULL code and an empty one both count as no option.
QByteArray OrderListWithoutDeliveryOption() {
    return "IFNULL(Orders.DeliveryOptionCode,'') = ''";
}

QByteArray OrderListOfDeliveryOption() {
    return "Orders.DeliveryOptionCode = ?";
}

// Each entry is an expression to stand on the left of a comparison. The sub-queries look at the
// item of the current row and give NULL when it has no such owner, which matches no pattern. A
// match on an owner's key therefore keeps only that item's rows, while the order or customer key
// keeps the whole order.
const std::vector<QByteArray>& OrderListSearchColumns() {
    static const std::vector<QByteArray> columns = {
            "Orders.OrderKey",
            "Customers.CustomerKey",
            "(SELECT SubjectKey FROM Subjects WHERE SubjectID=OrderItems.SubjectID)",
            "(SELECT FamilyKey FROM Families WHERE FamilyID=OrderItems.FamilyID)",
            "(SELECT FolderKey FROM Folders WHERE FolderID=OrderItems.FolderID)",
            "(SELECT TicketKey FROM Tickets WHERE TicketID=OrderItems.TicketID)",
    };
    return columns;
}

QByteArray OrderListItemConditionPrefix() {
    return "OrderItems.OrderItemID=";
}

// The bracket is left open for the caller's list. MySQL rejects an empty IN list, so there must be
// at least one key.
QByteArray StoredOrderKeysPrefix() {
    return "SELECT OrderKey FROM Orders WHERE OrderKey IN (";
}

// LIMIT takes the rows to skip first: position 2 skips two items and gives the third. Past the
// last item the sub-query is NULL. orderId is spliced in as SQL, so it may be a ? mark or a
// variable as well as a number.
QByteArray ItemIdAt(const QByteArray& orderId, int position) {
    return "(SELECT OrderItemID FROM OrderItems WHERE OrderID=" + orderId + " ORDER BY OrderItemID LIMIT " +
           QByteArray::number(position) + ",1)";
}

// Positions run over the components of the whole order, not of one item: two items with two
// components each make positions 0 to 3.
QByteArray ComponentIdAt(const QByteArray& orderId, int position) {
    return "(SELECT OrderComponentID FROM OrderComponents JOIN OrderItems USING (OrderItemID) WHERE OrderID=" +
           orderId + " ORDER BY OrderComponentID LIMIT " + QByteArray::number(position) + ",1)";
}

// The condition on Orders.JobID goes by the order's job, not the item's. A product ordered in
// several components comes back once for each, and an item without components gives a row of NULL
// product columns.
QByteArray OrderedProducts(const QByteArray& productColumns) {
    return "SELECT " + productColumns +
           " FROM OrderItems LEFT JOIN Orders USING (OrderID) LEFT JOIN OrderComponents USING (OrderItemID)"
           " LEFT JOIN Products USING (ProductID) WHERE Orders.JobID=?";
}

// DISTINCT is needed because one order can hold items of several pre-orders of the set. A
// pre-order not yet ordered adds a NULL key, which callers have to expect.
QByteArray OrdersOfPreOrderSet() {
    return "SELECT DISTINCT OrderKey FROM PreOrders LEFT JOIN OrderItems USING (PreOrderID) LEFT JOIN "
           "Orders USING (OrderID) WHERE PreOrderSetID=?";
}

// The text stops at the column name, so the caller adds the comparison, such as =? or IS NULL. Ids
// bound as NULL match nothing, which leaves the one entity that is set. Without DISTINCT, an order
// comes back once for each matching item.
QByteArray OrdersOfEntityPreOrdersPrefix() {
    return "SELECT OrderKey FROM Orders LEFT JOIN OrderItems USING (OrderID) LEFT JOIN PreOrders USING "
           "(PreOrderID) WHERE (PreOrders.SubjectID=? OR PreOrders.FamilyID=? OR PreOrders.FolderID=?) AND "
           "PreOrderSetID";
}

// A retouch can reach its job through its order, image, subject, family or folder, so all five job
// ids are read and those without a link are NULL. A condition must follow the closing WHERE.
QByteArray RetouchRowsPrefix() {
    return "SELECT r.RetouchID,r.RetouchDate,o.OrderKey,p.ProductKey,r.ImageID,r.SubjectID,r.FamilyID,r.FolderID,"
           "r.Status,r.LockedAt,r.LockedBy,r.CompletedAt,r.CompletedBy,o.JobID,i.JobID,s.JobID,f.JobID,g.JobID FROM "
           "Retouches r LEFT JOIN Orders o USING (OrderID) LEFT JOIN Products p ON r.ProductID=p.ProductID LEFT JOIN "
           "Images i ON r.ImageID=i.ImageID LEFT JOIN Subjects s ON r.SubjectID=s.SubjectID LEFT JOIN Families f ON "
           "r.FamilyID=f.FamilyID LEFT JOIN Folders g ON r.FolderID=g.FolderID WHERE ";
}

// An equals test against NULL is never true, so the two ids not set drop out of the OR. The
// brackets keep the OrderID test applied to all three, which shuts out retouches made for an
// order.
QByteArray EntityRetouch() {
    return "SELECT RetouchID FROM Retouches WHERE (SubjectID=? OR FamilyID=? OR FolderID=?) AND OrderID IS NULL "
           "LIMIT 1";
}

// Has the same condition as EntityRetouch but no LIMIT, so more than one row can come back.
QByteArray EntityRetouchPending() {
    return "SELECT IsPending FROM Retouches WHERE (SubjectID=? OR FamilyID=? OR FolderID=?) AND OrderID IS NULL";
}

// The INNER JOINs leave out queue pages that were not made from an order component.
QByteArray QueuePagesOfOrder() {
    return "SELECT PackPageID FROM PackPages INNER JOIN OrderComponents USING (OrderComponentID)"
           " INNER JOIN OrderItems USING (OrderItemID) INNER JOIN Orders USING (OrderID) WHERE OrderKey=?";
}

QByteArray QueuePagesOfCustomer() {
    return "SELECT PackPageID FROM PackPages INNER JOIN OrderComponents USING (OrderComponentID)"
           " INNER JOIN OrderItems USING (OrderItemID) INNER JOIN Orders USING (OrderID)"
           " WHERE Orders.CustomerID=?";
}

// Only the join to the component is INNER: a page without one is dropped, while a missing
// pre-order, package or printer merely leaves its columns NULL. The printer and printer family are
// those the product is sent to.
QByteArray QueuePageOrderSelect() {
    return "SELECT Pages.PackPageID,Packages.Code,Packages.Name,Products.Code,Products.Description,Products.Target,"
           "Orders.Source,PreOrders.PreOrderID,PreOrders.PreOrderSetID,Orders.OrderKey,Orders.CustomerID,"
           "Orders.OrderDate,Orders.DeliveryOptionCode,OrderItems.OrderItemKey,Printers.PrinterID,Printers.Name,"
           "PrinterFamilies.PrinterFamilyID,PrinterFamilies.Name"
           " FROM PackPages AS Pages"
           " INNER JOIN OrderComponents AS Components ON Components.OrderComponentID=Pages.OrderComponentID"
           " LEFT JOIN OrderItems USING (OrderItemID) LEFT JOIN Orders USING (OrderID)"
           " LEFT JOIN PreOrders USING (PreOrderID)"
           " LEFT JOIN Packages ON Packages.PackageID=OrderItems.PackageID"
           " LEFT JOIN Products ON Products.ProductID=Components.ProductID"
           " LEFT JOIN Printers ON Printers.PrinterID=Products.ToPrinterID"
           " LEFT JOIN PrinterFamilies ON PrinterFamilies.PrinterFamilyID=Products.ToPrinterFamilyID"
           " WHERE ";
}

// LEFT JOINs keep the digital page's row even when no order stands behind it. Pre-order and order
// both hang on the item, so either can be NULL without the other. The page's own e-mail is column
// 1, the customer's column 9.
QByteArray DigitalPageCustomer() {
    return "SELECT dp.DigitalPageID,dp.Email,po.PreOrderID,po.SubjectID,po.FamilyID,o.OrderID,oc.OrderComponentID,"
           "c.CustomerID,c.Username,c.Email FROM DigitalPages dp LEFT JOIN PackPages pp USING (PackPageID) LEFT "
           "JOIN OrderComponents oc ON oc.OrderComponentID=pp.OrderComponentID LEFT JOIN OrderItems USING "
           "(OrderItemID) LEFT Join Orders o USING (OrderID) LEFT Join PreOrders po USING (PreOrderID) LEFT Join "
           "Customers c ON o.CustomerID=c.CustomerID WHERE PackPageID=?";
}

QByteArray DigitalPageOrder() {
    return "SELECT o.OrderID,oc.OrderComponentID FROM DigitalPages dp LEFT JOIN PackPages pp USING (PackPageID) "
           "LEFT JOIN OrderComponents oc ON oc.OrderComponentID=pp.OrderComponentID LEFT JOIN OrderItems USING "
           "(OrderItemID) LEFT Join Orders o USING (OrderID) WHERE PackPageID=?";
}

// detailColumns must hold no ? mark: it would come before the component's, and the statement is
// prepared for one parameter.
void ReadComponentRow(sql::Server& connection, const QByteArray& detailColumns, quint64 componentId,
                      const std::function<void(sql::Result& rows)>& reader) {
    const std::unique_ptr<sql::PreparedStmt> statement =
            connection.Prepare(OrderListStatement(detailColumns, "OrderComponents.OrderComponentID=?"), 1);
    statement->BindValue(0, sql::Value::FromText(QString::number(componentId)));
    const std::unique_ptr<sql::Result> rows = statement->Execute();
    // The result and its statement are released on return, so the reader has to take what it needs
    // during the call and keep no reference to the rows.
    reader(*rows);
}

// ---- Print files -----------------------------------------------------------------

namespace {

// ComponentFileRows reads these columns by number, and the trailing blank lets a WHERE be joined
// on directly.
const char* const kComponentFileColumns =
        "SELECT FileID,OrderComponentID,Writer,FilePath,PassingPath,FileIdentity,TookFreeName,PageFiles,Settled FROM "
        "OrderComponentFiles ";

// Index 0 is FileID and 8 is Settled, as in kComponentFileColumns; a column put in between shifts
// each later index. The flags are stored as numbers, and any value but 0 reads as true.
std::vector<ComponentFileRow> ComponentFileRows(sql::Result& result) {
    std::vector<ComponentFileRow> rows;
    while (result.Next()) {
        ComponentFileRow row;
        sql::Value value;
        result.Get(0, &value);
        row.fileId = static_cast<quint32>(value.ToInt());
        result.Get(1, &value);
        row.componentId = value.ToQString();
        result.Get(2, &value);
        row.writer = value.ToQString();
        result.Get(3, &value);
        row.path = value.ToQString();
        result.Get(4, &value);
        row.passing = value.ToQString();
        result.Get(5, &value);
        row.identity = value.ToQString();
        result.Get(6, &value);
        row.tookFreeName = value.ToInt() != 0;
        result.Get(7, &value);
        row.pageFiles = value.ToInt();
        result.Get(8, &value);
        row.settled = value.ToInt() != 0;
        rows.push_back(row);
    }
    return rows;
}

} // namespace

std::vector<ComponentFileRow> ReadUnsettledComponentFiles(sql::Server& connection) {
    const auto result = connection.Execute(QByteArray(kComponentFileColumns) + "WHERE Settled=0 ORDER BY FileID");
    // A missing result reads as an empty list, so the caller cannot tell it from having no
    // unsettled files.
    return result ? ComponentFileRows(*result) : std::vector<ComponentFileRow>();
}

std::vector<ComponentFileRow> ReadSettledComponentFiles(sql::Server& connection, const QString& path) {
    const std::unique_ptr<sql::PreparedStmt> statement =
            connection.Prepare(QByteArray(kComponentFileColumns) + "WHERE FilePath=? AND Settled=1 ORDER BY FileID", 1);
    statement->BindValue(0, sql::Value::FromText(path));
    const std::unique_ptr<sql::Result> result = statement->Execute();
    std::vector<ComponentFileRow> rows = result ? ComponentFileRows(*result) : std::vector<ComponentFileRow>();
    // The column's collation folds case; a path does not.
    rows.erase(std::remove_if(rows.begin(), rows.end(), [&](const ComponentFileRow& row) { return row.path != path; }),
               rows.end());
    return rows;
}

QSet<QString> ReadRecordedPassingPaths(sql::Server& connection, const QStringList& passingPaths) {
    QSet<QString> recorded;
    // Without paths the list would be IN (), which MySQL rejects.
    if (passingPaths.isEmpty())
        return recorded;
    // One mark for each path, so three paths give ?,?,?. A path listed twice takes two marks,
    // which keeps the marks in step with the count given to Prepare and with the binding loop.
    QByteArray marks;
    for (int i = 0; i < passingPaths.size(); ++i)
        marks += i == 0 ? "?" : ",?";
    const std::unique_ptr<sql::PreparedStmt> statement = connection.Prepare(
            "SELECT PassingPath FROM OrderComponentFiles WHERE Settled=0 AND PassingPath IN (" + marks + ")",
            passingPaths.size());
    for (int i = 0; i < passingPaths.size(); ++i)
        statement->BindValue(i, sql::Value::FromText(passingPaths.at(i)));
    const std::unique_ptr<sql::Result> result = statement->Execute();
    while (result && result->Next()) {
        sql::Value value;
        result->Get(0, &value);
        // The stored spelling goes into the set, not the one asked for. Looking up a path in the
        // set is thus case-sensitive, even if the database matched it more loosely.
        recorded.insert(value.ToQString());
    }
    return recorded;
}

} // namespace ordertables
