#pragma once
// What the SQL back-end caches of the open job's own detail values and tags.
#include "document/details/DetailFields.h"
#include "document/model/StoreTypes.h"

// The job's detail values (keyed by the File definitions' keys) and tags,
// loaded lazily; Fields and MoreValues stay empty.
struct JobDetailsRecord {
    DetailsValues Values;
    TagSet Tags;
    DetailsFields Fields;
    DetailsValues MoreValues;
    bool Stale = true;
};

struct DetailStoreState {
    JobDetailsRecord Job;

    // Forgets the job's values and tags; they are read again on next use.
    void Reset() { Job = JobDetailsRecord(); }
};
