// Reading orders: the order cache's reload, order and item reads, the
// order-id map, the index of identified items, key and id look-ups and what
// was ordered for an entity.
#include "base/TextUtils.h"
#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Value.h"
#include "document/families/FamilyOps.h"
#include "document/folders/FolderOps.h"
#include "base/options/Options.h"
#include "document/sql/RowReader.h"
#include "document/orders/OrderStore.h"
#include "document/sql/StatementCache.h"
#include "document/sql/StoreSql.h"
#include "document/subjects/SubjectOps.h"
#include "document/orders/OrderCodes.h"
#include "document/orders/OrderTablesReads.h"

#include <QSet>

#include <stdexcept>

#include <unordered_map>

using storesql::IdOrNull;
using storesql::ReadFirstText;

namespace {

// Binds the job id to parameter 0 and nothing else, so it fits the statements whose single
// parameter is the job. GetOrderKeys binds for itself because some of its statements take the job
// id three times.
std::unique_ptr<sql::Result> RunForJob(StatementCache& statements, const QByteArray& text, int jobId) {
    auto statement = statements.Prepare(text);
    statement->BindValue(0, sql::Value(jobId));
    return statement->Execute();
}

// Builds an item from the reader's current row. The column numbers follow the select list of
// JobOrderRows, so the two have to change together. Components and Texts stay empty here;
// ReloadOrders adds them from its own maps.
OrderItemRecord ReadItem(RowReader& row) {
    OrderItemRecord item;
    item.OrderItemKey = row.Text(36);
    item.OrderKey = row.Text(0);
    // In the order of the key columns 41 to 45, which is not the order of the enum's values:
    // family is second here but has the value 4.
    static const int targets[] = {OrderTargetSubject, OrderTargetFamily, OrderTargetFolder, OrderTargetTicket,
                                  OrderTargetJob};
    for (int i = 0; i < 5; ++i) {
        // The first key column that is not NULL decides the target. With i = 1 that is column 42,
        // a family key, and its id comes from column 38. If all five are NULL, TargetKind stays
        // OrderTargetNone.
        if (!row.IsNull(41 + i)) {
            item.TargetKind = targets[i];
            item.TargetKey = row.Text(41 + i);
            // Without this test i = 4 would read column 41, the subject's key column, as the job's
            // id.
            if (i < 4) // the job has no id column here
                item.TargetID = row.Id(37 + i);
            break;
        }
    }
    item.OrderItemID = row.Id(77);
    item.OfferKey = row.Text(46);
    item.PackageKey = row.Text(47);
    item.PackageCode = row.Text(48);
    item.PackageName = row.Text(49);
    item.PackageQualifier = row.Text(50);
    item.PackageOptions = row.Text(51);
    item.Copies = row.Int(52);
    item.Cost = row.Double(53);
    item.PreOrderID = row.Id(34);

    // Each flag tests the first column of a block whose text columns follow it: the contact's are
    // 56 to 59, the subject's 61 to 65, the family's 67 to 71 and the folder's 73 to 76.
    const bool hasContact = !row.IsNull(55);
    const bool hasSubject = !row.IsNull(60);
    const bool hasFamily = !row.IsNull(66);
    const bool hasFolder = !row.IsNull(72);
    // Without any of these blocks the status stays IdentifyStatusNone (-1), which keeps such an
    // item apart from one that is unidentified (0).
    if (hasContact || hasSubject || hasFamily || hasFolder)
        item.IdentifyStatus = row.Int(54);
    if (hasContact)
        item.Contact = {row.Text(56), row.Text(57), row.Text(58), row.Text(59)};
    // With several identify rows the folder wins over the family, the family
    // over the subject.
    if (hasSubject)
        item.Identify = std::make_shared<COrderItemIdentifiySubject>(row.Text(61), row.Text(62), row.Text(63),
                                                                     row.Text(64), row.Text(65));
    if (hasFamily)
        item.Identify = std::make_shared<COrderItemIdentifiyFamily>(row.Text(67), row.Text(68), row.Text(69),
                                                                    row.Text(70), row.Text(71));
    if (hasFolder)
        item.Identify =
                std::make_shared<COrderItemIdentifiyFolder>(row.Text(73), row.Text(74), row.Text(75), row.Text(76));
    return item;
}

// Binds the reference's key to the subject, family or folder parameter (0,
// 1, 2) its kind names, NULL to the others.
void BindEntityColumns(sql::PreparedStmt& statement, const ObjectRef& object) {
    statement.BindValue(0, IdOrNull(object.KeyIf(ObjectKindSubject)));
    statement.BindValue(1, IdOrNull(object.KeyIf(ObjectKindFamily)));
    statement.BindValue(2, IdOrNull(object.KeyIf(ObjectKindFolder)));
}

// Shared by the key and id look-ups below. It goes to the database on each call, so their answers
// do not depend on the state of the order cache or the order-id map.
QString LookUp(StatementCache& statements, const QByteArray& query, const QString& argument) {
    auto statement = statements.Prepare(query);
    statement->BindValue(0, sql::Value::FromText(argument));
    return ReadFirstText(*statement->Execute());
}

// The keys of the job's orders.
QSet<QString> ReadOrderKeys(StatementCache& statements, int jobId) {
    // ReloadOrders reads this set first, and its later reads drop rows of orders that are not in
    // it. All of them therefore agree on one set of orders, even if a later statement returns rows
    // of others.
    QSet<QString> orderKeys;
    auto result = RunForJob(statements, ordertables::JobOrderKeys(), jobId);
    RowReader row(*result);
    while (result->Next())
        orderKeys.insert(row.Text(0));
    return orderKeys;
}

using ComponentImages = std::unordered_map<QString, QList<OrderComponentImageRecord>>; // by OrderComponentID
using ItemComponents = std::unordered_map<QString, QList<OrderComponentRecord>>;       // by OrderItemKey
using ItemTexts = std::unordered_map<QString, OrderItemTexts>;                         // by OrderItemKey

// The images of the orders' components, in sequence.
ComponentImages ReadComponentImages(StatementCache& statements, int jobId, const QSet<QString>& orderKeys) {
    // Groups the images by component id, so that ReadItemComponents can pick up a component's
    // whole list with one look-up. Within a list the images keep the order in which the statement
    // returned them.
    ComponentImages componentImages;
    auto result = RunForJob(statements, ordertables::JobComponentImages(), jobId);
    RowReader row(*result);
    while (result->Next()) {
        // Column 2 is the sequence; a row without one gives no picture and is skipped.
        if (!orderKeys.contains(row.Text(0)) || row.IsNull(2))
            continue;
        OrderComponentImageRecord image(row.Int(2), row.Text(3), row.Text(4));
        image.ImageID = row.Id(5);
        image.BackgroundID = row.Id(6);
        componentImages[row.Id(1)].append(image);
    }
    return componentImages;
}

// The components of the order items, each with its images.
ItemComponents ReadItemComponents(StatementCache& statements, int jobId, const QSet<QString>& orderKeys,
                                  const ComponentImages& componentImages) {
    // Groups the components by item key in row order. The images must have been read before, since
    // each component gets its list copied in here.
    ItemComponents components;
    auto result = RunForJob(statements, ordertables::JobItemComponents(), jobId);
    RowReader row(*result);
    while (result->Next()) {
        if (!orderKeys.contains(row.Text(0)))
            continue;
        OrderComponentRecord component;
        component.ProductKey = row.Text(3);
        component.ProductCode = row.Text(4);
        component.Description = row.Text(5);
        component.ProductOptions = row.Text(6);
        component.TemplateCode = row.Text(7);
        // A component without pictures has no entry in the map and keeps its empty list.
        auto images = componentImages.find(row.Id(2));
        if (images != componentImages.end())
            component.Images = images->second;
        component.Copies = row.Int(8);
        component.DigitalDPI = row.Int(9);
        components[row.Text(1)].append(component);
    }
    return components;
}

// The texts of the order items.
ItemTexts ReadItemTexts(StatementCache& statements, int jobId, const QSet<QString>& orderKeys) {
    // A row that lacks the name or the text is skipped, so such a text is absent from the item and
    // not present as an empty one.
    ItemTexts texts;
    auto result = RunForJob(statements, ordertables::JobItemTexts(), jobId);
    RowReader row(*result);
    while (result->Next()) {
        if (!orderKeys.contains(row.Text(0)) || row.IsNull(2) || row.IsNull(3))
            continue;
        // Names compare without regard to case: after "Title", a row named "title" is dropped, and
        // the entry keeps both the spelling and the text of the first.
        texts[row.Text(1)].emplace(row.Text(2), row.Text(3)); // the first of equal names stays
    }
    return texts;
}

} // namespace

