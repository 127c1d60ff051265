// The content and owner tables of queue pages by kind.
#include "document/queues/QueueTables.h"

#include "document/ObjectRef.h"

const QueueContentTable* FindQueueContentTable(int kind) {
    // Static, so the pointer handed out below stays valid after the call and callers may keep it.
    static const QueueContentTable tables[] = {
            {ObjectKindSubject, "PackPageSubjects", "SubjectID"},
            {ObjectKindFamily, "PackPageFamilies", "FamilyID"},
            {ObjectKindFolder, "PackPageFolders", "FolderID"},
            {ObjectKindImage, "PackPageImages", "ImageID"},
    };
    for (const QueueContentTable& table : tables) {
        if (table.kind == kind)
            return &table;
    }
    return nullptr;
}

// The kinds differ from those of the content tables: a customer or ticket owns pages but has no
// content table, while an image has one and still ends in the default branch here, with an empty
// name.
QByteArray QueueOwnerColumn(int kind) {
    switch (kind) {
    case ObjectKindCustomer:
        return "CustomerID";
    case ObjectKindTicket:
        return "TicketID";
    case ObjectKindSubject:
        return "SubjectID";
    case ObjectKindFamily:
        return "FamilyID";
    case ObjectKindFolder:
        return "FolderID";
    default:
        return {};
    }
}
