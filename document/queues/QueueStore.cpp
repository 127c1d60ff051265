// The production-queue store: removing queue pages.
#include "document/queues/QueueStore.h"

#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "document/queues/QueueEvents.h"
#include "document/sql/StatementCache.h"
#include "document/sql/StoreSql.h"

using storesql::Bind;
using storesql::IdOrNull;
using storesql::ReadFirstText;

QueueStore::QueueStore(StoreContext& context) : SqlStore(context) {}

void QueueStore::RemoveQueuePage(const QString& pageId) {
    auto queue = m_statements->Prepare("SELECT QueueID FROM PackPages WHERE PackPageID=?");
    Bind(*queue, 0, IdOrNull(pageId));
    const QString queueId = ReadFirstText(*queue->Execute());
    auto remove = m_statements->Prepare("DELETE FROM PackPages WHERE PackPageID=?");
    Bind(*remove, 0, IdOrNull(pageId));
    remove->Execute();
    QueueRemoveEvent removed(queueId, pageId);
    FireEvent(removed);
}

IdList QueueStore::GetCustomerQueuePages(const QString&) {
    return {};
}
