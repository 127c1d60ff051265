// The composite page store's writers: adding and removing pages, new keys,
// descriptions, selections and versions. Multi-statement writers run in one
// transaction; the cache is changed and events fired only after the commit.
#include "document/composites/CompositeEvents.h"
#include "document/composites/CompositeStore.h"
#include "document/composites/CompositeVersionColumns.h"

#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Server.h"
#include "base/sql/Transaction.h"
#include "base/sql/Value.h"
#include "document/sql/StatementCache.h"
#include "document/sql/StoreSql.h"
#include "document/sql/TheDocumentSQLHelpers.h"
#include "document/sql/KeyRelations.h"

#include <algorithm>

using storesql::BindAll;
using storesql::IdOrNull;

namespace {

using storesql::Flag;
using storesql::Short;

// The longest description and subtype the page row holds.
constexpr int kMaxCompositeText = 255;

} // namespace

// ---------------------------------------------------------------------------
// Rows shared by the add and the change

// pageId empty: the page just inserted (@composite_page_id).
void CompositeStore::WriteObjectRows(const QString& pageId, const CompositeObjects& objects) {
    // The two modes differ in where the page id comes from. For a new page it is the session
    // variable written into the statement, so parameters start at 0; for a stored page it is
    // parameter 0 and the others move up by one. Either way an object row gets six values: the
    // variable and five parameters, or six parameters. Old rows are not removed here, so
    // SetCompositeObjects clears them first.
    const bool isNew = pageId.isEmpty();
    const QByteArray page = isNew ? "@composite_page_id," : "";
    const int first = isNew ? 0 : 1;
    auto objectRow = m_statements->Prepare("INSERT INTO CompositePageObjects (CompositePageID,AllFolders,FolderID,"
                                           "AllSubjects,SubjectID,Exclude) VALUES (" +
                                           page + (isNew ? "?:5)" : "?:6)"));
    // An empty id stands for all folders or all subjects: an empty folder id sets AllFolders and
    // leaves FolderID NULL, while subject 12 sets SubjectID to 12 with both All flags off. The
    // other kind's columns are bound as off and NULL on each call, because one statement serves
    // both kinds of row.
    const auto writeObject = [&](bool folder, const QString& id, bool exclude) {
        if (!isNew)
            objectRow->BindValue(0, IdOrNull(pageId));
        objectRow->BindValue(first, Flag(folder && id.isEmpty()));
        objectRow->BindValue(first + 1, folder ? IdOrNull(id) : sql::Value());
        objectRow->BindValue(first + 2, Flag(!folder && id.isEmpty()));
        objectRow->BindValue(first + 3, folder ? sql::Value() : IdOrNull(id));
        objectRow->BindValue(first + 4, Flag(exclude));
        objectRow->Execute();
    };
    for (const QString& id : objects.Folders)
        writeObject(true, id, false);
    for (const QString& id : objects.ExcludedFolders)
        writeObject(true, id, true);
    for (const QString& id : objects.Subjects)
        writeObject(false, id, false);
    for (const QString& id : objects.ExcludedSubjects)
        writeObject(false, id, true);

    // Prepared only when there is a row to write. An override row names a folder or a subject, not
    // both, and carries 0 copies.
    if (!objects.NoCopiesFolders.empty() || !objects.NoCopiesSubjects.empty()) {
        auto overrideRow = m_statements->Prepare("INSERT INTO CompositePageCopiesOverrides (CompositePageID,FolderID,"
                                                 "SubjectID,Copies) VALUES (" +
                                                 page + (isNew ? "?:3)" : "?:4)"));
        const auto writeOverride = [&](const QString& folderId, const QString& subjectId) {
            if (!isNew)
                overrideRow->BindValue(0, IdOrNull(pageId));
            overrideRow->BindValue(first, IdOrNull(folderId));
            overrideRow->BindValue(first + 1, IdOrNull(subjectId));
            overrideRow->BindValue(first + 2, sql::Value(0));
            overrideRow->Execute();
        };
        for (const QString& id : objects.NoCopiesFolders)
            writeOverride(id, QString());
        for (const QString& id : objects.NoCopiesSubjects)
            writeOverride(QString(), id);
    }

    if (!objects.Labels.forward.empty()) {
        auto label = m_statements->Prepare("INSERT INTO CompositePageLabels (CompositePageID,SubjectID,Label) "
                                           "VALUES (" +
                                           page + (isNew ? "?:2)" : "?:3)"));
        for (const auto& entry : objects.Labels.forward) {
            // An empty label gets no row. On a change the page's old label rows are already gone,
            // so this is how a label is removed.
            if (entry.second.isEmpty())
                continue;
            if (!isNew)
                label->BindValue(0, IdOrNull(pageId));
            label->BindValue(first, IdOrNull(entry.first));
            label->BindValue(first + 1, sql::Value::FromText(entry.second));
            label->Execute();
        }
    }
}