// ---------------------------------------------------------------------------
// The order cache

void OrderStore::ReloadOrders() {
    // Reads the whole job in a fixed order: the order keys, the component images, the components,
    // the texts and last the order rows, to which the rest is attached. Clearing the cache ends
    // the use of references that GetOrderRecord returned earlier.
    COrderCache& cache = m_orders.orders;
    cache.Clear();
    // If a statement throws midway, the flag stays set and the next GetOrderRecord reads
    // everything again instead of serving a half-filled cache.
    cache.stale = true; // until the last statement has been read
    const int jobId = JobId();

    const QSet<QString> orderKeys = ReadOrderKeys(*m_statements, jobId);
    // The images are read as an argument of this call, so that read is complete before the
    // components' statement runs.
    const ItemComponents components =
            ReadItemComponents(*m_statements, jobId, orderKeys, ReadComponentImages(*m_statements, jobId, orderKeys));
    const ItemTexts texts = ReadItemTexts(*m_statements, jobId, orderKeys);

    {
        auto result = RunForJob(*m_statements, ordertables::JobOrderRows(), jobId);
        RowReader row(*result);
        // Collects the rows of one order until the key changes. This needs the rows of an order to
        // be adjacent; if they were scattered, the order would be inserted more than once, each
        // time with part of its items.
        OrderRecord order;
        while (result->Next()) {
            const QString orderKey = row.Text(0);
            if (!orderKeys.contains(orderKey))
                continue;
            // For the rows A/item 1, A/item 2, B/NULL, the first starts A, the third stores A with
            // two items and starts B, and B is stored after the loop. The comparison relies on
            // ReadOrderHeader filling in OrderKey.
            if (orderKey != order.OrderKey) {
                if (!order.OrderKey.isEmpty())
                    cache.insert(order);
                order = OrderRecord();
                ordertables::ReadOrderHeader(row, order);
            }
            // An order without items has one row whose item columns are NULL.
            if (row.IsNull(36))
                continue;
            OrderItemRecord item = ReadItem(row);
            // Components and texts are joined by item key; an item without an entry keeps empty
            // ones.
            auto itemComponents = components.find(item.OrderItemKey);
            if (itemComponents != components.end())
                item.Components = itemComponents->second;
            auto itemTexts = texts.find(item.OrderItemKey);
            if (itemTexts != texts.end())
                item.Texts = itemTexts->second;
            order.Items.append(item);
        }
        // No change of key follows the last order, so it is stored here. The key is empty when no
        // row was accepted, and then nothing is stored.
        if (!order.OrderKey.isEmpty())
            cache.insert(order);
    }
    cache.stale = false;
}

