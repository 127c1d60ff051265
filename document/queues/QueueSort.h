#pragma once
// CQueueSort: the sort of a job's queue pages, saved per job.
#include "base/ObjectsSort.h"

class CQueueSort : public CItemsSort {
public:
    // The extended sort types a queue sort offers beside the subject and
    // image fields (ObjectsSortExtended + i for i below this count).
    static constexpr int ExtraTypeCount = 1;
};
