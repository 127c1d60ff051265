// The counts of a queue's pages taken from their records, for a store that
// has no leaner way to read them.
#include "document/queues/QueueOps.h"

QueuePageCountsList QueueOps::GetQueuePageCounts(const QString& queueId, bool allQueues) {
    const IdList pages = allQueues ? GetAllQueuePages() : FindQueuePages(queueId);
    QueuePageCountsList counts;
    counts.reserve(static_cast<std::size_t>(pages.size()));
    for (const QString& pageId : pages) {
        const std::shared_ptr<const QueuePageRecord> record = GetSharedQueuePage(pageId);
        counts.push_back({pageId, QueuePageShape::Other, {}, record->Copies, record->IsHeld(), record->IsDone()});
    }
    return counts;
}