// Returns a reference into the cache, not a copy, so it should not be kept across a call that may
// reload. Asking for an unknown key costs a reload of all the job's orders and then raises an
// error; OrderExists tests a key without that.
OrderRecord& OrderStore::GetOrderRecord(const QString& orderKey) {
    COrderCache& cache = m_orders.orders;
    if (!cache.stale && cache.contains(orderKey))
        return cache[orderKey];
    // Stale, or a key this cache has not seen: read every order again once;
    // a key still absent then is an error, as is any database error.
    ReloadOrders();
    return cache[orderKey];
}

// The copy stays valid for the caller when a later reload clears the cache.
OrderRecord OrderStore::GetOrder(const QString& orderKey) {
    return GetOrderRecord(orderKey);
}

// The database names the order that holds the item, and the item itself comes from the cached
// order. If that order does not list the item, the result is a default record with an empty
// OrderItemKey.
OrderItemRecord OrderStore::GetOrderItem(const QString& orderItemKey) {
    const QString orderKey = LookUp(*m_statements, ordertables::OrderKeyOfItemKey(), orderItemKey);
    const OrderRecord& order = GetOrderRecord(orderKey);
    for (const OrderItemRecord& item : order.Items) {
        if (item.OrderItemKey == orderItemKey)
            return item;
    }
    return {};
}

