// Finding queue pages and reading their state.
#include "document/queues/QueueStore.h"

#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Value.h"
#include "document/job/JobOps.h"
#include "document/queues/QueueTables.h"
#include "document/sql/StatementCache.h"
#include "document/sql/StoreSql.h"
#include "document/orders/OrderTablesReads.h"

#include <QCoreApplication>

#include <stdexcept>

using storesql::IdOrNull;
using storesql::ReadIds;

namespace {

// Throws for a kind that no content table holds, so callers can use the returned names in their
// SQL without a null check.
const QueueContentTable& ContentTableOf(const ObjectRef& object) {
    const QueueContentTable* table = FindQueueContentTable(object.kind);
    if (!table)
        throw std::invalid_argument("");
    return *table;
}

// An owner needs both a kind and a key. One with a kind but an empty key counts as none, and the
// search is then not narrowed by owner.
bool HasOwner(const ObjectRef& owner) {
    return owner.kind != ObjectKindNone && !owner.key.isEmpty();
}

// The owner condition, on the owner row's own column (the content tables
// have columns of the same names); none without an owner.
QByteArray OwnerCondition(const ObjectRef& owner) {
    if (!HasOwner(owner))
        return {};
    // The column name goes into the SQL text, so it comes from the lookup by kind; only the
    // owner's key is bound as a parameter.
    const QByteArray column = QueueOwnerColumn(owner.kind);
    if (column.isEmpty())
        throw std::invalid_argument("");
    return " AND PageOwners." + column + "=?";
}

// In SQL, QueueID=NULL is never true, so the default queue needs IS NULL. That form has no
// placeholder: callers must bind the queue id only when it is not empty.
QByteArray QueueCondition(const QString& queueId) {
    return queueId.isEmpty() ? QByteArray(" AND QueueID IS NULL") : QByteArray(" AND QueueID=?");
}

} // namespace

// Finds the open job's pages in one queue, leaving out pages without content. As a side effect the
// result replaces the remembered list of found pages. The statement has no ORDER BY, so the order
// of the ids is up to the database.
IdList QueueStore::FindQueuePages(const QString& queueId) {
    // A page is in the queue while it shows something: each content table
    // is probed by its page key, which reads no row twice and needs no
    // DISTINCT over a join of all six.
    auto statement = m_statements->Prepare(
            "SELECT PackPageID FROM PackPages AS Pages WHERE JobID=?" + QueueCondition(queueId) +
            " AND (EXISTS (SELECT 1 FROM PackPageSubjects AS ppSubjects WHERE ppSubjects.PackPageID=Pages.PackPageID)"
            " OR EXISTS (SELECT 1 FROM PackPageFamilies AS ppFamilies WHERE ppFamilies.PackPageID=Pages.PackPageID)"
            " OR EXISTS (SELECT 1 FROM PackPageFolders AS ppFolders WHERE ppFolders.PackPageID=Pages.PackPageID)"
            " OR EXISTS (SELECT 1 FROM PackPageImages AS ppImages WHERE ppImages.PackPageID=Pages.PackPageID)"
            " OR EXISTS (SELECT 1 FROM PackPageGroups AS ppGroups WHERE ppGroups.PackPageID=Pages.PackPageID)"
            " OR EXISTS (SELECT 1 FROM PackPageComposites AS ppComposites"
            " WHERE ppComposites.PackPageID=Pages.PackPageID))");
    statement->BindValue(0, sql::Value(JobId()));
    if (!queueId.isEmpty())
        statement->BindValue(1, IdOrNull(queueId));
    const IdList pages = ReadIds(*statement->Execute());
    RememberFoundPages(pages);
    return pages;
}

IdList QueueStore::GetAllQueuePages() {
    IdList pages;
    for (const QString& queueId : GetQueues())
        pages += FindQueuePages(queueId);
    // Each FindQueuePages call above replaced the remembered list with its own pages. With queues
    // of 3 and 2 pages it would now hold just the last 2; this call makes it all 5.
    RememberFoundPages(pages);
    return pages;
}

void QueueStore::RememberFoundPages(const IdList& pages) {
    // The pages found are read next as a rule: the loader takes many at a time.
    m_queues.foundPages = pages;
    // Positions index into foundPages, so those of the previous list must go before the new ones
    // are entered.
    m_queues.foundPagePositions.clear();
    for (int i = 0; i < pages.size(); ++i)
        m_queues.foundPagePositions.emplace(ObjectIdKey(pages.at(i)), i);
}

