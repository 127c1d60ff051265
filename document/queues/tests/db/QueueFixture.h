#pragma once
// The order fixture's job with queue tables to fill: helpers that write a
// page's rows directly, so that the readers are tested on rows as stored.
#include "document/orders/tests/db/OrderFixture.h"
#include "document/queues/QueuePageRecord.h"

class QueueFixture : public OrderFixture {
protected:
    QueueFixture() : OrderFixture(QStringLiteral("queues")) {}

    // A PackPages row of the fixture job; queueId "NULL" for the default
    // queue, componentId "NULL" for a page not made from an order.
    void AddPage(int pageId, const char* queueId = "NULL", const char* componentId = "NULL");
    // The rows of the page in every table that holds rows of a page.
    int ChildRows(int pageId);
};
