// The folders store: the job's folder tree, keys, global ids, tags, online
// flags and detail values, with the folder caches of FolderStoreState.
#include "base/Base64.h"
#include "base/Exception.h"
#include "base/SystemUtils.h"
#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Server.h"
#include "base/sql/Transaction.h"
#include "base/sql/Value.h"
#include "document/details/DetailValueStore.h"
#include "document/folders/FolderEvents.h"
#include "document/images/ObjectImages.h"
#include "document/sql/StatementCache.h"
#include "document/sql/StoreSql.h"
#include "document/sql/TheDocumentSQL.h"

#include <algorithm>
#include <memory>

// Folder ids bind as IdOrNull: NULL for the empty id (the root).
using storesql::Bind;
using storesql::IdOrNull;
using storesql::ReadIds;
using storesql::ToIdList;

namespace {

QString TextColumn(sql::Result& row, unsigned column) {
    sql::Value value;
    return row.Get(column, &value) ? value.ToQString() : QString();
}

// A detail value as a parameter; a VARIANT type that cannot be stored is a
// clear error rather than the conversion's bare HRESULT.
sql::Value DetailParam(const VARIANT& value) {
    try {
        return sql::Value::FromVariant(value);
    } catch (long hr) {
        throw CMyException(static_cast<HRESULT>(hr),
                           QStringLiteral("A folder detail value of VARIANT type %1 cannot be stored").arg(value.vt));
    }
}

bool IsEmptyValue(const VARIANT& value) {
    return value.vt == VT_EMPTY || value.vt == VT_NULL;
}

// Writes one online flag (a column of Folders) of a folder and keeps its
// cached record in step.
void WriteOnlineFlag(StatementCache& statements, const QByteArray& update, const QString& folderId, int flag,
                     int& cached) {
    auto statement = statements.Prepare(update);
    statement->BindValue(0, sql::Value(static_cast<unsigned>(flag)));
    Bind(*statement, 1, IdOrNull(folderId));
    statement->Execute();
    cached = flag;
}

// The global id of a record: the given one; else one derived from its id
// (an id of key length as it is, any other as the key of its digest); else a
// new one.
QByteArray EnsureGid(const QByteArray& gid, const QString& id) {
    if (!gid.isEmpty())
        return gid;
    if (!id.isEmpty())
        return KeyFromText(id).toLatin1();
    return QByteArray();
}

} // namespace

// ---------------------------------------------------------------------------
// State

void CTheDocumentSQL::ResetFolderState() {
    m_folders.Reset();
}

bool CTheDocumentSQL::HasOrderItemsTable() {
    if (m_folders.hasOrderItems < 0) {
        auto query = m_statements->Prepare("SELECT COUNT(*) FROM information_schema.TABLES WHERE "
                                           "TABLE_SCHEMA=DATABASE() AND TABLE_NAME='OrderItems'");
        m_folders.hasOrderItems = query->Execute()->GetScalar(false).ToInt() > 0 ? 1 : 0;
    }
    return m_folders.hasOrderItems == 1;
}

void CTheDocumentSQL::LoadFolderList() {
    if (!m_folders.foldersStale)
        return;
    auto select = m_statements->Prepare("SELECT FolderID FROM Folders WHERE JobID=?");
    select->BindValue(0, sql::Value(m_jobId));
    auto result = select->Execute();
    KeyList ids;
    for (const QString& id : ReadIds(*result))
        ids.Append(id);
    m_folders.folders = ids;
    m_folders.foldersStale = false;
}

