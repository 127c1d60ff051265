// Writing orders: storing a whole order (replacing one of the same key in
// the same transaction), removing an order with what hangs on it, and
// setting an item's text.
#include "base/sql/MultiRowInsert.h"
#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Server.h"
#include "base/sql/Transaction.h"
#include "base/sql/Value.h"
#include "document/orders/OrderEvents.h"
#include "document/sql/RowReader.h"
#include "document/orders/OrderStore.h"
#include "document/queues/QueueEvents.h"
#include "document/queues/QueueOps.h"
#include "document/sql/StatementCache.h"
#include "document/sql/StoreSql.h"
#include "document/orders/OrderTables.h"
#include "document/orders/OrderTablesReads.h"

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

using storesql::IdOrNull;
using storesql::IntOrNull;
using storesql::TextOrNull;

namespace {

sql::Value Text(const QString& text) {
    return storesql::Text(text);
}
sql::Value DoubleOrNull(double value) {
    return value == 0 ? sql::Value() : sql::Value(value);
}
// "?:n" with a comma-separated list of n marks.
QByteArray Marks(int n) {
    return "?:" + QByteArray::number(n);
}

// The target key of an item when it names the kind, else the empty text.
QString TargetKeyIf(const OrderItemRecord& item, int kind) {
    return item.TargetKind == kind ? item.TargetKey : QString();
}

// The ids of the rows a multi-row insert just wrote, in their order: from
// the first id of each statement where the server gives one insert's rows
// consecutive ids (step), else the query's last count rows (bound to the
// order's id), read back. Throws when fewer are found.
IdList NewIds(StatementCache& statements, const std::vector<qint64>& firstIds, int step, const QByteArray& query,
              const sql::Value& orderId, std::size_t count) {
    if (step > 0) {
        IdList ids;
        ids.reserve(static_cast<int>(count));
        for (std::size_t row = 0; row < count; ++row)
            ids.append(QString::number(firstIds[row / sql::MultiRowInsert::kRowsPerStatement] +
                                       qint64(row % sql::MultiRowInsert::kRowsPerStatement) * step));
        return ids;
    }
    auto read = statements.Prepare(query);
    read->BindValue(0, orderId);
    const IdList ids = storesql::ReadIds(*read->Execute());
    if (static_cast<std::size_t>(ids.size()) < count)
        throw std::runtime_error("The order's new rows could not be read back");
    return ids.mid(ids.size() - static_cast<int>(count));
}

} // namespace

QString MaskCardNumber(const QString& number) {
    QString digits;
    for (const QChar c : number) {
        if (c.isDigit())
            digits += c;
    }
    if (digits.isEmpty())
        return number.isEmpty() ? QString() : QStringLiteral("****");
    const int shown = std::min(4, digits.size());
    return QString(digits.size() - shown, QLatin1Char('*')) + digits.right(shown);
}

OrderStore::RemovedOrderRows OrderStore::DeleteOrderRows(const QString& orderId, const QString& orderKey,
                                                         const QStringList& keptPreOrders) {
    RemovedOrderRows removed;
    // Read inside the transaction and locked, so no page joins between the
    // read and the delete.
    auto pages = m_statements->Prepare(ordertables::LockQueuePagesOfOrder());
    storesql::BindId(*pages, 0, orderId);
    {
        auto result = pages->Execute();
        RowReader row(*result);
        while (result->Next())
            removed.pages.append({row.Id(1), row.Id(0)});
    }
    if (!removed.pages.isEmpty()) {
        auto drop = m_statements->Prepare("DELETE FROM PackPages WHERE PackPageID IN (" + Marks(removed.pages.size()) +
                                          ")");
        for (int i = 0; i < removed.pages.size(); ++i)
            storesql::BindId(*drop, i, removed.pages[i].second);
        drop->Execute();
    }
    QByteArray preOrders = ordertables::DeleteOrderPreOrders();
    if (!keptPreOrders.isEmpty())
        preOrders += " AND PreOrderID NOT IN (" + Marks(keptPreOrders.size()) + ")";
    auto dropPreOrders = m_statements->Prepare(preOrders);
    storesql::BindId(*dropPreOrders, 0, orderId);
    for (int i = 0; i < keptPreOrders.size(); ++i)
        storesql::BindId(*dropPreOrders, i + 1, keptPreOrders[i]);
    dropPreOrders->Execute();
    auto dropDelivery = m_statements->Prepare(ordertables::DeleteDeliveryQueueOfOrder());
    storesql::BindId(*dropDelivery, 0, orderId);
    dropDelivery->Execute();
    auto dropOrder = m_statements->Prepare(ordertables::DeleteOrderByKey());
    dropOrder->BindValue(0, sql::Value::FromText(orderKey));
    dropOrder->Execute();
    return removed;
}

