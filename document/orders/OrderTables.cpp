/*
 * Builds the SQL text for the order tables and those around them (items, components, print files,
 * retouches, digital delivery) and runs the shorter statements itself. Functions that return text
 * leave binding to the caller, in the order of the question marks; those that take a connection
 * bind and execute on it, mostly through Run. The column lists in Columns feed both the prepared
 * one-row inserts and the literal multi-row ones, so their order is the order of the values. The
 * delivery queue functions share one rule, LiveClaim, for whether a process still holds an order.
 * Where several deletions or writes belong together, they run in one transaction.
 */
#include "document/orders/OrderTables.h"

#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Server.h"
#include "base/sql/Transaction.h"
#include "base/sql/Value.h"
#include "document/sql/StoreSql.h"

#include <QDateTime>

#include <algorithm>
#include <initializer_list>
#include <memory>

namespace ordertables {

namespace {

// The column is written in every insert, even when all rows hold NULL for it.
constexpr bool kKept = false;
// InsertRows may drop the column when all rows hold NULL. The server then stores the column's
// default, so the flag fits only columns whose default is NULL.
constexpr bool kNullable = true;

// Runs the statement with the values bound in order; the rows it changed.
int Run(sql::Server& connection, const QByteArray& text, std::initializer_list<sql::Value> values) {
    const std::unique_ptr<sql::PreparedStmt> statement = connection.Prepare(text);
    // The list follows the question marks as they occur in the text, which often differs from the
    // parameter order of the calling function.
    storesql::BindAll(*statement, values);
    const auto result = statement->Execute();
    // A statement that gives no result counts as zero rows, so callers testing for more than zero
    // treat it like one that matched nothing.
    return result ? result->RowsAffected() : 0;
}

// Folder leaves the switch and shares the final return, so every path answers a column name. With
// no default label, the compiler can warn when a new owner is not handled here.
const char* OwnerColumn(ItemOwner owner) {
    switch (owner) {
    case ItemOwner::Subject:
        return "SubjectID";
    case ItemOwner::Family:
        return "FamilyID";
    case ItemOwner::Folder:
        break;
    }
    return "FolderID";
}

} // namespace

// The table's number is the index into the array, so the lists must stand in the order of the
// Table enumerators. Column order matters as well: callers bind or fill values by position, and
// InsertOrder addresses one through CustomerColumn. The array is made at the first call and lives
// on, so the reference stays valid.
const TableColumns& Columns(Table table) {
    static const TableColumns tables[] = {
            {"Orders",
             {{"OrderKey", kKept},
              {"OrderCreated", kNullable},
              {"OrderDate", kNullable},
              {"Source", kKept},
              {"JobID", kKept},
              {"CustomerID", kNullable},
              {"Language", kNullable},
              {"ProductsCost", kNullable},
              {"OptionsCost", kNullable},
              {"Discount", kNullable},
              {"Deductions", kNullable},
              {"PostageCost", kNullable},
              {"Surcharge", kNullable},
              {"Tax", kNullable},
              {"TaxIncluded", kNullable},
              {"CcSurcharge", kNullable},
              {"Currency", kNullable},
              {"Lastname", kNullable},
              {"Firstname", kNullable},
              {"Address", kNullable},
              {"City", kNullable},
              {"State", kNullable},
              {"Postal", kNullable},
              {"Country", kNullable},
              {"CountryCode", kNullable},
              {"DeliveryOptionCode", kNullable},
              {"Email", kNullable},
              {"Notes", kNullable},
              {"Paid", kNullable},
              {"PmtMethod", kNullable},
              {"PmtReference", kNullable},
              {"PmtCcType", kNullable},
              {"PmtCcNumber", kNullable},
              {"PmtAmount", kNullable},
              {"PmtCurrency", kNullable},
              {"PmtFailureReason", kNullable},
              {"Existence", kNullable}}},
            {"OrderCosts", {{"OrderID", kKept}, {"Code", kKept}, {"Amount", kNullable}}},
            {"OrderSurcharges", {{"OrderID", kKept}, {"Code", kKept}, {"Amount", kNullable}}},
            {"OrderTaxes",
             {{"OrderID", kKept},
              {"Type", kKept},
              {"TaxRate", kNullable},
              {"ExTaxAmount", kNullable},
              {"TaxAmount", kNullable}}},
            {"OrderItems",
             {{"OrderID", kKept},
              {"OrderItemKey", kKept},
              {"SubjectID", kNullable},
              {"FamilyID", kNullable},
              {"FolderID", kNullable},
              {"TicketID", kNullable},
              {"JobID", kNullable},
              {"PackageID", kNullable},
              {"PackageQualifier", kNullable},
              {"PackageOptions", kNullable},
              {"Copies", kNullable},
              {"Cost", kNullable}}},
            {"OrderItemIdentifyStatus", {{"OrderItemID", kKept}, {"Status", kKept}}},
            {"OrderItemIdentifyContacts",
             {{"OrderItemID", kKept},
              {"Name", kNullable},
              {"Phone", kNullable},
              {"Email", kNullable},
              {"Notes", kNullable}}},
            {"OrderItemIdentifySubjects",
             {{"OrderItemID", kKept},
              {"Lastname", kNullable},
              {"Firstname", kNullable},
              {"ID", kNullable},
              {"Folder", kNullable},
              {"Extra", kNullable}}},
            {"OrderItemIdentifyFamilies",
             {{"OrderItemID", kKept},
              {"Name", kNullable},
              {"Members", kNullable},
              {"ID", kNullable},
              {"Folder", kNullable},
              {"Extra", kNullable}}},
            {"OrderItemIdentifyFolders",
             {{"OrderItemID", kKept},
              {"Name", kNullable},
              {"ID", kNullable},
              {"Folder", kNullable},
              {"Extra", kNullable}}},
            {"OrderComponents",
             {{"OrderItemID", kKept},
              {"ProductID", kNullable},
              {"ProductOptions", kNullable},
              {"TemplateCode", kNullable},
              {"Copies", kNullable},
              {"DigitalDPI", kNullable},
              {"Status", kNullable}}},
            {"OrderComponentImages",
             {{"OrderComponentID", kKept},
              {"Sequence", kNullable},
              {"ImageID", kNullable},
              {"BackgroundID", kNullable}}},
            {"OrderItemText", {{"OrderItemID", kKept}, {"Name", kKept}, {"Value", kNullable}}},
    };
    // This checks the number of lists, not their order: two swapped entries would still compile
    // and send values to the wrong table.
    static_assert(sizeof(tables) / sizeof(tables[0]) == kTableCount, "one column list for each table");
    return tables[table];
}

namespace {

// The one-row INSERT of each table, head and marks, made once.
struct RowInsertTexts {
    // Indexed by table. For OrderCosts the head is "INSERT INTO OrderCosts (OrderID,Code,Amount)
    // VALUES " and the marks are "(?,?,?)"; the blank that ends the head lets the marks follow
    // directly.
    QByteArray heads[kTableCount];
    QByteArray marks[kTableCount];
    RowInsertTexts() {
        // The cast relies on the enumerators running from 0 to kTableCount - 1 without gaps.
        for (int table = 0; table < kTableCount; ++table) {
            const TableColumns& t = Columns(Table(table));
            QByteArray& head = heads[table];
            QByteArray& mark = marks[table];
            head = QByteArray("INSERT INTO ") + t.table + " (";
            mark = "(";
            for (std::size_t column = 0; column < t.columns.size(); ++column) {
                // Column 0 tests as false, so the comma goes before each column except the first,
                // here and in the marks below.
                head += column ? "," : "";
                head += t.columns[column].name;
                mark += column ? ",?" : "?";
            }
            head += ") VALUES ";
            mark += ')';
        }
    }
};

const RowInsertTexts& RowInserts() {
    // Made at first use rather than at program start; the constructor calls Columns, whose own
    // static array is then set up on demand, so no initialisation order between files matters.
    static const RowInsertTexts texts;
    return texts;
}

} // namespace

const QByteArray& InsertHead(Table table) {
    return RowInserts().heads[table];
}

// One parenthesised group for one row. For several rows the caller repeats it after the head,
// separated by commas.
const QByteArray& RowMarks(Table table) {
    return RowInserts().marks[table];
}

// Has a mark for each column, the nullable ones included, so the caller must bind a NULL where it
// has no value.
QByteArray InsertRow(Table table) {
    return InsertHead(table) + RowMarks(table);
}

// The columns that may be left out go where every row holds NULL: that
// spares the server reading and storing those NULLs.
QByteArray InsertRows(Table table, const std::vector<SqlRow>& rows) {
    // An INSERT without rows is not valid SQL, so no rows give an empty text, which the caller
    // must not execute.
    if (rows.empty())
        return {};
    const TableColumns& t = Columns(table);
    const std::size_t count = t.columns.size();
    // All columns start as written; the loop below clears just those that may be left out and are
    // NULL in each row. The test compares with the exact text NULL, so a quoted 'NULL' counts as a
    // value. Each row must have an entry for each column, in the order of Columns.
    std::vector<char> written(count, 1);
    for (std::size_t column = 0; column < count; ++column)
        if (t.columns[column].leftOutWhenNull)
            written[column] = std::any_of(rows.begin(), rows.end(),
                                          [column](const SqlRow& row) { return row[column] != "NULL"; });
    // For OrderCosts, the rows (1,'A',NULL) and (1,'B',NULL) give "INSERT INTO OrderCosts
    // (OrderID,Code) VALUES (1,'A'),(1,'B')". Had one of them an amount, the Amount column would
    // stay for both, and the other row would write its NULL.
    QByteArray sql = QByteArray("INSERT INTO ") + t.table + " (";
    bool first = true;
    for (std::size_t column = 0; column < count; ++column)
        if (written[column]) {
            sql += first ? "" : ",";
            sql += t.columns[column].name;
            first = false;
        }
    sql += ") VALUES ";
    for (std::size_t row = 0; row < rows.size(); ++row) {
        sql += row ? ",(" : "(";
        first = true;
        for (std::size_t column = 0; column < count; ++column)
            if (written[column]) {
                if (!first)
                    sql += ',';
                // The entry goes into the statement as it is, so it must be finished SQL: an
                // escaped literal, a question mark or a subselect such as InsertOrder passes.
                sql += rows[row][column];
                first = false;
            }
        sql += ')';
    }
    return sql;
}

// ---- Orders ---------------------------------------------------------------

QByteArray InsertOrder() {
    static const QByteArray text = [] {
        // Filled with question marks, not NULL, so InsertRows finds a value in each column and
        // drops none: the text keeps all the columns of Orders, and the caller binds one value for
        // each.
        SqlRow row(Columns(TableOrders).columns.size(), QByteArrayLiteral("?"));
        // A customer key names one customer, whichever job its row is bound to.
        row[CustomerColumn] = "(SELECT CustomerID FROM Customers WHERE CustomerKey=?)";
        // The customer's place in the binding order is unchanged, but it takes the customer's key
        // instead of the id. A key that names no customer makes the subselect NULL, and the order
        // is stored without one.
        return InsertRows(TableOrders, {row});
    }();
    return text;
}

// Tells a clash on the order key from a duplicate in some other unique index, which answers false
// and stays an error for the caller to deal with.
bool IsOrderKeyTaken(const sql::Error& error) {
    if (error.Code() != kDuplicateKeyError)
        return false;
    // "Duplicate entry '<key>' for key 'Orders_Key'" (newer servers name the
    // table too); the entry's text comes before the key's name.
    const std::string brief = error.Brief();
    // Searched from the end, because the duplicate value quoted earlier in the message could
    // itself contain this text.
    const std::size_t at = brief.rfind(" for key '");
    if (at == std::string::npos)
        return false;
    // 10 is the length of " for key '", so the name starts right after the opening quote and still
    // carries its closing one.
    const std::string name = brief.substr(at + 10);
    // A search from position 0 that answers 0 is a prefix test. The closing quote is part of the
    // compared text, so an index with a longer name, such as Orders_Key2, does not match.
    return name.rfind("Orders_Key'", 0) == 0 || name.rfind("Orders.Orders_Key'", 0) == 0;
}

QByteArray DeleteDeliveryQueueOfOrder() {
    return QByteArrayLiteral("DELETE FROM DigitalDeliveryQueue WHERE OrderID=?");
}

QByteArray DeleteOrderByKey() {
    return QByteArrayLiteral("DELETE FROM Orders WHERE OrderKey=?");
}

QByteArray DeleteOrderById() {
    return QByteArrayLiteral("DELETE FROM Orders WHERE OrderID=?");
}

// The key is joined into the text, so the caller must pass it quoted and escaped; the variant with
// a question mark is DeleteOrderByKey.
QByteArray RemoveOrderByKeyLiteral(const QByteArray& keyLiteral) {
    return "DELETE FROM Orders WHERE OrderKey=" + keyLiteral;
}

// Deletes the queue entry first, then the order, and commits after both, so that the two deletions
// take effect together.
void RemoveOrder(sql::Server& connection, const sql::Value& orderId) {
    sql::Transaction transaction(connection);
    Run(connection, DeleteDeliveryQueueOfOrder(), {orderId});
    Run(connection, DeleteOrderById(), {orderId});
    transaction.Commit();
}

// Ends at the equals sign: the caller appends the job's id, as a number or as a question mark.
QByteArray DeleteJobOrdersPrefix() {
    return QByteArrayLiteral("DELETE FROM Orders WHERE JobID=");
}

// Binds job id, user name, email, last name, the first name if asked for, and the order id last.
// When the job has no customer of that user name the subselect is NULL and the order loses its
// customer. LIMIT 1 keeps the subselect to one row, as a second one would make the statement fail.
QByteArray SetOrderCustomer(bool withFirstName) {
    return QByteArray("UPDATE Orders SET CustomerID=(SELECT CustomerID FROM Customers WHERE JobID=? AND Username=? "
                      "LIMIT 1),Email=?") +
           (withFirstName ? ",Lastname=?,Firstname=?" : ",Lastname=?") + " WHERE OrderID=?";
}

// ---- OrderItems, OrderComponents, OrderComponentImages --------------------

// Each key is looked up through its key index by name. A job's subjects and
// images often arrive in bulk just before its orders, when the server's
// statistics still count the tables nearly empty; left to them, the server
// may plan a look-up as a walk over all the job's rows, once per stored row.

RowsInsert StoreItems() {
    // Three parts: the head, the SELECT for one row, which the caller repeats, and the tail. Each
    // row binds 14 values for 12 columns: v.j is the job in which the subject, family, folder and
    // ticket keys are looked up, and v.n numbers the rows. A key that finds nothing gives NULL.
    // Sorting by v.n stores the rows in the caller's order, so that their new ids follow it too.
    // The indexes are named, so renaming one in the schema makes this statement fail.
    return {"INSERT INTO OrderItems (OrderID,OrderItemKey,PreOrderID,SubjectID,FamilyID,FolderID,TicketID,JobID,"
            "PackageID,PackageQualifier,Copies,Cost) SELECT v.o,v.k,v.pre,"
            "(SELECT SubjectID FROM Subjects FORCE INDEX (Subjects_JobKey) WHERE SubjectKey=v.s AND JobID=v.j),"
            "(SELECT FamilyID FROM Families FORCE INDEX (JobKey) WHERE FamilyKey=v.f AND JobID=v.j),"
            "(SELECT FolderID FROM Folders FORCE INDEX (FolderKey) WHERE FolderKey=v.d AND JobID=v.j),"
            "(SELECT TicketID FROM Tickets FORCE INDEX (Tickets_JobKey) WHERE TicketKey=v.t AND JobID=v.j),"
            "(SELECT JobID FROM Jobs WHERE JobKey=v.jk),(SELECT PackageID FROM Packages WHERE PackageKey=v.p),v.q,v.c,"
            "v.co FROM (",
            "SELECT ? AS o,? AS k,? AS pre,? AS s,? AS f,? AS d,? AS t,? AS j,? AS jk,? AS p,? AS q,? AS c,? AS co,"
            "? AS n",
            ") AS v ORDER BY v.n"};
}

// Works like StoreItems, with seven values for each row, the row number last. The status is not
// bound: each new component starts as ComponentToPrint.
RowsInsert StoreComponents() {
    return {"INSERT INTO OrderComponents (OrderItemID,ProductID,ProductOptions,TemplateCode,Copies,DigitalDPI,Status)"
            " SELECT v.i,(SELECT ProductID FROM Products WHERE ProductKey=v.p),v.o,v.t,v.c,v.d," +
                    SqlCode(ComponentToPrint) + " FROM (",
            "SELECT ? AS i,? AS p,? AS o,? AS t,? AS c,? AS d,? AS n", ") AS v ORDER BY v.n"};
}

// Six values for each row; the one job id serves both the image and the background look-up. A key
// unknown in that job leaves its column NULL.
RowsInsert StoreComponentImages() {
    return {"INSERT INTO OrderComponentImages (OrderComponentID,Sequence,ImageID,BackgroundID) SELECT v.c,v.q,"
            "(SELECT ImageID FROM Images FORCE INDEX (ImageKey) WHERE ImageKey=v.i AND JobID=v.j),"
            "(SELECT BackgroundID FROM Backgrounds FORCE INDEX (Backgrounds_JobKey) WHERE BackgroundKey=v.b AND "
            "JobID=v.j) FROM (",
            "SELECT ? AS c,? AS q,? AS i,? AS b,? AS j,? AS n", ") AS v ORDER BY v.n"};
}

// Sets all four target columns at once, so that moving an item from a subject to a family also
// clears the subject. The caller binds NULL for the targets that do not apply.
QByteArray PointItemAt() {
    return QByteArrayLiteral("UPDATE OrderItems SET SubjectID=?,FamilyID=?,FolderID=?,TicketID=? WHERE OrderItemKey=?");
}

// For ItemOwner::Family this gives "DELETE FROM OrderItems WHERE FamilyID=?".
QByteArray DeleteItemsOf(ItemOwner owner) {
    return QByteArray("DELETE FROM OrderItems WHERE ") + OwnerColumn(owner) + "=?";
}

// Binds item key, name and value. Where the item already has a text of that name, its value is
// replaced instead of a second row being added.
QByteArray StoreItemText() {
    return "INSERT INTO OrderItemText (OrderItemID,Name,Value) VALUES ((SELECT OrderItemID FROM OrderItems WHERE "
           "OrderItemKey=? LIMIT 1),?,?) ON DUPLICATE KEY UPDATE Value=VALUES(Value)";
}

// Finds the pre-orders through the order's items, so it must run before those items are deleted.
// Only PreOrders is named before FROM, so the joined items themselves stay.
QByteArray DeleteOrderPreOrders() {
    return "DELETE PreOrders FROM PreOrders INNER JOIN OrderItems USING (PreOrderID) WHERE OrderID=?";
}

QByteArray StoreIdentifyStatus() {
    return "INSERT INTO OrderItemIdentifyStatus (OrderItemID,Status) VALUES ((SELECT OrderItemID FROM "
           "OrderItems WHERE OrderItemKey=?),?) ON DUPLICATE KEY UPDATE Status=VALUES(Status)";
}

// The left join lets a component without a print file row still get its status. Setting Settled
// puts the file rows out of reach of RetargetComponentFiles and ForgetComponentFiles, which change
// only unsettled ones.
QByteArray SetComponentStatus() {
    return QByteArrayLiteral("UPDATE OrderComponents LEFT JOIN OrderComponentFiles USING (OrderComponentID) SET "
                             "OrderComponents.Status=?,OrderComponentFiles.Settled=1 WHERE "
                             "OrderComponents.OrderComponentID=?");
}

void SetComponentStatus(sql::Server& connection, const sql::Value& componentId, ComponentStatusCode status) {
    Run(connection, SetComponentStatus(), {sql::Value(int(status)), componentId});
}

// Binds the status, then the page id. A page that does not exist gives a NULL component, which
// matches no row, so nothing changes.
QByteArray SetPageComponentStatus() {
    return QByteArrayLiteral("UPDATE OrderComponents SET Status=? WHERE OrderComponentID=(SELECT OrderComponentID "
                             "FROM PackPages WHERE PackPageID=?)");
}

// ---- Print files --------------------------------------------------------------

RowsInsert InsertComponentFiles() {
    // The tail is empty here because the rows are plain value groups, not SELECTs. The seven
    // columns must stay in step with ComponentFileValues.
    return {"INSERT INTO OrderComponentFiles (OrderComponentID,Writer,FilePath,PassingPath,FileIdentity,TookFreeName,"
            "PageFiles) VALUES ",
            "(?,?,?,?,?,?,?)", QByteArray()};
}

// Gives the values of one row in the column order of InsertComponentFiles; a column added there
// needs its value here at the same place.
std::vector<sql::Value> ComponentFileValues(const ComponentFileRow& row) {
    return {sql::Value::FromText(row.componentId),
            sql::Value::FromText(row.writer),
            sql::Value::FromText(row.path),
            sql::Value::FromText(row.passing),
            sql::Value::FromText(row.identity),
            sql::Value(row.tookFreeName ? 1 : 0),
            sql::Value(row.pageFiles)};
}

void RetargetComponentFiles(sql::Server& connection, const QString& writer, const QString& passing,
                            const QString& path) {
    // Binds new path, passing path and writer, in the order of the text. The last condition keeps
    // an empty passing path from matching all of the writer's rows that have none.
    Run(connection,
        "UPDATE OrderComponentFiles SET FilePath=? WHERE Settled=0 AND PassingPath=? AND Writer=? AND PassingPath<>''",
        {sql::Value::FromText(path), sql::Value::FromText(passing), sql::Value::FromText(writer)});
}

void ForgetComponentFiles(sql::Server& connection, const QString& writer, const QStringList& componentIds) {
    if (componentIds.isEmpty())
        return;
    QByteArray list;
    for (const QString& id : componentIds) {
        // The ids are joined into the statement, so each is read as a number and written out
        // again, and text that is not a number is skipped. The ids "12", "x" and "7" give the list
        // 12,7.
        bool number = false;
        const qulonglong value = id.toULongLong(&number);
        if (number) // the ids are the engine's keys: numbers
            list += (list.isEmpty() ? "" : ",") + QByteArray::number(value);
    }
    // May be empty even though ids were passed, when none was a number; "IN ()" is not valid SQL.
    if (list.isEmpty())
        return;
    Run(connection,
        "DELETE FROM OrderComponentFiles WHERE Settled=0 AND Writer=? AND OrderComponentID IN (" + list + ")",
        {sql::Value::FromText(writer)});
}

// Deletes by the file row's own id and whatever its Settled value, unlike ForgetComponentFiles,
// which spares settled rows.
void DeleteComponentFiles(sql::Server& connection, const std::vector<quint32>& fileIds) {
    if (fileIds.empty())
        return;
    QByteArray list;
    for (const quint32 id : fileIds)
        list += (list.isEmpty() ? "" : ",") + QByteArray::number(id);
    connection.Execute("DELETE FROM OrderComponentFiles WHERE FileID IN (" + list + ")");
}

// ---- OrderNoteReads ---------------------------------------------------------

QByteArray InsertNoteUnread(const QByteArray& orderId) {
    // The order id is joined in as SQL, so it may be a number, a question mark or an expression;
    // the other columns take their defaults.
    return "INSERT INTO OrderNoteReads (OrderID) VALUES (" + orderId + ")";
}

// Rows already marked as read are passed over, so the first reader's name and time are kept when
// the notes are opened again.
void MarkNotesRead(sql::Server& connection, const sql::Value& orderId, const QString& readBy) {
    Run(connection,
        "UPDATE OrderNoteReads SET ReadAt=CURRENT_TIMESTAMP,ReadBy=?,IsPending=0,Status=" + SqlCode(NoteRead) +
                " WHERE OrderID=? AND Status!=" + SqlCode(NoteRead),
        {sql::Value::FromText(readBy), orderId});
}

// ---- Retouches --------------------------------------------------------------

QByteArray InsertOrderRetouches(RetouchDating dating, const QByteArray& orderId) {
    // Created dates the retouch by OrderCreated and requires a subject or family on the item; the
    // other dating uses OrderDate and also takes items that have neither.
    const bool created = dating == RetouchDating::Created;
    // DISTINCT folds equal products for the same subject or family into one row, and IGNORE skips
    // rows that clash with a unique key. The condition on Products.Type also drops the orders and
    // items for which the left joins found no product.
    return QByteArray("INSERT IGNORE INTO Retouches (OrderID,RetouchDate,ProductID,SubjectID,FamilyID) SELECT "
                      "DISTINCT OrderID,") +
           (created ? "OrderCreated" : "OrderDate") +
           ",ProductID,SubjectID,FamilyID FROM Orders LEFT JOIN OrderItems USING (OrderID) LEFT JOIN "
           "OrderComponents USING (OrderItemID) LEFT JOIN Products USING (ProductID) WHERE Products.Type=" +
           SqlCode(ProductTypeRetouching) + " AND OrderID=" + orderId +
           (created ? " AND (SubjectID IS NOT NULL OR FamilyID IS NOT NULL)" : "");
}

// Binds the job id alone. If an order has a retouch of product 9 for subject 3, an item with that
// pair counts 1 and is skipped, while subject 4 counts 0 and gets a row. Each count is guarded by
// IS NOT NULL, because a comparison with NULL matches nothing and would count 0 every time; items
// with neither subject nor family are thus left out.
QByteArray InsertJobRetouches() {
    // A row exists already when one of this order has the product for the
    // same subject or family.
    return "INSERT IGNORE INTO Retouches (OrderID,RetouchDate,ProductID,SubjectID,FamilyID) SELECT DISTINCT "
           "OrderID,OrderCreated,ProductID,SubjectID,FamilyID FROM Orders LEFT JOIN OrderItems AS oi USING "
           "(OrderID) LEFT JOIN OrderComponents USING (OrderItemID) LEFT JOIN Products AS p USING (ProductID) "
           "WHERE p.Type=" +
           SqlCode(ProductTypeRetouching) +
           " AND Orders.JobID=? AND (SubjectID IS NOT NULL AND (SELECT COUNT(*) FROM Retouches r "
           "WHERE r.OrderID=Orders.OrderID AND r.ProductID=p.ProductID AND r.SubjectID=oi.SubjectID)=0 OR "
           "FamilyID IS NOT NULL AND (SELECT COUNT(*) FROM Retouches r WHERE r.OrderID=Orders.OrderID AND "
           "r.ProductID=p.ProductID AND r.FamilyID=oi.FamilyID)=0 )";
}

// Binds the locker, the lock code and the retouch id. Unforced, the update matches only an open
// retouch, so of two lockers at once the second changes no row. Forced, it replaces the lock code
// whatever the status, and the former holder's ReleaseRetouch then no longer matches.
QByteArray LockRetouch(bool force) {
    return "UPDATE Retouches SET LockedAt=CURRENT_TIMESTAMP,LockedBy=?, LockCode=?,Status=" + SqlCode(RetouchLocked) +
           " WHERE RetouchID=?" + (force ? QByteArray() : " AND Status=" + SqlCode(RetouchOpen));
}

// Both forms bind the retouch id and the lock code, so the caller need not tell them apart.
// Completing copies the locker into CompletedBy; giving up clears the locker and opens the retouch
// again.
QByteArray ReleaseRetouch(bool complete) {
    return complete ? "UPDATE Retouches SET CompletedAt=CURRENT_TIMESTAMP,CompletedBy=LockedBy,IsPending=0,Status=" +
                              SqlCode(RetouchDone) + " WHERE RetouchID=? AND LockCode=?"
                    : "UPDATE Retouches SET LockedAt=NULL,LockedBy=NULL,Status=" + SqlCode(RetouchOpen) +
                              " WHERE RetouchID=? AND LockCode=?";
}

QByteArray InsertEntityRetouch() {
    return QByteArrayLiteral("INSERT INTO Retouches (SubjectID,FamilyID,FolderID,IsPending,Status) VALUES (?,?,?,?,?)");
}

QByteArray UpdateEntityRetouch() {
    return QByteArrayLiteral("UPDATE Retouches SET IsPending=?,Status=? WHERE RetouchID=?");
}

// Binds the three new targets, order, product and the three old targets. The old ones are compared
// with <=> because NULL equals NULL there; with a plain = a row with an empty target column would
// not be found. When several rows are alike, just the one with the lowest id moves, so one moved
// item takes one retouch with it.
QByteArray MoveOrderRetouch() {
    return QByteArrayLiteral("UPDATE Retouches SET SubjectID=?,FamilyID=?,FolderID=? WHERE OrderID=? AND "
                             "ProductID=? AND SubjectID<=>? AND FamilyID<=>? AND FolderID<=>? ORDER BY "
                             "RetouchID LIMIT 1");
}

// Completes all of the order's retouches, locked ones included, without asking for a lock code.
void MarkRetouchingDone(sql::Server& connection, const sql::Value& orderId, const QString& doneBy) {
    Run(connection,
        "UPDATE Retouches SET CompletedAt=CURRENT_TIMESTAMP,CompletedBy=?,IsPending=0,Status=" + SqlCode(RetouchDone) +
                " WHERE OrderID=?",
        {sql::Value::FromText(doneBy), orderId});
}

// ---- Digital delivery ---------------------------------------------------------

QByteArray ForgetDeliveredComponent() {
    // Once the row is gone, IsComponentDelivered answers false for the component.
    return QByteArrayLiteral("DELETE FROM DigitalDeliveryComponents WHERE OrderComponentID=?");
}

void AddDigitalOrdersToQueue(sql::Server& connection) {
    {
        // Leaves the highest place in a user variable, which belongs to this connection: the
        // INSERT below must run on the same one. An empty queue starts from 0.
        auto numbered = connection.Execute("SELECT @sequence:=IFNULL(MAX(Sequence),0) FROM DigitalDeliveryQueue");
        // The rows are read to the end and the result is released with the block, so that the
        // connection is free for the next statement.
        while (numbered && numbered->Next()) {
        }
    }
    // Takes identified items of the two listed sources that have a resolution or an image product.
    // Orders with a DigitalDelivery row are left out by the IS NULL test, and one already in the
    // queue keeps its place, since Sequence is set to itself. The call can therefore be repeated.
    connection.Execute(
            "INSERT DigitalDeliveryQueue(OrderID,Sequence)(SELECT OrderID,@sequence:=@sequence+1 FROM OrderItems "
            "LEFT JOIN Orders USING(OrderID) INNER JOIN OrderComponents USING(OrderItemID) INNER JOIN Products "
            "USING(ProductID) LEFT JOIN DigitalDelivery USING(OrderID) WHERE Orders.Source IN (" +
            SqlCodeList({OrderSourceOnlineSecondKind, OrderSourceFrontendSecondKind}) +
            ") AND IFNULL(Orders.Existence,0)=0 AND (OrderItems.SubjectID IS NOT NULL OR OrderItems.FamilyID IS NOT "
            "NULL OR OrderItems.FolderID IS NOT NULL) AND ((IFNULL(OrderComponents.DigitalDPI,0)!=0) OR "
            "(Products.Type=" +
            SqlCode(ProductTypeImage) +
            ")) AND DigitalDelivery.OrderID IS NULL GROUP BY OrderID)ON DUPLICATE KEY UPDATE Sequence=Sequence");
}

namespace {

// A claim that is taken and not expired.
QByteArray LiveClaim() {
    // Uses the server's clock, so differing workstation clocks do not matter. For a row without
    // ClaimedAt the comparison gives NULL, and so does its negation; a caller that looks for free
    // rows must test ClaimedAt IS NULL as well.
    return "ClaimedAt>=UTC_TIMESTAMP(6)-INTERVAL " + QByteArray::number(kDeliveryClaimSeconds) + " SECOND";
}

} // namespace

// Succeeds when the order is queued and its claim is the caller's own, absent or expired. Test and
// change are one UPDATE, so two processes cannot both take the same free order. False means that
// another process holds it or that it is not in the queue.
bool ClaimQueuedOrder(sql::Server& connection, int orderId, const QString& processId, const QString& holder) {
    // The server counts changed rows: a renewal moves the time on by at
    // least a microsecond, so that it always changes the row.
    return Run(connection,
               "UPDATE DigitalDeliveryQueue SET ProcessID=?,ClaimHolder=?,ClaimedAt=IF(ClaimedAt>=UTC_TIMESTAMP(6),"
               "ClaimedAt+INTERVAL 1 MICROSECOND,UTC_TIMESTAMP(6)) WHERE OrderID=? AND (ProcessID<=>? OR ClaimedAt IS "
               "NULL OR NOT " +
                       LiveClaim() + ")",
               {sql::Value::FromText(processId), sql::Value::FromTextOrNull(holder), sql::Value(orderId),
                sql::Value::FromText(processId)}) > 0;
}

// Answers false, with both outputs untouched, when the order is not queued or its claim is absent
// or expired. A NULL column is handed back as an empty string.
bool ReadQueuedOrderClaim(sql::Server& connection, int orderId, QString* processId, QString* holder) {
    const std::unique_ptr<sql::PreparedStmt> statement = connection.Prepare(
            "SELECT ProcessID,ClaimHolder FROM DigitalDeliveryQueue WHERE OrderID=? AND " + LiveClaim());
    statement->BindValue(0, sql::Value(orderId));
    const auto result = statement->Execute();
    if (!result || !result->Next())
        return false;
    sql::Value value;
    result->Get(0, &value);
    *processId = value.IsNull() ? QString() : value.ToQString();
    result->Get(1, &value);
    *holder = value.IsNull() ? QString() : value.ToQString();
    return true;
}

// Takes a claim without waiting for it to expire, so the caller must know that the process named
// last is gone. The row must still name that process: if another has taken over meanwhile, nothing
// changes and the answer is false. A released row is left to ClaimQueuedOrder.
bool TakeOverQueuedOrder(sql::Server& connection, int orderId, const QString& processId, const QString& holder,
                         const QString& goneProcessId) {
    return Run(connection,
               "UPDATE DigitalDeliveryQueue SET ProcessID=?,ClaimHolder=?,ClaimedAt=UTC_TIMESTAMP(6) WHERE OrderID=? "
               "AND ProcessID<=>? AND ClaimedAt IS NOT NULL",
               {sql::Value::FromText(processId), sql::Value::FromTextOrNull(holder), sql::Value(orderId),
                sql::Value::FromText(goneProcessId)}) > 0;
}

void ReleaseQueuedOrder(sql::Server& connection, int orderId, const QString& processId) {
    // The holder goes with the claim: an earlier release claims without
    // writing one, and must not seem to be held by this claim's process.
    Run(connection, "UPDATE DigitalDeliveryQueue SET ClaimedAt=NULL,ClaimHolder=NULL WHERE OrderID=? AND ProcessID<=>?",
        {sql::Value(orderId), sql::Value::FromText(processId)});
}

// Removes the entry even while a process holds a claim on it, unlike ForgetOrderDelivery.
void RemoveOrderFromDeliveryQueue(sql::Server& connection, int orderId) {
    Run(connection, DeleteDeliveryQueueOfOrder(), {sql::Value(orderId)});
}

// One statement reads the last place and takes the next, so that two
// workstations queueing at once get places of their own; an order already
// queued keeps its row and place.
QByteArray QueueOrderForDelivery() {
    // MAX without grouping gives one row even for an empty table, so the first order gets place 1;
    // with 7 as the highest place, the next gets 8.
    return QByteArrayLiteral("INSERT IGNORE INTO DigitalDeliveryQueue (OrderID,Sequence) SELECT "
                             "?,IFNULL(MAX(Sequence),0)+1 FROM DigitalDeliveryQueue");
}

// Clears what was recorded of the delivery, so that the order can be queued and delivered again. A
// queue entry under a live claim stays, since a process may be working on it.
void ForgetOrderDelivery(sql::Server& connection, const sql::Value& orderId) {
    sql::Transaction transaction(connection);
    Run(connection, "DELETE FROM DigitalDelivery WHERE OrderID=?", {orderId});
    Run(connection,
        "DELETE FROM DigitalDeliveryComponents WHERE OrderComponentID IN (SELECT OrderComponentID FROM OrderItems "
        "LEFT JOIN OrderComponents USING (OrderItemID) WHERE OrderID=?)",
        {orderId});
    Run(connection,
        "DELETE FROM DigitalDeliveryQueue WHERE OrderID=? AND (ClaimedAt IS NULL OR NOT " + LiveClaim() + ")",
        {orderId});
    transaction.Commit();
}

// A row alone is not enough: SaveComponentFailure also writes one, with another status.
bool IsComponentDelivered(sql::Server& connection, quint32 componentId) {
    const std::unique_ptr<sql::PreparedStmt> statement =
            connection.Prepare("SELECT 1 FROM DigitalDeliveryComponents WHERE OrderComponentID=? AND Status=" +
                               SqlCode(DeliveryRowDelivered));
    statement->BindValue(0, sql::Value(componentId));
    const auto result = statement->Execute();
    return result && result->Next();
}

// Keeps one suffix for a component across attempts. If the first call stores "a1", a later call
// with "b2" has its insert ignored and gets "a1" back, until SaveDeliveredComponent deletes the
// row. Reading back after the insert also gives two callers at once the same suffix.
QString ComponentObjectSuffix(sql::Server& connection, quint32 componentId, const QString& fresh) {
    Run(connection, "INSERT IGNORE INTO DigitalDeliveryObjects (OrderComponentID,ObjectSuffix) VALUES (?,?)",
        {sql::Value(componentId), sql::Value::FromText(fresh)});
    const std::unique_ptr<sql::PreparedStmt> statement =
            connection.Prepare("SELECT ObjectSuffix FROM DigitalDeliveryObjects WHERE OrderComponentID=?");
    statement->BindValue(0, sql::Value(componentId));
    const auto result = statement->Execute();
    sql::Value value;
    // Falls back to the caller's own suffix when the stored one cannot be read.
    if (!result || !result->Next() || !result->Get(0, &value) || value.IsNull())
        return fresh;
    return value.ToQString();
}

void SaveDeliveredComponent(sql::Server& connection, quint32 componentId, const QString& url, quint32 contentSize) {
    sql::Transaction transaction(connection);
    // On a repeated delivery each column is overwritten; ErrorLog is inserted as NULL, which also
    // clears the text of an earlier failure.
    Run(connection,
        "INSERT IGNORE INTO DigitalDeliveryComponents(OrderComponentID,Url,ContentSize,Status,StatusDate,ErrorLog) "
        "VALUES(?,?,?,?,?,NULL) ON DUPLICATE KEY UPDATE Url=VALUES(Url),ContentSize=VALUES(ContentSize),"
        "Status=VALUES(Status),StatusDate=VALUES(StatusDate),ErrorLog=VALUES(ErrorLog)",
        {sql::Value(componentId), sql::Value::FromText(url), sql::Value(contentSize),
         sql::Value(int(DeliveryRowDelivered)), sql::Value::FromDateTime(QDateTime::currentDateTimeUtc())});
    // The key the customer's link will name is never uploaded to again: the
    // component's next delivery takes a fresh one.
    Run(connection, "DELETE FROM DigitalDeliveryObjects WHERE OrderComponentID=?", {sql::Value(componentId)});
    transaction.Commit();
}

// Records a failure without undoing a success: a row with the delivered status keeps its date, log
// and status, while any other row takes the new ones. The null-safe <=> makes a NULL status count
// as not delivered.
void SaveComponentFailure(sql::Server& connection, quint32 componentId, const QString& errorText) {
    // The assignments run left to right and see the columns as updated, so
    // Status is tested before it is assigned.
    Run(connection,
        "INSERT IGNORE INTO DigitalDeliveryComponents(OrderComponentID,Status,StatusDate,ErrorLog) VALUES(?,?,?,?) "
        "ON DUPLICATE KEY UPDATE StatusDate=IF(Status<=>" +
                SqlCode(DeliveryRowDelivered) + ",StatusDate,VALUES(StatusDate)),ErrorLog=IF(Status<=>" +
                SqlCode(DeliveryRowDelivered) + ",ErrorLog,VALUES(ErrorLog)),Status=IF(Status<=>" +
                SqlCode(DeliveryRowDelivered) + ",Status,VALUES(Status))",
        {sql::Value(componentId), sql::Value(int(DeliveryRowFailed)),
         sql::Value::FromDateTime(QDateTime::currentDateTimeUtc()), sql::Value::FromText(errorText)});
}

// Writes the delivery record and removes the queue entry in one transaction;
// AddDigitalOrdersToQueue skips orders that have the record.
void SaveOrderDelivered(sql::Server& connection, quint32 orderId, const QString& email, const QString& processId) {
    sql::Transaction transaction(connection);
    Run(connection,
        "INSERT IGNORE INTO DigitalDelivery(OrderID,Email,EmailDate) VALUES(?,?,?) ON DUPLICATE KEY UPDATE "
        "Email=VALUES(Email),EmailDate=VALUES(EmailDate)",
        {sql::Value(orderId), sql::Value::FromText(email), sql::Value::FromDateTime(QDateTime::currentDateTimeUtc())});
    // Only an entry that still names this process is removed. If another process has taken the
    // order over, its entry stays for that process to finish.
    Run(connection, "DELETE FROM DigitalDeliveryQueue WHERE OrderID=? AND ProcessID=?",
        {sql::Value(orderId), sql::Value::FromText(processId)});
    transaction.Commit();
}

} // namespace ordertables
