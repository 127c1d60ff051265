// The subjects store: records, keys, labels, detail values, names, the
// ID-value index and the images matched to a subject. Folder links and
// relationships are in subjects/SubjectFolderStore.cpp, heights in
// subjects/SubjectHeightStore.cpp, the look-up in
// subjects/SubjectLookupStore.cpp.
#include "document/sql/TheDocumentSQL.h"

#include "base/Base64.h"
#include "base/SystemUtils.h"
#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Server.h"
#include "base/sql/Transaction.h"
#include "base/sql/Value.h"
#include "document/details/DetailValueStore.h"
#include "document/details/DetailsValueSplit.h"
#include "document/folders/FolderEvents.h"
#include "document/images/ObjectImages.h"
#include "document/ObjectRef.h"
#include "document/sql/StatementCache.h"
#include "document/sql/StoreSql.h"
#include "document/subjects/SubjectEvents.h"
#include "document/subjects/SubjectSql.h"

#include <QDateTime>
#include <QHash>

using namespace storesql;
using namespace subjectsql;

namespace {

const QByteArray kInsertExtra =
        "INSERT INTO SubjectExtras (SubjectID,FieldID,TextValue,IntegerValue,FloatValue,DateValue,BlobValue) "
        "VALUES (LAST_INSERT_ID(),?:6)";

// Binds the five typed columns from `first` on: the value in the column of
// the field's type, NULL in the others.
void BindTypedValue(sql::PreparedStmt& statement, int first, const DetailField& field, const VARIANT& value) {
    const int column = DetailValueStore::TypedColumnFor(field.Type);
    for (int i = 0; i < 5; ++i) {
        if (i == column)
            BindDetailValue(statement, first + i, value);
        else
            statement.BindValue(first + i, sql::Value(), false);
    }
}

// After a subject's details changed: its sort key and the ID-value index are
// made again on their next use.
void ForgetValuesOfDetails(SubjectStoreState& state, const QString& subjectId) {
    state.sortKeys.erase(subjectId);
    state.idValues.clear();
    state.idValuesStale = true;
}

// The record statement: the global fields' columns (their keys in keys),
// the stamp, GID, key and label of the subjects matching the condition.
QByteArray RecordSelect(sql::Server& connection, const DetailsFields& fields, const QByteArray& firstColumns,
                        const QByteArray& condition, QStringList& keys) {
    QByteArray text = "SELECT " + firstColumns;
    keys.clear();
    for (int i = 0; i < fields.GetCount(); ++i) {
        const DetailField& field = fields.GetAt(i);
        if (field.Scope != 0)
            continue;
        if (!keys.isEmpty())
            text += ',';
        text += "SubjectDetails." + connection.QuoteIdentifier(field.Name);
        keys.append(field.Key);
    }
    if (!keys.isEmpty())
        text += ',';
    text += "CreatedAt,CreatedBy,Subjects.SubjectGID,Subjects.SubjectKey,SubjectLabels.Label FROM Subjects "
            "LEFT JOIN SubjectDetails USING (SubjectID) "
            "LEFT JOIN SubjectLabels ON (Subjects.SubjectID=SubjectLabels.SubjectID) WHERE " +
            condition;
    return text;
}

// The columns of a record row from `first` on.
void ReadRecordRow(sql::Result& row, int first, const QStringList& keys, SubjectInfo& info) {
    sql::Value value;
    const int columns = keys.size();
    for (int i = 0; i < columns; ++i) {
        if (row.Get(static_cast<unsigned>(first + i), &value))
            info.Details.SetAt(keys[i], value.ToVariant());
    }
    const unsigned rest = static_cast<unsigned>(first + columns);
    info.Created.Absent = false;
    if (row.Get(rest, &value))
        info.Created.CreatedAt = value.ToDateTime();
    if (row.Get(rest + 1, &value))
        info.Created.CreatedBy = value.ToQString();
    if (row.Get(rest + 2, &value))
        info.SubjectGID = value.ToAnsi();
    if (row.Get(rest + 3, &value))
        info.SubjectKey = value.ToQString();
    if (row.Get(rest + 4, &value))
        info.Label = value.ToQString();
}

// An extras row (FieldID at `first`, then the five typed columns): kept when
// it belongs to a field of the set that is not global.
void ReadExtrasRow(sql::Result& row, int first, const DetailsFields& fields, SubjectInfo& info) {
    sql::Value fieldId;
    if (!row.Get(static_cast<unsigned>(first), &fieldId))
        return;
    const QString key = fieldId.ToString();
    if (fields.Contains(key) && fields.Lookup(key).Scope != 0)
        info.Details.SetAt(key, DetailValueStore::ReadTypedValue(row, first + 1));
}

} // namespace

