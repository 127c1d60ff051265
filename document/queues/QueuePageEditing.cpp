// Editing queue pages: layout and item, copies, the object shown and the
// listed content; holding, marking done and removing pages. The cached page
// record follows each write once it has been committed, and the page's event
// comes after that.
#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Server.h"
#include "base/sql/Transaction.h"
#include "base/sql/Value.h"
#include "document/queues/QueueEvents.h"
#include "document/queues/QueueTables.h"
#include "document/queues/QueueStore.h"
#include "document/sql/StatementCache.h"
#include "document/sql/StoreSql.h"
#include "document/orders/OrderTables.h"

#include <stdexcept>

using storesql::BindAll;
using storesql::IdOrNull;
using storesql::TextOrNull;

namespace {

const QueueContentTable& ContentTable(int kind, const char* error) {
    const QueueContentTable* table = FindQueueContentTable(kind);
    if (!table)
        throw std::invalid_argument(error);
    return *table;
}

// Sets the copies of the page's print output; false when the page has no
// PrinterPages row, so that nothing was recorded.
bool WriteCopies(StatementCache& statements, const QString& pageId, int copies) {
    auto update = statements.Prepare("UPDATE PrinterPages SET CopiesRequired=? WHERE PackPageID=?");
    BindAll(*update, {sql::Value(copies), IdOrNull(pageId)});
    if (update->Execute()->RowsAffected() > 0)
        return true;
    // No row changed: the row may hold that number already.
    auto count = statements.Prepare("SELECT COUNT(*) FROM PrinterPages WHERE PackPageID=?");
    count->BindValue(0, IdOrNull(pageId));
    return count->Execute()->GetScalar(false).ToInt() != 0;
}

// Points the page's own object row (IsDefault 1) at the object; the listed
// entries of the same table stay as they are.
void WriteOwnObject(StatementCache& statements, const QueueContentTable& table, const QString& pageId,
                    const QString& objectId) {
    auto update = statements.Prepare("UPDATE " + table.table + " SET " + table.objectColumn +
                                     "=? WHERE PackPageID=? AND IsDefault=1");
    BindAll(*update, {TextOrNull(objectId), IdOrNull(pageId)});
    update->Execute();
}

// Deletes the listed entries (IsDefault NULL) and the marker of an emptied
// list (IsDefault 0) of the page; its own object row stays.
void DeleteListedContent(StatementCache& statements, const QueueContentTable& table, const QString& pageId) {
    auto remove = statements.Prepare("DELETE FROM " + table.table +
                                     " WHERE PackPageID=? AND (IsDefault IS NULL OR IsDefault=0)");
    remove->BindValue(0, IdOrNull(pageId));
    remove->Execute();
}

void DeleteEmptiedMarker(StatementCache& statements, const QueueContentTable& table, const QString& pageId) {
    auto remove = statements.Prepare("DELETE FROM " + table.table + " WHERE PackPageID=? AND IsDefault=0");
    remove->BindValue(0, IdOrNull(pageId));
    remove->Execute();
}

// The marker row of an explicitly emptied list: no object, no position.
void InsertEmptiedMarker(StatementCache& statements, const QueueContentTable& table, const QString& pageId) {
    auto insert = statements.Prepare("INSERT INTO " + table.table + " (PackPageID,IsDefault) VALUES (?,0)");
    insert->BindValue(0, IdOrNull(pageId));
    insert->Execute();
}

// One listed entry at its position, replacing the entry there.
void ReplaceEntry(StatementCache& statements, const QueueContentTable& table, const QString& pageId, int sequence,
                  const QString& objectId) {
    auto replace = statements.Prepare("REPLACE INTO " + table.table + " (PackPageID,Sequence," + table.objectColumn +
                                      ") VALUES (?:3)");
    BindAll(*replace, {IdOrNull(pageId), sql::Value(sequence), TextOrNull(objectId)});
    replace->Execute();
}

// Replaces the listed content of the page (of oldKind so far) by the
// content: an empty key keeps its position without a row, an empty list gets
// the marker row.
void WriteContent(StatementCache& statements, const QString& pageId, int oldKind, const QueuePageContent& content) {
    const QueueContentTable& table = ContentTable(content.kind, "");
    if (const QueueContentTable* old = FindQueueContentTable(oldKind))
        DeleteListedContent(statements, *old, pageId);
    if (content.keys.isEmpty()) {
        InsertEmptiedMarker(statements, table, pageId);
        return;
    }
    for (int i = 0; i < content.keys.size(); ++i) {
        if (!content.keys[i].isEmpty())
            ReplaceEntry(statements, table, pageId, i, content.keys[i]);
    }
}

int StatusValue(bool done) {
    return done ? QueuePageStatusDone : QueuePageStatusNotDone;
}

} // namespace

void QueueStore::SetQueuePageLayout(const QString& pageId, const QueuePageRecord& record) {
    const QueuePageRecord before = *CachedQueuePage(pageId);
    const bool showsObject = record.PageType == QueuePagePack;
    const bool listsContent = record.PageType == QueuePageCollage;
    if (showsObject)
        ContentTable(record.Object.kind, "CTheDocumentSQL::ChangeInQueueObject object_id.type");
    bool hasPrinterRow = false;
    {
        sql::Transaction transaction(m_statements->Connection());
        auto update = m_statements->Prepare("UPDATE PackPages SET Layout=?,Item=? WHERE PackPageID=?");
        BindAll(*update, {TextOrNull(record.Layout), TextOrNull(record.Item), IdOrNull(pageId)});
        update->Execute();
        hasPrinterRow = WriteCopies(*m_statements, pageId, record.Copies);
        if (showsObject)
            WriteOwnObject(*m_statements, *FindQueueContentTable(record.Object.kind), pageId, record.Object.key);
        else if (listsContent)
            WriteContent(*m_statements, pageId, before.Content.kind, record.Content);
        transaction.Commit();
    }

    // A new record: holders of the old one keep theirs.
    auto cached = std::make_shared<QueuePageRecord>(record);
    if (!hasPrinterRow)
        cached->Copies = 0; // a page without a print output has no copies to record
    m_queues.pages.insert_or_assign(ObjectIdKey(pageId), std::move(cached));
    if (showsObject || listsContent) {
        QueueChangeEvent contentChanged(before.QueueId, pageId);
        FireEvent(contentChanged);
    }
    QueueChangeEvent changed(record.QueueId, pageId);
    FireEvent(changed);
}

