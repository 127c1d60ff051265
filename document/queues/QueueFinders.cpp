// Finding queue pages and reading their state.
#include "document/queues/QueueRecordStore.h"

#include "base/Exception.h"

namespace {

[[noreturn]] void ThrowNotAvailable(const char* operation) {
    throw CMyException(E_NOTIMPL, QStringLiteral("%1 is not available yet").arg(QLatin1String(operation)));
}

} // namespace

IdList QueueRecordStore::FindQueuePages(const QString&) {
    ThrowNotAvailable("FindQueuePages");
}

IdList QueueRecordStore::GetAllQueuePages() {
    ThrowNotAvailable("GetAllQueuePages");
}

IdList QueueRecordStore::FindOwnerQueuePages(const QString&, const ObjectRef&, const ObjectRef&) {
    ThrowNotAvailable("FindOwnerQueuePages");
}

IdList QueueRecordStore::FindObjectQueuePages(const ObjectRef&, const ObjectRef&) {
    return {};
}

IdList QueueRecordStore::GetOrderQueuePages(const QString&) {
    ThrowNotAvailable("GetOrderQueuePages");
}

IdList QueueRecordStore::GetCustomerQueuePages(const QString&) {
    return {};
}

bool QueueRecordStore::IsObjectInQueues(const ObjectRef&) {
    ThrowNotAvailable("IsObjectInQueues");
}

QueuePageRecord QueueRecordStore::GetQueuePage(const QString& pageId) {
    return LoadQueuePage(pageId);
}

QueuePageContent QueueRecordStore::GetQueuePageObject(const QString& pageId) {
    return LoadQueuePage(pageId).Content;
}

bool QueueRecordStore::IsQueuePageHeld(const QString& pageId) {
    return LoadQueuePage(pageId).IsHeld();
}

bool QueueRecordStore::IsQueuePageDone(const QString& pageId) {
    return LoadQueuePage(pageId).IsDone();
}

QString QueueRecordStore::GetQueuePageLayoutName(const QString&) {
    ThrowNotAvailable("GetQueuePageLayoutName");
}

void QueueRecordStore::SetQueueFlag(bool flag) {
    m_queues.queueFlag = flag;
}

bool QueueRecordStore::GetQueueFlag() {
    return m_queues.queueFlag;
}