FolderInfo& CTheDocumentSQL::FolderRecord(const QString& folderId) {
    auto found = m_folders.records.find(folderId);
    if (found != m_folders.records.end())
        return found->second;

    FolderInfo info;
    info.Id = folderId;
    const DetailsFields fields = GetDetailFieldSets().Folders;
    sql::Server& connection = m_statements->Connection();

    // The statement reads the column fields of the set as it was when first
    // prepared; their keys are kept with it.
    if (!m_folders.loadStatement) {
        QByteArray text = "SELECT ";
        QStringList keys;
        for (int i = 0; i < fields.GetCount(); ++i) {
            const DetailField& field = fields.GetAt(i);
            if (field.Scope != 0)
                continue;
            text += "FolderDetails." + connection.QuoteIdentifier(field.Name) + ",";
            keys.append(field.Key);
        }
        text += "CreatedAt,CreatedBy,Folders.FolderGID,Folders.FolderKey,Folders.Name,Folders.ExcludeOnline,"
                "Folders.PresentOnline FROM Folders LEFT JOIN FolderDetails USING (FolderID) WHERE Folders.FolderID=?";
        m_folders.loadStatement = connection.Prepare(text, 1);
        m_folders.loadColumnKeys = keys;
    }

    m_folders.loadStatement->BindValue(0, IdOrNull(folderId), !folderId.isEmpty());
    {
        auto row = m_folders.loadStatement->Execute();
        if (row->Next()) {
            const QStringList& keys = m_folders.loadColumnKeys;
            const unsigned n = static_cast<unsigned>(keys.size());
            sql::Value value;
            for (unsigned i = 0; i < n; ++i)
                if (row->Get(i, &value))
                    info.Details.SetAt(keys[static_cast<int>(i)], DetailValueStore::ToDetailVariant(value));
            info.Created.Absent = false;
            if (row->Get(n, &value))
                info.Created.CreatedAt = value.ToDateTime();
            if (row->Get(n + 1, &value))
                info.Created.CreatedBy = value.ToQString();
            if (row->Get(n + 2, &value))
                info.FolderGID = value.ToAnsi();
            info.FolderKey = TextColumn(*row, n + 3);
            info.Name = TextColumn(*row, n + 4);
            info.ExcludeOnline = row->Get(n + 5, &value) ? value.ToInt() : 0;
            info.PresentOnline = row->Get(n + 6, &value) ? value.ToInt() : 0;
        }
    }
    DetailValueStore(*m_statements, kFolderDetailTables).ReadExtras(IdOrNull(folderId), fields, info.Details);

    return m_folders.records.emplace(folderId, info).first->second;
}

int CTheDocumentSQL::GetFolderJobId(const QString& folderId) {
    auto select = m_statements->Prepare("SELECT JobID FROM Folders WHERE FolderID=?");
    Bind(*select, 0, IdOrNull(folderId));
    return select->Execute()->GetScalar(false).ToInt();
}

// ---------------------------------------------------------------------------
// Adding and removing

QString CTheDocumentSQL::AddFolder(const QString& parentId, const QString& name, const DetailsValues& details) {
    FolderInfo info;
    info.Name = name;
    info.Details = details;
    return AddFolder(info, parentId);
}