OrderItemEntries OrderStore::GetOrderItemEntries(const QString& orderKey) {
    const OrderRecord& order = GetOrderRecord(orderKey);
    OrderItemEntries entries;
    for (const OrderItemRecord& item : order.Items)
        entries.append({item, orderKey});
    return entries;
}

// ---------------------------------------------------------------------------
// Order keys and ids

QStringList OrderStore::GetOrderKeys() {
    // The OrdersFilter option chooses the statement and is read on each call, so a changed filter
    // takes effect the next time. The keys come from the database, not from the order cache.
    QByteArray text;
    // Has to match the number of placeholders in the chosen text: three for the two pre-order
    // views, one for the others.
    int jobParameters = 1;
    switch (GetOptions().OrdersFilter) {
    case OrdersFilterFromPreOrders:
        text = ordertables::JobPreOrderOrderKeys(false);
        jobParameters = 3;
        break;
    case OrdersFilterFromPreOrdersOfNoSet:
        text = ordertables::JobPreOrderOrderKeys(true);
        jobParameters = 3;
        break;
    case OrdersFilterOnline:
        text = ordertables::JobOnlineOrderKeys();
        break;
    case OrdersFilterStudio:
        text = ordertables::JobStudioOrderKeys();
        break;
    // Takes OrdersFilterAll as well as any value that names no view.
    default:
        text = ordertables::JobOrderKeys();
        break;
    }
    auto statement = m_statements->Prepare(text);
    for (int i = 0; i < jobParameters; ++i)
        statement->BindValue(i, sql::Value(JobId()));
    auto result = statement->Execute();
    RowReader row(*result);
    QStringList keys;
    while (result->Next())
        keys << row.Text(0);
    return keys;
}

// Read on first use and kept until orderIdsStale is set again. The returned reference is to the
// member itself, whose contents are cleared and refilled by the next call after that.
const std::map<QString, QString>& OrderStore::GetOrderIdMap() {
    if (!m_orders.orderIdsStale)
        return m_orders.orderIds;
    m_orders.orderIds.clear();
    auto result = RunForJob(*m_statements, ordertables::JobOrderIds(), JobId());
    RowReader row(*result);
    while (result->Next())
        m_orders.orderIds.emplace(row.Text(0), row.Id(1));
    // Cleared only after the last row, so a read that throws is repeated by the next call and its
    // partial map is not served.
    m_orders.orderIdsStale = false;
    return m_orders.orderIds;
}

// Unlike GetOrderKeys this ignores the OrdersFilter option, and the keys come sorted, in the order
// of the map.
QStringList OrderStore::GetAllOrderKeys() {
    QStringList keys;
    for (const auto& entry : GetOrderIdMap())
        keys << entry.first;
    return keys;
}

QString OrderStore::GetOrderId(const QString& orderKey) {
    return LookUp(*m_statements, ordertables::OrderIdOfKey(), orderKey);
}

QString OrderStore::GetOrderItemId(const QString& orderItemKey) {
    return LookUp(*m_statements, ordertables::ItemIdOfKey(), orderItemKey);
}

QString OrderStore::GetOrderItemKey(const QString& orderItemId) {
    return LookUp(*m_statements, ordertables::ItemKeyOfId(), orderItemId);
}

QString OrderStore::GetOrderKey(const QString& orderId) {
    return LookUp(*m_statements, ordertables::OrderKeyOfId(), orderId);
}

