// Writing the pre-orders of a subject, family or folder: placing one (for
// the entity's own customer when none is given), replacing or removing the
// entity's pre-orders of a set together with the orders made from them, and
// changing a pre-order's items. Each writer is one transaction (a savepoint
// inside its caller's); the caches follow only what was committed.
#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Server.h"
#include "base/sql/Transaction.h"
#include "base/sql/Value.h"
#include "document/details/DetailOps.h"
#include "document/families/FamilyOps.h"
#include "document/folders/FolderOps.h"
#include "document/orders/OrderEvents.h"
#include "document/sql/RowReader.h"
#include "document/orders/OrderStore.h"
#include "document/orders/PreOrderSql.h"
#include "document/sql/StatementCache.h"
#include "document/sql/StoreContext.h"
#include "document/sql/StoreSql.h"
#include "document/subjects/SubjectOps.h"
#include "document/orders/OrderTablesCustomers.h"
#include "document/orders/OrderTablesReads.h"

#include <stdexcept>
#include <vector>

namespace {

// What a customer made for an entity holds.
struct EntityCustomer {
    // Identifies the customer within the job; WriteEntityCustomer inserts, updates and finds the
    // row by it.
    QString username;
    QString email;
    QString lastname;
    // Stays empty for families and folders, whose name goes into the last name.
    QString firstname;
};

// The three entity parameters (SubjectID, FamilyID, FolderID): the id in the
// column of the entity's kind, NULL in the others.
std::vector<sql::Value> EntityValues(const ObjectRef& object) {
    // The order is part of the contract: WritePreOrder picks these by index, and the statements
    // list their columns the same way.
    return {storesql::IdOrNull(object.KeyIf(ObjectKindSubject)), storesql::IdOrNull(object.KeyIf(ObjectKindFamily)),
            storesql::IdOrNull(object.KeyIf(ObjectKindFolder))};
}

// Binds the entity parameters, then the set id when there is one.
void BindEntityAndSet(sql::PreparedStmt& statement, const ObjectRef& object, const QString& setId) {
    // The index stands at 3 after the entity values, which is where the set id belongs. Without a
    // set the condition reads IS NULL and has no placeholder, so binding a fourth value would not
    // match the text.
    int index = 0;
    for (const sql::Value& value : EntityValues(object))
        statement.BindValue(index++, value);
    if (!setId.isEmpty())
        storesql::BindId(statement, index, setId);
}

} // namespace

// Makes sure the entity has a customer of its own in this job and returns that customer's id. It
// gathers the entity's current details, tries an insert that does nothing when the user name is
// already stored, updates the row in that case, and finally reads the id back. Repeated pre-orders
// of one entity therefore share one customer, whose name and email follow the entity.
QString OrderStore::WriteEntityCustomer(const ObjectRef& object) {
    EntityCustomer customer;
    const DetailFieldSets& fields = m_context.Details().GetDetailFieldSets();
    switch (object.kind) {
    case ObjectKindSubject: {
        SubjectOps& subjects = m_context.Subjects();
        // The prefix keeps the kinds apart: a subject and a family that both have key 12 become
        // Subject#12 and Family#12.
        customer.username = QStringLiteral("Subject#") + subjects.GetSubjectKey(object.key);
        customer.email = GetEmailValue(fields.Items, subjects.GetSubjectDetails(object.key));
        customer.lastname = subjects.GetSubjectLastName(object.key);
        customer.firstname = subjects.GetSubjectFirstName(object.key);
        break;
    }
    case ObjectKindFamily: {
        FamilyOps& families = m_context.Families();
        customer.username = QStringLiteral("Family#") + families.GetFamilyKey(object.key);
        customer.email = GetEmailValue(fields.Families, families.GetFamilyDetails(object.key));
        customer.lastname = families.GetFamilyName(object.key);
        break;
    }
    case ObjectKindFolder: {
        FolderOps& folders = m_context.Folders();
        customer.username = QStringLiteral("Folder#") + folders.GetFolderKey(object.key);
        customer.email = GetEmailValue(fields.Folders, folders.GetFolderDetails(object.key));
        customer.lastname = folders.GetFolderName(object.key);
        break;
    }
    // Leaves the customer blank; WritePreOrder refuses other kinds before it calls this method.
    default:
        break;
    }
    using storesql::Text;
    const sql::Value jobId(JobId());
    auto insert = m_statements->Prepare(ordertables::InsertJobCustomerUnlessStored(true));
    // Job id and user name are bound twice, first as values to insert and then for the test
    // whether the customer is already stored.
    storesql::BindAll(*insert, {jobId, Text(customer.username), Text(customer.email), Text(customer.lastname),
                                Text(customer.firstname), jobId, Text(customer.username)});
    if (insert->Execute()->RowsAffected() == 0) {
        // The entity has its customer: refresh it, in this job only (other
        // jobs have customers of the same user name).
        auto update = m_statements->Prepare(ordertables::UpdateJobCustomer(true));
        storesql::BindAll(*update, {Text(customer.email), Text(customer.lastname), Text(customer.firstname), jobId,
                                    Text(customer.username)});
        update->Execute();
    }
    // The id is looked up rather than taken from the insert, because on the update path no row was
    // inserted.
    auto find = m_statements->Prepare(ordertables::FirstCustomerOfUsername());
    storesql::BindAll(*find, {jobId, Text(customer.username)});
    auto result = find->Execute();
    const QStringList ids = storesql::ReadIds(*result);
    return ids.isEmpty() ? QString() : ids.first();
}