QString CTheDocumentSQL::AddFolder(const FolderInfo& info, const QString& parentId) {
    const CreationStamp stamp = info.Created.Absent ? NewCreationStamp() : info.Created;
    QByteArray gid = EnsureGid(info.FolderGID, info.Id);
    if (gid.isEmpty())
        gid = NewObjectKey().toLatin1();
    const QString key = info.FolderKey.isEmpty() ? MakeRandomCode() : info.FolderKey;

    const DetailsFields fields = GetDetailFieldSets().Folders;
    const DetailsValueSplit split(fields, info.Details, false);
    DetailsValues cachedDetails = info.Details;
    sql::Server& connection = m_statements->Connection();
    {
        sql::Transaction transaction(connection);
        auto insert = connection.Prepare("INSERT INTO Folders (JobID,FolderGID,FolderKey,ParentID,Name,ExcludeOnline,"
                                         "PresentOnline,CreatedAt,CreatedBy) VALUES (?,?,?,?,?,?,?,?,?)",
                                         9);
        insert->BindValue(0, sql::Value(m_jobId));
        insert->BindValue(1, sql::Value::FromAnsi(gid));
        insert->BindValue(2, sql::Value::FromText(key));
        Bind(*insert, 3, IdOrNull(parentId));
        insert->BindValue(4, sql::Value::FromText(info.Name));
        insert->BindValue(5, sql::Value(static_cast<unsigned>(info.ExcludeOnline)));
        insert->BindValue(6, sql::Value(static_cast<unsigned>(info.PresentOnline)));
        insert->BindValue(7, sql::Value::FromDateTime(stamp.CreatedAt), !stamp.CreatedAt.isNull());
        insert->BindValue(8, sql::Value::FromText(stamp.CreatedBy), !stamp.CreatedBy.isNull());
        insert->Execute();

        // The detail rows name the new folder through LAST_INSERT_ID(), which
        // their own inserts leave as it is (they make no auto-increment value).
        if (split.GetColumnCount() > 0) {
            QByteArray text = "INSERT INTO FolderDetails (FolderID";
            QByteArray values = ") VALUES (LAST_INSERT_ID()";
            for (int i = 0; i < split.GetColumnCount(); ++i) {
                text += "," + connection.QuoteIdentifier(split.GetColumnField(i).Name);
                values += ",?";
            }
            auto details = connection.Prepare(text + values + ")", split.GetColumnCount());
            for (int i = 0; i < split.GetColumnCount(); ++i) {
                const DetailField& field = split.GetColumnField(i);
                const VARIANT stored = DetailValueStore::StorableValue(field, split.GetColumnValue(i));
                Bind(*details, i, DetailParam(stored));
                if (IsEmptyValue(stored))
                    cachedDetails.SetAt(field.Key, VARIANT());
            }
            details->Execute();
        }

        std::unique_ptr<sql::PreparedStmt> extras;
        for (int i = 0; i < split.GetExtraCount(); ++i) {
            const DetailField& field = split.GetExtraField(i);
            // A date that does not parse is stored as nothing, as the job's are.
            const VARIANT stored = DetailValueStore::StorableValue(field, split.GetExtraValue(i));
            if (IsEmptyValue(stored)) {
                cachedDetails.SetAt(field.Key, VARIANT());
                continue;
            }
            if (!extras)
                extras = connection.Prepare(
                        "INSERT INTO FolderExtras (FolderID,FieldID,TextValue,IntegerValue,FloatValue,"
                        "DateValue,BlobValue) VALUES (LAST_INSERT_ID(),?,?,?,?,?,?)",
                        6);
            extras->ClearBindings();
            extras->BindValue(0, sql::Value::FromTextOrNull(field.Key));
            const int typed = DetailValueStore::TypedColumnFor(field.Type);
            for (int c = 0; c < 5; ++c)
                Bind(*extras, 1 + c, c == typed ? DetailParam(stored) : sql::Value());
            extras->Execute();
        }
        transaction.Commit();
    }

    const QString id = m_statements->Prepare("SELECT LAST_INSERT_ID()")->Execute()->GetScalar(false).ToQString();
    const QString storedKey = m_statements->Prepare("SELECT FolderKey FROM Folders WHERE FolderID=LAST_INSERT_ID()")
                                      ->Execute()
                                      ->GetScalar(false)
                                      .ToQString();

    if (!m_folders.foldersStale)
        m_folders.folders.Append(id);
    FolderInfo record = info;
    record.Id = id;
    record.FolderKey = storedKey;
    record.FolderGID = gid;
    record.Created = stamp;
    record.Details = cachedDetails;
    m_folders.records[id] = record;
    m_folders.parents.Assign(id, parentId);
    if (m_folders.children.Has(parentId))
        m_folders.children.Link(parentId, id);
    m_folders.children.MarkLoadedEmpty(id);
    m_folders.tags[id]; // a new folder has no tags
    // The subjects store knows the new folder has no subjects of any kind.
    m_subjects.homeMembers.MarkLoadedEmpty(id);
    m_subjects.folderSubjects.MarkLoadedEmpty(id);
    m_subjects.relationshipsByFolder.MarkLoadedEmpty(id);

    AddFolderEvent added(id);
    FireEvent(added);
    FireEvents<FolderEvent>();
    return id;
}

void CTheDocumentSQL::RemoveFolder(const QString& folderId) {
    const bool hasOrderItems = HasOrderItemsTable();
    {
        sql::Transaction transaction(m_statements->Connection());
        if (hasOrderItems) {
            auto items = m_statements->Prepare("DELETE FROM OrderItems WHERE FolderID=?");
            Bind(*items, 0, IdOrNull(folderId));
            items->Execute();
        }
        auto folder = m_statements->Prepare("DELETE FROM Folders WHERE FolderID=?");
        Bind(*folder, 0, IdOrNull(folderId));
        folder->Execute();
        transaction.Commit();
    }
    ForgetFolder(folderId);

    RemoveFolderEvent removed(folderId);
    FireEvent(removed);
    FireEvents<FolderEvent>();
}

