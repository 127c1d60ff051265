// Identifying online order items: the operator's decision stored with its
// target, carried into the order's retouch rows, the order cache and the
// index of identified items; the item's queue pages go. And the identified
// look-ups of the job.
#include "base/sql/DeadlockRetry.h"
#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Server.h"
#include "base/sql/Value.h"
#include "document/orders/OrderEvents.h"
#include "document/orders/OrderStore.h"
#include "document/queues/QueueOps.h"
#include "document/sql/StatementCache.h"
#include "document/sql/StoreSql.h"
#include "document/orders/OrderTables.h"
#include "document/orders/OrderTablesReads.h"

#include <exception>

using storesql::IdOrNull;
using storesql::ReadFirstText;
using storesql::ReadIds;

namespace {

// The target's key for the id column of the kind, NULL for the others.
sql::Value TargetColumn(const ObjectRef& target, int kind) {
    return IdOrNull(target.KeyIf(kind));
}

struct CachedTarget {
    int kind = OrderTargetNone;
    QString key;
};

// The retouch rows of an order name a product and a subject, family or
// folder, never an item: an item's rows are those of its retouch products on
// its previous target, as many as the items there. One of them follows the
// item to its new target, unless the other items still on the previous
// target need every one; an item without a row takes one of its product that
// names nobody yet.
void MoveItemRetouches(StatementCache& statements, const QString& orderId, const QString& itemId,
                       const sql::Value (&oldTarget)[3], const ObjectRef& target) {
    auto products = statements.Prepare(ordertables::ItemRetouchProducts());
    products->BindValue(0, IdOrNull(itemId));
    const IdList productIds = ReadIds(*products->Execute());
    const sql::Value newTarget[3] = {TargetColumn(target, ObjectKindSubject), TargetColumn(target, ObjectKindFamily),
                                     TargetColumn(target, ObjectKindFolder)};
    auto rowsOnOld = statements.Prepare(ordertables::CountOrderRetouchesOn());
    auto othersOnOld = statements.Prepare(ordertables::CountOtherItemsOn());
    auto moveOne = statements.Prepare(ordertables::MoveOrderRetouch());
    const sql::Value nobody[3];
    for (const QString& productId : productIds) {
        const auto bindRows = [&](sql::PreparedStmt& statement, int first, const sql::Value(&entity)[3]) {
            statement.BindValue(first, IdOrNull(orderId));
            statement.BindValue(first + 1, IdOrNull(productId));
            for (int i = 0; i < 3; ++i)
                statement.BindValue(first + 2 + i, entity[i]);
        };
        bindRows(*rowsOnOld, 0, oldTarget);
        bindRows(*othersOnOld, 0, oldTarget);
        othersOnOld->BindValue(5, IdOrNull(itemId));
        const bool ownsRow =
                rowsOnOld->Execute()->GetScalar(false).ToInt() > othersOnOld->Execute()->GetScalar(false).ToInt();
        for (int i = 0; i < 3; ++i)
            moveOne->BindValue(i, newTarget[i]);
        bindRows(*moveOne, 3, ownsRow ? oldTarget : nobody);
        moveOne->Execute();
    }
}

} // namespace

void OrderStore::IdentifyOrderItem(const QString& orderItemKey, int status, const ObjectRef& target) {
    const sql::Value itemKey = sql::Value::FromText(orderItemKey);
    // The item's order, read before the transaction: an item never changes
    // its order.
    auto orderOfItemId = m_statements->Prepare(ordertables::OrderIdOfItemKey());
    orderOfItemId->BindValue(0, itemKey);
    const QString orderId = ReadFirstText(*orderOfItemId->Execute());

    StoreItemIdentification(itemKey, orderId, status, target);

    // The decision is stored: whatever fails in the caches below, the
    // item's pages go and the event is raised before the failure is passed on.
    auto orderOfItem = m_statements->Prepare(ordertables::OrderKeyOfItemKey());
    orderOfItem->BindValue(0, itemKey);
    const QString orderKey = ReadFirstText(*orderOfItem->Execute());

    const std::exception_ptr cacheFailure = RefreshCachedItemTarget(orderItemKey, itemKey, status);
    // What was ordered for an entity changes with the item's target.
    m_orders.orderedTemplates.clear();
    m_orders.orderedOptions.clear();

    auto setItem = m_statements->Prepare(ordertables::SetItemIdVariable());
    setItem->BindValue(0, itemKey);
    setItem->Execute();
    auto pages = m_statements->Prepare(ordertables::QueuePagesOfItemVariable());
    const IdList pageIds = ReadIds(*pages->Execute());
    for (const QString& page : pageIds)
        m_context.Queues().RemoveQueuePage(page);

    OrderItemIdentifiedEvent identified(orderKey, orderItemKey, status, target);
    FireEvent(identified);
    if (cacheFailure)
        std::rethrow_exception(cacheFailure);
}

