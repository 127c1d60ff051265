// The queue store: construction, the job-state reset and the notes of the
// order and image stores. Its operations live by topic: QueueList.cpp, QueueFinders.cpp,
// QueuePageLoader.cpp (reads), QueuePageAdding.cpp, QueuePageEditing.cpp,
// DigitalPages.cpp and QueueSorting.cpp (writes).
#include "document/queues/QueueStore.h"

QueueStore::QueueStore(StoreContext& context) : SqlStore(context) {}

void QueueStore::ResetState() {
    m_queues.Reset();
}

void QueueStore::ForgetQueuePages(const IdList& pageIds) {
    for (const QString& pageId : pageIds)
        m_queues.pages.erase(ObjectIdKey(pageId));
}

void QueueStore::ForgetOrderItemQueuePages(const QString& orderItemKey) {
    for (auto it = m_queues.pages.begin(); it != m_queues.pages.end();) {
        if (it->second->OrderItemKey == orderItemKey)
            it = m_queues.pages.erase(it);
        else
            ++it;
    }
}

void QueueStore::ForgetOrderQueuePages(const QString& orderKey) {
    if (orderKey.isEmpty())
        return;
    for (auto it = m_queues.pages.begin(); it != m_queues.pages.end();) {
        if (it->second->OrderKey == orderKey)
            it = m_queues.pages.erase(it);
        else
            ++it;
    }
}

void QueueStore::ForgetObjectQueuePages(const ObjectRef& object) {
    // Only a family or folder page's own image is read through the matches.
    if (object.kind != ObjectKindFamily && object.kind != ObjectKindFolder)
        return;
    const ObjectIdKey objectKey(object.key);
    for (auto it = m_queues.pages.begin(); it != m_queues.pages.end();) {
        const ObjectRef& shown = it->second->Object;
        // "7" and "007" name the same object, as in the match indexes.
        if (shown.kind == object.kind && ObjectIdKey(shown.key) == objectKey)
            it = m_queues.pages.erase(it);
        else
            ++it;
    }
}
