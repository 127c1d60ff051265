#pragma once
// The tables that hold what a queue page shows, chosen by the kind of the
// object, and the owner columns of PageOwners, chosen by the owner's kind.
#include <QByteArray>

// One content table: PackPageSubjects, PackPageFamilies, PackPageFolders or
// PackPageImages, and its object column. The image table has no Pose.
struct QueueContentTable {
    QByteArray table;
    QByteArray idColumn;
    bool hasPose;
};

// The content table of a subject, family, folder or image; nullptr for any
// other kind.
const QueueContentTable* FindQueueContentTable(int kind);

// The PageOwners column of a customer, ticket, subject, family or folder
// owner; empty for any other kind.
QByteArray QueueOwnerColumn(int kind);
