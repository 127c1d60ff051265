// The folders store: the job's folder tree, keys, global ids, tags, online
// flags and detail values, with the folder caches of FolderStoreState.
#include "base/archive/Base64.h"
#include "base/errors/Exception.h"
#include "base/SystemUtils.h"
#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Server.h"
#include "base/sql/Transaction.h"
#include "base/sql/Value.h"
#include "document/details/DetailValueStore.h"
#include "document/folders/FolderEvents.h"
#include "document/folders/FolderStore.h"
#include "document/composites/CompositeOps.h"
#include "document/composites/GroupPageOps.h"
#include "document/families/FamilyOps.h"
#include "document/images/ImageOps.h"
#include "document/images/ObjectImages.h"
#include "document/job/JobOps.h"
#include "document/orders/OrderOps.h"
#include "document/subjects/SubjectOps.h"
#include "document/details/DetailOps.h"
#include "document/details/DetailParameter.h"
#include "document/sql/StatementCache.h"
#include "document/sql/StoreSql.h"
#include "document/sql/TheDocumentSQLHelpers.h"
#include "document/sql/RowReader.h"
#include "document/orders/OrderTables.h"

#include <algorithm>
#include <memory>

// Folder ids bind as IdOrNull: NULL for the empty id (the root).
using storesql::IdOrNull;
using storesql::ReadIds;
using storesql::ToIdList;