// ---------------------------------------------------------------------------
// State

void CTheDocumentSQL::ResetSubjectState() {
    m_subjects.Reset();
}

void CTheDocumentSQL::ClearSubjectSortCache() {
    m_subjects.ClearSortCache();
}

// ---------------------------------------------------------------------------
// Records

SubjectInfo& CTheDocumentSQL::SubjectRecord(const QString& subjectId) {
    auto found = m_subjects.records.find(subjectId);
    if (found != m_subjects.records.end())
        return found->second;

    const DetailsFields fields = GetDetailFieldSets().Items;
    sql::Server& connection = m_statements->Connection();

    // Lists show every subject, so the first record asked for of a listed
    // subject brings the records of all listed subjects in two statements.
    if (!m_subjects.recordsBulkLoaded && !m_subjects.listStale && m_subjects.list.count(subjectId)) {
        m_subjects.recordsBulkLoaded = true;
        QStringList keys;
        auto all =
                connection.Prepare(RecordSelect(connection, fields, "Subjects.SubjectID,", "Subjects.JobID=?", keys));
        all->BindValue(0, sql::Value(m_jobId));
        QHash<QString, SubjectInfo*> fresh;
        {
            auto rows = all->Execute();
            sql::Value id;
            while (rows->Next()) {
                if (!rows->Get(0, &id))
                    continue;
                const QString subject = id.ToString();
                const auto added = m_subjects.records.try_emplace(subject);
                if (!added.second)
                    continue; // cached before, and equal to the row
                SubjectInfo& info = added.first->second;
                info.Id = subject;
                ReadRecordRow(*rows, 1, keys, info);
                fresh.insert(subject, &info);
            }
        }
        auto extras = m_statements->Prepare(
                "SELECT e.SubjectID,e.FieldID,e.TextValue,e.IntegerValue,e.FloatValue,e.DateValue,e.BlobValue "
                "FROM SubjectExtras AS e JOIN Subjects AS s USING (SubjectID) WHERE s.JobID=?");
        extras->BindValue(0, sql::Value(m_jobId));
        auto rows = extras->Execute();
        sql::Value id;
        while (rows->Next()) {
            if (rows->Get(0, &id)) {
                if (SubjectInfo* info = fresh.value(id.ToString()))
                    ReadExtrasRow(*rows, 1, fields, *info);
            }
        }
        found = m_subjects.records.find(subjectId);
        if (found != m_subjects.records.end())
            return found->second;
    }

    if (!m_subjects.loader || !connection.Owns(m_subjects.loader.get())) {
        QStringList keys;
        m_subjects.loader = std::shared_ptr<sql::PreparedStmt>(
                connection.Prepare(RecordSelect(connection, fields, QByteArray(), "Subjects.SubjectID=?", keys)));
        m_subjects.loaderColumnKeys = keys;
    }
    SubjectInfo info;
    info.Id = subjectId;
    {
        sql::PreparedStmt& loader = *m_subjects.loader;
        BindId(loader, 0, subjectId);
        auto row = loader.Execute();
        if (row->Next())
            ReadRecordRow(*row, 0, m_subjects.loaderColumnKeys, info);
    }
    {
        auto extras = m_statements->Prepare("SELECT FieldID,TextValue,IntegerValue,FloatValue,DateValue,BlobValue FROM "
                                            "SubjectExtras WHERE SubjectID=?");
        BindId(*extras, 0, subjectId);
        auto rows = extras->Execute();
        while (rows->Next())
            ReadExtrasRow(*rows, 0, fields, info);
    }
    return m_subjects.records.emplace(subjectId, std::move(info)).first->second;
}

