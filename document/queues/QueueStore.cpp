// The queue store's top layer. Its operations live by topic:
// QueuePageAdding.cpp, QueuePageEditing.cpp, DigitalPages.cpp and
// QueueSorting.cpp.
#include "document/queues/QueueStore.h"

QueueStore::QueueStore(StoreContext& context) : QueueRecordStore(context) {}