namespace {

bool IsEmptyValue(const VARIANT& value) {
    return value.vt == VT_EMPTY || value.vt == VT_NULL;
}

// Writes one online flag (a column of Folders) of a folder and keeps its
// cached record in step.
void WriteOnlineFlag(StatementCache& statements, const QByteArray& update, const QString& folderId, int flag,
                     int& cached) {
    auto statement = statements.Prepare(update);
    statement->BindValue(0, sql::Value(static_cast<unsigned>(flag)));
    statement->BindValue(1, IdOrNull(folderId));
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

FolderStore::FolderStore(StoreContext& context) : SqlStore(context) {}

void FolderStore::ResetState() {
    m_folders.Reset();
}

void FolderStore::LoadFolderList() {
    if (!m_folders.foldersStale)
        return;
    auto select = m_statements->Prepare("SELECT FolderID FROM Folders WHERE JobID=?");
    select->BindValue(0, sql::Value(JobId()));
    auto result = select->Execute();
    KeyList ids;
    for (const QString& id : ReadIds(*result))
        ids.Append(id);
    m_folders.folders = ids;
    m_folders.foldersStale = false;
}

FolderInfo& FolderStore::FolderRecord(const QString& folderId) {
    auto found = m_folders.records.find(folderId);
    if (found != m_folders.records.end())
        return found->second;

    FolderInfo info;
    info.Id = folderId;
    const DetailsFields fields = m_context.Details().GetDetailFieldSets().Folders;
    sql::Server& connection = m_statements->Connection();

    // The statement reads the set's column fields; it is made again when they
    // change or the connection was re-made.
    QStringList keys;
    for (int i = 0; i < fields.GetCount(); ++i)
        if (fields.GetAt(i).Scope == 0)
            keys.append(fields.GetAt(i).Key);
    sql::PreparedStmt& load = m_context.Keep(
            m_folders.loadStatement, keys,
            [&] {
                QByteArray text = "SELECT ";
                for (int i = 0; i < fields.GetCount(); ++i) {
                    const DetailField& field = fields.GetAt(i);
                    if (field.Scope == 0)
                        text += "FolderDetails." + connection.QuoteIdentifier(field.Name) + ",";
                }
                text += "CreatedAt,CreatedBy,Folders.FolderGID,Folders.FolderKey,Folders.Name,Folders.ExcludeOnline,"
                        "Folders.PresentOnline FROM Folders LEFT JOIN FolderDetails USING (FolderID) WHERE "
                        "Folders.FolderID=?";
                return text;
            },
            1);

    load.BindValue(0, IdOrNull(folderId), !folderId.isEmpty());
    {
        auto row = load.Execute();
        if (row->Next()) {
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
            info.FolderKey = RowReader(*row).Text(n + 3);
            info.Name = RowReader(*row).Text(n + 4);
            info.ExcludeOnline = row->Get(n + 5, &value) ? value.ToInt() : 0;
            info.PresentOnline = row->Get(n + 6, &value) ? value.ToInt() : 0;
        }
    }
    DetailValueStore(*m_statements, kFolderDetailTables).ReadExtras(IdOrNull(folderId), fields, info.Details);

    return m_folders.records.emplace(folderId, info).first->second;
}

int FolderStore::GetFolderJobId(const QString& folderId) {
    auto select = m_statements->Prepare("SELECT JobID FROM Folders WHERE FolderID=?");
    select->BindValue(0, IdOrNull(folderId));
    return select->Execute()->GetScalar(false).ToInt();
}

// ---------------------------------------------------------------------------
// Adding and removing

QString FolderStore::AddFolder(const QString& parentId, const QString& name, const DetailsValues& details) {
    FolderInfo info;
    info.Name = name;
    info.Details = details;
    return AddFolder(info, parentId);
}

QString FolderStore::AddFolder(const FolderInfo& info, const QString& parentId) {
    const CreationStamp stamp = info.Created.Absent ? NewCreationStamp() : info.Created;
    QByteArray gid = EnsureGid(info.FolderGID, info.Id);
    if (gid.isEmpty())
        gid = NewObjectKey().toLatin1();
    const QString key = info.FolderKey.isEmpty() ? MakeRandomCode() : info.FolderKey;

    const DetailsFields fields = m_context.Details().GetDetailFieldSets().Folders;
    const DetailsValueSplit split(fields, info.Details, false);
    DetailsValues cachedDetails = info.Details;
    sql::Server& connection = m_statements->Connection();
    {
        sql::Transaction transaction(connection);
        auto insert = connection.Prepare("INSERT INTO Folders (JobID,FolderGID,FolderKey,ParentID,Name,ExcludeOnline,"
                                         "PresentOnline,CreatedAt,CreatedBy) VALUES (?,?,?,?,?,?,?,?,?)",
                                         9);
        insert->BindValue(0, sql::Value(JobId()));
        insert->BindValue(1, sql::Value::FromAnsi(gid));
        insert->BindValue(2, sql::Value::FromText(key));
        insert->BindValue(3, IdOrNull(parentId));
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
                details->BindValue(i, DetailParameter(stored));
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
                extras->BindValue(1 + c, c == typed ? DetailParameter(stored) : sql::Value());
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
    m_context.Subjects().NoteSubjectsFolderAdded(id);

    AddFolderEvent added(id);
    FireEvent(added);
    FireEvents<FolderEvent>();
    return id;
}

void FolderStore::RemoveFolder(const QString& folderId) {
    {
        sql::Transaction transaction(m_statements->Connection());
        auto items = m_statements->Prepare(ordertables::DeleteItemsOf(ordertables::ItemOwner::Folder));
        items->BindValue(0, IdOrNull(folderId));
        items->Execute();
        auto folder = m_statements->Prepare("DELETE FROM Folders WHERE FolderID=?");
        folder->BindValue(0, IdOrNull(folderId));
        folder->Execute();
        transaction.Commit();
    }
    ForgetFolder(folderId);
    m_context.Orders().NoteOrdersEntityRemoved(ObjectRef(ObjectKindFolder, folderId));

    RemoveFolderEvent removed(folderId);
    FireEvent(removed);
    FireEvents<FolderEvent>();
}

// Drops a removed folder from every cache that can name it. The database
// makes its sub-folders root folders and clears it as the home folder of
// subjects and families, so the entries that show those relations are
// dropped too and read again on next use.
void FolderStore::ForgetFolder(const QString& folderId) {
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

    m_context.Subjects().NoteSubjectsFolderRemoved(folderId);
    m_context.Families().NoteFamiliesFolderRemoved(folderId);
    m_context.Composites().NoteCompositesFolderRemoved(folderId);
    m_context.GroupPages().NoteGroupPagesFolderRemoved(folderId);
    m_context.Images().Matching().ForgetMatchedObject(ObjectKindFolder, folderId);
}

// ---------------------------------------------------------------------------
// The tree

IdList FolderStore::GetFolders() {
    LoadFolderList();
    return m_folders.folders.Sorted();
}

bool FolderStore::IsFolder(const QString& folderId) {
    LoadFolderList();
    const QStringList& ids = m_folders.folders.Sorted();
    return std::binary_search(ids.begin(), ids.end(), folderId, ObjectIdLess);
}

IdList FolderStore::GetChildFolders(const QString& parentId) {
    if (!m_folders.children.Has(parentId)) {
        std::shared_ptr<sql::PreparedStmt> select;
        if (parentId.isEmpty()) {
            select = m_statements->Prepare("SELECT FolderID FROM Folders WHERE JobID=? AND ParentID IS NULL");
            select->BindValue(0, sql::Value(JobId()));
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

IdList FolderStore::GetRootFolders() {
    return GetChildFolders(QString());
}

QString FolderStore::GetFolderParent(const QString& folderId) {
    if (!m_folders.parents.Has(folderId)) {
        auto select = m_statements->Prepare("SELECT ParentID FROM Folders WHERE FolderID=?");
        select->BindValue(0, IdOrNull(folderId));
        auto result = select->Execute();
        const QString parent = result->Next() ? RowReader(*result).Text(0) : QString();
        m_folders.parents.Assign(folderId, parent);
    }
    return m_folders.parents.Get(folderId);
}

bool FolderStore::CanMoveFolder(const QString& folderId, const QString& newParentId) {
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

void FolderStore::MoveFolder(const QString& folderId, const QString& newParentId) {
    const QString oldParentId = GetFolderParent(folderId);
    if (oldParentId == newParentId || folderId == newParentId)
        return;
    auto update = m_statements->Prepare("UPDATE Folders SET ParentID=? WHERE FolderID=?");
    update->BindValue(0, IdOrNull(newParentId));
    update->BindValue(1, IdOrNull(folderId));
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

FolderInfo FolderStore::GetFolderInfo(const QString& folderId) {
    return FolderRecord(folderId);
}

QByteArray FolderStore::GetFolderGID(const QString& folderId) {
    FolderInfo& record = FolderRecord(folderId);
    record.FolderGID = EnsureGid(record.FolderGID, record.Id);
    return record.FolderGID;
}

QString FolderStore::FindFolderByGID(const QByteArray& gid) {
    auto select = m_statements->Prepare("SELECT FolderID FROM Folders WHERE JobID=? AND FolderGID=?");
    select->BindValue(0, sql::Value(JobId()));
    select->BindValue(1, sql::Value::FromAnsi(gid), !gid.isEmpty());
    auto result = select->Execute();
    return result->Next() ? RowReader(*result).Text(0) : QString();
}

QString FolderStore::QueryFolderKey(const QString& folderId) {
    return FolderRecord(folderId).FolderKey;
}

QString FolderStore::NewFolderKey(const QString& folderId) {
    const QString key = MakeRandomCode();
    auto update = m_statements->Prepare("UPDATE Folders SET FolderKey=? WHERE FolderID=?");
    update->BindValue(0, sql::Value::FromText(key));
    update->BindValue(1, IdOrNull(folderId));
    update->Execute();
    auto loaded = m_folders.records.find(folderId);
    if (loaded != m_folders.records.end())
        loaded->second.FolderKey = key;
    return key;
}

QString FolderStore::GetFolderKey(const QString& folderId) {
    return FolderRecord(folderId).FolderKey;
}

QString FolderStore::FindFolderByKey(const QString& key) {
    auto select = m_statements->Prepare("SELECT FolderID FROM Folders WHERE JobID=? AND FolderKey=?");
    select->BindValue(0, sql::Value(JobId()));
    select->BindValue(1, sql::Value::FromText(key));
    auto result = select->Execute();
    return result->Next() ? RowReader(*result).Text(0) : QString();
}

QString FolderStore::GetFolderName(const QString& folderId) {
    return FolderRecord(folderId).Name;
}

void FolderStore::RenameFolder(const QString& folderId, const QString& name) {
    FolderInfo& record = FolderRecord(folderId);
    auto update = m_statements->Prepare("UPDATE Folders SET Name=? WHERE FolderID=?");
    update->BindValue(0, sql::Value::FromText(name));
    update->BindValue(1, IdOrNull(folderId));
    update->Execute();
    record.Name = name;

    RenameFolderEvent renamed(folderId);
    FireEvent(renamed);
    FireEvents<FolderEvent>();
}

void FolderStore::NotifyFolderChanged(const QString& folderId) {
    ChangeFolderEvent changed(folderId);
    FireEvent(changed);
    FireEvents<FolderEvent>();
}

// ---------------------------------------------------------------------------
// Online flags

void FolderStore::SetFolderExcludeOnline(const QString& folderId, int flag) {
    WriteOnlineFlag(*m_statements, "UPDATE Folders SET ExcludeOnline=? WHERE FolderID=?", folderId, flag,
                    FolderRecord(folderId).ExcludeOnline);

    FolderChangedEvent changed(folderId);
    FireEvent(changed);
    FireEvents<FolderEvent>();
}

int FolderStore::GetFolderExcludeOnline(const QString& folderId) {
    return FolderRecord(folderId).ExcludeOnline;
}

void FolderStore::SetFolderPresentOnline(const QString& folderId, int flag) {
    WriteOnlineFlag(*m_statements, "UPDATE Folders SET PresentOnline=? WHERE FolderID=?", folderId, flag,
                    FolderRecord(folderId).PresentOnline);

    FolderChangedEvent changed(folderId);
    FireEvent(changed);
    FireEvents<FolderEvent>();
}

int FolderStore::GetFolderPresentOnline(const QString& folderId) {
    return FolderRecord(folderId).PresentOnline;
}

// ---------------------------------------------------------------------------
// Tags

TagSet FolderStore::GetFolderTags(const QString& folderId) {
    return ReadCachedTextSet(*m_statements, kFolderTagsTable, m_folders.tags, folderId);
}

void FolderStore::SetFolderTags(const QString& folderId, const TagSet& tags) {
    if (folderId.isEmpty())
        return;
    WriteCachedTextSet(*m_statements, kFolderTagsTable, m_folders.tags, folderId, tags);

    FolderTagsEvent changed(folderId);
    FireEvent(changed);
    FireEvents<FolderEvent>();
}

// ---------------------------------------------------------------------------
// Detail values

DetailsValues FolderStore::GetFolderDetails(const QString& folderId) {
    return FolderRecord(folderId).Details;
}

VARIANT FolderStore::GetFolderDetail(const QString& folderId, const QString& fieldKey) {
    return FolderRecord(folderId).Details.Lookup(fieldKey);
}

void FolderStore::SetFolderDetail(const QString& folderId, const QString& fieldKey, const VARIANT& value) {
    FolderInfo& record = FolderRecord(folderId);
    if (IsSameVariantValue(record.Details.Lookup(fieldKey), value))
        return;
    const DetailsFields fields = m_context.Details().GetDetailFieldSets().Folders;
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
void FolderStore::SetFolderDetails(const QString& folderId, const DetailsValues& values) {
    FolderInfo& record = FolderRecord(folderId);
    const DetailsFields fields = m_context.Details().GetDetailFieldSets().Folders;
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

IdList FolderStore::GetFolderImages(const QString& folderId) {
    return m_context.Images().Matching().GetFolderMatchedImages(folderId);
}

bool FolderStore::HasFolderMatchedImage(const QString& folderId) {
    return HasMatchedImage(m_context.Images(), GetFolderImages(folderId));
}

FolderImageStatus FolderStore::GetFolderImageStatus(const QString& folderId) {
    return GetMatchedImageStatusAs<FolderImageStatus>(m_context.Images(), GetFolderImages(folderId));
}

QString FolderStore::GetFolderPrimaryImage(const QString& folderId) {
    return GetPrimaryImageOf(m_context.Images(), GetFolderImages(folderId), m_context.Jobs().IsPrimaryImageFirst());
}

PoseSet FolderStore::GetFolderPoses(const QString& folderId) {
    return GetPosesOf(m_context.Images(), GetFolderImages(folderId));
}

QString FolderStore::GetFolderImageForPose(const QString& folderId, const QString& pose) {
    return GetImageForPoseOf(m_context.Images(), GetFolderImages(folderId), pose);
}
