#pragma once
// What the SQL back-end keeps of the open job's subjects between calls: the
// subject list, records, labels, sort keys, the ID-value index, the
// statements whose text depends on the job's fields, the folder and
// relationship caches and the height indicators. Everything lives from the
// first use after a job reset to the next reset.
#include "document/sql/KeyRelations.h"
#include "document/sql/StoreContext.h"
#include "document/subjects/SubjectOps.h"
#include "document/subjects/SubjectRelationshipMap.h"
#include "document/subjects/SubjectSortKeyCache.h"

#include <QString>
#include <QHash>
#include <QStringList>

#include <map>
#include <memory>
#include <unordered_map>

namespace sql {
class PreparedStmt;
}

struct IdTextHash {
    size_t operator()(const QString& id) const { return qHash(id); }
};

struct SubjectStoreState {
    // All subject ids of the job, and the same as a list for readers.
    ObjectIdSet list;
    bool listStale = true;
    QStringList listCopy;
    bool listCopyStale = true;

    // By the id text as the store hands it out; hashed, as every display and
    // sort asks for records many times.
    std::unordered_map<QString, SubjectInfo, IdTextHash> records;
    bool recordsBulkLoaded = false; // the records of the listed subjects were read at once
    LabelIndex labels;
    SubjectSortKeyCache sortKeys;

    // ID-field value (without regard to case) to subjects, in filing order.
    std::multimap<QString, QString, LabelIndex::NoCaseLess> idValues;
    bool idValuesStale = true;

    // Statements kept for the job's field set: the record load (its shape the
    // keys of its detail columns, in order) and the detail writers.
    KeptStatement loader;
    KeptStatement allDetailsWriter;
    std::map<QString, KeptStatement> detailWriters; // by field key

    // Folder memberships and relationships.
    KeyAssignment homeFolder;                      // subject -> home folder ("" for none)
    bool homeFoldersRead = false;                  // every subject's home folder was read once
    KeyRelation homeMembers;                       // home folder ("" for none) -> subjects
    KeyRelation subjectFolders;                    // subject -> home and linked folders
    KeyRelation folderSubjects;                    // folder -> subjects at home or linked
    SubjectRelationshipMap relationshipsBySubject; // subject -> folder -> text
    SubjectRelationshipMap relationshipsByFolder;  // folder -> subject -> text

    HeightIndicators heights;
    bool heightsStale = true;

    void Reset() { *this = SubjectStoreState(); }
    void ClearSortCache() {
        sortKeys.clear();
        idValues.clear();
        idValuesStale = true;
    }
};
