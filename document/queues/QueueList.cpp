// The queue list: the job's queues, their definitions and the selected queue.
#include "document/queues/QueueRecordStore.h"

#include "base/Exception.h"
#include "document/queues/QueueEvents.h"

namespace {

[[noreturn]] void ThrowNotAvailable(const char* operation) {
    throw CMyException(E_NOTIMPL, QStringLiteral("%1 is not available yet").arg(QLatin1String(operation)));
}

} // namespace

QString QueueRecordStore::AddQueue(const QString&, const QString&) {
    ThrowNotAvailable("AddQueue");
}

IdList QueueRecordStore::GetQueues() {
    ThrowNotAvailable("GetQueues");
}

QString QueueRecordStore::GetQueueDescription(const QString&) {
    ThrowNotAvailable("GetQueueDescription");
}

QString QueueRecordStore::GetQueuePackSet(const QString&) {
    ThrowNotAvailable("GetQueuePackSet");
}

void QueueRecordStore::GetQueueDefinitions(CQueues&) {
    ThrowNotAvailable("GetQueueDefinitions");
}

void QueueRecordStore::LoadQueueList() {
    ThrowNotAvailable("LoadQueueList");
}

const QueueDefinition& QueueRecordStore::GetQueueDefinition(const QString&) {
    ThrowNotAvailable("GetQueueDefinition");
}

QString QueueRecordStore::GetSelectedQueue() {
    return m_queues.selectedQueue;
}

void QueueRecordStore::SelectQueue(const QString& queueId) {
    m_queues.selectedQueue = queueId;
    QueuesSelectedEvent selected(queueId);
    FireEvent(selected);
}