// Makes the stored lines of one pre-order equal to the given items: each item is written at its
// position, replacing a line already there, and the lines beyond the last item are then deleted.
// With five stored lines and two items, sequences 0 and 1 are overwritten and the trim removes 2
// to 4. An empty list deletes every line. The caller supplies the transaction that keeps these
// steps together.
void OrderStore::WritePreOrderItems(const QByteArray& upsertSql, const QByteArray& trimSql,
                                    const std::vector<sql::Value>& preOrder, const QVector<ItemSpec>& items) {
    // Number of leading parameters that name the pre-order: 0 when the SQL uses @pre_order_id, 1
    // when the id is bound. The four line values follow, at 0 to 3 or at 1 to 4.
    const int first = static_cast<int>(preOrder.size());
    auto upsert = m_statements->Prepare(upsertSql);
    // Bound once before the loop; these values hold for every line, and only the four after them
    // are bound anew.
    for (int i = 0; i < first; ++i)
        upsert->BindValue(i, preOrder[static_cast<size_t>(i)]);
    for (int sequence = 0; sequence < items.size(); ++sequence) {
        const ItemSpec& item = items[sequence];
        upsert->BindValue(first, sql::Value(sequence));
        upsert->BindValue(first + 1, storesql::Text(item.code));
        upsert->BindValue(first + 2, sql::Value::FromTextOrNull(item.ToString()));
        upsert->BindValue(first + 3, sql::Value(static_cast<unsigned>(item.copies)));
        upsert->Execute();
    }
    auto trim = m_statements->Prepare(trimSql);
    for (int i = 0; i < first; ++i)
        trim->BindValue(i, preOrder[static_cast<size_t>(i)]);
    // The item count is also the first sequence no longer in use, as sequences start at 0.
    trim->BindValue(first, sql::Value(static_cast<int>(items.size())));
    trim->Execute();
}

