#pragma once
// What one sort of the order items looks up in the jobs: the names of jobs,
// of the items' home folders and of the entities the items stand for, each
// read once per sort, with the documents opened for them. Discarded (and the
// documents closed) at the end of the sort. A job that cannot be opened
// gives empty names and the sort goes on.
#include "base/archive/ObjectId.h"

#include <QString>

#include <map>
#include <memory>

class CTheDocument;

struct QuenvarSortJobNames {
    QString key;
    QString sortName; // job name, then the zero-filled job id
};

struct QuenvarSortFolderNames {
    QString key;
    QString sortName; // zero-filled job id, display name, zero-filled folder id
};

// The item's entity: 0 subject, 1 family, 2 folder, 3 ticket, -1 none.
struct QuenvarSortEntity {
    int kind = -1;
    QString sortName;
    QString homeFolderSortName;
};

struct QuenvarSortLookups {
    std::map<int, QuenvarSortJobNames> jobs;
    ObjectIdMap<QuenvarSortFolderNames> folders;            // by item key
    ObjectIdMap<QuenvarSortEntity> entities;                // by item key
    std::map<int, std::shared_ptr<CTheDocument>> documents; // by job id; null: cannot be opened
};

// An id as a decimal of at least nine digits, zero-filled.
QString QuenvarPad9(qint64 id);
// An id text zero-filled on the left to nine characters; longer stays.
QString QuenvarPad9Text(const QString& id);
// Both texts read as decimal integers (not a number: 0): -1, 0 or 1.
int QuenvarCompareIds(const QString& a, const QString& b);