QString CTheDocumentSQL::AddSubject(const QString& folderId, bool mark) {
    SubjectInfo info;
    info.Mark = mark;
    return AddSubjectRecord(info, folderId);
}

QString CTheDocumentSQL::AddSubjectWithId(const QString& folderId, const VARIANT& idValue, const QString& label) {
    const QString idField = GetUniqueIdField(GetDetailFieldSets().Items);
    if (idField.isEmpty())
        return QString();
    DetailsValues values;
    values.SetAt(idField, idValue);
    return AddSubjectWithDetails(folderId, label, values);
}

QString CTheDocumentSQL::AddSubjectWithDetails(const QString& folderId, const QString& label,
                                               const DetailsValues& details) {
    SubjectInfo info;
    info.Label = label;
    info.Details = details;
    return AddSubjectRecord(info, folderId);
}

QString CTheDocumentSQL::AddSubjectRecord(const SubjectInfo& record, const QString& folderId) {
    const CreationStamp stamp = record.Created.Absent ? NewCreationStamp() : record.Created;
    const DetailsFields fields = GetDetailFieldSets().Items;
    sql::Server& connection = m_statements->Connection();
    // The values as the database keeps them: dates that do not read as dates
    // are not stored, and neither are blank extras.
    DetailsValues stored = record.Details;
    stored.Detach();
    const QByteArray gid = record.SubjectGID.isEmpty() ? NewObjectKey().toLatin1() : record.SubjectGID;

    {
        sql::Transaction transaction(connection);
        auto insert = m_statements->Prepare(
                "INSERT INTO Subjects (SubjectGID,SubjectKey,JobID,FolderID,CreatedAt,CreatedBy) VALUES (?,?,?,?,?,?)");
        insert->BindValue(0, sql::Value::FromAnsi(gid));
        insert->BindValue(1, sql::Value::FromText(record.SubjectKey.isEmpty() ? MakeRandomCode() : record.SubjectKey));
        insert->BindValue(2, sql::Value(m_jobId));
        insert->BindValue(3, IdOrNull(folderId), !folderId.isEmpty());
        insert->BindValue(4, sql::Value::FromDateTime(stamp.CreatedAt), !stamp.CreatedAt.isNull());
        insert->BindValue(5, sql::Value::FromText(stamp.CreatedBy), !stamp.CreatedBy.isNull());
        insert->Execute();

        const DetailsValueSplit split(fields, record.Details, false);
        if (split.GetColumnCount() > 0) {
            QByteArray text = "INSERT INTO SubjectDetails (SubjectID";
            for (int i = 0; i < split.GetColumnCount(); ++i)
                text += "," + connection.QuoteIdentifier(split.GetColumnField(i).Name);
            text += ") VALUES (LAST_INSERT_ID()";
            for (int i = 0; i < split.GetColumnCount(); ++i)
                text += ",?";
            text += ")";
            auto details = connection.Prepare(text);
            for (int i = 0; i < split.GetColumnCount(); ++i) {
                const DetailField& field = split.GetColumnField(i);
                const VARIANT value = StorableValue(field.Type, split.GetColumnValue(i));
                BindDetailValue(*details, i, value);
                stored.SetAt(field.Key, value);
            }
            details->Execute();
        }
        if (split.GetExtraCount() > 0) {
            auto extra = m_statements->Prepare(kInsertExtra);
            for (int i = 0; i < split.GetExtraCount(); ++i) {
                const DetailField& field = split.GetExtraField(i);
                const VARIANT value = StorableValue(field.Type, split.GetExtraValue(i));
                if (IsBlankValue(value)) {
                    stored.SetAt(field.Key, VARIANT());
                    continue;
                }
                extra->ClearBindings();
                extra->BindValue(0, sql::Value::FromText(field.Key));
                BindTypedValue(*extra, 1, field, value);
                extra->Execute();
                stored.SetAt(field.Key, value);
            }
        }
        if (!record.Label.isEmpty()) {
            auto label =
                    m_statements->Prepare("INSERT INTO SubjectLabels (SubjectID,Label) VALUES (LAST_INSERT_ID(),?)");
            label->BindValue(0, sql::Value::FromText(record.Label));
            label->Execute();
        }
        transaction.Commit();
    }

    const QString id = connection.Execute("SELECT LAST_INSERT_ID()")->GetScalar(true).ToString();
    QString key;
    {
        auto read = m_statements->Prepare("SELECT SubjectKey FROM Subjects WHERE SubjectID=?");
        BindId(*read, 0, id);
        key = read->Execute()->GetScalar(true).ToQString();
    }

    if (!m_subjects.listStale) {
        m_subjects.list.insert(id);
        m_subjects.listCopyStale = true;
    }
    SubjectInfo cached = record;
    cached.Id = id;
    cached.SubjectGID = gid;
    cached.SubjectKey = key;
    cached.Created = stamp;
    cached.Details = stored;
    m_subjects.records[id] = cached;

    m_subjects.homeFolder.Assign(id, folderId);
    if (m_subjects.homeMembers.Has(folderId))
        m_subjects.homeMembers.Link(folderId, id);
    m_subjects.subjectFolders.MarkLoadedEmpty(id);
    if (!folderId.isEmpty()) {
        m_subjects.subjectFolders.Link(id, folderId);
        if (m_subjects.folderSubjects.Has(folderId))
            m_subjects.folderSubjects.Link(folderId, id);
    }
    m_subjects.relationshipsBySubject.MarkLoadedEmpty(id);
    m_families.subjectFamilies.MarkLoadedEmpty(id);
    m_subjects.labels.AddIfLoaded(record.Label, id);
    if (!m_subjects.idValuesStale) {
        const QString value = GetUniqueIdValue(fields, stored);
        if (!value.isEmpty())
            m_subjects.idValues.emplace(value, id);
    }

    AddItemEvent added(id);
    FireEvent(added);
    FireEvents<ItemEvent>();
    if (!folderId.isEmpty()) {
        FireEvents<FolderEvent>();
    }
    return id;
}

