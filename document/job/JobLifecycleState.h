#pragma once
// State of the open job that the job lifecycle keeps besides its identity:
// the back-end's record of orders pending for the production engine.
#include "document/orders/OrderRecords.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The back-end's record of pending orders (filled by the production engine):
// the orders, the hash of what they were made from, and whether it is loaded.
struct PendingOrderList {
    QList<OrderRecord> Orders;
    QByteArray Hash;
    bool Loaded = false;

    void Reset() {
        Orders.clear();
        Hash.clear();
        Loaded = false;
    }
};

struct JobLifecycleState {
    PendingOrderList PendingOrders;

    void Reset() { PendingOrders.Reset(); }
};