// The pages of one queue that show the object, narrowed to an owner if one is given. Throws
// std::invalid_argument for an object or owner kind without a table or column. Unlike
// FindQueuePages it leaves the remembered pages alone.
IdList QueueStore::FindOwnerQueuePages(const QString& queueId, const ObjectRef& object, const ObjectRef& owner) {
    const QueueContentTable& table = ContentTableOf(object);
    const QByteArray ownerCondition = OwnerCondition(owner);
    // The left join keeps pages that have no owner row. Once an owner condition is added, their
    // column is NULL and they drop out.
    auto statement = m_statements->Prepare("SELECT PackPages.PackPageID FROM " + table.table +
                                           " LEFT JOIN PackPages USING (PackPageID)"
                                           " LEFT JOIN PageOwners USING (PackPageID) WHERE " +
                                           table.table + "." + table.objectColumn + "=?" + QueueCondition(queueId) +
                                           ownerCondition);
    // Indexes follow the placeholders in the text: object, then queue, then owner. The counter is
    // needed because the queue's may be absent: the owner is bound at 2 for a named queue, but at
    // 1 for the default one.
    int parameter = 0;
    statement->BindValue(parameter++, IdOrNull(object.key));
    if (!queueId.isEmpty())
        statement->BindValue(parameter++, IdOrNull(queueId));
    if (!ownerCondition.isEmpty())
        statement->BindValue(parameter++, IdOrNull(owner.key));
    return ReadIds(*statement->Execute());
}

// The same search without the queue condition, so it reaches pages in every queue. PackPages is
// not joined, as the content table carries the page id itself.
IdList QueueStore::FindObjectQueuePages(const ObjectRef& object, const ObjectRef& owner) {
    const QueueContentTable& table = ContentTableOf(object);
    const QByteArray ownerCondition = OwnerCondition(owner);
    auto statement = m_statements->Prepare("SELECT PackPageID FROM " + table.table +
                                           " LEFT JOIN PageOwners USING (PackPageID) WHERE " + table.table + "." +
                                           table.objectColumn + "=?" + ownerCondition);
    statement->BindValue(0, IdOrNull(object.key));
    if (!ownerCondition.isEmpty())
        statement->BindValue(1, IdOrNull(owner.key));
    return ReadIds(*statement->Execute());
}

// The order key is bound as text, whereas the customer search below binds an id.
IdList QueueStore::GetOrderQueuePages(const QString& orderKey) {
    auto statement = m_statements->Prepare(ordertables::QueuePagesOfOrder());
    statement->BindValue(0, storesql::Text(orderKey));
    return ReadIds(*statement->Execute());
}

IdList QueueStore::GetCustomerQueuePages(const QString& customerId) {
    auto statement = m_statements->Prepare(ordertables::QueuePagesOfCustomer());
    statement->BindValue(0, IdOrNull(customerId));
    return ReadIds(*statement->Execute());
}

// Counts rows of the object's content table over all queues. A kind without such a table throws
// rather than answering false.
bool QueueStore::IsObjectInQueues(const ObjectRef& object) {
    const QueueContentTable& table = ContentTableOf(object);
    auto statement =
            m_statements->Prepare("SELECT COUNT(*) FROM " + table.table + " WHERE " + table.objectColumn + "=?");
    statement->BindValue(0, IdOrNull(object.key));
    return statement->Execute()->GetScalar(false).ToInt() != 0;
}

// Returns a copy, which stays as it was when the cached page is dropped. GetSharedQueuePage avoids
// the copying and hands out the record read-only; the shared pointer keeps it alive for its
// holder.
QueuePageRecord QueueStore::GetQueuePage(const QString& pageId) {
    return *CachedQueuePage(pageId);
}

std::shared_ptr<const QueuePageRecord> QueueStore::GetSharedQueuePage(const QString& pageId) {
    return CachedQueuePage(pageId);
}

QueuePageContent QueueStore::GetQueuePageObject(const QString& pageId) {
    return CachedQueuePage(pageId)->Content;
}

bool QueueStore::IsQueuePageHeld(const QString& pageId) {
    return CachedQueuePage(pageId)->IsHeld();
}

bool QueueStore::IsQueuePageDone(const QString& pageId) {
    return CachedQueuePage(pageId)->IsDone();
}

QString QueueStore::GetQueuePageLayoutName(const QString& pageId) {
    const QString layout = CachedQueuePage(pageId)->Layout;
    PackSetOps& packs = m_context.PackSets();
    // A page can name a layout the pack sets do not have. It gets a translated placeholder text,
    // and GetPackDisplayName is asked only about layouts that exist.
    if (packs.HasPack(layout))
        return packs.GetPackDisplayName(layout);
    return QCoreApplication::translate("QueueStore", "unknown layout");
}

// Kept in memory with the other queue state; no statement is run, so the database does not see it.
void QueueStore::SetQueueFlag(bool flag) {
    m_queues.queueFlag = flag;
}

bool QueueStore::GetQueueFlag() {
    return m_queues.queueFlag;
}
