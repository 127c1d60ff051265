// The job's queue sort, saved in PackQueueSorts (one row per job) and read
// once per job, and the pack set chosen for the queue views (kept in memory
// only).
#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Value.h"
#include "document/queues/QueueEvents.h"
#include "document/queues/QueueStore.h"
#include "document/sql/StatementCache.h"
#include "document/sql/StoreSql.h"

namespace {

// The four columns of each sort key, in key order.
constexpr int kColumnsPerKey = 4;

// A stored "by" names the first or the second way of sorting by a field.
int ReadBy(int stored) {
    return stored == 0 || stored == 1 ? stored : 0;
}

} // namespace

const CQueueSort& QueueStore::GetQueueSort() {
    if (!m_queues.queueSortStale)
        return m_queues.queueSort;
    auto read = m_statements->Prepare(
            "SELECT Sort1Type,Sort1By,Sort1Field,Sort1Ascending,Sort2Type,Sort2By,Sort2Field,Sort2Ascending,"
            "Sort3Type,Sort3By,Sort3Field,Sort3Ascending,Sort4Type,Sort4By,Sort4Field,Sort4Ascending FROM "
            "PackQueueSorts WHERE JobID=?");
    read->BindValue(0, sql::Value(JobId()));
    auto result = read->Execute();
    if (result->Next()) {
        CQueueSort& sort = m_queues.queueSort;
        sql::Value value;
        for (int k = 0; k < CObjectsSort::KeyCount; ++k) {
            const unsigned first = k * kColumnsPerKey;
            ObjectsSortKey& key = sort.keys[k];
            result->Get(first, &value);
            key.type = sort.IsOfferedType(value.ToInt()) ? value.ToInt() : ObjectsSortNone;
            result->Get(first + 1, &value);
            key.by = ReadBy(value.ToInt());
            key.field = result->Get(first + 2, &value) ? value.ToQString() : QString();
            result->Get(first + 3, &value);
            key.ascending = value.ToInt() != 0;
        }
    }
    // Without a row the job keeps the default keys, and reads none again.
    m_queues.queueSortStale = false;
    return m_queues.queueSort;
}

void QueueStore::SetQueueSort(const CObjectsSort& sort) {
    auto save = m_statements->Prepare(
            "INSERT INTO PackQueueSorts (JobID,Sort1Type,Sort1By,Sort1Field,Sort1Ascending,Sort2Type,Sort2By,"
            "Sort2Field,Sort2Ascending,Sort3Type,Sort3By,Sort3Field,Sort3Ascending,Sort4Type,Sort4By,Sort4Field,"
            "Sort4Ascending) VALUES(?:17) ON DUPLICATE KEY UPDATE Sort1Type=VALUES(Sort1Type),Sort1By=VALUES(Sort1By),"
            "Sort1Field=VALUES(Sort1Field),Sort1Ascending=VALUES(Sort1Ascending),Sort2Type=VALUES(Sort2Type),"
            "Sort2By=VALUES(Sort2By),Sort2Field=VALUES(Sort2Field),Sort2Ascending=VALUES(Sort2Ascending),"
            "Sort3Type=VALUES(Sort3Type),Sort3By=VALUES(Sort3By),Sort3Field=VALUES(Sort3Field),"
            "Sort3Ascending=VALUES(Sort3Ascending),Sort4Type=VALUES(Sort4Type),Sort4By=VALUES(Sort4By),"
            "Sort4Field=VALUES(Sort4Field),Sort4Ascending=VALUES(Sort4Ascending)");
    save->BindValue(0, sql::Value(JobId()));
    int index = 1;
    for (const ObjectsSortKey& key : sort.keys) {
        save->BindValue(index++, sql::Value(static_cast<short>(key.type)));
        save->BindValue(index++, sql::Value(static_cast<short>(key.by)));
        save->BindValue(index++, sql::Value::FromText(key.field));
        save->BindValue(index++, sql::Value(key.ascending ? 1 : 0));
    }
    save->Execute();
    static_cast<CObjectsSort&>(m_queues.queueSort) = sort;
    m_queues.queueSortStale = false;
    QueueSortChangeEvent changed;
    FireEvent(changed);
}

QString QueueStore::GetSelectedPackSet() {
    return m_queues.selectedPackSet;
}

void QueueStore::SelectPackSet(const QString& packSetId) {
    m_queues.selectedPackSet = packSetId;
    PackSetSelectedEvent selected(packSetId);
    FireEvent(selected);
}