// Inserts the pre-order row and its lines, and returns the new id with the customer actually used.
// It touches neither the pre-order caches nor events: PlacePreOrder and ReplacePreOrder run it
// inside their transaction and do that work after the commit, from the returned values.
OrderStore::NewPreOrder OrderStore::WritePreOrder(const ObjectRef& object, const QVector<ItemSpec>& items,
                                                  const QString& customerId, const QString& setId) {
    // A pre-order of any other kind would be a row that no reader lists and
    // no writer removes.
    if (object.kind != ObjectKindSubject && object.kind != ObjectKindFamily && object.kind != ObjectKindFolder)
        throw std::invalid_argument("Invalid argument for CTheDocumentSQL::AddPreOrders()");
    NewPreOrder added;
    // An empty customer id means the entity's own customer, which is created or refreshed here.
    // Callers must file the lines under this resolved id and not under the argument.
    added.customerId = customerId.isEmpty() ? WriteEntityCustomer(object) : customerId;
    auto insert = m_statements->Prepare(
            "INSERT INTO PreOrders (PreOrderSetID,SubjectID,FamilyID,FolderID,CustomerID) VALUES (?,?,?,?,?)");
    const std::vector<sql::Value> entity = EntityValues(object);
    storesql::BindAll(*insert, {storesql::IdOrNull(setId), entity[0], entity[1], entity[2],
                                storesql::IdOrNull(added.customerId)});
    insert->Execute();
    // Keeps the new row's id in a session variable, so the line statements can name it without a
    // bound parameter. It must run directly after the insert and on the same connection, since
    // LAST_INSERT_ID() follows that connection's latest insert.
    m_statements->Connection().Execute("SELECT @pre_order_id:=LAST_INSERT_ID()");
    WritePreOrderItems("INSERT INTO PreOrderItems (PreOrderID,Sequence,PackageCode,Options,Copies) VALUES "
                       "(@pre_order_id,?:4) ON DUPLICATE KEY UPDATE PackageCode=VALUES(PackageCode),"
                       "Options=VALUES(Options),Copies=VALUES(Copies)",
                       "DELETE FROM PreOrderItems WHERE PreOrderID=@pre_order_id AND Sequence>=?", {}, items);
    added.id = ReadUserVariable("pre_order_id");
    return added;
}

QString OrderStore::AddPreOrders(const ObjectRef& object, const QVector<ItemSpec>& items, const QString& customerId,
                                 const QString& setId) {
    return WritePreOrder(object, items, customerId, setId).id;
}

// Rewrites the lines of an existing pre-order, then searches the map, nested by set, customer and
// entity, for the place that holds its id. The caller needs that place to update the caches and to
// name the entity in its event.
PreOrderPlace OrderStore::SetPreOrderItems(const QString& preOrderId, const QVector<ItemSpec>& items) {
    WritePreOrderItems("INSERT INTO PreOrderItems (PreOrderID,Sequence,PackageCode,Options,Copies) VALUES (?:5) "
                       "ON DUPLICATE KEY UPDATE PackageCode=VALUES(PackageCode),Options=VALUES(Options),"
                       "Copies=VALUES(Copies)",
                       "DELETE FROM PreOrderItems WHERE PreOrderID=? AND Sequence>=?", {storesql::IdOrNull(preOrderId)},
                       items);
    for (const auto& set : GetPreOrderMap()) {
        for (const auto& customer : set.second) {
            for (const auto& entity : customer.second) {
                if (entity.second.count(preOrderId))
                    return {entity.first, set.first, customer.first};
            }
        }
    }
    // A default place means the id is not in the map; UpdatePreOrderItems recognises it by its
    // missing entity.
    return {};
}

// Adds a pre-order beside those the entity already has in the set. Caches and the event come after
// the transaction block, so a failed write leaves the cached lines as they were.
QString OrderStore::PlacePreOrder(const ObjectRef& object, const QVector<ItemSpec>& items, const QString& customerId,
                                  const QString& setId) {
    NewPreOrder added;
    {
        sql::Transaction transaction(m_statements->Connection());
        added = WritePreOrder(object, items, customerId, setId);
        transaction.Commit();
    }
    FilePreOrderLines({object, setId, added.customerId}, added.id, items);
    ForgetPreOrderPrice(setId, object);
    ObjectOrderChangeEvent event(object, setId);
    FireEvent(event);
    return added.id;
}

