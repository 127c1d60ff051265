// Identifying online order items: the operator's decision stored with its
// target, carried into the order's retouch rows, the order cache and the
// index of identified items; the item's queue pages go. And the identified
// look-ups of the job.
#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Server.h"
#include "base/sql/Transaction.h"
#include "base/sql/Value.h"
#include "document/orders/OrderEvents.h"
#include "document/orders/OrderStore.h"
#include "document/queues/QueueOps.h"
#include "document/sql/StatementCache.h"
#include "document/sql/StoreSql.h"
#include "document/orders/OrderCodes.h"

#include <exception>

using storesql::Bind;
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

} // namespace

void OrderStore::IdentifyOrderItem(const QString& orderItemKey, int status, const ObjectRef& target) {
    const sql::Value itemKey = sql::Value::FromText(orderItemKey);
    {
        sql::Transaction transaction(m_statements->Connection());
        auto storeStatus = m_statements->Prepare(
                "INSERT INTO OrderItemIdentifyStatus (OrderItemID,Status) VALUES ((SELECT OrderItemID FROM "
                "OrderItems WHERE OrderItemKey=?),?) ON DUPLICATE KEY UPDATE Status=VALUES(Status)");
        Bind(*storeStatus, 0, itemKey);
        storeStatus->BindValue(1, sql::Value(status));
        storeStatus->Execute();

        auto pointAt = m_statements->Prepare(
                "UPDATE OrderItems SET SubjectID=?,FamilyID=?,FolderID=?,TicketID=? WHERE OrderItemKey=?");
        Bind(*pointAt, 0, TargetColumn(target, ObjectKindSubject));
        Bind(*pointAt, 1, TargetColumn(target, ObjectKindFamily));
        Bind(*pointAt, 2, TargetColumn(target, ObjectKindFolder));
        Bind(*pointAt, 3, TargetColumn(target, ObjectKindTicket));
        Bind(*pointAt, 4, itemKey);
        pointAt->Execute();

        if (status == IdentifyStatusIdentified) {
            auto retouches = m_statements->Prepare(
                    "UPDATE Retouches r CROSS JOIN (SELECT DISTINCT OrderID,ProductID,SubjectID,FamilyID,FolderID "
                    "FROM Orders LEFT JOIN OrderItems USING (OrderID) LEFT JOIN OrderComponents USING (OrderItemID) "
                    "LEFT JOIN Products USING (ProductID) WHERE Products.Type=" +
                    SqlCode(ProductTypeRetouching) +
                    " AND OrderID=(SELECT OrderID FROM "
                    "OrderItems WHERE OrderItemKey=?)) AS oi SET r.SubjectID=oi.SubjectID,r.FamilyID=oi.FamilyID,"
                    "r.FolderID=oi.FolderID WHERE r.OrderID=oi.OrderID AND r.ProductID=oi.ProductID");
            Bind(*retouches, 0, itemKey);
            retouches->Execute();
        }
        transaction.Commit();
    }

    // The decision is stored: whatever fails in the caches below, the
    // item's pages go and the event is raised before the failure is passed on.
    std::exception_ptr cacheFailure;
    auto orderOfItem = m_statements->Prepare(
            "SELECT OrderKey FROM OrderItems LEFT JOIN Orders USING (OrderID) WHERE OrderItemKey=?");
    Bind(*orderOfItem, 0, itemKey);
    const QString orderKey = ReadFirstText(*orderOfItem->Execute());

    auto readBack = m_statements->Prepare(
            "SELECT (SELECT SubjectKey FROM Subjects WHERE Subjects.SubjectID=items.SubjectID),(SELECT FamilyKey FROM "
            "Families WHERE Families.FamilyID=items.FamilyID),(SELECT FolderKey FROM Folders WHERE "
            "Folders.FolderID=items.FolderID),(SELECT TicketKey FROM Tickets WHERE Tickets.TicketID=items.TicketID),"
            "(SELECT JobKey FROM Jobs WHERE Jobs.JobID=items.JobID) FROM OrderItems AS items WHERE "
            "OrderItemID=(SELECT OrderItemID FROM OrderItems WHERE OrderItemKey=?)");
    Bind(*readBack, 0, itemKey);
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
    // What was ordered for an entity changes with the item's target.
    m_orders.orderedTemplates.clear();
    m_orders.orderedOptions.clear();

    auto setItem = m_statements->Prepare("SET @OrderItemID=(SELECT OrderItemID FROM OrderItems WHERE OrderItemKey=?)");
    Bind(*setItem, 0, itemKey);
    setItem->Execute();
    auto pages = m_statements->Prepare(
            "SELECT PackPageID FROM PackPages WHERE OrderComponentID IN(SELECT OrderComponentID FROM OrderComponents "
            "WHERE OrderItemID = @OrderItemID)");
    const IdList pageIds = ReadIds(*pages->Execute());
    for (const QString& page : pageIds)
        m_context.Queues().RemoveQueuePage(page);

    OrderItemIdentifiedEvent identified(orderKey, orderItemKey, status, target);
    FireEvent(identified);
    if (cacheFailure)
        std::rethrow_exception(cacheFailure);
}

void OrderStore::AddIdentifiedLookup(const QString& signature, const ObjectRef& target) {
    auto insert = m_statements->Prepare(
            "INSERT IGNORE INTO IdentifiedLookups (JobID,Signature,SubjectID,FamilyID,FolderID) VALUES (?:5)");
    insert->BindValue(0, sql::Value(JobId()));
    Bind(*insert, 1, sql::Value::FromText(signature));
    Bind(*insert, 2, TargetColumn(target, ObjectKindSubject));
    Bind(*insert, 3, TargetColumn(target, ObjectKindFamily));
    Bind(*insert, 4, TargetColumn(target, ObjectKindFolder));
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
