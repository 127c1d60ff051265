// The queue store's top layer: construction, and the operations that add,
// edit and deliver pages, keep the queue sort and the chosen pack set.
#include "document/queues/QueueStore.h"

#include "base/Exception.h"
#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "document/queues/QueueEvents.h"
#include "document/sql/StatementCache.h"
#include "document/sql/StoreSql.h"

using storesql::Bind;
using storesql::IdOrNull;
using storesql::ReadFirstText;

namespace {

[[noreturn]] void ThrowNotAvailable(const char* operation) {
    throw CMyException(E_NOTIMPL, QStringLiteral("%1 is not available yet").arg(QLatin1String(operation)));
}

} // namespace

QueueStore::QueueStore(StoreContext& context) : QueueRecordStore(context) {}

QString QueueStore::AddQueuePage(const QueuePageRecord&) {
    ThrowNotAvailable("AddQueuePage");
}

QString QueueStore::AddQueuePageForComponent(const QString&, const QueuePageRecord&) {
    ThrowNotAvailable("AddQueuePageForComponent");
}

void QueueStore::SetQueuePageLayout(const QString&, const QueuePageRecord&) {
    ThrowNotAvailable("SetQueuePageLayout");
}

void QueueStore::SetQueuePageCopies(const QString&, int) {
    ThrowNotAvailable("SetQueuePageCopies");
}

void QueueStore::ChangeInQueueObject(const QString&, const ObjectRef&) {
    ThrowNotAvailable("ChangeInQueueObject");
}

void QueueStore::SetQueuePageExtraContent(const QString&, const ObjectRef&) {
    ThrowNotAvailable("SetQueuePageExtraContent");
}

void QueueStore::SetQueuePageContent(const QString&, const QueuePageContent&) {
    ThrowNotAvailable("SetQueuePageContent");
}

void QueueStore::ClearQueuePageContent(const QString&) {
    ThrowNotAvailable("ClearQueuePageContent");
}

void QueueStore::RemoveQueuePage(const QString& pageId) {
    auto queue = m_statements->Prepare("SELECT QueueID FROM PackPages WHERE PackPageID=?");
    Bind(*queue, 0, IdOrNull(pageId));
    const QString queueId = ReadFirstText(*queue->Execute());
    auto remove = m_statements->Prepare("DELETE FROM PackPages WHERE PackPageID=?");
    Bind(*remove, 0, IdOrNull(pageId));
    remove->Execute();
    m_queues.pages.erase(pageId);
    QueueRemoveEvent removed(queueId, pageId);
    FireEvent(removed);
}

void QueueStore::SetQueuePageHeld(const QString&, bool) {
    ThrowNotAvailable("SetQueuePageHeld");
}

void QueueStore::SetQueuePageStatus(const QString&, bool) {
    ThrowNotAvailable("SetQueuePageStatus");
}

bool QueueStore::AssignDigitalPageCustomer(const QString&) {
    ThrowNotAvailable("AssignDigitalPageCustomer");
}

bool QueueStore::QueueDigitalDelivery(const QString&) {
    ThrowNotAvailable("QueueDigitalDelivery");
}

const CQueueSort& QueueStore::GetQueueSort() {
    ThrowNotAvailable("GetQueueSort");
}

void QueueStore::SetQueueSort(const CObjectsSort&) {
    ThrowNotAvailable("SetQueueSort");
}

QString QueueStore::GetSelectedPackSet() {
    return m_queues.selectedPackSet;
}

void QueueStore::SelectPackSet(const QString&) {
    ThrowNotAvailable("SelectPackSet");
}