// Every version is written, the default one first (its key is empty), then
// the listed keys; rows of keys no longer listed go. The kept keys are bound,
// so any key text is safe.
void CompositeStore::WriteVersionRows(const QString& pageId, const CompositeVersions& versions) {
    // Existing rows are updated in place, not deleted and inserted again, so a kept version keeps
    // its row id, which the tweak rows refer to. The upserts and the pruning are separate
    // statements and rely on the caller's transaction.
    const bool isNew = pageId.isEmpty();
    const int first = isNew ? 0 : 1;
    // The 55 are the key, the sequence and the 53 setting columns; a stored page adds its id and
    // makes 56. The update list leaves out the page id and the key, which identify the row.
    const QByteArray text = "INSERT INTO CompositePageVersions (CompositePageID,VersionKey,Sequence," +
                            CompositeVersionColumnList() + ") VALUES(" +
                            (isNew ? QByteArray("@composite_page_id,?:55)")
                                   : "?:56) ON DUPLICATE KEY UPDATE " + CompositeVersionUpdateList());
    auto upsert = m_statements->Prepare(text);
    QStringList keys{QString()};
    keys += versions.Keys();
    // With listed keys A and B the rows are the empty key, A and B, with sequence 0, 1 and 2.
    for (int position = 0; position < keys.size(); ++position) {
        const QString& key = keys[position];
        if (!isNew)
            upsert->BindValue(0, IdOrNull(pageId));
        upsert->BindValue(first, storesql::Text(key));
        upsert->BindValue(first + 1, Short(position));
        BindCompositeVersion(*upsert, first + 2, versions.GetVersion(key), position == 0);
        upsert->Execute();
    }
    if (isNew)
        return;
    // The default key is in the list, so NOT IN is never given an empty list, which would be a
    // syntax error. Two listed keys make ?:3, bound from parameter 1.
    auto prune = m_statements->Prepare("DELETE FROM CompositePageVersions WHERE CompositePageID=? AND VersionKey NOT "
                                       "IN (?:" +
                                       QByteArray::number(keys.size()) + ")");
    prune->BindValue(0, IdOrNull(pageId));
    for (int i = 0; i < keys.size(); ++i)
        prune->BindValue(1 + i, storesql::Text(keys[i]));
    prune->Execute();
}

// Two ids count as the same when neither sorts before the other, the rule the map itself is
// ordered by, so ids that are spelled differently but compare equal are caught. This touches the
// cache alone, not the database.
void CompositeStore::DropTweaksOf(const QString& pageId) {
    for (auto it = m_composites.tweaks.begin(); it != m_composites.tweaks.end();) {
        if (!ObjectIdLess(it->first.first, pageId) && !ObjectIdLess(pageId, it->first.first))
            it = m_composites.tweaks.erase(it);
        else
            ++it;
    }
}

// ---------------------------------------------------------------------------
// Adding and removing

QString CompositeStore::AddCompositePage(const CompositeDescription& description, const CompositeObjects& objects,
                                         const CompositeVersions& versions) {
    sql::Server& connection = m_statements->Connection();
    // Declared outside the block because the cache and the event use them after the commit. A
    // statement that throws skips both.
    QString id;
    CompositeDefinition stored;
    {
        sql::Transaction transaction(connection);
        auto insert = m_statements->Prepare("INSERT INTO CompositePages (CompositePageKey,JobID,Description,SubType,"
                                            "CopiesFromOrder,ExtraCopies) VALUES(RandomUserKey(),?:5)");
        BindAll(*insert,
                {sql::Value(JobId()), sql::Value::FromTextOrNull(description.Description.left(kMaxCompositeText)),
                 sql::Value::FromTextOrNull(description.SubType.left(kMaxCompositeText)), Flag(objects.CopiesFromOrder),
                 Short(objects.ExtraCopies)});
        insert->Execute();
        // Saved at once, because a later insert into another table can change LAST_INSERT_ID. The
        // variable belongs to the session, so the row writers must run on this same connection.
        connection.Execute("SET @composite_page_id:=LAST_INSERT_ID()");
        WriteVersionRows(QString(), versions);
        WriteObjectRows(QString(), objects);
        id = connection.Execute("SELECT @composite_page_id")->GetScalar(false).ToQString();
        // The cache holds what was stored: the key the server made, the
        // versions as they read back.
        stored = ReadDefinition(id);
        transaction.Commit();
    }
    m_composites.definitions[id] = stored;
    // A stale list is left alone, as it is still to be loaded.
    if (!m_composites.pagesStale)
        m_composites.pages.Append(id);

    AddCompositeEvent added(id);
    FireEvent(added);
    return id;
}