void OrderStore::ForgetRemovedOrder(const QString& orderKey, const RemovedOrderRows& removed) {
    for (const auto& page : removed.pages) {
        m_context.Queues().ForgetQueuePages({page.second});
        QueueRemoveEvent event(page.first, page.second);
        FireEvent(event);
    }
    if (!m_orders.orderIdsStale)
        m_orders.orderIds.erase(orderKey);
    if (m_orders.orders.stale || m_orders.entityItemsStale) {
        m_orders.entityItems.clear();
        m_orders.entityItemsStale = true;
    } else {
        UnindexOrderItems(orderKey);
    }
    if (!m_orders.orders.stale && m_orders.orders.contains(orderKey))
        m_orders.orders.erase(orderKey);
    m_orders.orderedTemplates.clear();
    m_orders.orderedOptions.clear();
    // The removal took the pre-orders of the order's items with it.
    m_orders.preOrdersStale = true;
    m_orders.entityPreOrdersStale = true;
    m_orders.preOrderPrices.clear();
}

void OrderStore::RemoveOrder(const QString& orderKey) {
    const auto& orderIds = GetOrderIdMap();
    const auto found = orderIds.find(orderKey);
    if (found == orderIds.end())
        return;
    const QString orderId = found->second;
    GetOrderRecord(orderKey); // an order the cache cannot find fails here, before any write
    sql::Transaction transaction(m_statements->Connection());
    const RemovedOrderRows removed = DeleteOrderRows(orderId, orderKey, {});
    transaction.Commit();
    for (const auto& page : removed.pages) {
        m_context.Queues().ForgetQueuePages({page.second});
        QueueRemoveEvent event(page.first, page.second);
        FireEvent(event);
    }
    RemovedOrderRows noPages;
    ProcessOrdersBeginEvent begin;
    FireEvent(begin);
    ForgetRemovedOrder(orderKey, noPages);
    ProcessOrdersEndEvent end;
    FireEvent(end);
}

void OrderStore::SetOrderItemText(const QString& orderKey, const QString& orderItemKey, const QString& name,
                                  const QString& value) {
    OrderRecord order = GetOrderRecord(orderKey);
    auto item = std::find_if(order.Items.begin(), order.Items.end(),
                             [&](const OrderItemRecord& i) { return i.OrderItemKey == orderItemKey; });
    if (item == order.Items.end())
        return;
    item->Texts.erase(name); // names compare without regard to case
    item->Texts[name] = value;
    auto upsert = m_statements->Prepare(ordertables::StoreItemText());
    storesql::BindAll(*upsert,
                      {sql::Value::FromText(orderItemKey), sql::Value::FromText(name), sql::Value::FromText(value)});
    upsert->Execute();
    // Its queue pages show the item's texts: they are read again.
    m_context.Queues().ForgetOrderItemQueuePages(orderItemKey);
    if (!m_orders.orders.stale) {
        if (m_orders.orders.contains(orderKey))
            m_orders.orders.erase(orderKey);
        m_orders.orders.insert(order);
    }
    OrderItemChangedEvent event(orderKey, orderItemKey);
    FireEvent(event);
}