void QueueStore::SetQueuePageCopies(const QString& pageId, int copies) {
    const bool hasPrinterRow = WriteCopies(*m_statements, pageId, copies);
    QueuePageRecord& record = LoadQueuePage(pageId);
    if (hasPrinterRow)
        record.Copies = copies;
    QueueChangeEvent changed(record.QueueId, pageId);
    FireEvent(changed);
}

void QueueStore::ChangeInQueueObject(const QString& pageId, const ObjectRef& object) {
    const QueueContentTable& table = ContentTable(object.kind, "CTheDocumentSQL::ChangeInQueueObject object_id.type");
    WriteOwnObject(*m_statements, table, pageId, object.key);
    QueuePageRecord& record = LoadQueuePage(pageId);
    record.Object = object;
    QueueChangeEvent changed(record.QueueId, pageId);
    FireEvent(changed);
}

void QueueStore::SetQueuePageExtraContent(const QString& pageId, const ObjectRef& object) {
    const int position = CachedQueuePage(pageId)->Content.keys.size();
    const QueueContentTable& table = ContentTable(object.kind, "");
    {
        sql::Transaction transaction(m_statements->Connection());
        DeleteEmptiedMarker(*m_statements, table, pageId);
        ReplaceEntry(*m_statements, table, pageId, position, object.key);
        transaction.Commit();
    }
    QueuePageRecord& record = LoadQueuePage(pageId);
    if (record.Content.kind == ObjectKindNone)
        record.Content.kind = object.kind;
    record.Content.keys.append(object.key);
    QueueChangeEvent changed(record.QueueId, pageId);
    FireEvent(changed);
}

void QueueStore::SetQueuePageContent(const QString& pageId, const QueuePageContent& content) {
    const int oldKind = CachedQueuePage(pageId)->Content.kind;
    {
        sql::Transaction transaction(m_statements->Connection());
        WriteContent(*m_statements, pageId, oldKind, content);
        transaction.Commit();
    }
    QueuePageRecord& record = LoadQueuePage(pageId);
    record.Content = content;
    QueueChangeEvent changed(record.QueueId, pageId);
    FireEvent(changed);
}

void QueueStore::ClearQueuePageContent(const QString& pageId) {
    const QueueContentTable* table = FindQueueContentTable(CachedQueuePage(pageId)->Content.kind);
    if (!table)
        return;
    {
        sql::Transaction transaction(m_statements->Connection());
        DeleteListedContent(*m_statements, *table, pageId);
        InsertEmptiedMarker(*m_statements, *table, pageId);
        transaction.Commit();
    }
    QueuePageRecord& record = LoadQueuePage(pageId);
    record.Content.keys.clear();
    QueueChangeEvent changed(record.QueueId, pageId);
    FireEvent(changed);
}

void QueueStore::RemoveQueuePage(const QString& pageId) {
    const QString queueId = CachedQueuePage(pageId)->QueueId;
    // The page's owner, content, outputs and texts go with it (cascading keys).
    auto remove = m_statements->Prepare("DELETE FROM PackPages WHERE PackPageID=?");
    remove->BindValue(0, IdOrNull(pageId));
    remove->Execute();
    m_queues.pages.erase(ObjectIdKey(pageId));
    QueueRemoveEvent removed(queueId, pageId);
    FireEvent(removed);
}

void QueueStore::SetQueuePageHeld(const QString& pageId, bool held) {
    const int flags = CachedQueuePage(pageId)->Flags;
    const int newFlags = held ? flags | QueuePageHeld : flags & ~QueuePageHeld;
    if (newFlags == flags)
        return;
    auto update = m_statements->Prepare("UPDATE PackPages SET IsHeld=? WHERE PackPageID=?");
    BindAll(*update, {sql::Value(held ? 1 : 0), IdOrNull(pageId)});
    update->Execute();
    QueuePageRecord& record = LoadQueuePage(pageId);
    record.Flags = newFlags;
    QueueStatusEvent changed(record.QueueId, pageId);
    FireEvent(changed);
}

void QueueStore::SetQueuePageStatus(const QString& pageId, bool done) {
    const int flags = CachedQueuePage(pageId)->Flags;
    const int newFlags = done ? flags | QueuePageDone : flags & ~QueuePageDone;
    if (newFlags == flags)
        return;
    static const QByteArray kStatusUpdates[] = {
            "UPDATE PrinterPages SET Status=? WHERE PackPageID=?",
            "UPDATE DigitalPages SET Status=? WHERE PackPageID=?",
            ordertables::SetPageComponentStatus(),
    };
    {
        sql::Transaction transaction(m_statements->Connection());
        for (const QByteArray& statement : kStatusUpdates) {
            auto update = m_statements->Prepare(statement);
            BindAll(*update, {sql::Value(StatusValue(done)), IdOrNull(pageId)});
            update->Execute();
        }
        transaction.Commit();
    }
    QueuePageRecord& record = LoadQueuePage(pageId);
    record.Flags = newFlags;
    QueueStatusEvent changed(record.QueueId, pageId);
    FireEvent(changed);
}
