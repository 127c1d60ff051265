#pragma once
// The order fixture's job, seen from the queue writers: every row a page
// has in the queue tables as text, and the check that the page record the
// back-end caches after a write is what a fresh load gives.
#include "document/orders/tests/db/OrderFixture.h"
#include "document/queues/QueuePageRecord.h"

#include <QStringList>

class QueueWriteFixture : public OrderFixture {
protected:
    QueueWriteFixture() : OrderFixture(QStringLiteral("queuewrite")) {}

    // "Table: value|value|..." for every row of the page, NULL for a null
    // value; tables and rows in a fixed order (see the .cpp).
    QStringList PageRows(const QString& pageId);
    // The rows of one table only, without the table's name.
    QStringList TableRows(const char* table, const QString& pageId);
    // The fixture back-end's record of the page equals a fresh load.
    void ExpectCachedEqualsFresh(const QString& pageId);

    // A pack page of the default queue showing the subject.
    static QueuePageRecord PackPage(const QString& subjectId);
    // A collage listing subjects, showing no object of its own.
    static QueuePageRecord Collage(const QStringList& subjectIds);
};
