#pragma once
// The SQL back-end's caches of the job's folders: the folder list, the
// records, the tree in both directions and the tags, with the statement
// whose text depends on the folder field set. Loaded lazily and kept in step
// with the back-end's own writes; Reset empties it all at the job-state
// reset.
#include "document/folders/FolderOps.h"
#include "document/sql/KeyRelations.h"
#include "document/sql/StoreContext.h"

#include <QString>

struct FolderStoreState {
    KeyList folders;
    bool foldersStale = true;
    ObjectIdMap<FolderInfo> records;
    // The record load; its shape is the keys of the folder field set's
    // column fields, in the statement's order.
    KeptStatement loadStatement;
    KeyAssignment parents; // folder -> parent ("" for a root folder)
    KeyRelation children;  // parent ("" for the root) -> folders
    ObjectIdMap<TagSet> tags;

    void Reset() { *this = FolderStoreState(); }
};