void CTheDocumentSQL::RemoveSubject(const QString& subjectId) {
    sql::Server& connection = m_statements->Connection();
    if (m_subjects.hasOrderItems < 0) {
        m_subjects.hasOrderItems =
                connection
                        .Execute("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA=DATABASE() "
                                 "AND TABLE_NAME='OrderItems'")
                        ->GetScalar(true)
                        .ToInt() > 0;
    }
    {
        sql::Transaction transaction(connection);
        if (m_subjects.hasOrderItems) {
            auto orderItems = m_statements->Prepare("DELETE FROM OrderItems WHERE SubjectID=?");
            BindId(*orderItems, 0, subjectId);
            orderItems->Execute();
        }
        auto remove = m_statements->Prepare("DELETE FROM Subjects WHERE SubjectID=?");
        BindId(*remove, 0, subjectId);
        remove->Execute();
        transaction.Commit();
    }

    if (m_subjects.list.erase(subjectId))
        m_subjects.listCopyStale = true;
    m_subjects.records.erase(subjectId);
    m_subjects.labels.EraseId(subjectId);
    m_subjects.sortKeys.erase(subjectId);
    for (auto it = m_subjects.idValues.begin(); it != m_subjects.idValues.end();) {
        if (it->second == subjectId)
            it = m_subjects.idValues.erase(it);
        else
            ++it;
    }
    RemoveSubjectFromRelations(subjectId);
    m_families.members.EraseSecond(subjectId);
    m_families.subjectFamilies.EraseFirst(subjectId);
    for (auto& family : m_families.memberEntries)
        family.second.erase(subjectId);
    m_storeContext.Composites().NoteCompositesSubjectRemoved(subjectId);
    m_storeContext.GroupPages().NoteGroupPagesSubjectRemoved(subjectId);

    RemoveItemEvent removed(subjectId);
    FireEvent(removed);
    FireEvents<ItemEvent, FolderEvent>();
}

