// The queue store's first layer: construction, the job-state reset and the
// notes of the order store.
#include "document/queues/QueueRecordStore.h"

QueueRecordStore::QueueRecordStore(StoreContext& context) : SqlStore(context) {
    context.OnJobStateReset([this] { m_queues.Reset(); });
}

void QueueRecordStore::ForgetQueuePages(const IdList& pageIds) {
    for (const QString& pageId : pageIds)
        m_queues.pages.erase(pageId);
}

void QueueRecordStore::ForgetOrderItemQueuePages(const QString& orderItemKey) {
    for (auto it = m_queues.pages.begin(); it != m_queues.pages.end();) {
        if (it->second.OrderItemKey == orderItemKey)
            it = m_queues.pages.erase(it);
        else
            ++it;
    }
}