// Drops a removed folder from every cache that can name it. The database
// makes its sub-folders root folders and clears it as the home folder of
// subjects and families, so the entries that show those relations are
// dropped too and read again on next use.
void CTheDocumentSQL::ForgetFolder(const QString& folderId) {
    if (!m_folders.foldersStale) {
        QStringList ids = m_folders.folders.Sorted();
        ids.removeAll(folderId);
        m_folders.folders.Clear();
        for (const QString& id : ids)
            m_folders.folders.Append(id);
    }
    m_folders.records.erase(folderId);
    m_folders.parents.Erase(folderId);
    m_folders.parents.EraseValue(folderId); // its sub-folders' parent
    m_folders.children.EraseSecond(folderId);
    m_folders.children.EraseFirst(folderId);
    m_folders.children.EraseFirst(QString()); // the root folders gained them
    m_folders.tags.erase(folderId);

    m_subjects.homeFolder.EraseValue(folderId);
    m_subjects.homeMembers.EraseFirst(folderId);
    m_subjects.homeMembers.EraseFirst(QString());
    m_subjects.subjectFolders.EraseSecond(folderId);
    m_subjects.folderSubjects.EraseFirst(folderId);
    m_subjects.relationshipsBySubject.RemovePartner(folderId);
    m_subjects.relationshipsByFolder.RemoveId(folderId);

    m_families.homeFolder.EraseValue(folderId);
    m_families.familiesOfFolder.EraseFirst(folderId);
    m_families.familiesOfFolder.EraseFirst(QString());
    m_families.folderLinks.EraseSecond(folderId);
}

// ---------------------------------------------------------------------------
// The tree

IdList CTheDocumentSQL::GetFolders() {
    LoadFolderList();
    return m_folders.folders.Sorted();
}

bool CTheDocumentSQL::IsFolder(const QString& folderId) {
    LoadFolderList();
    const QStringList& ids = m_folders.folders.Sorted();
    return std::binary_search(ids.begin(), ids.end(), folderId, ObjectIdLess);
}

IdList CTheDocumentSQL::GetChildFolders(const QString& parentId) {
    if (!m_folders.children.Has(parentId)) {
        std::shared_ptr<sql::PreparedStmt> select;
        if (parentId.isEmpty()) {
            select = m_statements->Prepare("SELECT FolderID FROM Folders WHERE JobID=? AND ParentID IS NULL");
            select->BindValue(0, sql::Value(m_jobId));
        } else {
            select = m_statements->Prepare("SELECT FolderID FROM Folders WHERE ParentID=?");
            select->BindValue(0, IdOrNull(parentId));
        }
        auto result = select->Execute();
        for (const QString& id : ReadIds(*result))
            m_folders.children.Link(parentId, id);
        m_folders.children.MarkLoadedEmpty(parentId);
    }
    return ToIdList(m_folders.children.Get(parentId));
}

IdList CTheDocumentSQL::GetRootFolders() {
    return GetChildFolders(QString());
}

QString CTheDocumentSQL::GetFolderParent(const QString& folderId) {
    if (!m_folders.parents.Has(folderId)) {
        auto select = m_statements->Prepare("SELECT ParentID FROM Folders WHERE FolderID=?");
        Bind(*select, 0, IdOrNull(folderId));
        auto result = select->Execute();
        const QString parent = result->Next() ? TextColumn(*result, 0) : QString();
        m_folders.parents.Assign(folderId, parent);
    }
    return m_folders.parents.Get(folderId);
}

bool CTheDocumentSQL::CanMoveFolder(const QString& folderId, const QString& newParentId) {
    if (folderId == newParentId)
        return false;
    // Up from the new parent: the folder must not be one of its ancestors. A
    // cycle already in the data (written elsewhere) ends the walk as a refusal.
    ObjectIdSet seen;
    for (QString current = newParentId; !current.isEmpty(); current = GetFolderParent(current)) {
        if (current == folderId || !seen.insert(current).second)
            return false;
    }
    return GetFolderParent(folderId) != newParentId;
}

void CTheDocumentSQL::MoveFolder(const QString& folderId, const QString& newParentId) {
    const QString oldParentId = GetFolderParent(folderId);
    if (oldParentId == newParentId || folderId == newParentId)
        return;
    auto update = m_statements->Prepare("UPDATE Folders SET ParentID=? WHERE FolderID=?");
    Bind(*update, 0, IdOrNull(newParentId));
    Bind(*update, 1, IdOrNull(folderId));
    update->Execute();

    m_folders.parents.Assign(folderId, newParentId);
    if (m_folders.children.Get(oldParentId).count(folderId) != 0)
        m_folders.children.Unlink(oldParentId, folderId);
    if (m_folders.children.Has(newParentId))
        m_folders.children.Link(newParentId, folderId);

    MoveFolderEvent moved(folderId, oldParentId, newParentId);
    FireEvent(moved);
    FireEvents<FolderEvent>();
}