void CTheDocumentSQL::RemoveSubjectFromRelations(const QString& subjectId) {
    m_subjects.homeFolder.Erase(subjectId);
    m_subjects.homeMembers.EraseSecond(subjectId);
    m_subjects.subjectFolders.EraseFirst(subjectId);
    m_subjects.folderSubjects.EraseSecond(subjectId);
    m_subjects.relationshipsBySubject.RemoveId(subjectId);
    m_subjects.relationshipsByFolder.RemovePartner(subjectId);
}

// ---------------------------------------------------------------------------
// The subject list

void CTheDocumentSQL::LoadSubjectList() {
    if (!m_subjects.listStale)
        return;
    auto select = m_statements->Prepare("SELECT SubjectID FROM Subjects WHERE JobID=?");
    select->BindValue(0, sql::Value(m_jobId));
    const QStringList ids = ReadIds(*select->Execute());
    m_subjects.list.clear();
    m_subjects.list.insert(ids.begin(), ids.end());
    m_subjects.listStale = false;
    m_subjects.listCopyStale = true;
}

IdList CTheDocumentSQL::GetSubjects() {
    LoadSubjectList();
    if (m_subjects.listCopyStale) {
        m_subjects.listCopy.clear();
        m_subjects.listCopy.reserve(static_cast<int>(m_subjects.list.size()));
        for (const QString& id : m_subjects.list)
            m_subjects.listCopy.append(id);
        m_subjects.listCopyStale = false;
    }
    return m_subjects.listCopy;
}

bool CTheDocumentSQL::IsSubject(const QString& id) {
    if (id.isEmpty())
        return false;
    LoadSubjectList();
    return m_subjects.list.count(id) != 0;
}

int CTheDocumentSQL::GetSubjectJobId(const QString& subjectId) {
    auto select = m_statements->Prepare("SELECT JobID FROM Subjects WHERE SubjectID=?");
    BindId(*select, 0, subjectId);
    return select->Execute()->GetScalar(false).ToInt();
}

// ---------------------------------------------------------------------------
// Record fields, keys and labels

void CTheDocumentSQL::NotifySubjectChanged(const QString& subjectId) {
    ChangeItemEvent changed(subjectId);
    FireEvent(changed);
    FireEvents<ItemEvent>();
}

void CTheDocumentSQL::MarkSubjectChanged(const QString& subjectId) {
    NotifySubjectChanged(subjectId);
}

bool CTheDocumentSQL::GetSubjectMark(const QString& subjectId) {
    return SubjectRecord(subjectId).Mark;
}

SubjectInfo CTheDocumentSQL::GetSubjectInfo(const QString& subjectId) {
    return SubjectRecord(subjectId);
}

QByteArray CTheDocumentSQL::GetSubjectGID(const QString& subjectId) {
    return SubjectRecord(subjectId).SubjectGID;
}

QString CTheDocumentSQL::GetSubjectKey(const QString& subjectId) {
    return SubjectRecord(subjectId).SubjectKey;
}

QString CTheDocumentSQL::GetSubjectLabel(const QString& subjectId) {
    return SubjectRecord(subjectId).Label;
}

