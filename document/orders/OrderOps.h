#pragma once
// Job back-end operations of orders, customers and production queues that
// the job core and the folder, subject and family stores call.
#include "document/ObjectRef.h"
#include "document/sql/StoreTypes.h"

struct CustomerRecord {
    QString CustomerId;
    QString Username;
};

class OrderOps {
public:
    virtual ~OrderOps() = default;

    virtual CustomerRecord GetCustomer(const QString& customerId) = 0;
    // Queue pages whose content shows the object; an empty filter for all queues.
    virtual IdList FindObjectQueuePages(const ObjectRef& object, const QString& queueFilter) = 0;
    // Brings a digital-delivery page's e-mail address and customer in line with
    // its object's current e-mail detail value.
    virtual void AssignDigitalPageCustomer(const QString& pageId) = 0;
};
