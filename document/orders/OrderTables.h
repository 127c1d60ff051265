#pragma once
// The one writer of the order tables: each table's columns, its coded values
// (OrderCodes.h) and every statement that changes Orders, OrderItems,
// OrderComponents, OrderComponentImages, OrderNoteReads, Retouches, the
// digital-delivery tables and the components' print files. The order store,
// the online-order import, the production engine, the queue and job stores
// call it; nothing else writes these tables. Their reads are beside it in OrderTablesReads.h, the
// Customers table's statements in OrderTablesCustomers.h: SQL naming an
// order table lives in these files alone (scripts/check-order-sql.py).
//
// Most entries are statement texts: callers prepare them on their own
// connection or cache ("?" marks, bound in the order the comment gives), or,
// for the import, write their values in as literals (sql::MySqlLiteral) and
// send them together. Operations of more than one statement, or run the same
// by every caller, are whole functions over a connection.
//
// One rule for a stored order, whichever path stores it: an order of the same
// key is removed first (RemoveOrder*: its digital-delivery queue row, then its
// Orders row, which takes every row hanging on it along, retouch rows among
// them), and the new Orders row gets every column from the new order.
#include "document/orders/OrderCodes.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace sql {
class Error;
class Server;
class Value;
} // namespace sql

namespace ordertables {

// ---- Columns ----------------------------------------------------------------

// A column of a stored row; one that is nullable with a NULL default may be
// left out of a statement whose rows all hold NULL there.
struct Column {
    const char* name;
    bool leftOutWhenNull;
};

struct TableColumns {
    const char* table;
    std::vector<Column> columns;
};

// The rows an order is stored as, in storing order.
enum Table {
    TableOrders,
    TableCosts,          // order, code, amount
    TableSurcharges,     // order, code, amount
    TableTaxes,          // order, type, rate, amount without tax, tax
    TableItems,          // order, key, subject, family, folder, ticket, job, package, qualifier, options, copies, cost
    TableIdentifyStatus, // item, status
    TableIdentifyContacts, // item, name, phone, email, notes
    TableIdentifySubjects, // item, last name, first name, id, folder, extra
    TableIdentifyFamilies, // item, name, members, id, folder, extra
    TableIdentifyFolders,  // item, name, id, folder, extra
    TableComponents,       // item, product, options, template, copies, dpi, status
    TableComponentImages,  // component, sequence, image, background
    TableItemTexts,        // item, name, value
    kTableCount
};
const TableColumns& Columns(Table table);

// The positions of Columns(TableOrders) that callers fill in themselves.
enum OrderColumn {
    OrderKeyColumn = 0,
    SourceColumn = 3,
    JobColumn = 4,
    CustomerColumn = 5,
    EmailColumn = 26,
    ExistenceColumn = 36,
};

// One SQL expression per column of the table, in Columns' order.
using SqlRow = std::vector<QByteArray>;

// One INSERT of the rows in their order, each expression written as it
// stands; empty for no rows. A column that may be left out is left out
// where every row holds NULL.
QByteArray InsertRows(Table table, const std::vector<SqlRow>& rows);

// The table's INSERT of "?" marks for every column, in Columns' order: its
// head ("INSERT INTO ... VALUES ") and one row of marks; together a one-row
// statement.
const QByteArray& InsertHead(Table table);
const QByteArray& RowMarks(Table table);
QByteArray InsertRow(Table table);

// ---- Orders -------------------------------------------------------------------

// The Orders row of an order, every column of Columns(TableOrders) a "?" but the
// customer: (SELECT CustomerID ... CustomerKey=?), the one customer of the key
// whichever job its row is bound to; bound as the column list, the
// customer's key in the customer's place.
QByteArray InsertOrder();

// The server's error for a row whose unique key is taken (an order key
// stored already).
constexpr int kDuplicateKeyError = 1062;
// Whether the error is an Orders row refused because its order key is
// stored already: another connection stored the order first.
bool IsOrderKeyTaken(const sql::Error& error);

// Removing an order: its queue row for digital delivery, then its row
// (the rows hanging on it, the queue row among them, go with it through the
// schema as well).
QByteArray DeleteDeliveryQueueOfOrder(); // OrderID=?
QByteArray DeleteOrderByKey();           // OrderKey=?
QByteArray DeleteOrderById();            // OrderID=?
// The statement that removes the order of the key literal, for a script:
// the schema takes its queue row along.
QByteArray RemoveOrderByKeyLiteral(const QByteArray& keyLiteral);
// Removes the order of the id and what hangs on it, in one transaction (a
// level of the caller's).
void RemoveOrder(sql::Server& connection, const sql::Value& orderId);
// Every order of a job: "... WHERE JobID=" and the id follows.
QByteArray DeleteJobOrdersPrefix();

// The order's customer and names from a digital page's customer: the job,
// the user name, the e-mail, the last name, [the first name,] the order id.
QByteArray SetOrderCustomer(bool withFirstName);

// ---- OrderItems, OrderComponents, OrderComponentImages ---------------------

// A multi-row INSERT in three parts (sql::MultiRowInsert): the rows, each
// with its own look-ups, go between head and tail.
struct RowsInsert {
    QByteArray head;
    QByteArray row;
    QByteArray tail;
};
// The store's rows, their keys looked up in the job (v.j):
// items (order, item key, pre-order, subject, family, folder and ticket keys,
// job id, item job key, package key, qualifier, copies, cost, place);
// components (item, product key, options, template, copies, dpi, place),
// stored ComponentToPrint; images (component, sequence, image key,
// background key, job id, place).
RowsInsert StoreItems();
RowsInsert StoreComponents();
RowsInsert StoreComponentImages();

// The item of the key pointed at its target: subject, family, folder,
// ticket, item key.
QByteArray PointItemAt();
// The order items of a deleted subject, family or folder: its id.
enum class ItemOwner { Subject, Family, Folder };
QByteArray DeleteItemsOf(ItemOwner owner);

// An item's text stored or changed: item key, name, value.
QByteArray StoreItemText();
// The pre-orders of the order's items removed: order id; the kept ones,
// when any, follow as " AND PreOrderID NOT IN (...)".
QByteArray DeleteOrderPreOrders();
// An item's identify status stored or changed: item key, status.
QByteArray StoreIdentifyStatus();

// A component's status: status, component id. The same statement settles
// the records of the component's print files (below).
QByteArray SetComponentStatus();
void SetComponentStatus(sql::Server& connection, const sql::Value& componentId, ComponentStatusCode status);
// The status of the component a queue page was made from: status, page id.
QByteArray SetPageComponentStatus();

// ---- OrderNoteReads -------------------------------------------------------------

// The unread mark of the order whose id is the expression ("?" or a
// session variable).
QByteArray InsertNoteUnread(const QByteArray& orderId);
// Marks the order's notes read by the stamp (who read them).
void MarkNotesRead(sql::Server& connection, const sql::Value& orderId, const QString& readBy);

// ---- Retouches ------------------------------------------------------------------

// The date an order's retouch rows carry: the store's orders date them by
// their creation, downloaded orders by their order date (and keep rows
// for no subject or family).
enum class RetouchDating { Created, DownloadedOrderDate };
// One row per retouching product of the order whose id is the expression.
QByteArray InsertOrderRetouches(RetouchDating dating, const QByteArray& orderId);
// The rows every order of the job (JobID=?) lacks.
QByteArray InsertJobRetouches();
// Lock: locked by, lock code, retouch id; unless forced, an open row only.
QByteArray LockRetouch(bool force);
// Release: retouch id, lock code; done or open again.
QByteArray ReleaseRetouch(bool complete);
// An entity's own row (no order): subject, family, folder, pending, status.
QByteArray InsertEntityRetouch();
// pending, status, retouch id.
QByteArray UpdateEntityRetouch();
// One of an order's rows of a product moved to another entity: new subject,
// family, folder; order, product, old subject, family, folder.
QByteArray MoveOrderRetouch();
// Every retouch row of the order done, by the stamp.
void MarkRetouchingDone(sql::Server& connection, const sql::Value& orderId, const QString& doneBy);

// ---- Print files -----------------------------------------------------------------

// A print run's output file about to take its name, recorded with a
// component it prints (OrderComponentFiles): who writes it (host and
// process), its path, the passing name it waits under (empty in rows of
// earlier programs), its identity (FileIdentity), whether no file had its
// name and how many files its page is written as where they are recorded
// one by one (0: the page's records are all its files); the id and whether
// a status write settled it, as read. A settled row stays as the mark of
// the file its component printed.
struct ComponentFileRow {
    quint32 fileId = 0;
    QString componentId;
    QString writer;
    QString path;
    QString passing;
    QString identity;
    bool tookFreeName = false;
    int pageFiles = 0;
    bool settled = false;
};
// The rows of files about to take their names: component id, writer, path,
// passing path, identity, took a free name, page files.
RowsInsert InsertComponentFiles();
// The values of a row of InsertComponentFiles in its order.
std::vector<sql::Value> ComponentFileValues(const ComponentFileRow& row);
// Their reads: ReadUnsettledComponentFiles, ReadSettledComponentFiles and
// ReadRecordedPassingPaths (OrderTablesReads.h).
// The writer's unsettled rows of the file waiting under passing name path
// instead, as the file takes that name.
void RetargetComponentFiles(sql::Server& connection, const QString& writer, const QString& passing,
                            const QString& path);
// The writer's unsettled rows of the components removed, in one statement.
void ForgetComponentFiles(sql::Server& connection, const QString& writer, const QStringList& componentIds);
// The rows of the ids removed, in one statement.
void DeleteComponentFiles(sql::Server& connection, const std::vector<quint32>& fileIds);

// ---- Digital delivery ----------------------------------------------------------

// A component to be delivered anew: component id.
QByteArray ForgetDeliveredComponent();
// The order queued for delivery at the next place, unless queued: order id.
QByteArray QueueOrderForDelivery();
// Queues every order that carries digital products (an online or frontend
// order of the second kind, an item identified to a subject, family or
// folder, a component with a DPI or of an image product) and was not
// delivered yet, numbered after the queue's largest sequence; a queued order
// keeps its sequence.
void AddDigitalOrdersToQueue(sql::Server& connection);
// The seconds a claim on a queued order lasts unless renewed: longer than
// a component's render and upload take.
constexpr int kDeliveryClaimSeconds = 600;
// Claims the order's queue row for the process (its id, where it runs and
// the server's time), or renews the claim the process holds. One statement
// decides: it changes the row only when the row is free, its claim has
// expired or the process holds it; true when it did, so that of two
// workstations claiming at once exactly one gets the order. False also when
// the order is not queued. holder: where the process runs (the delivery's
// claim holder text; empty, kept as NULL, when unknown), written with every
// claim.
bool ClaimQueuedOrder(sql::Server& connection, int orderId, const QString& processId, const QString& holder);
// The process id and the holder text of the order's live claim (taken and
// not expired); false, both untouched, when the order is free or not queued.
bool ReadQueuedOrderClaim(sql::Server& connection, int orderId, QString* processId, QString* holder);
// Takes over the claim that the process goneProcessId holds on the order,
// known to have ended: one statement changes the row only while that claim
// is still on it, so that of two workstations taking it over at once
// exactly one gets the order. True when this process holds it now.
bool TakeOverQueuedOrder(sql::Server& connection, int orderId, const QString& processId, const QString& holder,
                         const QString& goneProcessId);
// Frees the order's claim while the process holds it, its holder with it;
// the row keeps the process id as the last claimant.
void ReleaseQueuedOrder(sql::Server& connection, int orderId, const QString& processId);
// The order's queue row removed, whoever holds it.
void RemoveOrderFromDeliveryQueue(sql::Server& connection, int orderId);
// Every delivery record of the order dropped, so that it is sent again, in
// one transaction. While a workstation holds the order's claim its queue
// row stays: the delivery under way goes on and takes up the order's
// components again, instead of failing for a lost claim.
void ForgetOrderDelivery(sql::Server& connection, const sql::Value& orderId);
// Whether the component's delivery is recorded (by any workstation).
bool IsComponentDelivered(sql::Server& connection, quint32 componentId);
// The suffix of the component's object key: the one stored for it, or the
// fresh one, stored (and committed) first, so that every upload of the
// component until its delivery is recorded (a retry after a failure or a
// kill) goes under the same key.
QString ComponentObjectSuffix(sql::Server& connection, quint32 componentId, const QString& fresh);
// A component delivered: its file's address and byte count, Status delivered
// and the current UTC time; a failure recorded before is cleared. In the
// same transaction the stored suffix goes, so that a delivery of the
// component again (a resend, a page changed) takes a fresh key and never
// replaces the file a customer's link points to.
void SaveDeliveredComponent(sql::Server& connection, quint32 componentId, const QString& url, quint32 contentSize);
// A failed delivery of a component: Status failed, the current UTC time and
// the error text. A component already delivered keeps its row as it is (a
// task that lost its claim must not undo the winner's delivery); the address
// and byte count of an earlier delivery are kept.
void SaveComponentFailure(sql::Server& connection, quint32 componentId, const QString& errorText);
// The order's links e-mailed to the address, at the current UTC time, and its
// queue row removed, in one transaction. The row goes only while this process
// holds the claim: when another workstation took the order meanwhile, the
// row is theirs.
void SaveOrderDelivered(sql::Server& connection, quint32 orderId, const QString& email, const QString& processId);

} // namespace ordertables
