#pragma once
// The SQL back-end's caches of group pages: the id list, the definitions as
// last read or written, the folder of each page and the page of each folder,
// and the pages of each image. Reset empties them and marks the list stale.
#include "document/composites/GroupPageRecords.h"
#include "document/sql/KeyRelations.h"

struct GroupPageStoreState {
    KeyList pages;
    bool pagesStale = true;
    ObjectIdMap<GroupPageDefinition> definitions;
    KeyAssignment pageFolder; // page -> folder ("" for none)
    KeyAssignment folderPage; // folder -> page ("" for none)
    KeyRelation imagePages;   // image -> pages showing it

    void Reset() { *this = GroupPageStoreState(); }
};