void OrderStore::AddOrder(const OrderRecord& record) {
    OrderRecord order = record;
    order.PmtCcNumber = MaskCardNumber(record.PmtCcNumber);
    for (OrderItemRecord& item : order.Items)
        item.OrderKey = order.OrderKey;

    // An order of the same key is replaced in the same transaction; the
    // pre-orders the new record names stay.
    const auto& orderIds = GetOrderIdMap();
    const auto old = orderIds.find(order.OrderKey);
    const QString oldId = old == orderIds.end() ? QString() : old->second;
    if (!oldId.isEmpty())
        GetOrderRecord(order.OrderKey);
    QStringList namedPreOrders;
    for (const OrderItemRecord& item : order.Items) {
        if (!item.PreOrderID.isEmpty() && !namedPreOrders.contains(item.PreOrderID))
            namedPreOrders << item.PreOrderID;
    }

    ProcessOrdersBeginEvent begin;
    FireEvent(begin);
    RemovedOrderRows removed;
    bool unlistedRemoved = false;
    QString orderId;
    try {
        sql::Server& connection = m_statements->Connection();
        sql::Transaction transaction(connection);
        if (!oldId.isEmpty())
            removed = DeleteOrderRows(oldId, order.OrderKey, namedPreOrders);
        if (!namedPreOrders.isEmpty()) {
            auto processed = m_statements->Prepare("UPDATE PreOrders SET Processed=1 WHERE PreOrderID=?");
            for (const OrderItemRecord& item : order.Items) {
                if (item.PreOrderID.isEmpty())
                    continue;
                storesql::BindId(*processed, 0, item.PreOrderID);
                processed->Execute();
            }
        }
        orderId = WriteOrderRows(order);
        if (orderId.isEmpty()) {
            // The key names an order the open job's list does not hold:
            // another job's, or one stored meanwhile elsewhere. It is
            // replaced all the same, never merged with the new one.
            unlistedRemoved = true;
            removed = DeleteOrderRows(GetOrderId(order.OrderKey), order.OrderKey, namedPreOrders);
            orderId = WriteOrderRows(order);
        }
        transaction.Commit();
    } catch (...) {
        ProcessOrdersEndEvent end;
        FireEvent(end);
        throw;
    }

    if (unlistedRemoved) {
        // The caches never held the removed order: they are read again.
        for (const auto& page : removed.pages) {
            m_context.Queues().ForgetQueuePages({page.second});
            QueueRemoveEvent event(page.first, page.second);
            FireEvent(event);
        }
        m_orders.orders.Clear();
        m_orders.orders.stale = true;
        m_orders.orderIdsStale = true;
        m_orders.preOrdersStale = true;
        m_orders.entityPreOrdersStale = true;
        m_orders.preOrderPrices.clear();
    } else if (!oldId.isEmpty()) {
        ForgetRemovedOrder(order.OrderKey, removed);
    }
    if (!m_orders.orders.stale) {
        m_orders.orders.insert(order);
        if (!m_orders.entityItemsStale)
            IndexOrderItems(order.OrderKey);
    } else {
        m_orders.entityItems.clear();
        m_orders.entityItemsStale = true;
    }
    if (!m_orders.orderIdsStale)
        m_orders.orderIds[order.OrderKey] = orderId;
    m_orders.orderedTemplates.clear();
    m_orders.orderedOptions.clear();
    ProcessOrdersEndEvent end;
    FireEvent(end);
}