OrderItemPlace OrderStore::GetOrderItemPlace(const QString& orderItemId, const ObjectRef& target) {
    // One row whether or not the item exists, so that the target's job is
    // answered for a removed item as well; only the target's kind is bound.
    auto statement = m_statements->Prepare(ordertables::OrderItemPlace());
    // At most one of parameters 0 to 3 gets a key, the one that fits the target's kind; the item
    // id follows as parameter 4.
    statement->BindValue(0, IdOrNull(target.KeyIf(ObjectKindSubject)));
    statement->BindValue(1, IdOrNull(target.KeyIf(ObjectKindFamily)));
    statement->BindValue(2, IdOrNull(target.KeyIf(ObjectKindFolder)));
    statement->BindValue(3, IdOrNull(target.KeyIf(ObjectKindTicket)));
    statement->BindValue(4, sql::Value::FromText(orderItemId));
    auto result = statement->Execute();
    OrderItemPlace place;
    if (!result->Next())
        return place;
    RowReader row(*result);
    place.targetJobId = row.Int(0);
    place.orderItemKey = row.Text(1);
    place.orderId = row.Id(2);
    place.orderKey = row.Text(3);
    return place;
}

// ---------------------------------------------------------------------------
// The index of identified items

ObjectRef OrderStore::ItemEntity(const OrderItemRecord& item) {
    // Translates the item's stored target into the reference used as the index key. The two
    // enumerations have different values, so the kinds are matched case by case. Job targets and
    // items without a target take the default branch and get an empty reference.
    switch (item.TargetKind) {
    case OrderTargetSubject:
        return ObjectRef(ObjectKindSubject, m_context.Subjects().FindSubjectByKey(item.TargetKey));
    case OrderTargetFolder:
        return ObjectRef(ObjectKindFolder, m_context.Folders().FindFolderByKey(item.TargetKey));
    case OrderTargetTicket:
        return ObjectRef(ObjectKindTicket, FindTicket(item.TargetKey));
    case OrderTargetFamily:
        return ObjectRef(ObjectKindFamily, m_context.Families().FindFamilyByKey(item.TargetKey));
    default:
        return {};
    }
}

// A copy of the cached order; an empty order for a key that no order of the
// job has (one removed since the order-id map was read).
OrderRecord OrderStore::IndexedOrder(const QString& orderKey) {
    // Only std::invalid_argument becomes an empty order. Other exceptions reach the caller, so a
    // read that failed in another way is not mistaken for an order without items.
    try {
        return GetOrderRecord(orderKey);
    } catch (const std::invalid_argument&) {
        return {};
    }
}

// Files each item under its entity as a pair of order key and position, not as a copy, so that
// GetObjectOrderItems fetches the item's current record from the cache.
void OrderStore::IndexOrderItems(const QString& orderKey) {
    const OrderRecord order = IndexedOrder(orderKey);
    for (int i = 0; i < order.Items.size(); ++i) {
        const ObjectRef entity = ItemEntity(order.Items[i]);
        if (entity.kind != ObjectKindNone)
            m_orders.entityItems[entity].emplace(orderKey, i);
    }
}

// Works out which entries to erase from the order as it reads now, so it has to run before items
// are removed, moved or given another target. If the first of two items were removed beforehand,
// only position 0 would be erased and the entry for position 1 would remain.
void OrderStore::UnindexOrderItems(const QString& orderKey) {
    const OrderRecord order = IndexedOrder(orderKey);
    for (int i = 0; i < order.Items.size(); ++i) {
        const ObjectRef entity = ItemEntity(order.Items[i]);
        if (entity.kind == ObjectKindNone)
            continue;
        // Uses find because operator[] would add an empty set for an entity that has none.
        auto set = m_orders.entityItems.find(entity);
        if (set != m_orders.entityItems.end())
            set->second.erase({orderKey, i});
    }
}

// Builds the index over all the job's orders on first use or when it is marked stale, then answers
// from it. An empty channels or kinds list means no restriction; when both are given, an order has
// to pass both.
OrderItemEntries OrderStore::GetObjectOrderItems(const ObjectRef& object, const QList<int>& channels,
                                                 const QList<int>& kinds) {
    if (m_orders.entityItemsStale) {
        m_orders.entityItems.clear();
        // A copy, so that the loop does not depend on the member map staying unchanged while
        // IndexOrderItems does its look-ups.
        const std::map<QString, QString> orderIds = GetOrderIdMap();
        for (const auto& order : orderIds)
            IndexOrderItems(order.first);
        m_orders.entityItemsStale = false;
    }
    OrderItemEntries entries;
    auto set = m_orders.entityItems.find(object);
    if (set == m_orders.entityItems.end())
        return entries;
    for (const auto& place : set->second) {
        // A reload caused here replaces the cached orders but leaves the index alone, so the loop
        // over the set stays valid.
        const OrderRecord& order = GetOrderRecord(place.first);
        // Source 4 has channel 2 and kind 2: it passes channels {2} with an empty kinds list, but
        // not channels {2} with kinds {1}.
        if (!channels.isEmpty() && !channels.contains(GetOrderSourceChannel(order.Source)))
            continue;
        if (!kinds.isEmpty() && !kinds.contains(GetOrderSourceKind(order.Source)))
            continue;
        // The position was taken when the order was indexed; the check skips one that lies beyond
        // the order's present items.
        if (place.second < order.Items.size())
            entries.append({order.Items[place.second], place.first});
    }
    return entries;
}