// ---------------------------------------------------------------------------
// Records, keys and global ids

FolderInfo CTheDocumentSQL::GetFolderInfo(const QString& folderId) {
    return FolderRecord(folderId);
}

QByteArray CTheDocumentSQL::GetFolderGID(const QString& folderId) {
    FolderInfo& record = FolderRecord(folderId);
    record.FolderGID = EnsureGid(record.FolderGID, record.Id);
    return record.FolderGID;
}

QString CTheDocumentSQL::FindFolderByGID(const QByteArray& gid) {
    auto select = m_statements->Prepare("SELECT FolderID FROM Folders WHERE JobID=? AND FolderGID=?");
    select->BindValue(0, sql::Value(m_jobId));
    select->BindValue(1, sql::Value::FromAnsi(gid), !gid.isEmpty());
    auto result = select->Execute();
    return result->Next() ? TextColumn(*result, 0) : QString();
}

QString CTheDocumentSQL::QueryFolderKey(const QString& folderId) {
    return FolderRecord(folderId).FolderKey;
}

QString CTheDocumentSQL::NewFolderKey(const QString& folderId) {
    const QString key = MakeRandomCode();
    auto update = m_statements->Prepare("UPDATE Folders SET FolderKey=? WHERE FolderID=?");
    update->BindValue(0, sql::Value::FromText(key));
    Bind(*update, 1, IdOrNull(folderId));
    update->Execute();
    auto loaded = m_folders.records.find(folderId);
    if (loaded != m_folders.records.end())
        loaded->second.FolderKey = key;
    return key;
}

QString CTheDocumentSQL::GetFolderKey(const QString& folderId) {
    return FolderRecord(folderId).FolderKey;
}

QString CTheDocumentSQL::FindFolderByKey(const QString& key) {
    auto select = m_statements->Prepare("SELECT FolderID FROM Folders WHERE JobID=? AND FolderKey=?");
    select->BindValue(0, sql::Value(m_jobId));
    select->BindValue(1, sql::Value::FromText(key));
    auto result = select->Execute();
    return result->Next() ? TextColumn(*result, 0) : QString();
}

QString CTheDocumentSQL::GetFolderName(const QString& folderId) {
    return FolderRecord(folderId).Name;
}

void CTheDocumentSQL::RenameFolder(const QString& folderId, const QString& name) {
    FolderInfo& record = FolderRecord(folderId);
    auto update = m_statements->Prepare("UPDATE Folders SET Name=? WHERE FolderID=?");
    update->BindValue(0, sql::Value::FromText(name));
    Bind(*update, 1, IdOrNull(folderId));
    update->Execute();
    record.Name = name;

    RenameFolderEvent renamed(folderId);
    FireEvent(renamed);
    FireEvents<FolderEvent>();
}

void CTheDocumentSQL::NotifyFolderChanged(const QString& folderId) {
    ChangeFolderEvent changed(folderId);
    FireEvent(changed);
    FireEvents<FolderEvent>();
}

// ---------------------------------------------------------------------------
// Online flags

void CTheDocumentSQL::SetFolderExcludeOnline(const QString& folderId, int flag) {
    WriteOnlineFlag(*m_statements, "UPDATE Folders SET ExcludeOnline=? WHERE FolderID=?", folderId, flag,
                    FolderRecord(folderId).ExcludeOnline);

    FolderChangedEvent changed(folderId);
    FireEvent(changed);
    FireEvents<FolderEvent>();
}

int CTheDocumentSQL::GetFolderExcludeOnline(const QString& folderId) {
    return FolderRecord(folderId).ExcludeOnline;
}

void CTheDocumentSQL::SetFolderPresentOnline(const QString& folderId, int flag) {
    WriteOnlineFlag(*m_statements, "UPDATE Folders SET PresentOnline=? WHERE FolderID=?", folderId, flag,
                    FolderRecord(folderId).PresentOnline);

    FolderChangedEvent changed(folderId);
    FireEvent(changed);
    FireEvents<FolderEvent>();
}

int CTheDocumentSQL::GetFolderPresentOnline(const QString& folderId) {
    return FolderRecord(folderId).PresentOnline;
}

// ---------------------------------------------------------------------------
// Tags