namespace {

// The Orders row of the order in the job (an order of the same key the job
// lists was removed before, in the same transaction); false, with nothing
// written, where the key names a stored order all the same.
bool InsertOrderRow(StatementCache& statements, const OrderRecord& order, const sql::Value& jobId) {
    auto orderInsert = statements.Prepare(ordertables::InsertOrder());
    storesql::BindAll(*orderInsert, {sql::Value::FromText(order.OrderKey),
                                     sql::Value::FromDateTime(order.OrderCreated),
                                     sql::Value(order.OrderDate),
                                     sql::Value(order.Source),
                                     jobId,
                                     TextOrNull(order.CustomerKey),
                                     TextOrNull(order.Language),
                                     sql::Value(order.ProductsCost),
                                     sql::Value(order.OptionsCost),
                                     sql::Value(order.Discount),
                                     sql::Value(order.Deductions),
                                     sql::Value(order.PostageCost),
                                     sql::Value(order.Surcharge),
                                     sql::Value(order.Tax),
                                     sql::Value(order.TaxIncluded),
                                     DoubleOrNull(order.CcSurcharge),
                                     TextOrNull(order.Currency),
                                     TextOrNull(order.Lastname),
                                     TextOrNull(order.Firstname),
                                     TextOrNull(order.Address),
                                     TextOrNull(order.City),
                                     TextOrNull(order.State),
                                     TextOrNull(order.Postal),
                                     TextOrNull(order.Country),
                                     TextOrNull(order.CountryCode),
                                     TextOrNull(order.DeliveryOptionCode),
                                     TextOrNull(order.Email),
                                     TextOrNull(order.Notes),
                                     sql::Value(order.Paid),
                                     TextOrNull(order.PmtMethod),
                                     TextOrNull(order.PmtReference),
                                     TextOrNull(order.PmtCcType),
                                     TextOrNull(order.PmtCcNumber),
                                     DoubleOrNull(order.PmtAmount),
                                     TextOrNull(order.PmtCurrency),
                                     TextOrNull(order.PmtFailureReason),
                                     sql::Value()}); // Existence: the download's mark alone
    try {
        orderInsert->Execute();
    } catch (const sql::Error& error) {
        if (error.Code() != ordertables::kDuplicateKeyError)
            throw;
        return false;
    }
    return true;
}

// The rows that hang on the order itself: its note mark, costs, surcharges
// and taxes, each kind in one statement.
void InsertOrderDetailRows(StatementCache& statements, const OrderRecord& order, const sql::Value& orderId) {
    if (!order.Notes.isEmpty()) {
        auto insert = statements.Prepare(ordertables::InsertNoteUnread("?"));
        insert->BindValue(0, orderId);
        insert->Execute();
    }
    const sql::MultiRowInsert::Preparer cached = [&statements](const QByteArray& sql) {
        return statements.Prepare(sql);
    };
    const std::pair<const QList<OrderCostRecord>*, ordertables::Table> costTables[] = {
            {&order.Costs, ordertables::TableCosts},
            {&order.Surcharges, ordertables::TableSurcharges},
    };
    for (const auto& table : costTables) {
        std::vector<sql::BatchRow> rows;
        for (const OrderCostRecord& cost : *table.first)
            rows.push_back({orderId, Text(cost.Code), sql::Value(cost.Amount)});
        sql::MultiRowInsert(ordertables::InsertHead(table.second), ordertables::RowMarks(table.second), {}, cached)
                .Insert(statements.Connection(), rows);
    }
    std::vector<sql::BatchRow> taxes;
    for (const OrderTaxRecord& tax : order.Taxes)
        taxes.push_back({orderId, Text(tax.Type), sql::Value(tax.Rate), sql::Value(tax.AmountBeforeTax),
                         sql::Value(tax.TaxAmount)});
    sql::MultiRowInsert(ordertables::InsertHead(ordertables::TableTaxes),
                        ordertables::RowMarks(ordertables::TableTaxes), {}, cached)
            .Insert(statements.Connection(), taxes);
}

// A Retouches row for each retouching product of the order's subjects and
// families.
void InsertOrderRetouchRows(StatementCache& statements, const sql::Value& orderId) {
    auto insert = statements.Prepare(ordertables::InsertOrderRetouches(ordertables::RetouchDating::Created, "?"));
    insert->BindValue(0, orderId);
    insert->Execute();
}

} // namespace

QString OrderStore::WriteOrderRows(const OrderRecord& order) {
    sql::Server& connection = m_statements->Connection();
    const sql::Value jobId(JobId());
    if (!InsertOrderRow(*m_statements, order, jobId))
        return {};
    // The new row's id.
    const QString orderIdText = QString::number(connection.LastInsertId());
    const sql::Value orderId = IdOrNull(orderIdText);
    if (m_insertIdStep < 0)
        m_insertIdStep = sql::ConsecutiveIdStep(connection);
    InsertOrderDetailRows(*m_statements, order, orderId);
    // Every key is looked up in the open job only. The ids of the item and
    // component rows come back with their inserts and are bound to the rows
    // that hang on them: no round trip to keep them in session variables.
    // Rows with look-ups go in as INSERT ... SELECT over a derived table of
    // the rows (v), each row with its own look-ups; an array-bound batch
    // would give every row the first row's subject, product or image.
    const sql::MultiRowInsert::Preparer cached = [this](const QByteArray& sql) { return m_statements->Prepare(sql); };
    const auto multiRow = [&cached](const ordertables::RowsInsert& text) {
        return sql::MultiRowInsert(text.head, text.row, text.tail, cached);
    };
    sql::MultiRowInsert itemInsert = multiRow(ordertables::StoreItems());
    sql::MultiRowInsert componentInsert = multiRow(ordertables::StoreComponents());
    sql::MultiRowInsert imageInsert = multiRow(ordertables::StoreComponentImages());
    auto textInsert = m_statements->Prepare(ordertables::InsertRow(ordertables::TableItemTexts));

    // Each kind of row goes in few round trips: texts, which look nothing
    // up, in one array-bound batch. The ids of the new items and components
    // come from their inserts where the server numbers one insert's rows
    // consecutively, else they are read back in insertion order: the ids of
    // one session's inserts rise row by row, and the order's newest rows are
    // these.
    std::vector<sql::BatchRow> itemRows;
    itemRows.reserve(static_cast<std::size_t>(order.Items.size()));
    for (const OrderItemRecord& item : order.Items)
        itemRows.push_back({orderId, TextOrNull(item.OrderItemKey), TextOrNull(item.PreOrderID),
                            Text(TargetKeyIf(item, OrderTargetSubject)), Text(TargetKeyIf(item, OrderTargetFamily)),
                            Text(TargetKeyIf(item, OrderTargetFolder)), Text(TargetKeyIf(item, OrderTargetTicket)),
                            jobId, Text(TargetKeyIf(item, OrderTargetJob)), Text(item.PackageKey),
                            TextOrNull(item.PackageQualifier), sql::Value(item.Copies), sql::Value(item.Cost)});
    const IdList itemIds = NewIds(*m_statements, itemInsert.Insert(connection, itemRows), m_insertIdStep,
                                  ordertables::ItemIdsOfOrder(), orderId, itemRows.size());

    std::vector<sql::BatchRow> componentRows, textRows;
    for (int i = 0; i < order.Items.size(); ++i) {
        const OrderItemRecord& item = order.Items[i];
        const sql::Value itemId = IdOrNull(itemIds[i]);
        WriteItemIdentify(item, itemId);
        for (const OrderComponentRecord& component : item.Components)
            componentRows.push_back({itemId, Text(component.ProductKey), TextOrNull(component.ProductOptions),
                                     TextOrNull(component.TemplateCode), sql::Value(component.Copies),
                                     IntOrNull(component.DigitalDPI)});
        for (const auto& text : item.Texts) // names in case-blind order
            textRows.push_back({itemId, Text(text.first), Text(text.second)});
    }
    const IdList componentIds = NewIds(*m_statements, componentInsert.Insert(connection, componentRows), m_insertIdStep,
                                       ordertables::ComponentIdsOfOrder(), orderId, componentRows.size());
    std::vector<sql::BatchRow> imageRows;
    int componentIndex = 0;
    for (const OrderItemRecord& item : order.Items) {
        for (const OrderComponentRecord& component : item.Components) {
            const sql::Value componentId = IdOrNull(componentIds[componentIndex++]);
            for (const OrderComponentImageRecord& image : component.Images)
                imageRows.push_back({componentId, sql::Value(image.Sequence), Text(image.ImageKey),
                                     Text(image.BackgroundKey), jobId});
        }
    }
    imageInsert.Insert(connection, imageRows);
    textInsert->ExecuteBatch(connection, textRows);
    InsertOrderRetouchRows(*m_statements, orderId);
    return orderIdText;
}

