// The pre-order reads: the job's pre-order sets, every pre-order line by
// set, customer and entity, the same by entity, and the price of an
// entity's pre-orders in a set. Entities are told apart by kind and id: a
// subject and a family of one row id keep their own entries.
#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Value.h"
#include "document/sql/RowReader.h"
#include "document/orders/OrderStore.h"
#include "document/sql/StatementCache.h"
#include "document/sql/StoreSql.h"

// Answers pre-order questions from maps held in m_orders, each filled from the database on first
// use and kept until its stale flag is set. The map by entity is built from the map by set, so
// asking for it may load both. Prices have no flag: they are read one at a time and stay until
// erased. The writers' side at the end changes only maps that are already loaded, and a stale one
// picks the change up from the database at its next read.
const ObjectIdMap<QString>& OrderStore::GetPreOrderSetNames() {
    if (!m_orders.preOrderSetNamesStale)
        return m_orders.preOrderSetNames;
    m_orders.preOrderSetNames.clear();
    auto statement = m_statements->Prepare("SELECT PreOrderSetID,Name FROM PreOrderSets WHERE JobID=?");
    statement->BindValue(0, sql::Value(JobId()));
    auto result = statement->Execute();
    RowReader row(*result);
    while (result->Next())
        m_orders.preOrderSetNames.emplace(row.Id(0), row.Text(1));
    // Cleared only after the last row, so a read that throws halfway leaves the map stale and the
    // next call starts afresh.
    m_orders.preOrderSetNamesStale = false;
    return m_orders.preOrderSetNames;
}

IdList OrderStore::GetPreOrderSets() {
    IdList ids;
    for (const auto& set : GetPreOrderSetNames()) {
        if (!set.first.isEmpty())
            ids << set.first;
    }
    return ids;
}

QString OrderStore::GetPreOrderSetName(const QString& setId) {
    // Called for the load alone: it returns a const reference, while the lookup below uses
    // operator[] on the member.
    GetPreOrderSetNames();
    return m_orders.preOrderSetNames[setId];
}

// Nests set, customer, entity and pre-order id, in that order, down to the list of lines. The
// reference is to the cache itself, so entries reached through it go when a writer erases them or
// the cache is marked stale.
const ObjectIdMap<ObjectIdMap<std::map<ObjectRef, PreOrderLines>>>& OrderStore::GetPreOrderMap() {
    if (!m_orders.preOrdersStale)
        return m_orders.preOrders;
    m_orders.preOrders.clear();
    // These columns follow the six ids in each branch, which makes them columns 6 to 9. Sequence
    // is selected though never read below, because the ORDER BY of a UNION can sort only by result
    // columns.
    static const char kLines[] = "PackageCode,Options,Copies,Sequence FROM PreOrders po INNER JOIN PreOrderItems "
                                 "USING (PreOrderID) ";
    // One branch for each kind of entity, with NULL in the id columns of the other two, so that
    // the filled column tells the kind. The WHERE on the joined table's JobID also drops
    // pre-orders whose entity row is missing, despite the LEFT JOIN.
    auto statement = m_statements->Prepare(
            QByteArray("(SELECT PreOrderID,PreOrderSetID,CustomerID,po.SubjectID,NULL AS FamilyID,NULL AS FolderID,") +
            kLines +
            "LEFT JOIN Subjects s ON s.SubjectID=po.SubjectID WHERE s.JobID=? AND po.SubjectID IS NOT NULL) UNION "
            "(SELECT PreOrderID,PreOrderSetID,CustomerID,NULL AS SubjectID,po.FamilyID,NULL AS FolderID," +
            kLines +
            "LEFT JOIN Families f ON f.FamilyID=po.FamilyID WHERE f.JobID=? AND po.FamilyID IS NOT NULL) UNION "
            "(SELECT PreOrderID,PreOrderSetID,CustomerID,NULL AS SubjectID,NULL AS FamilyID,po.FolderID," +
            kLines +
            "LEFT JOIN Folders g ON g.FolderID=po.FolderID WHERE g.JobID=? AND po.FolderID IS NOT NULL) ORDER BY "
            "IFNULL(PreOrderSetID,0),IFNULL(CustomerID,0),IFNULL(SubjectID,0),IFNULL(FamilyID,0),"
            "IFNULL(FolderID,0),Sequence");
    for (int i = 0; i < 3; ++i)
        statement->BindValue(i, sql::Value(JobId()));
    auto result = statement->Execute();
    RowReader row(*result);
    while (result->Next()) {
        ObjectRef entity;
        if (!row.IsNull(3))
            entity = ObjectRef(ObjectKindSubject, row.Id(3));
        else if (!row.IsNull(4))
            entity = ObjectRef(ObjectKindFamily, row.Id(4));
        else if (!row.IsNull(5))
            entity = ObjectRef(ObjectKindFolder, row.Id(5));
        // Rows arrive by Sequence within an entity, so appending keeps each pre-order's lines in
        // order. Lines of two pre-orders of one entity may alternate, which does no harm as each
        // goes to the list of its own id.
        m_orders.preOrders[row.Id(1)][row.Id(2)][entity][row.Id(0)].append(
                ItemSpec::Parse(QString(), row.Text(6), row.Text(7), row.Int(8)));
    }
    m_orders.preOrdersStale = false;
    return m_orders.preOrders;
}

const std::map<ObjectRef, ObjectPreOrders>& OrderStore::GetPreOrderEntityMap() {
    if (!m_orders.entityPreOrdersStale)
        return m_orders.entityPreOrders;
    m_orders.entityPreOrders.clear();
    for (const auto& set : GetPreOrderMap()) {
        for (const auto& customer : set.second) {
            for (const auto& entity : customer.second)
                m_orders.entityPreOrders[entity.first][{set.first, customer.first}] = entity.second;
        }
    }
    m_orders.entityPreOrdersStale = false;
    return m_orders.entityPreOrders;
}