TagSet CTheDocumentSQL::GetFolderTags(const QString& folderId) {
    return ReadCachedTextSet(*m_statements, kFolderTagsTable, m_folders.tags, folderId);
}

void CTheDocumentSQL::SetFolderTags(const QString& folderId, const TagSet& tags) {
    if (folderId.isEmpty())
        return;
    WriteCachedTextSet(*m_statements, kFolderTagsTable, m_folders.tags, folderId, tags);

    FolderTagsEvent changed(folderId);
    FireEvent(changed);
    FireEvents<FolderEvent>();
}

// ---------------------------------------------------------------------------
// Detail values

DetailsValues CTheDocumentSQL::GetFolderDetails(const QString& folderId) {
    return FolderRecord(folderId).Details;
}

VARIANT CTheDocumentSQL::GetFolderDetail(const QString& folderId, const QString& fieldKey) {
    return FolderRecord(folderId).Details.Lookup(fieldKey);
}

void CTheDocumentSQL::SetFolderDetail(const QString& folderId, const QString& fieldKey, const VARIANT& value) {
    FolderInfo& record = FolderRecord(folderId);
    if (IsSameVariantValue(record.Details.Lookup(fieldKey), value))
        return;
    const DetailsFields fields = GetDetailFieldSets().Folders;
    if (!fields.Contains(fieldKey))
        return;
    const DetailField field = fields.Lookup(fieldKey);
    const VARIANT cached =
            DetailValueStore(*m_statements, kFolderDetailTables).WriteValue(IdOrNull(folderId), field, value);
    record.Details.SetAt(fieldKey, cached);

    FolderChangedEvent changed(folderId);
    FireEvent(changed);
}

// One change: the columns and the changed extras rows are written together
// and announced once, after they are committed.
void CTheDocumentSQL::SetFolderDetails(const QString& folderId, const DetailsValues& values) {
    FolderInfo& record = FolderRecord(folderId);
    const DetailsFields fields = GetDetailFieldSets().Folders;
    const DetailsValueSplit split(fields, values, true);
    DetailValueStore store(*m_statements, kFolderDetailTables);
    const sql::Value folder = IdOrNull(folderId);
    DetailsValues cached = values;
    {
        std::unique_ptr<sql::Transaction> transaction;
        if (split.GetExtraCount() > 0)
            transaction = std::make_unique<sql::Transaction>(m_statements->Connection());
        store.WriteColumns(folder, split);
        for (int i = 0; i < split.GetColumnCount(); ++i) {
            const DetailField& field = split.GetColumnField(i);
            const VARIANT& value = split.GetColumnValue(i);
            if (!IsEmptyValue(value) && IsEmptyValue(DetailValueStore::StorableValue(field, value)))
                cached.SetAt(field.Key, VARIANT());
        }
        for (int i = 0; i < split.GetExtraCount(); ++i) {
            const DetailField& field = split.GetExtraField(i);
            const VARIANT& value = split.GetExtraValue(i);
            if (IsSameVariantValue(record.Details.Lookup(field.Key), value))
                continue;
            if (IsEmptyValue(store.WriteExtra(folder, field, value)) && !IsEmptyValue(value))
                cached.SetAt(field.Key, VARIANT());
        }
        if (transaction)
            transaction->Commit();
    }
    record.Details = cached;

    FolderChangedEvent changed(folderId);
    FireEvent(changed);
}

// ---------------------------------------------------------------------------
// Images

IdList CTheDocumentSQL::GetFolderImages(const QString& folderId) {
    return GetFolderMatchedImages(folderId);
}

bool CTheDocumentSQL::HasFolderMatchedImage(const QString& folderId) {
    return HasMatchedImage(*this, GetFolderImages(folderId));
}

FolderImageStatus CTheDocumentSQL::GetFolderImageStatus(const QString& folderId) {
    return GetMatchedImageStatusAs<FolderImageStatus>(*this, GetFolderImages(folderId));
}

QString CTheDocumentSQL::GetFolderPrimaryImage(const QString& folderId) {
    return GetPrimaryImageOf(*this, GetFolderImages(folderId), IsPrimaryImageFirst());
}

PoseSet CTheDocumentSQL::GetFolderPoses(const QString& folderId) {
    return GetPosesOf(*this, GetFolderImages(folderId));
}

QString CTheDocumentSQL::GetFolderImageForPose(const QString& folderId, const QString& pose) {
    return GetImageForPoseOf(*this, GetFolderImages(folderId), pose);
}
