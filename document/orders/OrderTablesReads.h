#pragma once
// The reads of the order tables: the statements that read Orders,
// OrderItems, OrderComponents, OrderComponentImages, the identification
// and text rows of an item, OrderNoteReads, Retouches, Customers, the
// digital-delivery tables and the components' print files, beside their one
// writer (OrderTables.h), so that every statement naming an order table
// lives in this unit.
//
// Entries are statement texts that callers prepare on their own connection
// ("?" marks, bound in the order the comment gives; the columns come in the
// order the comment gives), or functions that run one read and hand its
// rows on.
#include "document/orders/OrderTables.h"

#include <QByteArray>
#include <QSet>
#include <QStringList>

#include <functional>
#include <vector>

struct OrderRecord;
class RowReader;

namespace sql {
class Result;
class Server;
} // namespace sql

namespace ordertables {

// ---- The order list -----------------------------------------------------------

// The order list's statement: one row per image row of each component of
// each item of each order (an item without components, an order without
// items in a row of their own), with the order's job, account, customer,
// notes mark and count of open retouch rows, the item's identification,
// texts, owners and package, the component's product. detailColumns is the
// select list of the subject, family and folder detail columns that ends the
// row; where is the condition (UTF-8, "?" bound by the caller). Rows come
// by order, item, component and image sequence.
QByteArray OrderListStatement(const QByteArray& detailColumns, const QByteArray& where);

// The order list's condition of a refresh: the filters' condition and what
// a refresh always asks beside them, paid online orders.
QByteArray OrderListOnlineCondition(const QByteArray& filters);
// The order list's filter conditions, each an expression over its tables:
// components still to print, with copies and not of an image product (which
// are always digital), of the status condition ("= 1" to print, "!= -1"
// not printed);
QByteArray OrderListUnprinted(const char* statusCondition);
// orders dated within the last days, or yesterday, by the server's clock;
QByteArray OrderListDatedWithin(unsigned days);
QByteArray OrderListDatedYesterday();
// the orders of a job;
QByteArray OrderListOfJob(unsigned jobId);
// orders without a delivery option, or of the one bound ("?");
QByteArray OrderListWithoutDeliveryOption();
QByteArray OrderListOfDeliveryOption();
// the key columns a search matches by prefix: the order's, the customer's,
// the item's subject, family, folder and ticket.
const std::vector<QByteArray>& OrderListSearchColumns();
// The order list's condition for one item: its id follows.
QByteArray OrderListItemConditionPrefix();

// Reads the rows of one component in the order list's layout (its order and
// item with it, one row per image row) and hands them to the reader, which
// walks them; no rows when there is no such component. Database errors
// propagate.
void ReadComponentRow(sql::Server& connection, const QByteArray& detailColumns, quint64 componentId,
                      const std::function<void(sql::Result& rows)>& reader);

// ---- Orders, items and components by position ---------------------------------

// "SELECT" of the stored order keys among those that follow as a list
// closed by ")".
QByteArray StoredOrderKeysPrefix();
// The id of an order's item or component at the position (from 0, by id),
// as a sub-query of the order id expression.
QByteArray ItemIdAt(const QByteArray& orderId, int position);
QByteArray ComponentIdAt(const QByteArray& orderId, int position);

// ---- The order store's reads --------------------------------------------------

// A job's orders with their items and each item's identification, by order
// and item: job id. One row per item (an order without items in one row
// whose item columns are NULL); columns 0 to 35 are the order's header
// (ReadOrderHeader), from 36 the item's: its key, subject, family, folder
// and ticket ids and keys, job key, offer and package, qualifier, options,
// copies, cost, identify status, contact, subject, family, folder rows, and
// its id (77).
QByteArray JobOrderRows();
// The order's header from a row of JobOrderRows.
void ReadOrderHeader(RowReader& row, OrderRecord& order);
// A job's order keys: job id.
QByteArray JobOrderKeys();
// The keys of the orders made from pre-orders of the job's subjects,
// families and folders (job id three times): every one, or those of
// pre-orders of no set.
QByteArray JobPreOrderOrderKeys(bool ofNoSet);
// The keys of a job's online orders, or of its studio (frontend) orders of
// the first kind: job id.
QByteArray JobOnlineOrderKeys();
QByteArray JobStudioOrderKeys();
// A job's order keys and ids: job id.
QByteArray JobOrderIds();
// A job's component images, by order, component and sequence: job id →
// order key, component id, sequence, image key, background key, image id,
// background id.
QByteArray JobComponentImages();
// A job's components, by order and item: job id → order key, item key,
// component id, product key, code and description, options, template code,
// copies, digital DPI.
QByteArray JobItemComponents();
// A job's item texts, by order and item: job id → order key, item key, name,
// value.
QByteArray JobItemTexts();
// Look-ups by a key or an id, one column: an order's id, key and job, the
// order key of an item key, an item's id and key.
QByteArray OrderIdOfKey();
QByteArray OrderKeyOfId();
QByteArray OrderJobOfKey();
QByteArray OrderKeyOfItemKey();
QByteArray ItemIdOfKey();
QByteArray ItemKeyOfId();
// An item's place, one row whether or not the item exists: subject, family,
// folder, ticket id (the target's, the others NULL), item id → the target's
// job id, item key, order id, order key.
QByteArray OrderItemPlace();
// What was ordered for an entity: the items of pre-orders and of the
// first-kind orders of the online and frontend channels; subject, family,
// folder ids, product type → template key, copies; or the product options
// of the package (ExtractProductOption), copies, product subtype, version.
enum OrderedColumns { OrderedTemplateCopies, OrderedOptionCopies };
QByteArray OrderedForEntity(OrderedColumns columns);

// The products ordered in the job, one row per component: the product
// columns (a "SELECT" list of Products) before, job id.
QByteArray OrderedProducts(const QByteArray& productColumns);
// The keys of the orders made from the pre-orders of a set: set id.
QByteArray OrdersOfPreOrderSet();
// The keys of the orders made from an entity's pre-orders: subject, family,
// folder ids (one of them set), the set's condition on PreOrderSetID
// following (its own parameters).
QByteArray OrdersOfEntityPreOrdersPrefix();
// The retouch rows with their order key, product key and jobs: retouch id,
// retouch date, order key, product key, image, subject, family, folder ids,
// status, locked at, locked by, completed at, completed by, the job ids of
// the order, image, subject, family and folder; the condition follows
// (tables r, o, p, i, s, f, g).
QByteArray RetouchRowsPrefix();
// An entity's own retouch row (no order): subject, family, folder ids (one
// of them set) → retouch id.
QByteArray EntityRetouch();
// An entity's own retouch row's pending flag: subject, family, folder ids.
QByteArray EntityRetouchPending();

// The order's queue pages locked: order id → page id, queue id.
QByteArray LockQueuePagesOfOrder();
// The ids of an order's items, or of its components, by id: order id.
QByteArray ItemIdsOfOrder();
QByteArray ComponentIdsOfOrder();

// ---- Identifying an item ---------------------------------------------------------

// The order of an item key: item key → order id.
QByteArray OrderIdOfItemKey();
// The order's row locked: order id.
QByteArray LockOrder();
// The item's row locked: item key → item id, subject, family, folder ids.
QByteArray LockItemOfKey();
// The retouching products of an item's components: item id → product ids.
QByteArray ItemRetouchProducts();
// The count of an order's retouch rows of a product on an entity: order id,
// product id, subject, family, folder ids (NULL-safe).
QByteArray CountOrderRetouchesOn();
// The count of an order's other items with components of a product on an
// entity: order id, product id, subject, family, folder ids (NULL-safe),
// item id.
QByteArray CountOtherItemsOn();
// The keys of the item's target: item key → subject, family, folder,
// ticket, job key (the one set).
QByteArray ItemTargetKeys();
// @OrderItemID set to the item of the key: item key.
QByteArray SetItemIdVariable();
// The queue pages made from the components of the item @OrderItemID.
QByteArray QueuePagesOfItemVariable();

// ---- Queue pages made from order components -----------------------------------

// The queue pages of an order: order key → page ids.
QByteArray QueuePagesOfOrder();
// The queue pages of a customer's orders: customer id → page ids.
QByteArray QueuePagesOfCustomer();
// The order side of queue pages (the page condition on Pages.PackPageID
// follows): page id, package code and name, product code, description and
// target, order source, pre-order id, pre-order set id, order key, customer
// id, order date, delivery option, item key, printer id and name, printer
// family id and name.
QByteArray QueuePageOrderSelect();
// The tables of the item texts of queue pages made from order components:
// PackPages AS Pages, each page's item's texts AS Texts (Name, Value).
constexpr char kQueuePageItemTextTables[] = "PackPages AS Pages INNER JOIN OrderComponents AS Components USING "
                                            "(OrderComponentID) INNER JOIN OrderItemText AS Texts USING (OrderItemID)";
// A digital page's order and customer: page id → digital page id, page
// e-mail, pre-order id, its subject and family ids, order id, component id,
// customer id, user name, customer e-mail.
QByteArray DigitalPageCustomer();
// A digital page's order and component: page id → order id, component id.
QByteArray DigitalPageOrder();

// ---- Digital delivery -----------------------------------------------------------

// The delivery queue, by sequence and order, at most "?" orders: order id,
// sequence, order key, job key, job name, the count of open retouch rows.
QByteArray DeliveryQueueRows();
// The digital components of an order (order id), each of an image product
// or with a resolution of its own, on an item identified to a subject,
// family, folder, job or ticket, by component: the queued order id (NULL
// when not queued), sequence, order key, job key, job name, the count of
// open retouch rows, component id, its delivery status, status date and
// error log, the product's description, and the order id of the order's
// delivery record (NULL until its e-mail was requested).
QByteArray DeliveryOrderRows();
// A component's output (component id): product type, product
// specialization, the product's digital DPI, the component's digital DPI.
QByteArray ComponentOutputRow();
// An order's keys (order id): order key, job key.
QByteArray OrderAndJobKeys();
// An order's customer for its e-mail (order id): language, the order's last
// and first name, the customer's last and first name, the customer's e-mail.
QByteArray OrderCustomerNames();
// The delivered components of an order (order id), by component: component
// id, product description, address, the item's subject, family, folder,
// ticket and job ids.
QByteArray DeliveredComponents();
// A row when the order's delivery is recorded (order id).
QByteArray OrderDeliveryRecorded();
// An order's job (order id): job id.
QByteArray OrderJob();

// ---- Print files -----------------------------------------------------------------

// The recorded print files (OrderComponentFiles) no status write settled
// yet, in id order.
std::vector<ComponentFileRow> ReadUnsettledComponentFiles(sql::Server& connection);
// The settled rows of the path: the marks of the files printed under it.
std::vector<ComponentFileRow> ReadSettledComponentFiles(sql::Server& connection, const QString& path);
// Those of the passing paths that an unsettled row names.
QSet<QString> ReadRecordedPassingPaths(sql::Server& connection, const QStringList& passingPaths);

} // namespace ordertables