ObjectPreOrders OrderStore::GetObjectPreOrders(const ObjectRef& object) {
    const auto& entities = GetPreOrderEntityMap();
    const auto found = entities.find(object);
    return found == entities.end() ? ObjectPreOrders() : found->second;
}

// Uses find at each level, so asking about an unknown set, customer or entity returns no lines and
// leaves no empty entry in the cache.
PreOrderLines OrderStore::GetPreOrder(const ObjectRef& object, const QString& customerId, const QString& setId) {
    const auto& sets = GetPreOrderMap();
    const auto set = sets.find(setId);
    if (set == sets.end())
        return {};
    const auto customer = set->second.find(customerId);
    if (customer == set->second.end())
        return {};
    const auto entity = customer->second.find(object);
    return entity == customer->second.end() ? PreOrderLines() : entity->second;
}

CY OrderStore::GetPreOrderSetPrice(const QString& setId, const ObjectRef& object) {
    const auto key = std::make_pair(setId, object);
    const auto cached = m_orders.preOrderPrices.find(key);
    if (cached != m_orders.preOrderPrices.end())
        return cached->second;
    auto statement = m_statements->Prepare("SELECT SubjectPreOrderSetPrice(?,?)");
    // The entity goes first and the set second, the reverse of the cache key's order.
    storesql::BindAll(*statement, {sql::Value::FromText(object.key), storesql::IdOrNull(setId)});
    auto result = statement->Execute();
    RowReader row(*result);
    // No row or a NULL result leaves the price at 0, and that 0 is cached like any other price.
    CY price{0};
    if (result->Next() && !row.IsNull(0))
        VarCyFromR8(row.Double(0), &price);
    m_orders.preOrderPrices[key] = price;
    return price;
}

// ---------------------------------------------------------------------------
// Keeping the caches in step with the pre-order writers

namespace {

// Sets one pre-order's lines; no lines drop the pre-order.
void SetLines(PreOrderLines& lines, const QString& preOrderId, const QVector<ItemSpec>& items) {
    if (items.isEmpty())
        lines.erase(preOrderId);
    else
        lines[preOrderId] = items;
}

// Erases the entry of the key when it holds nothing, as a fresh read would
// not make it.
template <typename Map, typename Key>
void EraseIfEmpty(Map& map, const Key& key) {
    const auto entry = map.find(key);
    if (entry != map.end() && entry->second.empty())
        map.erase(entry);
}

} // namespace

// Replaces the lines of one pre-order in both maps, each judged by its own flag since one may be
// loaded without the other. The cached price is left alone; ForgetPreOrderPrice drops it.
void OrderStore::FilePreOrderLines(const PreOrderPlace& place, const QString& preOrderId,
                                   const QVector<ItemSpec>& items) {
    if (!m_orders.preOrdersStale) {
        // operator[] creates missing levels even when the call only drops a pre-order, hence the
        // clearing up below.
        auto& customers = m_orders.preOrders[place.setId];
        auto& entities = customers[place.customerId];
        SetLines(entities[place.object], preOrderId, items);
        // Goes from the innermost level outwards, since a level can become empty only once the one
        // inside it is erased. The references taken above may dangle after their level goes, so
        // they must not be used past that point.
        EraseIfEmpty(entities, place.object);
        EraseIfEmpty(customers, place.customerId);
        EraseIfEmpty(m_orders.preOrders, place.setId);
    }
    if (!m_orders.entityPreOrdersStale) {
        const auto key = std::make_pair(place.setId, place.customerId);
        auto& places = m_orders.entityPreOrders[place.object];
        SetLines(places[key], preOrderId, items);
        EraseIfEmpty(places, key);
        EraseIfEmpty(m_orders.entityPreOrders, place.object);
    }
}

// Drops all the entity's pre-orders in the set for this customer, whatever their ids. It looks
// levels up with find, so nothing is created, and then erases the levels left empty.
void OrderStore::ForgetPreOrderLines(const ObjectRef& object, const QString& setId, const QString& customerId) {
    if (!m_orders.preOrdersStale) {
        const auto set = m_orders.preOrders.find(setId);
        if (set != m_orders.preOrders.end()) {
            const auto customer = set->second.find(customerId);
            if (customer != set->second.end()) {
                customer->second.erase(object);
                EraseIfEmpty(set->second, customerId);
            }
            EraseIfEmpty(m_orders.preOrders, setId);
        }
    }
    if (!m_orders.entityPreOrdersStale) {
        const auto entity = m_orders.entityPreOrders.find(object);
        if (entity != m_orders.entityPreOrders.end()) {
            entity->second.erase({setId, customerId});
            EraseIfEmpty(m_orders.entityPreOrders, object);
        }
    }
}

void OrderStore::ForgetPreOrderPrice(const QString& setId, const ObjectRef& object) {
    m_orders.preOrderPrices.erase({setId, object});
}

void OrderStore::MarkPreOrdersStale() {
    m_orders.preOrders.clear();
    m_orders.preOrdersStale = true;
    m_orders.entityPreOrders.clear();
    m_orders.entityPreOrdersStale = true;
    // With no stale flag for prices, emptying the map is what forces them to be read again.
    m_orders.preOrderPrices.clear();
}

void OrderStore::MarkOrderCachesStale() {
    MarkOrdersStale();
    m_orders.entityItems.clear();
    m_orders.entityItemsStale = true;
    m_orders.orderedTemplates.clear();
    m_orders.orderedOptions.clear();
    MarkPreOrdersStale();
}
