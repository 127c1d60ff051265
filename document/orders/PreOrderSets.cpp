// The job's pre-order sets: adding, renaming and removing a set, moving
// pre-orders between sets, and whether a set still has open pre-orders.
#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Server.h"
#include "base/sql/Transaction.h"
#include "base/sql/Value.h"
#include "document/orders/OrderEvents.h"
#include "document/sql/RowReader.h"
#include "document/orders/OrderStore.h"
#include "document/orders/PreOrderSql.h"
#include "document/sql/StatementCache.h"
#include "document/sql/StoreSql.h"
#include "document/orders/OrderTablesReads.h"

QString OrderStore::AddPreOrderSet(const QString& name) {
    auto insert = m_statements->Prepare("INSERT INTO PreOrderSets (JobID,Name) VALUES(?,?)");
    storesql::BindAll(*insert, {sql::Value(JobId()), storesql::Text(name)});
    insert->Execute();
    const QString setId = m_statements->GetLastInsertIdText();
    if (!m_orders.preOrderSetNamesStale)
        m_orders.preOrderSetNames[setId] = name;
    AddOrderSetEvent event(setId);
    FireEvent(event);
    return setId;
}

void OrderStore::RenamePreOrderSet(const QString& setId, const QString& name) {
    auto update = m_statements->Prepare("UPDATE PreOrderSets SET Name=? WHERE PreOrderSetID=?");
    storesql::BindAll(*update, {storesql::Text(name), storesql::IdOrNull(setId)});
    update->Execute();
    if (!m_orders.preOrderSetNamesStale)
        m_orders.preOrderSetNames[setId] = name;
    RenameOrderSetEvent event(setId);
    FireEvent(event);
}

void OrderStore::RemovePreOrderSet(const QString& setId) {
    try {
        // One transaction: a failure keeps the set and every order made from it.
        sql::Transaction transaction(m_statements->Connection());
        QStringList orderKeys;
        {
            auto orders = m_statements->Prepare(ordertables::OrdersOfPreOrderSet());
            orders->BindValue(0, storesql::IdOrNull(setId));
            auto result = orders->Execute();
            RowReader row(*result);
            while (result->Next())
                orderKeys << row.Text(0);
        }
        for (const QString& key : orderKeys) {
            if (!key.isEmpty()) // a pre-order without an order
                RemoveOrder(key);
        }
        auto drop = m_statements->Prepare("DELETE FROM PreOrderSets WHERE PreOrderSetID=?");
        drop->BindValue(0, storesql::IdOrNull(setId));
        drop->Execute();
        transaction.Commit();
    } catch (...) {
        MarkOrderCachesStale(); // RemoveOrder forgot orders the rollback restored
        throw;
    }
    if (!m_orders.preOrderSetNamesStale)
        m_orders.preOrderSetNames.erase(setId);
    // The set's pre-orders went with it (the schema cascades), orders or not.
    MarkPreOrdersStale();
    RemoveOrderSetEvent event(setId);
    FireEvent(event);
}

void OrderStore::MovePreOrders(const QString& targetSetId, const QString& sourceSetId) {
    auto move = m_statements->Prepare(
            "UPDATE PreOrders SET PreOrderSetID=? WHERE (SubjectID IN (SELECT SubjectID FROM Subjects WHERE JobID=?) "
            "OR FamilyID IN (SELECT FamilyID FROM Families WHERE JobID=?) OR FolderID IN (SELECT FolderID FROM "
            "Folders WHERE JobID=?)) AND PreOrderSetID" +
            PreOrderSetCondition(sourceSetId));
    const sql::Value jobId(JobId());
    storesql::BindAll(*move, {storesql::IdOrNull(targetSetId), jobId, jobId, jobId});
    if (!sourceSetId.isEmpty())
        storesql::BindId(*move, 4, sourceSetId);
    move->Execute();
    // Prices as well: the pre-orders of an entity in both sets changed.
    MarkPreOrdersStale();
    MoveOrderSetEvent event(targetSetId, sourceSetId);
    FireEvent(event);
}

bool OrderStore::HasOpenPreOrders(const QString& setId) {
    const QByteArray condition = PreOrderSetCondition(setId);
    const QByteArray text =
            "SELECT (SELECT COUNT(*) FROM PreOrders po LEFT JOIN Subjects s ON s.SubjectID=po.SubjectID  WHERE "
            "s.JobID=? AND po.SubjectID IS NOT NULL AND Processed=0 AND PreOrderSetID" +
            condition +
            " FOR UPDATE)+(SELECT COUNT(*) FROM PreOrders po LEFT JOIN Families f ON f.FamilyID=po.FamilyID  WHERE "
            "f.JobID=? AND po.FamilyID IS NOT NULL AND Processed=0 AND PreOrderSetID" +
            condition +
            " FOR UPDATE)+(SELECT COUNT(*) FROM PreOrders po LEFT JOIN Folders g ON g.FolderID=po.FolderID  WHERE "
            "g.JobID=? AND po.FolderID IS NOT NULL AND Processed=0 AND PreOrderSetID" +
            condition + " FOR UPDATE) AS Count";
    // Prepared on the connection and released after use: the statement is
    // rare and its text depends on the set.
    auto statement = m_statements->Connection().Prepare(text);
    BindJobAndSetThrice(*statement, JobId(), setId);
    auto result = statement->Execute();
    RowReader row(*result);
    return result->Next() && row.Int(0) != 0;
}
