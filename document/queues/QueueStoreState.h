#pragma once
// The queue store's caches: the queue list with its definitions and the
// selections, the loaded page records, what the page loader has announced,
// and the queue sort. Reset empties them at the job-state reset.
#include "base/archive/ObjectId.h"
#include "document/orders/OrderRecords.h"
#include "document/queues/QueueDefinitions.h"
#include "document/queues/QueuePageRecord.h"
#include "document/queues/QueueSort.h"
#include "document/model/StoreTypes.h"

#include <set>

struct QueueStoreState {
    // ---- The queue list ---------------------------------------------------------
    IdList queueIds; // display order, the default queue ("") first
    ObjectIdMap<int> queuePositions;
    bool queueIdsStale = true;
    ObjectIdMap<QueueDefinition> queueDefinitions;
    QString selectedQueue; // "": the default queue
    QString selectedPackSet;

    // ---- Pages --------------------------------------------------------------------
    // Shared with the pages that hold them: a write to a shared record
    // replaces it with a changed copy (QueueStore::LoadQueuePage).
    ObjectIdHashMap<std::shared_ptr<QueuePageRecord>> pages;
    // The pages the last FindQueuePages found, loaded many at a time when
    // one of them is read.
    IdList foundPages;
    ObjectIdHashMap<int> foundPagePositions;
    // Met by the page loader and announced once each.
    std::set<QString, NoCaseTextLess> deliveryCodes;
    ObjectIdMap<QString> printers;
    ObjectIdMap<QString> printerFamilies;

    // ---- Sort ----------------------------------------------------------------------
    CQueueSort queueSort;
    bool queueSortStale = true;

    // Kept over the reset: a flag the queue views set for themselves.
    bool queueFlag = false;

    void Reset() {
        queueIds.clear();
        queuePositions.clear();
        queueIdsStale = true;
        queueDefinitions.clear();
        selectedQueue.clear();
        selectedPackSet.clear();
        pages.clear();
        foundPages.clear();
        foundPagePositions.clear();
        deliveryCodes.clear();
        printers.clear();
        printerFamilies.clear();
        queueSort.Reset();
        queueSortStale = true;
    }
};
