#pragma once
// The retouch work list: a row's status, the filter bits of reading the list
// and one row as read.
#include "document/ObjectRef.h"
#include "document/orders/OrderCodes.h"

#include <QDateTime>
#include <QString>

// Bits of GetRetouches' flags. With none of the status bits set, rows of
// every status are listed.
enum RetouchFilter {
    RetouchListOpen = 1,
    RetouchListLocked = 2,
    RetouchListDone = 4,
    RetouchListSelectable = 8,
    RetouchListOrdered = 16,   // only rows of an order
    RetouchListProducts = 32,  // only rows of a product
    RetouchListEveryJob = 128, // every job's rows, not just the open job's
};

struct RetouchRecord {
    int JobID = 0; // the job of the row's entity, else of its order
    QString RetouchID;
    QDateTime RetouchDate; // null for NULL, as are the other date-times
    QString OrderKey;      // empty without order
    QString ProductKey;    // empty without product
    int Status = RetouchOpen;
    ObjectRef Object; // the image, subject, family or folder; none without
    QDateTime LockedAt;
    QString LockedBy;
    QDateTime CompletedAt;
    QString CompletedBy;
};