// ---------------------------------------------------------------------------
// What was ordered for an entity

OrderedTemplates OrderStore::GetOrderedTemplates(const ObjectRef& object, int productType) {
    // Results are kept per entity and product type, empty ones included. A kept result is returned
    // without any check for staleness, so code that changes orders has to drop the entries it
    // affects.
    const auto key = std::make_pair(object, productType);
    auto cached = m_orders.orderedTemplates.find(key);
    if (cached != m_orders.orderedTemplates.end())
        return cached->second;
    auto statement = m_statements->Prepare(ordertables::OrderedForEntity(ordertables::OrderedTemplateCopies));
    // Fills parameters 0 to 2, which is why the product type is parameter 3. A ticket or an empty
    // reference leaves all three NULL.
    BindEntityColumns(*statement, object);
    statement->BindValue(3, sql::Value(productType));
    auto result = statement->Execute();
    RowReader row(*result);
    OrderedTemplates templates;
    // Rows with the same template add up: copies of 2 and 3 give 5.
    while (result->Next())
        templates[row.Text(0)] += row.Int(1);
    m_orders.orderedTemplates.emplace(key, templates);
    return templates;
}

// Kept per entity and product type in the same way as the ordered templates, but summed by subtype
// and version.
OrderedProductOptions OrderStore::GetOrderedProductOptions(const ObjectRef& object, int productType) {
    const auto key = std::make_pair(object, productType);
    auto cached = m_orders.orderedOptions.find(key);
    if (cached != m_orders.orderedOptions.end())
        return cached->second;
    auto statement = m_statements->Prepare(ordertables::OrderedForEntity(ordertables::OrderedOptionCopies));
    BindEntityColumns(*statement, object);
    statement->BindValue(3, sql::Value(productType));
    auto result = statement->Execute();
    RowReader row(*result);
    OrderedProductOptions options;
    while (result->Next()) {
        const QMap<QString, QString> parsed = ParseKeyValueList(row.Text(0));
        // A value in the row's own option list wins over the column, even when it is empty,
        // because only its presence is tested. If the list names a subtype but no version, the
        // version comes from column 3.
        const QString subtype =
                parsed.contains(QStringLiteral("subtype")) ? parsed.value(QStringLiteral("subtype")) : row.Text(2);
        const QString version =
                parsed.contains(QStringLiteral("version")) ? parsed.value(QStringLiteral("version")) : row.Text(3);
        // Subtype and version are settled only here, so different rows can end in the same pair
        // and their copies have to be added.
        options[subtype][version] += row.Int(1);
    }
    m_orders.orderedOptions.emplace(key, options);
    return options;
}

// Asks the database with the key alone, so it neither reloads the cache nor limits the search to
// the current job. A NULL id counts as no order.
bool OrderStore::OrderExists(const QString& orderKey) {
    auto statement = m_statements->Prepare(ordertables::OrderIdOfKey(), 1);
    statement->BindValue(0, sql::Value::FromText(orderKey));
    return !statement->Execute()->GetScalar(false).IsNull();
}

int OrderStore::GetOrderJobId(const QString& orderKey) {
    auto statement = m_statements->Prepare(ordertables::OrderJobOfKey(), 1);
    statement->BindValue(0, sql::Value::FromText(orderKey));
    const sql::Value value = statement->Execute()->GetScalar(false);
    // 0 stands for a key for which no job was found.
    return value.IsNull() ? 0 : value.ToInt();
}
