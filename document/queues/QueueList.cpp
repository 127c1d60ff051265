// The queue list: the job's queues, their definitions and the selected queue.
#include "document/queues/QueueStore.h"

#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Value.h"
#include "document/queues/QueueEvents.h"
#include "document/sql/StatementCache.h"
#include "document/sql/StoreSql.h"

#include <QCoreApplication>

using storesql::BindAll;
using storesql::IdOrNull;
using storesql::ReadIds;

namespace {

// The job's default queue: the pages with no queue. It has no row.
const QueueDefinition& DefaultQueueDefinition() {
    // Built on the first call and kept, so the translated name stays in the language installed at
    // that moment.
    static const QueueDefinition definition{QString(), QCoreApplication::translate("QueueStore", "[default]"),
                                            QString()};
    return definition;
}

} // namespace

// Rebuilds ids and positions in locals and stores them only after the rows are read, so a
// statement that throws leaves the old list in place and still marked stale.
void QueueStore::LoadQueueList() {
    if (!m_queues.queueIdsStale)
        return;
    IdList ids{QString()};
    ObjectIdMap<int> positions{{QString(), 0}};
    auto statement =
            m_statements->Prepare("SELECT PackQueueID FROM PackQueues WHERE JobID=? ORDER BY Sequence,Description");
    statement->BindValue(0, sql::Value(JobId()));
    for (const QString& id : ReadIds(*statement->Execute())) {
        // The position is taken before the append, so it equals the id's index: the default queue
        // holds 0 and the first row gets 1. An id already met is skipped, which keeps both
        // containers in step.
        if (positions.emplace(id, ids.size()).second)
            ids.append(id);
    }
    m_queues.queueIds = ids;
    m_queues.queuePositions = positions;
    m_queues.queueIdsStale = false;
}

// Answers a reference to the cached entry, reading the row only on the first request for an id.
const QueueDefinition& QueueStore::GetQueueDefinition(const QString& queueId) {
    if (queueId.isEmpty())
        return DefaultQueueDefinition();
    const auto cached = m_queues.queueDefinitions.find(queueId);
    if (cached != m_queues.queueDefinitions.end())
        return cached->second;
    auto statement = m_statements->Prepare("SELECT Description,PackSetID FROM PackQueues WHERE PackQueueID=?");
    statement->BindValue(0, IdOrNull(queueId));
    auto rows = statement->Execute();
    QueueDefinition definition{queueId, QString(), QString()};
    sql::Value value;
    while (rows->Next()) {
        definition.Description = rows->Get(0, &value) ? value.ToQString() : QString();
        definition.PackSetId = rows->Get(1, &value) ? value.ToString() : QString();
    }
    // An id without a row is cached too, with empty description and pack set, so asking again runs
    // no statement.
    return m_queues.queueDefinitions.emplace(queueId, definition).first->second;
}

void QueueStore::GetQueueDefinitions(CQueues& queues) {
    queues = CQueues();
    LoadQueueList();
    for (const QString& id : m_queues.queueIds) {
        const QueueDefinition& definition = GetQueueDefinition(id);
        queues.Add(definition.Id, definition.Description, definition.PackSetId);
    }
}

QString QueueStore::AddQueue(const QString& description, const QString& packSetId) {
    CQueues queues;
    // This also brings a stale id list up to date before the insert. With two queue rows the count
    // is 3, which becomes the new sequence.
    GetQueueDefinitions(queues);
    // Listed after every queue the job has, the default one included.
    const int sequence = queues.GetCount();
    auto insert = m_statements->Prepare("INSERT INTO PackQueues (JobID,Sequence,Description,PackSetID) VALUES (?:4)");
    BindAll(*insert, {sql::Value(JobId()), sql::Value(sequence), storesql::Text(description), IdOrNull(packSetId)});
    insert->Execute();
    // Read before the events fire, since a handler that inserts a row on this connection would
    // change the last id.
    const QString queueId = m_statements->GetLastInsertIdText();
    // Extends a current list in place; a stale one picks up the new row at its next load.
    if (!m_queues.queueIdsStale && m_queues.queuePositions.emplace(queueId, m_queues.queueIds.size()).second)
        m_queues.queueIds.append(queueId);
    QueuesAddedEvent added(queueId);
    FireEvent(added);
    NewQueuesEvent listed;
    FireEvent(listed);
    return queueId;
}

IdList QueueStore::GetQueues() {
    LoadQueueList();
    return m_queues.queueIds;
}

QString QueueStore::GetQueueDescription(const QString& queueId) {
    return GetQueueDefinition(queueId).Description;
}

QString QueueStore::GetQueuePackSet(const QString& queueId) {
    return GetQueueDefinition(queueId).PackSetId;
}

QString QueueStore::GetSelectedQueue() {
    return m_queues.selectedQueue;
}

// Stored before the event, so handlers calling GetSelectedQueue get the new id. The id is not
// checked against the list.
void QueueStore::SelectQueue(const QString& queueId) {
    m_queues.selectedQueue = queueId;
    QueuesSelectedEvent selected(queueId);
    FireEvent(selected);
}
