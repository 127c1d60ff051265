// Questions about the pre-orders of an entity and of a set.
#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Value.h"
#include "document/sql/RowReader.h"
#include "document/orders/OrderStore.h"
#include "document/orders/PreOrderSql.h"
#include "document/sql/StatementCache.h"
#include "document/sql/StoreSql.h"

// True once one pre-order within the filter has at least one line; a pre-order without lines does
// not count. The keys of GetObjectPreOrders are pairs of set id and customer id, which GetPreOrder
// takes in the opposite order. An empty filter matches only pre-orders of no set, and
// kEveryPreOrderSet switches the comparison off.
bool OrderStore::HasPreOrders(const ObjectRef& object, const QString& setFilter) {
    for (const auto& place : GetObjectPreOrders(object)) {
        const QString& setId = place.first.first;
        if (setFilter != QLatin1String(kEveryPreOrderSet) && setId != setFilter)
            continue;
        for (const auto& lines : GetPreOrder(object, place.first.second, setId)) {
            if (!lines.second.isEmpty())
                return true;
        }
    }
    return false;
}

// Each of the three SELECTs fills one id column and leaves the other two NULL, so the column that
// is set tells the entity's kind. UNION drops duplicate rows: a subject with three pre-orders in
// the set is listed once. The JobID tests restrict the list to the open job and also drop rows
// whose join found no entity.
QList<ObjectRef> OrderStore::GetPreOrderObjects(const QString& setId) {
    const QByteArray condition = PreOrderSetCondition(setId);
    auto statement = m_statements->Prepare(
            "(SELECT po.SubjectID,NULL AS FamilyID,NULL AS FolderID FROM PreOrders po LEFT JOIN Subjects s ON "
            "s.SubjectID=po.SubjectID WHERE s.JobID=? AND po.SubjectID IS NOT NULL AND PreOrderSetID" +
            condition +
            ") UNION (SELECT NULL AS SubjectID,po.FamilyID,NULL AS FolderID FROM PreOrders po LEFT JOIN Families f ON "
            "f.FamilyID=po.FamilyID WHERE f.JobID=? AND po.FamilyID IS NOT NULL AND PreOrderSetID" +
            condition +
            ") UNION (SELECT NULL AS SubjectID,NULL AS FamilyID,po.FolderID FROM PreOrders po LEFT JOIN Folders g ON "
            "g.FolderID=po.FolderID WHERE g.JobID=? AND po.FolderID IS NOT NULL AND PreOrderSetID" +
            condition + ")");
    // The placeholders alternate job id and set id, six in all, or three job ids when the set is
    // empty.
    BindJobAndSetThrice(*statement, JobId(), setId);
    auto result = statement->Execute();
    RowReader row(*result);
    QList<ObjectRef> objects;
    while (result->Next()) {
        if (!row.IsNull(0))
            objects.append(ObjectRef(ObjectKindSubject, row.Id(0)));
        else if (!row.IsNull(1))
            objects.append(ObjectRef(ObjectKindFamily, row.Id(1)));
        else if (!row.IsNull(2))
            objects.append(ObjectRef(ObjectKindFolder, row.Id(2)));
        else
            objects.append(ObjectRef());
    }
    return objects;
}
