#pragma once
// The order of subjects under a sort specification (CItemsSort): what each of
// its four keys resolves to for the open job, and the caller's comparer for
// the extended key types. The comparison and the sort themselves are
// CTheDocument functions (CompareSubjects, SortSubjectKeys).
#include "base/ObjectsSort.h"

#include <QString>

#include <array>

// One sort key resolved against the job's fields: a detail field (its key
// and type), or one of the tokens "{label}", "{image:tag}", "{image:no}",
// "{height}", "{relative-height}", "{sort}", or neither.
struct ResolvedSubjectSortKey {
    QString FieldKey;
    QString Token;
    int FieldType = 0;
};
using ResolvedSubjectSort = std::array<ResolvedSubjectSortKey, CObjectsSort::KeyCount>;

// Orders two subjects by an extended sort key (type 256 + index).
class SubjectSortComparer {
public:
    virtual ~SubjectSortComparer() = default;
    virtual int Compare(const QString& a, const QString& b, int index, const QString& field) = 0;
};
