#pragma once
// QueueStore: the production-queue operations of the SQL back-end.
#include "document/queues/QueueOps.h"
#include "document/sql/SqlStore.h"

class QueueStore : public virtual QueueOps, protected SqlStore {
public:
    explicit QueueStore(StoreContext& context);

    void RemoveQueuePage(const QString& pageId) override;
    // Empty until queue pages record their customers.
    IdList GetCustomerQueuePages(const QString& customerId) override;
};
