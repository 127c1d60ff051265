// The page record loader: one statement per page, its rows folded into the
// cached record.
#include "document/queues/QueueRecordStore.h"

#include "base/Exception.h"

QueuePageRecord& QueueRecordStore::LoadQueuePage(const QString&) {
    throw CMyException(E_NOTIMPL, QStringLiteral("LoadQueuePage is not available yet"));
}
