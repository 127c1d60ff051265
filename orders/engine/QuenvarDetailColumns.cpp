// The detail columns of the order list and the text of its statement.
#include "orders/engine/QuenvarDetailColumns.h"

#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Server.h"
#include "document/orders/OrderCodes.h"

namespace {

// Field sets of the detail tables, in table order.
constexpr int kFieldSets[QuenvarDetailColumns::kTableCount] = {3, 5, 2};

// The slot of a field's special meaning; -1 for the meanings not read.
int SlotOfSpecial(int special) {
    switch (special) {
    case 6:
        return QuenvarDetailColumns::UniqueId;
    case 1:
        return QuenvarDetailColumns::FullName;
    case 2:
        return QuenvarDetailColumns::FirstName;
    case 4:
        return QuenvarDetailColumns::MiddleName;
    case 3:
        return QuenvarDetailColumns::LastName;
    default:
        return -1;
    }
}

const char* const kFieldsSelect =
        "SELECT FieldSet,Special,Name FROM Fields WHERE FieldSet IN(2,3,5) AND Special IN(1,2,3,4,6) AND SeasonID IS "
        "NULL AND WorkspaceID IS NULL AND AccountID IS NULL AND JobID IS NULL";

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

QuenvarDetailColumns::QuenvarDetailColumns(std::shared_ptr<sql::Server> connection)
    : m_connection(std::move(connection)) {
    // Nothing to bind: a plain query, one round trip.
    auto rows = m_connection->Execute(kFieldsSelect);
    sql::Value fieldSet, special, name;
    while (rows->Next()) {
        rows->Get(0, &fieldSet);
        rows->Get(1, &special);
        rows->Get(2, &name);
        const int slot = SlotOfSpecial(special.ToInt());
        for (int table = 0; table < kTableCount; ++table) {
            if (slot >= 0 && kFieldSets[table] == fieldSet.ToInt())
                m_tables[table].columns[slot] = name.ToQString();
        }
    }
}

const char* QuenvarDetailColumns::TableName(int table) {
    static const char* const names[kTableCount] = {"SubjectDetails", "FamilyDetails", "FolderDetails"};
    return names[table];
}

QByteArray QuenvarDetailColumns::ColumnList(int table) const {
    QByteArray list;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        if (slot > 0)
            list += ',';
        const QString& column = m_tables[table].columns[slot];
        if (column.isEmpty())
            list += "NULL";
        else
            list += QByteArray(TableName(table)) + '.' + m_connection->QuoteIdentifier(column);
    }
    return list;
}

QByteArray QuenvarDetailColumns::OrderListStatement(const QByteArray& where) const {
    QByteArray text = QByteArray(kOrderListColumns).replace("%1", SqlCode(RetouchDone));
    for (int table = 0; table < kTableCount; ++table) {
        if (table > 0)
            text += ',';
        text += ColumnList(table);
    }
    return text + kOrderListJoins + where + kOrderListOrder;
}
