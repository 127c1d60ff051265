#pragma once
// State of the open job that the job lifecycle keeps besides its identity:
// the queue selection announced when a job opens and the back-end's record
// of orders pending for the production engine.
#include <QByteArray>
#include <QString>
#include <QStringList>

// The back-end's record of pending orders (filled by the production engine).
struct PendingOrderList {
    QByteArray Data;
    QStringList Orders;
    bool Loaded = false;

    void Reset() {
        Data.clear();
        Orders.clear();
        Loaded = false;
    }
};

struct JobLifecycleState {
    QString SelectedQueue; // carried by QueuesSelectedEvent; empty after a reset
    PendingOrderList PendingOrders;

    void Reset() {
        SelectedQueue.clear();
        PendingOrders.Reset();
    }
};