void OrderStore::StoreItemIdentification(const sql::Value& itemKey, const QString& orderId, int status,
                                         const ObjectRef& target) {
    // Two workstations identifying items of one order lock the same rows: the
    // order first, then the item, then the order's retouch rows, so that one
    // waits for the other instead of both holding what the other needs. A
    // transaction the server still chooses as a deadlock's victim runs again.
    sql::RunRetriedTransaction(m_statements->Connection(), [&] {
        auto lockOrder = m_statements->Prepare(ordertables::LockOrder());
        lockOrder->BindValue(0, IdOrNull(orderId));
        lockOrder->Execute();
        auto lockItem = m_statements->Prepare(ordertables::LockItemOfKey());
        lockItem->BindValue(0, itemKey);
        QString itemId;
        sql::Value oldTarget[3];
        {
            auto row = lockItem->Execute();
            if (row->Next()) {
                sql::Value value;
                if (row->Get(0, &value))
                    itemId = value.ToQString();
                for (unsigned i = 0; i < 3; ++i)
                    row->Get(i + 1, &oldTarget[i]);
            }
        }

        auto storeStatus = m_statements->Prepare(ordertables::StoreIdentifyStatus());
        storeStatus->BindValue(0, itemKey);
        storeStatus->BindValue(1, sql::Value(status));
        storeStatus->Execute();

        auto pointAt = m_statements->Prepare(ordertables::PointItemAt());
        pointAt->BindValue(0, TargetColumn(target, ObjectKindSubject));
        pointAt->BindValue(1, TargetColumn(target, ObjectKindFamily));
        pointAt->BindValue(2, TargetColumn(target, ObjectKindFolder));
        pointAt->BindValue(3, TargetColumn(target, ObjectKindTicket));
        pointAt->BindValue(4, itemKey);
        pointAt->Execute();

        if (status == IdentifyStatusIdentified && !itemId.isEmpty())
            MoveItemRetouches(*m_statements, orderId, itemId, oldTarget, target);
    });
}

std::exception_ptr OrderStore::RefreshCachedItemTarget(const QString& orderItemKey, const sql::Value& itemKey,
                                                       int status) {
    std::exception_ptr cacheFailure;
    auto readBack = m_statements->Prepare(ordertables::ItemTargetKeys());
    readBack->BindValue(0, itemKey);
    auto result = readBack->Execute();
    if (result->Next()) {
        static const int kinds[] = {OrderTargetSubject, OrderTargetFamily, OrderTargetFolder, OrderTargetTicket,
                                    OrderTargetJob};
        CachedTarget cachedTarget;
        sql::Value value;
        for (unsigned i = 0; i < 5; ++i) {
            if (result->Get(i, &value)) {
                cachedTarget = {kinds[i], value.ToQString()};
                break;
            }
        }
        result.reset();
        COrderCache& cache = m_orders.orders;
        if (!cache.stale) {
            try {
                const COrderCache::ItemPlace place = cache.find_order_item(orderItemKey);
                const bool indexed = !m_orders.entityItemsStale;
                if (indexed)
                    UnindexOrderItems(place.first);
                // Writing detaches the item list: records copied out earlier
                // keep their values.
                OrderItemRecord& item = cache[place.first].Items[place.second];
                item.TargetKind = cachedTarget.kind;
                item.TargetKey = cachedTarget.key;
                item.IdentifyStatus = status;
                if (indexed)
                    IndexOrderItems(place.first);
            } catch (...) {
                cache.stale = true;
                m_orders.entityItemsStale = true;
                cacheFailure = std::current_exception();
            }
        }
    }
    return cacheFailure;
}

void OrderStore::AddIdentifiedLookup(const QString& signature, const ObjectRef& target) {
    auto insert = m_statements->Prepare(
            "INSERT IGNORE INTO IdentifiedLookups (JobID,Signature,SubjectID,FamilyID,FolderID) VALUES (?:5)");
    insert->BindValue(0, sql::Value(JobId()));
    insert->BindValue(1, sql::Value::FromText(signature));
    insert->BindValue(2, TargetColumn(target, ObjectKindSubject));
    insert->BindValue(3, TargetColumn(target, ObjectKindFamily));
    insert->BindValue(4, TargetColumn(target, ObjectKindFolder));
    insert->Execute();
}

IdentifiedLookups OrderStore::GetIdentifiedLookups() {
    auto select =
            m_statements->Prepare("SELECT Signature,SubjectID,FamilyID,FolderID FROM IdentifiedLookups WHERE JobID=?");
    select->BindValue(0, sql::Value(JobId()));
    auto result = select->Execute();
    IdentifiedLookups lookups;
    static const int kinds[] = {ObjectKindSubject, ObjectKindFamily, ObjectKindFolder};
    sql::Value value;
    while (result->Next()) {
        const QString signature = result->Get(0, &value) ? value.ToQString() : QString();
        ObjectRef target;
        for (unsigned i = 0; i < 3; ++i) {
            if (result->Get(i + 1, &value)) {
                target = ObjectRef(kinds[i], value.ToString());
                break;
            }
        }
        lookups[signature] = target;
    }
    return lookups;
}