QString CTheDocumentSQL::FindSubjectByGID(const QByteArray& gid) {
    auto select = m_statements->Prepare("SELECT SubjectID FROM Subjects WHERE JobID=? AND SubjectGID=?");
    select->BindValue(0, sql::Value(m_jobId));
    select->BindValue(1, sql::Value::FromAnsi(gid));
    return select->Execute()->GetScalar(false).ToString();
}

QString CTheDocumentSQL::FindSubjectByKey(const QString& key) {
    auto select = m_statements->Prepare("SELECT SubjectID FROM Subjects WHERE JobID=? AND SubjectKey=?");
    select->BindValue(0, sql::Value(m_jobId));
    select->BindValue(1, sql::Value::FromText(key));
    return select->Execute()->GetScalar(false).ToString();
}

QString CTheDocumentSQL::RenewSubjectKey(const QString& subjectId) {
    const QString key = MakeRandomCode();
    auto update = m_statements->Prepare("UPDATE Subjects SET SubjectKey=? WHERE SubjectID=?");
    update->BindValue(0, sql::Value::FromText(key));
    BindId(*update, 1, subjectId);
    update->Execute();
    const auto cached = m_subjects.records.find(subjectId);
    if (cached != m_subjects.records.end())
        cached->second.SubjectKey = key;
    return key;
}

void CTheDocumentSQL::SetSubjectLabel(const QString& subjectId, const QString& label) {
    WriteLabel(*m_statements, "SubjectLabels", "SubjectID", sql::Value::FromText(subjectId), label);
    SubjectRecord(subjectId).Label = label;
    m_subjects.labels.EraseId(subjectId);
    m_subjects.labels.AddIfLoaded(label, subjectId);

    ChangeItemEvent changed(subjectId);
    FireEvent(changed);
    FireEvents<ItemEvent>();
}

IdList CTheDocumentSQL::FindSubjectsByLabel(const QString& label) {
    return FindByLabel(*m_statements,
                       "SELECT Labels.SubjectID FROM Subjects LEFT JOIN SubjectLabels AS Labels USING (SubjectID) "
                       "WHERE Subjects.JobID=? AND Labels.Label=?",
                       m_jobId, m_subjects.labels, label);
}

// ---------------------------------------------------------------------------
// Detail values

DetailsValues CTheDocumentSQL::GetSubjectDetails(const QString& subjectId) {
    return SubjectRecord(subjectId).Details;
}

VARIANT CTheDocumentSQL::GetSubjectDetail(const QString& subjectId, const QString& fieldKey) {
    return SubjectRecord(subjectId).Details.Lookup(fieldKey);
}

// An extras value: a typed row, or no row for an empty value (a date that
// does not read as one included).
void CTheDocumentSQL::WriteSubjectExtra(const QString& subjectId, const DetailField& field, const VARIANT& value) {
    DetailValueStore(*m_statements, kSubjectDetailTables).WriteExtra(sql::Value::FromText(subjectId), field, value);
}

void CTheDocumentSQL::SetSubjectDetail(const QString& subjectId, const QString& fieldKey, const VARIANT& value) {
    const DetailsFields fields = GetDetailFieldSets().Items;
    if (!fields.Contains(fieldKey))
        return;
    const DetailField field = fields.Lookup(fieldKey);
    // Compared as it would be stored: a date given as text equals the date.
    const VARIANT stored = StorableValue(field.Type, value);
    SubjectInfo& record = SubjectRecord(subjectId);
    if (IsSameVariantValue(record.Details.Lookup(fieldKey), stored))
        return;

    if (field.Scope == 0) {
        sql::Server& connection = m_statements->Connection();
        std::shared_ptr<sql::PreparedStmt>& writer = m_subjects.detailWriters[fieldKey];
        if (!writer || !connection.Owns(writer.get())) {
            const QByteArray q = connection.QuoteIdentifier(field.Name);
            writer = std::shared_ptr<sql::PreparedStmt>(
                    connection.Prepare("INSERT INTO SubjectDetails SET SubjectID=?," + q +
                                       "=? ON DUPLICATE KEY UPDATE " + q + "=VALUES(" + q + ")"));
        }
        BindId(*writer, 0, subjectId);
        BindDetailValue(*writer, 1, stored);
        writer->Execute();
    } else {
        WriteSubjectExtra(subjectId, field, stored);
    }

    record.Details.SetAt(fieldKey, stored);
    ForgetValuesOfDetails(m_subjects, subjectId);

    ChangeItemEvent changed(subjectId);
    FireEvent(changed);
    FireEvents<ItemEvent>();
    if (fieldKey == GetEmailField(fields))
        ReassignSubjectQueuePages(subjectId);
}

