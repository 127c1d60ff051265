#pragma once
// The SQL back-end's caches of families and family sets: records, labels,
// tags, the unique-id index, set membership, members, home folders and folder
// links. Everything is loaded lazily and kept in step with the back-end's own
// writes; Reset empties it all at the job-state reset.
#include "document/families/FamilyOps.h"
#include "document/sql/KeyRelations.h"
#include "document/sql/StoreContext.h"

#include <QString>
#include <QStringList>

#include <map>
#include <memory>

namespace sql {
class PreparedStmt;
}

struct FamilyStoreState {
    // Families.
    KeyList families;
    bool familiesStale = true;
    ObjectIdMap<FamilyInfo> records;
    // The record load, whose text depends on the family field set; its shape
    // is "key=name" of the column fields it selects, in order.
    KeptStatement loadStatement;
    LabelIndex labels;
    ObjectIdMap<TagSet> tags;
    // Unique-id value (upper-cased, so compared without case) to family ids.
    std::multimap<QString, QString> uniqueIds;
    bool uniqueIdsStale = true;

    // Family sets.
    ObjectIdMap<FamilySetInfo> sets;
    bool setsStale = true;
    KeyAssignment setOfFamily; // family -> set ("" none)
    KeyRelation familiesOfSet; // set ("" none) -> families

    // Members, home folders and folder links.
    KeyRelation members; // family -> subjects
    ObjectIdMap<ObjectIdMap<FamilyMember>> memberEntries;
    KeyRelation subjectFamilies;      // subject -> families
    KeyAssignment homeFolder;         // family -> folder ("" none)
    bool familyRowsRead = false;      // every family's home folder and set were read once
    bool subjectFamiliesRead = false; // every subject's families were read once
    KeyRelation familiesOfFolder;     // folder ("" none) -> families
    KeyRelation folderLinks;          // family -> linked folders

    void Reset() { *this = FamilyStoreState(); }
};
