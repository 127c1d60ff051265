#pragma once
// The tables a queue page's object or owner of a kind is stored in.
#include <QByteArray>

// The content table of an object kind (subject, family, folder, image) and
// its object column.
struct QueueContentTable {
    int kind;
    QByteArray table;
    QByteArray objectColumn;
};

// Null for a kind that has no content table.
const QueueContentTable* FindQueueContentTable(int kind);

// The PageOwners column of an owner kind (customer, ticket, subject, family,
// folder); empty for a kind that cannot own a page.
QByteArray QueueOwnerColumn(int kind);