// Removes the entity's pre-orders of the set, whichever customer they belong to, and writes the
// new one in the same transaction. If the write fails, the old pre-orders and their orders come
// back with the rollback.
QString OrderStore::ReplacePreOrder(const ObjectRef& object, const QVector<ItemSpec>& items, const QString& customerId,
                                    const QString& setId) {
    NewPreOrder added;
    try {
        sql::Transaction transaction(m_statements->Connection());
        RemovePreOrders(object, setId);
        added = WritePreOrder(object, items, customerId, setId);
        transaction.Commit();
    } catch (...) {
        // The removal had already brought the caches in line with rows that
        // the rollback has now restored.
        MarkOrderCachesStale();
        throw;
    }
    // Clears the place under the resolved customer as well, which RemovePreOrders did not come
    // across if none of the old pre-orders was theirs. Filing must come after this, or the new
    // lines would be forgotten again.
    ForgetPreOrderLines(object, setId, added.customerId);
    FilePreOrderLines({object, setId, added.customerId}, added.id, items);
    ForgetPreOrderPrice(setId, object);
    ObjectOrderChangeEvent event(object, setId);
    FireEvent(event);
    return added.id;
}

// Works in a fixed order: order keys and customer ids are read while the pre-orders still exist,
// then the orders are removed, then the pre-orders. Once the rows are deleted, neither list could
// be found through them. The customer ids serve only to forget the cached lines after the commit.
void OrderStore::RemovePreOrders(const ObjectRef& object, const QString& setId) {
    QStringList orderKeys;
    // Starts with the empty id, so lines cached under no customer are forgotten too.
    ObjectIdSet customerIds{QString()};
    try {
        sql::Transaction transaction(m_statements->Connection());
        const QByteArray condition = PreOrderSetCondition(setId);
        {
            // The inner block ends the use of this result before RemoveOrder runs statements of
            // its own.
            auto orders = m_statements->Prepare(ordertables::OrdersOfEntityPreOrdersPrefix() + condition);
            BindEntityAndSet(*orders, object, setId);
            auto result = orders->Execute();
            RowReader row(*result);
            while (result->Next()) {
                const QString key = row.Text(0);
                // An empty key is a pre-order without an order. Several rows can carry the same
                // key, and each order is to be removed just once.
                if (!key.isEmpty() && !orderKeys.contains(key))
                    orderKeys << key;
            }
        }
        {
            auto customers = m_statements->Prepare("SELECT CustomerID FROM PreOrders WHERE (SubjectID=? OR FamilyID=? "
                                                   "OR FolderID=?) AND PreOrderSetID" +
                                                   condition);
            BindEntityAndSet(*customers, object, setId);
            auto result = customers->Execute();
            for (const QString& id : storesql::ReadIds(*result))
                customerIds.insert(id);
        }
        for (const QString& key : orderKeys)
            RemoveOrder(key);
        auto drop = m_statements->Prepare(
                "DELETE FROM PreOrders WHERE (SubjectID=? OR FamilyID=? OR FolderID=?) AND PreOrderSetID" + condition);
        BindEntityAndSet(*drop, object, setId);
        drop->Execute();
        transaction.Commit();
    } catch (...) {
        MarkOrderCachesStale(); // RemoveOrder forgot orders the rollback restored
        throw;
    }
    for (const QString& customerId : customerIds)
        ForgetPreOrderLines(object, setId, customerId);
    ForgetPreOrderPrice(setId, object);
    ObjectOrderChangeEvent event(object, setId);
    FireEvent(event);
}

// Changes only the lines; set, customer and entity stay as they are. The caches are refiled after
// the commit under the place SetPreOrderItems found.
void OrderStore::UpdatePreOrderItems(const QString& preOrderId, const QVector<ItemSpec>& items) {
    PreOrderPlace place;
    try {
        // All lines or none: a failure half-way must not leave a mixed list.
        sql::Transaction transaction(m_statements->Connection());
        place = SetPreOrderItems(preOrderId, items);
        transaction.Commit();
    } catch (...) {
        MarkPreOrdersStale(); // the place look-up may have read the rolled-back lines
        throw;
    }
    if (place.object.kind == ObjectKindNone || place.object.key.isEmpty()) {
        // Not filed in the caches (a pre-order that had no lines when they
        // were read): the next reader reads the new lines.
        MarkPreOrdersStale();
        // No event is fired here, as there is no entity to name in it.
        return;
    }
    FilePreOrderLines(place, preOrderId, items);
    ForgetPreOrderPrice(place.setId, place.object); // the price follows the lines
    ObjectOrderChangeEvent event(place.object, place.setId);
    FireEvent(event);
}