void CTheDocumentSQL::SetSubjectDetails(const QString& subjectId, const DetailsValues& values) {
    const DetailsFields fields = GetDetailFieldSets().Items;
    const DetailsValueSplit split(fields, values, true);
    sql::Server& connection = m_statements->Connection();
    DetailsValues stored = values;
    stored.Detach();

    std::unique_ptr<sql::Transaction> transaction;
    if (split.GetExtraCount() > 0)
        transaction = std::make_unique<sql::Transaction>(connection);
    try {
        if (split.GetColumnCount() > 0) {
            QStringList keys;
            for (int i = 0; i < split.GetColumnCount(); ++i)
                keys.append(split.GetColumnField(i).Key);
            if (!m_subjects.allDetailsWriter || !connection.Owns(m_subjects.allDetailsWriter.get()) ||
                m_subjects.allDetailsKeys != keys) {
                QByteArray text = "INSERT INTO SubjectDetails SET SubjectID=?";
                QByteArray update;
                for (int i = 0; i < split.GetColumnCount(); ++i) {
                    const QByteArray q = connection.QuoteIdentifier(split.GetColumnField(i).Name);
                    text += "," + q + "=?";
                    if (i > 0)
                        update += ",";
                    update += q + "=VALUES(" + q + ")";
                }
                text += " ON DUPLICATE KEY UPDATE " + update;
                m_subjects.allDetailsWriter = std::shared_ptr<sql::PreparedStmt>(connection.Prepare(text));
                m_subjects.allDetailsKeys = keys;
            }
            sql::PreparedStmt& writer = *m_subjects.allDetailsWriter;
            BindId(writer, 0, subjectId);
            for (int i = 0; i < split.GetColumnCount(); ++i) {
                const DetailField& field = split.GetColumnField(i);
                const VARIANT value = StorableValue(field.Type, split.GetColumnValue(i));
                BindDetailValue(writer, i + 1, value);
                if (values.Contains(field.Key))
                    stored.SetAt(field.Key, value);
            }
            writer.Execute();
        }
        for (int i = 0; i < split.GetExtraCount(); ++i) {
            const DetailField& field = split.GetExtraField(i);
            SetSubjectDetail(subjectId, field.Key, split.GetExtraValue(i));
            if (values.Contains(field.Key))
                stored.SetAt(field.Key, StorableValue(field.Type, split.GetExtraValue(i)));
        }
        if (transaction)
            transaction->Commit();
    } catch (...) {
        // The extras written before the failure updated the cached record; it is
        // read again from the database on its next use.
        transaction.reset();
        m_subjects.records.erase(subjectId);
        throw;
    }

    SubjectRecord(subjectId).Details = stored;
    ForgetValuesOfDetails(m_subjects, subjectId);

    ChangeItemEvent changed(subjectId);
    FireEvent(changed);
    FireEvents<ItemEvent>();
    const QString email = GetEmailField(fields);
    if (!email.isEmpty() && values.Contains(email))
        ReassignSubjectQueuePages(subjectId);
}

// Digital-delivery pages of the subject follow its new e-mail address.
void CTheDocumentSQL::ReassignSubjectQueuePages(const QString& subjectId) {
    for (const QString& page : FindObjectQueuePages(ObjectRef(ObjectKindSubject, subjectId), QString()))
        AssignDigitalPageCustomer(page);
}

