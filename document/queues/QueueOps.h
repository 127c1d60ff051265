#pragma once
// Job back-end operations on the production queues (queue pages and their
// content), a virtual base of CTheDocumentImpl.
#include "document/sql/StoreTypes.h"

#include <QString>

class QueueOps {
public:
    virtual ~QueueOps() = default;

    // Deletes the page and raises QueueRemoveEvent for it.
    virtual void RemoveQueuePage(const QString& pageId) = 0;
    // The pages made from the components of the customer's orders.
    virtual IdList GetCustomerQueuePages(const QString& customerId) = 0;
};