void CompositeStore::RemoveCompositePage(const QString& pageId) {
    auto remove = m_statements->Prepare("DELETE FROM CompositePages WHERE CompositePageID=?");
    remove->BindValue(0, IdOrNull(pageId));
    remove->Execute();

    // The list is taken out sorted, stripped of the id and filled again, so afterwards it holds
    // the ids in that order.
    if (!m_composites.pagesStale) {
        QStringList ids = m_composites.pages.Sorted();
        RemoveObjectId(ids, pageId, [](const QString& id) { return id; });
        m_composites.pages.Clear();
        for (const QString& id : ids)
            m_composites.pages.Append(id);
    }
    DropTweaksOf(pageId); // every version's tweaks went with the page
    m_composites.definitions.erase(pageId);

    RemoveCompositeEvent removed(pageId);
    FireEvent(removed);
}

// ---------------------------------------------------------------------------
// Changes of an existing page

QString CompositeStore::SetCompositePageKey(const QString& pageId) {
    const QString key = MakeRandomCode();
    auto update = m_statements->Prepare("UPDATE CompositePages SET CompositePageKey=? WHERE CompositePageID=?");
    update->BindValue(0, sql::Value::FromText(key));
    update->BindValue(1, IdOrNull(pageId));
    update->Execute();
    // Looked up with find, since [] would cache an otherwise blank definition for a page not
    // loaded yet. Unlike the other changes of a page, this one fires no event.
    const auto cached = m_composites.definitions.find(pageId);
    if (cached != m_composites.definitions.end())
        cached->second.Key = key;
    return key;
}

void CompositeStore::SetCompositeDescription(const QString& pageId, const CompositeDescription& description) {
    // Called for its effect, not its result: the definition has to be cached before
    // definitions[pageId] is used below, or [] would make a blank one with just the two texts set.
    GetCompositeDefinition(pageId);
    // Cut before the write, so the cache gets the same text as the statement. The limit counts
    // UTF-16 units.
    const QString text = description.Description.left(kMaxCompositeText);
    const QString subType = description.SubType.left(kMaxCompositeText);
    auto update = m_statements->Prepare("UPDATE CompositePages SET Description=?,SubType=? WHERE CompositePageID=?");
    update->BindValue(0, storesql::Text(text));
    update->BindValue(1, storesql::Text(subType));
    update->BindValue(2, IdOrNull(pageId));
    update->Execute();

    CompositeDefinition& definition = m_composites.definitions[pageId];
    definition.Description = text;
    definition.SubType = subType;
    CompositeChangedEvent changed(pageId);
    FireEvent(changed);
    CompositeNameChangedEvent named(pageId);
    FireEvent(named);
}

void CompositeStore::SetCompositeObjects(const QString& pageId, const CompositeObjects& objects) {
    GetCompositeDefinition(pageId);
    sql::Server& connection = m_statements->Connection();
    CompositeDefinition stored;
    {
        sql::Transaction transaction(connection);
        auto update = m_statements->Prepare(
                "UPDATE CompositePages SET CopiesFromOrder=?,ExtraCopies=? WHERE CompositePageID=?");
        BindAll(*update, {Flag(objects.CopiesFromOrder), Short(objects.ExtraCopies), IdOrNull(pageId)});
        update->Execute();
        // Objects are replaced as a whole: the page's old rows in three tables go, then the new
        // set is written. The shared transaction keeps a failure in between from leaving the page
        // without its objects.
        for (const char* table : {"CompositePageObjects", "CompositePageCopiesOverrides", "CompositePageLabels"}) {
            auto clear = m_statements->Prepare(QByteArray("DELETE FROM ") + table + " WHERE CompositePageID=?");
            clear->BindValue(0, IdOrNull(pageId));
            clear->Execute();
        }
        WriteObjectRows(pageId, objects);
        // Read inside the transaction, where this connection already sees its own uncommitted
        // rows.
        stored = ReadDefinition(pageId);
        transaction.Commit();
    }
    CompositeDefinition& definition = m_composites.definitions[pageId];
    // Only the objects are taken over; the cached versions and texts stay as they were.
    definition.Objects = stored.Objects;

    CompositeChangedEvent changed(pageId);
    FireEvent(changed);
    CompositeItemsChangedEvent items(pageId, definition.Objects);
    FireEvent(items);
}

void CompositeStore::SetCompositeVersions(const QString& pageId, const CompositeVersions& versions) {
    GetCompositeDefinition(pageId);
    sql::Server& connection = m_statements->Connection();
    CompositeDefinition stored;
    {
        sql::Transaction transaction(connection);
        // The page id must not be empty here, as WriteVersionRows would take that for a page just
        // inserted.
        WriteVersionRows(pageId, versions);
        stored = ReadDefinition(pageId);
        transaction.Commit();
    }
    CompositeDefinition& definition = m_composites.definitions[pageId];
    definition.Versions = stored.Versions;
    // Tweaks of kept versions leave the cache too and are loaded again when next asked for. This
    // comes before the events, so listeners do not see old ones.
    DropTweaksOf(pageId); // versions that went took their tweaks along

    CompositeChangedEvent changed(pageId);
    FireEvent(changed);
    // Follows the general event and carries the versions as they read back, not as the caller
    // passed them.
    CompositeVersionsChangedEvent changedVersions(pageId, definition.Versions);
    FireEvent(changedVersions);
}
