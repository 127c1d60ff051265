#pragma once
// CQueueSort: the sort of a job's queue pages, saved per job. Besides the
// subject and image fields of a sort of subject lists it offers one extended
// type, "Pack", whose fields are page properties (a key names one by its
// token in the key's field).
#include "base/ObjectsSort.h"

class CQueueSort : public CItemsSort {
public:
    // The extended sort types a queue sort offers beside the subject and
    // image fields (ObjectsSortExtended + i for i below this count).
    static constexpr int ExtraTypeCount = 1;
    // Its one extended type, stored as ObjectsSortExtended.
    static constexpr int PackType = 0;
    static constexpr int PackFieldCount = 10;

    int GetTypeCount() const override;
    QString GetTypeName(int type) const override;
    int GetFieldCount(int type) const override;
    QString GetFieldName(int type, int field) const override;
    QString GetFieldToken(int type, int field) const override;
};
