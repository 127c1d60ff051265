#include "document/queues/QueuePageTables.h"

#include "document/ObjectRef.h"

const QueueContentTable* FindQueueContentTable(int kind) {
    static const QueueContentTable subjects{"PackPageSubjects", "SubjectID", true};
    static const QueueContentTable families{"PackPageFamilies", "FamilyID", true};
    static const QueueContentTable folders{"PackPageFolders", "FolderID", true};
    static const QueueContentTable images{"PackPageImages", "ImageID", false};
    switch (kind) {
    case ObjectKindSubject:
        return &subjects;
    case ObjectKindFamily:
        return &families;
    case ObjectKindFolder:
        return &folders;
    case ObjectKindImage:
        return &images;
    default:
        return nullptr;
    }
}

QByteArray QueueOwnerColumn(int kind) {
    switch (kind) {
    case ObjectKindCustomer:
        return QByteArrayLiteral("CustomerID");
    case ObjectKindTicket:
        return QByteArrayLiteral("TicketID");
    case ObjectKindSubject:
        return QByteArrayLiteral("SubjectID");
    case ObjectKindFamily:
        return QByteArrayLiteral("FamilyID");
    case ObjectKindFolder:
        return QByteArrayLiteral("FolderID");
    default:
        return QByteArray();
    }
}
