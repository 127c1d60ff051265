#pragma once
// What the queue reloads read from the database, before the model merges it:
// one entry per queued order and, once the order's details are read, one
// per digital component.
#include <QDateTime>
#include <QString>

#include <vector>

// The status of an order or component row. Only NotProcessed and Held (open
// retouches) come from the queue reload; the model sets Failed and Finished
// when a task reports. A component's stored status other than 1 or 2 is
// Other.
enum DeliveryStatus : int {
    DeliveryOther = -2,
    DeliveryNotProcessed = -1,
    DeliveryHeld = 0,
    DeliveryFailed = 1,
    DeliveryFinished = 2,
};

struct DeliveryComponentEntry {
    int componentId = 0;
    int status = DeliveryNotProcessed;
    QDateTime statusDate; // invalid when null or unreadable
    QString errorLog;
    QString description;
};

struct DeliveryOrderEntry {
    int orderId = 0;
    int sequence = 0;
    QString orderKey;
    QString jobKey;
    QString jobName;
    int status = DeliveryNotProcessed;
    bool queued = true;
    // Ordered by component id; empty for an entry of the queue reload.
    std::vector<DeliveryComponentEntry> components;
};