// ---------------------------------------------------------------------------
// Names and the ID-value index

QString CTheDocumentSQL::GetSubjectLastName(const QString& subjectId) {
    return GetLastNameValue(GetDetailFieldSets().Items, SubjectRecord(subjectId).Details);
}

QString CTheDocumentSQL::GetSubjectFirstName(const QString& subjectId) {
    return GetFirstNameValue(GetDetailFieldSets().Items, SubjectRecord(subjectId).Details);
}

QString CTheDocumentSQL::GetSubjectMiddleName(const QString& subjectId) {
    return GetMiddleNameValue(GetDetailFieldSets().Items, SubjectRecord(subjectId).Details);
}

QString CTheDocumentSQL::GetSubjectSortKey(const QString& subjectId) {
    const auto cached = m_subjects.sortKeys.find(subjectId);
    if (cached != m_subjects.sortKeys.end())
        return cached->second;
    QString key = GetSubjectLastName(subjectId) + '\t' + GetSubjectFirstName(subjectId) + '\t' +
                  GetSubjectMiddleName(subjectId);
    key.remove(' ');
    key.remove('.');
    key.remove('-');
    m_subjects.sortKeys.emplace(subjectId, key);
    return key;
}

IdList CTheDocumentSQL::FindSubjectsById(const QString& idValue) {
    if (m_subjects.idValuesStale) {
        m_subjects.idValues.clear();
        const DetailsFields fields = GetDetailFieldSets().Items;
        for (const QString& id : GetSubjects()) {
            const QString value = GetUniqueIdValue(fields, SubjectRecord(id).Details);
            if (!value.isEmpty())
                m_subjects.idValues.emplace(value, id);
        }
        m_subjects.idValuesStale = false;
    }
    IdList result;
    const auto range = m_subjects.idValues.equal_range(idValue);
    for (auto it = range.first; it != range.second; ++it)
        result.append(it->second);
    return result;
}

// ---------------------------------------------------------------------------
// Images matched to the subject

IdList CTheDocumentSQL::GetSubjectImages(const QString& subjectId) {
    return GetSubjectMatchedImages(subjectId);
}

bool CTheDocumentSQL::HasSubjectMatchedImage(const QString& subjectId) {
    return HasMatchedImage(*this, GetSubjectImages(subjectId));
}

SubjectImageStatus CTheDocumentSQL::GetSubjectImageStatus(const QString& subjectId) {
    return GetMatchedImageStatusAs<SubjectImageStatus>(*this, GetSubjectImages(subjectId));
}

QString CTheDocumentSQL::GetSubjectPrimaryImage(const QString& subjectId) {
    const IdList images = GetSubjectImages(subjectId);
    if (images.isEmpty())
        return QString();
    const bool fromFront = IsPrimaryImageFirst();
    const int n = images.size();
    for (int step = 0; step < n; ++step) {
        const QString& image = images[fromFront ? step : n - 1 - step];
        if (GetMatchInfo(image).Flags & ImageMatchInfo::IsPrimary)
            return image;
    }
    const QString& end = fromFront ? images.first() : images.last();
    return GetMatchInfo(end).Matched ? end : QString();
}

PoseSet CTheDocumentSQL::GetSubjectPoses(const QString& subjectId) {
    PoseSet poses;
    for (const QString& image : GetSubjectImages(subjectId)) {
        if (!GetMatchInfo(image).Matched)
            continue;
        const PoseSet imagePoses = GetImagePoses(image);
        poses.insert(imagePoses.begin(), imagePoses.end());
    }
    return poses;
}

QString CTheDocumentSQL::GetSubjectImageForPose(const QString& subjectId, const QString& pose) {
    for (const QString& image : GetSubjectImages(subjectId)) {
        if (GetMatchInfo(image).Matched && GetImagePoses(image).count(pose))
            return image;
    }
    return QString();
}