void OrderStore::WriteItemIdentify(const OrderItemRecord& item, const sql::Value& itemId) {
    const OrderItemContactRecord& contact = item.Contact;
    if (!contact.Name.isEmpty() || !contact.Phone.isEmpty() || !contact.Email.isEmpty()) {
        auto insert = m_statements->Prepare(ordertables::InsertRow(ordertables::TableIdentifyContacts));
        storesql::BindAll(*insert, {itemId, TextOrNull(contact.Name), TextOrNull(contact.Phone),
                                    TextOrNull(contact.Email), TextOrNull(contact.Notes)});
        insert->Execute();
    }
    if (!item.Identify)
        return;
    const COrderItemIdentifiyObject& identify = *item.Identify;
    switch (identify.GetKind()) {
    case ObjectKindSubject: {
        const auto& person = static_cast<const COrderItemIdentifiySubject&>(identify);
        auto insert = m_statements->Prepare(ordertables::InsertRow(ordertables::TableIdentifySubjects));
        storesql::BindAll(*insert, {itemId, TextOrNull(person.Lastname), TextOrNull(person.Firstname),
                                    TextOrNull(person.ID), TextOrNull(person.Folder), TextOrNull(person.Extra)});
        insert->Execute();
        break;
    }
    case ObjectKindFamily: {
        const auto& family = static_cast<const COrderItemIdentifiyFamily&>(identify);
        auto insert = m_statements->Prepare(ordertables::InsertRow(ordertables::TableIdentifyFamilies));
        storesql::BindAll(*insert, {itemId, TextOrNull(family.Name), TextOrNull(family.Members), TextOrNull(family.ID),
                                    TextOrNull(family.Folder), TextOrNull(family.Extra)});
        insert->Execute();
        break;
    }
    case ObjectKindFolder: {
        const auto& folder = static_cast<const COrderItemIdentifiyFolder&>(identify);
        auto insert = m_statements->Prepare(ordertables::InsertRow(ordertables::TableIdentifyFolders));
        storesql::BindAll(*insert, {itemId, TextOrNull(folder.Name), TextOrNull(folder.ID), TextOrNull(folder.Folder),
                                    TextOrNull(folder.Extra)});
        insert->Execute();
        break;
    }
    default:
        break;
    }
}
