// The subjects store: records, keys, labels, detail values, names, the
// ID-value index and the images matched to a subject. Folder links and
// relationships are in subjects/SubjectFolders.cpp, heights in
// subjects/SubjectHeights.cpp, the look-up in
// subjects/SubjectLookups.cpp.
#include "document/subjects/SubjectStore.h"
#include "document/composites/CompositeOps.h"
#include "document/composites/GroupPageOps.h"
#include "document/details/DetailOps.h"
#include "document/families/FamilyOps.h"
#include "document/folders/FolderOps.h"
#include "document/images/ImageOps.h"
#include "document/job/JobOps.h"
#include "document/orders/OrderOps.h"
#include "document/queues/QueueOps.h"
#include "document/sql/TheDocumentSQLHelpers.h"

#include "base/archive/Base64.h"
#include "base/SystemUtils.h"
#include "base/sql/EncodedText.h"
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
#include "document/orders/OrderTables.h"

#include <QDateTime>
#include <QHash>

#include <utility>
#include <vector>

using namespace storesql;
using namespace subjectsql;

namespace {

// The extras rows of every subject of the job, the subject's id first.
const char* const kJobExtrasSelect =
        "SELECT e.SubjectID,e.FieldID,e.TextValue,e.IntegerValue,e.FloatValue,e.DateValue,e.BlobValue "
        "FROM SubjectExtras AS e JOIN Subjects AS s USING (SubjectID) WHERE s.JobID=?";

// The row is tied to its subject through LAST_INSERT_ID(), so this may only run on the connection
// that has just inserted the subject, before another statement generates an id. The list of six
// parameters is the field key at 0 and the five typed columns at 1 to 5.
const QByteArray kInsertExtra =
        "INSERT INTO SubjectExtras (SubjectID,FieldID,TextValue,IntegerValue,FloatValue,DateValue,BlobValue) "
        "VALUES (LAST_INSERT_ID(),?:6)";

// Binds the five typed columns from `first` on: the value in the column of
// the field's type, NULL in the others.
void BindTypedValue(sql::PreparedStmt& statement, int first, const DetailField& field, const VARIANT& value) {
    // The other four columns are bound to NULL explicitly, so a statement used for several fields
    // carries nothing over. With first 1 and a field type whose column is 2, parameter 3 gets the
    // value and parameters 1, 2, 4 and 5 get NULL.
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
    // Only what is derived from the details is dropped here; the caller updates the cached record
    // itself. The ID-value index goes as a whole, because it is keyed by value and the subject's
    // old value is not at hand. While the stale flag is set, FindSubjectsById rebuilds the index
    // before using it.
    state.sortKeys.erase(subjectId);
    state.idValues.clear();
    state.idValuesStale = true;
}

// The record statement: the global fields' columns (their keys in keys),
// the stamp, GID, key and label of the subjects matching the condition.
QByteArray RecordSelect(sql::Server& connection, const DetailsFields& fields, const QByteArray& firstColumns,
                        const QByteArray& condition, QStringList& keys) {
    // Text in firstColumns has to end with its own comma, as "Subjects.SubjectID," does. On return
    // keys[i] names the field of the i-th column after those first columns, which is what
    // ReadRecordRow counts on.
    QByteArray text = "SELECT " + firstColumns;
    keys.clear();
    for (int i = 0; i < fields.GetCount(); ++i) {
        const DetailField& field = fields.GetAt(i);
        // Values of fields with another scope are in SubjectExtras, one row per field, and are
        // read by a separate statement.
        if (field.Scope != 0)
            continue;
        if (!keys.isEmpty())
            text += ',';
        text += "SubjectDetails." + connection.QuoteIdentifier(field.Name);
        keys.append(field.Key);
    }
    // Without a global field the detail list is empty and the text goes straight on to CreatedAt;
    // a comma here would then be a syntax error.
    if (!keys.isEmpty())
        text += ',';
    // The order of these five columns is fixed by ReadRecordRow, which reads them by position. The
    // left joins keep a subject that has no details row or no label row; its columns there come as
    // NULL.
    text += "CreatedAt,CreatedBy,Subjects.SubjectGID,Subjects.SubjectKey,SubjectLabels.Label FROM Subjects "
            "LEFT JOIN SubjectDetails USING (SubjectID) "
            "LEFT JOIN SubjectLabels ON (Subjects.SubjectID=SubjectLabels.SubjectID) WHERE " +
            condition;
    return text;
}

// The text of a column that many rows of one statement repeat (who created
// the subjects, their labels): shared with the row before when the bytes are
// the same, instead of decoded and stored once a row.
class RepeatedColumnText {
public:
    QString Read(const sql::Value& value) {
        // Only text is worth sharing; a value of another type is converted each time and leaves
        // the remembered text alone.
        if (value.GetType() != sql::Value::Text)
            return value.ToQString();
        // The flag covers the first row: an empty text could equal the still empty m_bytes and
        // would be answered with m_text before anything was read into it. For rows with the
        // creators A, A, B, A the text is decoded three times, as only the row before is
        // remembered.
        if (!m_read || !(value.GetText() == m_bytes)) {
            // A copy of its own: the value's buffer is filled again by the next row.
            const QByteArray& bytes = value.GetText().Bytes();
            m_bytes = sql::EncodedText(value.GetText().CodePage(), QByteArray(bytes.constData(), bytes.size()));
            m_text = value.ToQString();
            m_read = true;
        }
        return m_text;
    }

private:
    bool m_read = false;
    sql::EncodedText m_bytes;
    QString m_text;
};

// What the rows of one record statement share: the texts they may repeat and
// room for a row's detail values.
struct RecordRowsState {
    // Creator and label each have a reader of their own. With one for both, the two columns would
    // displace each other's text in every row and hardly anything would be shared.
    RepeatedColumnText createdBy;
    RepeatedColumnText label;
    std::vector<std::pair<int, VARIANT>> values; // the row's non-null detail columns
};

// The columns of a record row from `first` on.
void ReadRecordRow(sql::Result& row, int first, const QStringList& keys, SubjectInfo& info, RecordRowsState& state) {
    // Columns are taken by position, in the order RecordSelect writes them. With first 1 and three
    // keys, the details are columns 1 to 3, CreatedAt is 4, CreatedBy 5, the GID 6, the key 7 and
    // the label 8.
    sql::Value value;
    const int columns = keys.size();
    // The values are counted first, so that the record holds room for them
    // alone (many columns may be null).
    state.values.clear();
    for (int i = 0; i < columns; ++i) {
        // Get answers false for a NULL column, so the field gets no entry in Details at all. The
        // index is kept with the value because the positions in the vector no longer match the
        // keys once a column is skipped.
        if (row.Get(static_cast<unsigned>(first + i), &value))
            state.values.emplace_back(i, value.ToVariant());
    }
    info.Details.Reserve(static_cast<int>(state.values.size()));
    for (const auto& column : state.values)
        info.Details.SetAt(keys[column.first], column.second);
    const unsigned rest = static_cast<unsigned>(first + columns);
    // A stored subject counts as stamped even when both stamp columns are NULL. AddSubjectRecord
    // makes a new stamp only for a record whose stamp is absent, so a record read here and added
    // again keeps its own.
    info.Created.Absent = false;
    if (row.Get(rest, &value))
        info.Created.CreatedAt = value.ToDateTime();
    if (row.Get(rest + 1, &value))
        info.Created.CreatedBy = state.createdBy.Read(value);
    if (row.Get(rest + 2, &value))
        info.SubjectGID = value.ToAnsi();
    if (row.Get(rest + 3, &value))
        info.SubjectKey = value.ToQString();
    if (row.Get(rest + 4, &value))
        info.Label = state.label.Read(value);
}

// Callers use this to decide whether the extras table has to be read at all, or whether the
// columns of SubjectDetails hold everything.
bool HasFieldOutsideColumns(const DetailsFields& fields) {
    for (int i = 0; i < fields.GetCount(); ++i) {
        if (fields.GetAt(i).Scope != 0)
            return true;
    }
    return false;
}

// An extras row (FieldID at `first`, then the five typed columns): kept when
// it belongs to a field of the set that is not global.
void ReadExtrasRow(sql::Result& row, int first, const DetailsFields& fields, DetailsValues& details) {
    // A row is skipped when its FieldID is NULL, when the set no longer has the field, or when the
    // field is global now. In the last case the value in the SubjectDetails column counts, and an
    // old extras row must not overwrite it.
    sql::Value fieldId;
    if (!row.Get(static_cast<unsigned>(first), &fieldId))
        return;
    const QString key = fieldId.ToString();
    if (fields.Contains(key) && fields.Lookup(key).Scope != 0)
        details.SetAt(key, DetailValueStore::ReadTypedValue(row, first + 1));
}

} // namespace

// ---------------------------------------------------------------------------
// State

SubjectStore::SubjectStore(StoreContext& context) : SqlStore(context) {}

void SubjectStore::ResetState() {
    ResetSubjectState();
}

void SubjectStore::ResetSubjectState() {
    m_subjects.Reset();
}

void SubjectStore::ClearSubjectSortCache() {
    m_subjects.ClearSortCache();
}

// ---------------------------------------------------------------------------
// Records

SubjectInfo& SubjectStore::SubjectRecord(const QString& subjectId) {
    // A record is looked for in three steps: in the cache, then by one load of the whole job, then
    // by a statement for this subject alone. The result refers to the cached record itself, so
    // setters write through it, and it must not be used after the subject's record is erased.
    auto found = m_subjects.records.find(subjectId);
    if (found != m_subjects.records.end())
        return found->second;

    const DetailsFields fields = m_context.Details().GetDetailFieldSets().Items;
    sql::Server& connection = m_statements->Connection();

    // Lists show every subject, so the first record asked for of a listed
    // subject brings the records of all listed subjects in two statements.
    if (!m_subjects.recordsBulkLoaded && !m_subjects.listStale && m_subjects.list.count(subjectId)) {
        // Set before the statements run, so that a load that fails is not tried again for each
        // further record; while the flag stands, missing records are read one by one below. The
        // load needs a current list and does not fetch one itself.
        m_subjects.recordsBulkLoaded = true;
        QStringList keys;
        const QByteArray text = RecordSelect(connection, fields, "Subjects.SubjectID,", "Subjects.JobID=?", keys);
        // Kept prepared across job resets (a fixed cost of every listing)
        // unless a field name would read as a "?:N" list to the cache.
        const std::shared_ptr<sql::PreparedStmt> all =
                text.contains("?:") ? std::shared_ptr<sql::PreparedStmt>(connection.Prepare(text))
                                    : m_statements->Prepare(text);
        all->BindValue(0, sql::Value(JobId()));
        // When nothing was cached before, every record is new and the extras
        // find theirs among the records.
        const bool allFresh = m_subjects.records.empty();
        m_subjects.records.reserve(m_subjects.records.size() + m_subjects.list.size());
        // Filled only when some records were cached before. It then points to the records this
        // load added, so that the extras below go to those alone and leave the older records as
        // they are.
        QHash<QString, SubjectInfo*> fresh;
        {
            auto rows = all->Execute();
            sql::Value id;
            RecordRowsState rowsState;
            while (rows->Next()) {
                if (!rows->Get(0, &id))
                    continue;
                const QString subject = id.ToString();
                const auto added = m_subjects.records.try_emplace(subject);
                if (!added.second)
                    continue; // cached before, and equal to the row
                SubjectInfo& info = added.first->second;
                info.Id = subject;
                ReadRecordRow(*rows, 1, keys, info, rowsState);
                if (!allFresh)
                    fresh.insert(subject, &info);
            }
        }
        // Only fields that are not global keep extras rows: without one, the
        // job's extras are not read (a round trip of every listing).
        if (HasFieldOutsideColumns(fields)) {
            auto extras = m_statements->Prepare(kJobExtrasSelect);
            extras->BindValue(0, sql::Value(JobId()));
            auto rows = extras->Execute();
            sql::Value id;
            while (rows->Next()) {
                if (rows->Get(0, &id)) {
                    const QString subject = id.ToString();
                    SubjectInfo* info = nullptr;
                    // When the cache was empty at the start, the records themselves serve as the
                    // look-up and no second table is needed. An extras row whose subject was not
                    // loaded finds null either way and is passed over.
                    if (allFresh) {
                        const auto record = m_subjects.records.find(subject);
                        info = record == m_subjects.records.end() ? nullptr : &record->second;
                    } else {
                        info = fresh.value(subject);
                    }
                    if (info)
                        ReadExtrasRow(*rows, 1, fields, info->Details);
                }
            }
        }
        // The listed subject may have no row in the result, for instance when it was deleted in
        // the database after the list was read. The code then goes on to the single statement
        // instead of failing.
        found = m_subjects.records.find(subjectId);
        if (found != m_subjects.records.end())
            return found->second;
    }

    QStringList keys;
    const QByteArray text = RecordSelect(connection, fields, QByteArray(), "Subjects.SubjectID=?", keys);
    // The statement is kept between calls together with its shape, the list of field keys. The row
    // below is read by that shape and not by the local list, so keys and columns belong to the
    // same statement.
    sql::PreparedStmt& loader = m_context.Keep(m_subjects.loader, keys, [&] { return text; });
    SubjectInfo info;
    info.Id = subjectId;
    {
        BindId(loader, 0, subjectId);
        auto row = loader.Execute();
        RecordRowsState rowsState;
        // No row leaves the record with nothing but its Id, which is cached like the others.
        // Asking again for an id that names no subject therefore costs no further statement, and a
        // caller gets empty fields, not an error.
        if (row->Next())
            ReadRecordRow(*row, 0, m_subjects.loader.shape, info, rowsState);
    }
    {
        auto extras = m_statements->Prepare("SELECT FieldID,TextValue,IntegerValue,FloatValue,DateValue,BlobValue FROM "
                                            "SubjectExtras WHERE SubjectID=?");
        BindId(*extras, 0, subjectId);
        auto rows = extras->Execute();
        while (rows->Next())
            ReadExtrasRow(*rows, 0, fields, info.Details);
    }
    return m_subjects.records.emplace(subjectId, std::move(info)).first->second;
}

// Prepares and binds the statement but leaves running it to the caller. The keys are appended
// without clearing the list first, so it has to come in empty; keys[i] then belongs to column i +
// 1, as the id takes column 0.
std::shared_ptr<sql::PreparedStmt> SubjectStore::JobSubjectColumnsSelect(const DetailsFields& fields,
                                                                         QStringList& keys) {
    sql::Server& connection = m_statements->Connection();
    QByteArray text = "SELECT Subjects.SubjectID";
    for (int i = 0; i < fields.GetCount(); ++i) {
        const DetailField& field = fields.GetAt(i);
        if (field.Scope != 0)
            continue;
        text += ",SubjectDetails." + connection.QuoteIdentifier(field.Name);
        keys.append(field.Key);
    }
    text += " FROM Subjects LEFT JOIN SubjectDetails USING (SubjectID) WHERE Subjects.JobID=?";
    // As the records' statement: kept unless a field name reads as "?:N".
    const std::shared_ptr<sql::PreparedStmt> select =
            text.contains("?:") ? std::shared_ptr<sql::PreparedStmt>(connection.Prepare(text))
                                : m_statements->Prepare(text);
    select->BindValue(0, sql::Value(JobId()));
    return select;
}

// The detail columns of every subject of the job, one row at a time.
void SubjectStore::ReadJobSubjectColumns(const DetailsFields& fields,
                                         const std::function<void(const QString&, const DetailsValues&)>& each) {
    // Reads the database directly and neither uses nor fills the cached records, so going through
    // a large job does not load every record into memory. Extras are left out; callers have to
    // deal with fields that are not global.
    QStringList keys;
    auto rows = JobSubjectColumnsSelect(fields, keys)->Execute();
    sql::Value value;
    while (rows->Next()) {
        if (!rows->Get(0, &value))
            continue;
        const QString id = value.ToString();
        DetailsValues values;
        // A NULL column leaves its field out of the values, the same as in a cached record, so
        // both ways of reading give the same set.
        for (int i = 0; i < keys.size(); ++i)
            if (rows->Get(static_cast<unsigned>(i + 1), &value))
                values.SetAt(keys[i], value.ToVariant());
        each(id, values);
    }
}

void SubjectStore::ForEachJobSubjectTexts(const DetailsFields& fields,
                                          const std::function<void(const QString&, const DetailTexts&)>& each) {
    // Extras come from a statement of their own, and a row of columns alone would lack their
    // texts. The general version of the base class takes over as soon as one field is not global.
    if (HasFieldOutsideColumns(fields)) {
        SubjectOps::ForEachJobSubjectTexts(fields, each);
        return;
    }
    // Every field is a column, in the set's order: each text is made from its
    // column's value as MakeDetailTexts makes it from the value in a record.
    const int count = fields.GetCount();
    const QString uniqueKey = GetUniqueIdField(fields);
    // Stays -1 when the set has no unique ID field; no column matches then and each subject's
    // uniqueId is empty.
    int unique = -1;
    QVector<QString> noValue(count); // a field's text without a value
    for (int i = 0; i < count; ++i) {
        const DetailField& field = fields.GetAt(i);
        // The text for a missing value depends on the field's type only, so it is made once for
        // each field and not again for each NULL in each row.
        noValue[i] = DetailFieldText(VARIANT(), field.Type);
        if (!uniqueKey.isEmpty() && field.Key == uniqueKey)
            unique = i;
    }
    QStringList keys;
    auto rows = JobSubjectColumnsSelect(fields, keys)->Execute();
    // One object serves all rows. A callback that wants to keep texts after it returns has to copy
    // them, as the next row writes over them.
    DetailTexts texts;
    texts.fields.resize(count);
    sql::Value value;
    while (rows->Next()) {
        if (!rows->Get(0, &value))
            continue;
        const QString id = value.ToString();
        // Cleared for each row, because a NULL in the ID column skips the assignment below, and
        // the subject would otherwise be passed on with the ID of the one before it.
        texts.uniqueId.clear();
        for (int i = 0; i < count; ++i) {
            // Field i is at column i + 1 without a look-up in keys: all fields are global at this
            // point, so none was skipped when the statement was built.
            if (!rows->Get(static_cast<unsigned>(i + 1), &value)) {
                texts.fields[i] = noValue[i];
                continue;
            }
            texts.fields[i] = DetailFieldText(value, fields.GetAt(i).Type);
            if (i == unique)
                texts.uniqueId = DetailValueToText(value);
        }
        each(id, texts);
    }
}

QHash<QString, DetailsValues> SubjectStore::GetJobSubjectDetails() {
    const DetailsFields fields = m_context.Details().GetDetailFieldSets().Items;
    QHash<QString, DetailsValues> details;
    // A subject without any stored value still gets an entry, an empty one, since the join keeps
    // its row. The extras below rely on this: they add to an entry that exists and never create
    // one.
    ReadJobSubjectColumns(fields, [&](const QString& id, const DetailsValues& values) { details.insert(id, values); });
    if (HasFieldOutsideColumns(fields)) {
        auto extras = m_statements->Prepare(kJobExtrasSelect);
        extras->BindValue(0, sql::Value(JobId()));
        auto rows = extras->Execute();
        sql::Value id;
        while (rows->Next()) {
            if (!rows->Get(0, &id))
                continue;
            const auto found = details.find(id.ToString());
            if (found != details.end())
                ReadExtrasRow(*rows, 1, fields, *found);
        }
    }
    return details;
}

void SubjectStore::ForEachJobSubjectDetails(const std::function<void(const QString&, const DetailsValues&)>& each) {
    const DetailsFields fields = m_context.Details().GetDetailFieldSets().Items;
    // Values in extras rows come after every subject's columns: those subjects
    // are gathered first.
    if (HasFieldOutsideColumns(fields)) {
        // The gathered subjects come in the order of a hash, the others in the order of the
        // database rows. A callback can rely on no particular order.
        const QHash<QString, DetailsValues> details = GetJobSubjectDetails();
        for (auto subject = details.begin(); subject != details.end(); ++subject)
            each(subject.key(), subject.value());
        return;
    }
    ReadJobSubjectColumns(fields, each);
}

QString SubjectStore::AddSubject(const QString& folderId, bool mark) {
    SubjectInfo info;
    // The mark travels in the record into the cache; the insert statement has no column for it.
    info.Mark = mark;
    return AddSubjectRecord(info, folderId);
}

QString SubjectStore::AddSubjectWithId(const QString& folderId, const VARIANT& idValue, const QString& label) {
    const QString idField = GetUniqueIdField(m_context.Details().GetDetailFieldSets().Items);
    // Without a unique ID field there is nowhere to keep the value. No subject is added, and the
    // empty id tells the caller so.
    if (idField.isEmpty())
        return QString();
    DetailsValues values;
    values.SetAt(idField, idValue);
    return AddSubjectWithDetails(folderId, label, values);
}

QString SubjectStore::AddSubjectWithDetails(const QString& folderId, const QString& label,
                                            const DetailsValues& details) {
    SubjectInfo info;
    info.Label = label;
    info.Details = details;
    return AddSubjectRecord(info, folderId);
}

// The rows are written in one transaction, the caches are brought up to date after the commit, and
// the events come last. A failed insert thus leaves the caches untouched, and whoever handles an
// event already finds the new subject. A stamp, GID or key that the record brings is kept; missing
// ones are made here.
QString SubjectStore::AddSubjectRecord(const SubjectInfo& record, const QString& folderId) {
    const CreationStamp stamp = record.Created.Absent ? NewCreationStamp() : record.Created;
    const DetailsFields fields = m_context.Details().GetDetailFieldSets().Items;
    sql::Server& connection = m_statements->Connection();
    // The values as the database keeps them: dates that do not read as dates
    // are not stored, and neither are blank extras.
    DetailsValues stored = record.Details;
    // InsertNewSubjectDetails changes this copy while it reads the given values, so the two must
    // not share their data.
    stored.Detach();
    const QByteArray gid = record.SubjectGID.isEmpty() ? NewObjectKey().toLatin1() : record.SubjectGID;

    {
        sql::Transaction transaction(connection);
        auto insert = m_statements->Prepare(
                "INSERT INTO Subjects (SubjectGID,SubjectKey,JobID,FolderID,CreatedAt,CreatedBy) VALUES (?,?,?,?,?,?)");
        insert->BindValue(0, sql::Value::FromAnsi(gid));
        insert->BindValue(1, sql::Value::FromText(record.SubjectKey.isEmpty() ? MakeRandomCode() : record.SubjectKey));
        insert->BindValue(2, sql::Value(JobId()));
        // The last argument tells whether there is a value: a subject without a home folder gets
        // NULL as its FolderID and not an empty id. The two stamp columns work the same way.
        insert->BindValue(3, IdOrNull(folderId), !folderId.isEmpty());
        insert->BindValue(4, sql::Value::FromDateTime(stamp.CreatedAt), !stamp.CreatedAt.isNull());
        insert->BindValue(5, sql::Value::FromText(stamp.CreatedBy), !stamp.CreatedBy.isNull());
        insert->Execute();

        // The detail, extras and label rows all name the subject by LAST_INSERT_ID(). They must
        // follow the insert above on this connection, and a statement that generates an id must
        // not be put between them.
        InsertNewSubjectDetails(fields, record.Details, stored);
        if (!record.Label.isEmpty()) {
            auto label =
                    m_statements->Prepare("INSERT INTO SubjectLabels (SubjectID,Label) VALUES (LAST_INSERT_ID(),?)");
            label->BindValue(0, sql::Value::FromText(record.Label));
            label->Execute();
        }
        transaction.Commit();
    }

    // The value belongs to the connection and outlasts the commit. It is still the subject's id
    // because the inserts for details and label are taken to generate none of their own.
    const QString id = connection.Execute("SELECT LAST_INSERT_ID()")->GetScalar(true).ToString();
    QString key;
    {
        auto read = m_statements->Prepare("SELECT SubjectKey FROM Subjects WHERE SubjectID=?");
        BindId(*read, 0, id);
        // Read back so that the cache holds the key as the database stored it; a random key made
        // in the bind above is not kept in a variable either.
        key = read->Execute()->GetScalar(true).ToQString();
    }

    SubjectInfo cached = record;
    // The copy brings along the mark and label as given. What was made or converted during the
    // insert replaces the rest, so the cached record equals one read from the database.
    cached.Id = id;
    cached.SubjectGID = gid;
    cached.SubjectKey = key;
    cached.Created = stamp;
    cached.Details = stored;
    CacheNewSubject(cached, folderId, fields);

    AddItemEvent added(id);
    FireEvent(added);
    FireEvents<ItemEvent>();
    // Folder events are fired only for a subject with a home folder; without one, no folder has
    // gained anything.
    if (!folderId.isEmpty()) {
        FireEvents<FolderEvent>();
    }
    return id;
}

void SubjectStore::InsertNewSubjectDetails(const DetailsFields& fields, const DetailsValues& values,
                                           DetailsValues& stored) {
    sql::Server& connection = m_statements->Connection();
    const DetailsValueSplit split(fields, values, false);
    // With no value for a global field no SubjectDetails row is written. The readers join that
    // table with a left join, and the first value set later creates the row.
    if (split.GetColumnCount() > 0) {
        QByteArray text = "INSERT INTO SubjectDetails (SubjectID";
        for (int i = 0; i < split.GetColumnCount(); ++i)
            text += "," + connection.QuoteIdentifier(split.GetColumnField(i).Name);
        text += ") VALUES (LAST_INSERT_ID()";
        for (int i = 0; i < split.GetColumnCount(); ++i)
            text += ",?";
        text += ")";
        // The text changes with the fields that have values, so it is prepared for this call
        // alone. Two fields a and b give the columns SubjectID, a, b and the values
        // LAST_INSERT_ID(),?,?; the id takes no parameter, so value i is bound at i.
        auto details = connection.Prepare(text);
        for (int i = 0; i < split.GetColumnCount(); ++i) {
            const DetailField& field = split.GetColumnField(i);
            const VARIANT value = StorableValue(field.Type, split.GetColumnValue(i));
            BindDetailValue(*details, i, value);
            // The caller's copy gets the converted value: a date field given a text that is no
            // date ends up empty in the cache just as in the database.
            stored.SetAt(field.Key, value);
        }
        details->Execute();
    }
    if (split.GetExtraCount() > 0) {
        auto extra = m_statements->Prepare(kInsertExtra);
        for (int i = 0; i < split.GetExtraCount(); ++i) {
            const DetailField& field = split.GetExtraField(i);
            const VARIANT value = StorableValue(field.Type, split.GetExtraValue(i));
            // A blank extra takes no row, and the cached value is emptied to match. A text of
            // three spaces for such a field is cached as an empty value, while the same text for a
            // global field is stored and cached as it is.
            if (IsBlankValue(value)) {
                stored.SetAt(field.Key, VARIANT());
                continue;
            }
            // One statement serves all extras of the subject, so the bindings of the field before
            // are removed first.
            extra->ClearBindings();
            extra->BindValue(0, sql::Value::FromText(field.Key));
            BindTypedValue(*extra, 1, field, value);
            extra->Execute();
            stored.SetAt(field.Key, value);
        }
    }
}

// Each index is extended only where it is loaded already. Adding the subject to one that is not
// would make a partial index look complete; left alone, it picks up the new row when it is read
// from the database.
void SubjectStore::CacheNewSubject(const SubjectInfo& cached, const QString& folderId, const DetailsFields& fields) {
    const QString& id = cached.Id;
    if (!m_subjects.listStale) {
        m_subjects.list.insert(id);
        m_subjects.listCopyStale = true;
    }
    // Assigned, not emplaced, because SubjectRecord may have cached an empty record while the id
    // named no subject.
    m_subjects.records[id] = cached;
    m_subjects.sortKeys.erase(id); // anything kept while the id named no subject

    m_subjects.homeFolder.Assign(id, folderId);
    if (m_subjects.homeMembers.Has(folderId))
        m_subjects.homeMembers.Link(folderId, id);
    // A new subject is known to have no folder links yet, so its folders count as loaded and need
    // no query. The home folder is then linked, and in the other direction the subject is added
    // only to a folder whose subjects are loaded.
    m_subjects.subjectFolders.MarkLoadedEmpty(id);
    if (!folderId.isEmpty()) {
        m_subjects.subjectFolders.Link(id, folderId);
        if (m_subjects.folderSubjects.Has(folderId))
            m_subjects.folderSubjects.Link(folderId, id);
    }
    m_subjects.relationshipsBySubject.MarkLoadedEmpty(id);
    m_context.Families().NoteFamiliesSubjectAdded(id);
    m_subjects.labels.AddIfLoaded(cached.Label, id);
    // While the index is stale it is left alone, since the next search rebuilds it from all
    // records. An empty ID value is not entered, the same as in that rebuild.
    if (!m_subjects.idValuesStale) {
        const QString value = GetUniqueIdValue(fields, cached.Details);
        if (!value.isEmpty())
            m_subjects.idValues.emplace(value, id);
    }
}

// The database comes first, then this store's caches, then the other stores, and the events last.
// If the transaction fails, the caches still describe the subject that is still there; once events
// are fired, none of the stores told here should answer with it any more.
void SubjectStore::RemoveSubject(const QString& subjectId) {
    sql::Server& connection = m_statements->Connection();
    {
        sql::Transaction transaction(connection);
        // Order items are deleted in the same transaction as the subject, so either both are gone
        // or neither is.
        auto orderItems = m_statements->Prepare(ordertables::DeleteItemsOf(ordertables::ItemOwner::Subject));
        BindId(*orderItems, 0, subjectId);
        orderItems->Execute();
        auto remove = m_statements->Prepare("DELETE FROM Subjects WHERE SubjectID=?");
        BindId(*remove, 0, subjectId);
        remove->Execute();
        transaction.Commit();
    }

    // Nothing is erased when the list was never loaded or lacks the subject, and the copy handed
    // out by GetSubjects then stays valid.
    if (m_subjects.list.erase(subjectId))
        m_subjects.listCopyStale = true;
    m_subjects.records.erase(subjectId);
    m_subjects.labels.EraseId(subjectId);
    m_subjects.sortKeys.erase(subjectId);
    // The index is keyed by ID value, so the subject's entry is found by going through all of
    // them. Erasing by value would also take out other subjects with the same ID.
    for (auto it = m_subjects.idValues.begin(); it != m_subjects.idValues.end();) {
        if (it->second == subjectId)
            it = m_subjects.idValues.erase(it);
        else
            ++it;
    }
    // From here to the events, everything that refers to the subject by its id is told to let go
    // of it: folder links and relationships here, then families, composites, group pages, image
    // matches and orders.
    RemoveSubjectFromRelations(subjectId);
    m_context.Families().NoteFamiliesSubjectRemoved(subjectId);
    m_context.Composites().NoteCompositesSubjectRemoved(subjectId);
    m_context.GroupPages().NoteGroupPagesSubjectRemoved(subjectId);
    m_context.Images().Matching().ForgetMatchedObject(ObjectKindSubject, subjectId);
    m_context.Orders().NoteOrdersEntityRemoved(ObjectRef(ObjectKindSubject, subjectId));

    RemoveItemEvent removed(subjectId);
    FireEvent(removed);
    FireEvents<ItemEvent, FolderEvent>();
}

void SubjectStore::RemoveSubjectFromRelations(const QString& subjectId) {
    // Changes memory only; the database rows are the caller's matter. Links are held in both
    // directions, so the subject is the first part in one index and the second part in its
    // counterpart, and leaving out either would let a folder go on showing it.
    m_subjects.homeFolder.Erase(subjectId);
    m_subjects.homeMembers.EraseSecond(subjectId);
    m_subjects.subjectFolders.EraseFirst(subjectId);
    m_subjects.folderSubjects.EraseSecond(subjectId);
    m_subjects.relationshipsBySubject.RemoveId(subjectId);
    m_subjects.relationshipsByFolder.RemovePartner(subjectId);
}

// ---------------------------------------------------------------------------
// The subject list

void SubjectStore::LoadSubjectList() {
    // Runs its statement only when the list is stale, so callers can ask for it freely. Adding and
    // removing subjects keep a loaded list current without another query.
    if (!m_subjects.listStale)
        return;
    auto select = m_statements->Prepare("SELECT SubjectID FROM Subjects WHERE JobID=?");
    select->BindValue(0, sql::Value(JobId()));
    // The rows come in the order of an index, not of the ids.
    m_subjects.list = ToObjectIdSet(ReadIds(*select->Execute()));
    m_subjects.listStale = false;
    m_subjects.listCopyStale = true;
}

IdList SubjectStore::GetSubjects() {
    // The list has to be loaded before the copy is checked, because loading marks the copy as
    // stale. The copy exists to give callers an IdList without walking the set each time; it is
    // filled in the order of the set.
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

bool SubjectStore::IsSubject(const QString& id) {
    // An empty id is answered without loading the list.
    if (id.isEmpty())
        return false;
    LoadSubjectList();
    return m_subjects.list.count(id) != 0;
}

int SubjectStore::GetSubjectJobId(const QString& subjectId) {
    // Asks the database without a condition on the job, so a subject outside the open job is
    // answered for as well, which IsSubject does not do.
    auto select = m_statements->Prepare("SELECT JobID FROM Subjects WHERE SubjectID=?");
    BindId(*select, 0, subjectId);
    return select->Execute()->GetScalar(false).ToInt();
}

// ---------------------------------------------------------------------------
// Record fields, keys and labels

void SubjectStore::NotifySubjectChanged(const QString& subjectId) {
    ChangeItemEvent changed(subjectId);
    FireEvent(changed);
    FireEvents<ItemEvent>();
}

void SubjectStore::MarkSubjectChanged(const QString& subjectId) {
    NotifySubjectChanged(subjectId);
}

bool SubjectStore::GetSubjectMark(const QString& subjectId) {
    return SubjectRecord(subjectId).Mark;
}

SubjectInfo SubjectStore::GetSubjectInfo(const QString& subjectId) {
    return SubjectRecord(subjectId);
}

QByteArray SubjectStore::GetSubjectGID(const QString& subjectId) {
    return SubjectRecord(subjectId).SubjectGID;
}

QString SubjectStore::GetSubjectKey(const QString& subjectId) {
    return SubjectRecord(subjectId).SubjectKey;
}

QString SubjectStore::GetSubjectLabel(const QString& subjectId) {
    return SubjectRecord(subjectId).Label;
}

QString SubjectStore::FindSubjectByGID(const QByteArray& gid) {
    // Limited to the open job: a subject with the same GID in another job is not found. The search
    // goes to the database and works without a loaded record; FindSubjectByKey does the same for
    // keys.
    auto select = m_statements->Prepare("SELECT SubjectID FROM Subjects WHERE JobID=? AND SubjectGID=?");
    select->BindValue(0, sql::Value(JobId()));
    select->BindValue(1, sql::Value::FromAnsi(gid));
    return select->Execute()->GetScalar(false).ToString();
}

QString SubjectStore::FindSubjectByKey(const QString& key) {
    auto select = m_statements->Prepare("SELECT SubjectID FROM Subjects WHERE JobID=? AND SubjectKey=?");
    select->BindValue(0, sql::Value(JobId()));
    select->BindValue(1, sql::Value::FromText(key));
    return select->Execute()->GetScalar(false).ToString();
}

QString SubjectStore::RenewSubjectKey(const QString& subjectId) {
    const QString key = MakeRandomCode();
    auto update = m_statements->Prepare("UPDATE Subjects SET SubjectKey=? WHERE SubjectID=?");
    update->BindValue(0, sql::Value::FromText(key));
    BindId(*update, 1, subjectId);
    update->Execute();
    // Only a record that is cached already is changed. Loading one for this would be wasted, as a
    // later load reads the new key from the table.
    const auto cached = m_subjects.records.find(subjectId);
    if (cached != m_subjects.records.end())
        cached->second.SubjectKey = key;
    m_subjects.sortKeys.erase(subjectId); // captions show the key
    return key;
}

void SubjectStore::SetSubjectLabel(const QString& subjectId, const QString& label) {
    WriteLabel(*m_statements, "SubjectLabels", "SubjectID", sql::Value::FromText(subjectId), label);
    // The row is written first, so a record loaded only now already brings the new label, and one
    // cached before is corrected by the assignment.
    SubjectRecord(subjectId).Label = label;
    m_subjects.sortKeys.erase(subjectId);
    // The old entry has to go before the new one is added, or the subject would be found under
    // both labels. An index that is not loaded is left to read the new label from the database.
    m_subjects.labels.EraseId(subjectId);
    m_subjects.labels.AddIfLoaded(label, subjectId);

    ChangeItemEvent changed(subjectId);
    FireEvent(changed);
    FireEvents<ItemEvent>();
}

IdList SubjectStore::FindSubjectsByLabel(const QString& label) {
    return FindByLabel(*m_statements,
                       "SELECT Labels.SubjectID FROM Subjects LEFT JOIN SubjectLabels AS Labels USING (SubjectID) "
                       "WHERE Subjects.JobID=? AND Labels.Label=?",
                       JobId(), m_subjects.labels, label);
}

// ---------------------------------------------------------------------------
// Detail values

DetailsValues SubjectStore::GetSubjectDetails(const QString& subjectId) {
    return SubjectRecord(subjectId).Details;
}

VARIANT SubjectStore::GetSubjectDetail(const QString& subjectId, const QString& fieldKey) {
    return SubjectRecord(subjectId).Details.Lookup(fieldKey);
}

// An extras value: a typed row, or no row for an empty value (a date that
// does not read as one included).
void SubjectStore::WriteSubjectExtra(const QString& subjectId, const DetailField& field, const VARIANT& value) {
    DetailValueStore(*m_statements, kSubjectDetailTables).WriteExtra(sql::Value::FromText(subjectId), field, value);
}

void SubjectStore::SetSubjectDetail(const QString& subjectId, const QString& fieldKey, const VARIANT& value) {
    const DetailsFields fields = m_context.Details().GetDetailFieldSets().Items;
    // A key the field set does not know is ignored without an error: nothing is written and no
    // event is fired.
    if (!fields.Contains(fieldKey))
        return;
    const DetailField field = fields.Lookup(fieldKey);
    // Compared as it would be stored: a date given as text equals the date.
    const VARIANT stored = StorableValue(field.Type, value);
    SubjectInfo& record = SubjectRecord(subjectId);
    // Setting the value a subject already has ends here, without a write, without dropping sort
    // keys and without a change event.
    if (IsSameVariantValue(record.Details.Lookup(fieldKey), stored))
        return;

    if (field.Scope == 0) {
        sql::Server& connection = m_statements->Connection();
        // A writer is kept for each field, with the field's name as its shape because the text
        // contains the column. It touches that column alone: a subject without a details row gets
        // one, and in an existing row the other columns keep their values. VALUES(column) reuses
        // the value bound once.
        sql::PreparedStmt& writer = m_context.Keep(m_subjects.detailWriters[fieldKey], QStringList{field.Name}, [&] {
            const QByteArray q = connection.QuoteIdentifier(field.Name);
            return "INSERT INTO SubjectDetails SET SubjectID=?," + q + "=? ON DUPLICATE KEY UPDATE " + q + "=VALUES(" +
                   q + ")";
        });
        BindId(writer, 0, subjectId);
        BindDetailValue(writer, 1, stored);
        writer.Execute();
    } else {
        WriteSubjectExtra(subjectId, field, stored);
    }

    // Changed only after the write has succeeded; if it throws, the cached record still holds the
    // old value, as the database does.
    record.Details.SetAt(fieldKey, stored);
    ForgetValuesOfDetails(m_subjects, subjectId);

    ChangeItemEvent changed(subjectId);
    FireEvent(changed);
    FireEvents<ItemEvent>();
    // Comes last, when the record already holds the new address.
    if (fieldKey == GetEmailField(fields))
        ReassignSubjectQueuePages(subjectId);
}

// Replaces the subject's whole set of values, where SetSubjectDetail changes one. Global fields go
// into a single row, the others one by one.
void SubjectStore::SetSubjectDetails(const QString& subjectId, const DetailsValues& values) {
    const DetailsFields fields = m_context.Details().GetDetailFieldSets().Items;
    const DetailsValueSplit split(fields, values, true);
    sql::Server& connection = m_statements->Connection();
    // Starts as the values given; those that are written are replaced below by their converted
    // form, and the result becomes the cached record's details.
    DetailsValues stored = values;
    stored.Detach();

    std::unique_ptr<sql::Transaction> transaction;
    // Columns alone need one statement, which takes effect as a whole or not at all. As soon as
    // there are extras, several statements belong together and a transaction has to hold them.
    if (split.GetExtraCount() > 0)
        transaction = std::make_unique<sql::Transaction>(connection);
    try {
        if (split.GetColumnCount() > 0) {
            QStringList keys;
            // The shape of the kept writer has the name beside the key, because the text is made
            // from names: a renamed field, or another choice or order of fields, gives a different
            // shape and so a new statement.
            for (int i = 0; i < split.GetColumnCount(); ++i)
                keys.append(split.GetColumnField(i).Key + QLatin1Char('=') + split.GetColumnField(i).Name);
            // For two fields a and b the text sets SubjectID=?,a=?,b=? and, where the row exists,
            // updates a=VALUES(a),b=VALUES(b). Each value is bound once for both cases.
            sql::PreparedStmt& writer = m_context.Keep(m_subjects.allDetailsWriter, keys, [&] {
                QByteArray text = "INSERT INTO SubjectDetails SET SubjectID=?";
                QByteArray update;
                for (int i = 0; i < split.GetColumnCount(); ++i) {
                    const QByteArray q = connection.QuoteIdentifier(split.GetColumnField(i).Name);
                    text += "," + q + "=?";
                    if (i > 0)
                        update += ",";
                    update += q + "=VALUES(" + q + ")";
                }
                return text + " ON DUPLICATE KEY UPDATE " + update;
            });
            BindId(writer, 0, subjectId);
            for (int i = 0; i < split.GetColumnCount(); ++i) {
                const DetailField& field = split.GetColumnField(i);
                const VARIANT value = StorableValue(field.Type, split.GetColumnValue(i));
                BindDetailValue(writer, i + 1, value);
                // A field that the given values do not name may be written as well, but it is not
                // added to the details kept in the record.
                if (values.Contains(field.Key))
                    stored.SetAt(field.Key, value);
            }
            writer.Execute();
        }
        for (int i = 0; i < split.GetExtraCount(); ++i) {
            const DetailField& field = split.GetExtraField(i);
            // SetSubjectDetail compares with the cached record, so an extra that has not changed
            // costs no statement. One that has is written, updates the record at once and fires
            // its own change event.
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

    // If the record was not cached, or its load has to run now, it is read after the writes and
    // then gets the same values assigned. The details are replaced as a whole, so a field missing
    // from the given values is missing from the record too.
    SubjectRecord(subjectId).Details = stored;
    // Comes before the event, so that a list sorting again in response makes its sort key from the
    // new names.
    ForgetValuesOfDetails(m_subjects, subjectId);

    ChangeItemEvent changed(subjectId);
    FireEvent(changed);
    FireEvents<ItemEvent>();
    const QString email = GetEmailField(fields);
    // The pages are assigned again whenever the given values name the e-mail field, even if the
    // address is the same as before.
    if (!email.isEmpty() && values.Contains(email))
        ReassignSubjectQueuePages(subjectId);
}

// Digital-delivery pages of the subject follow its new e-mail address.
void SubjectStore::ReassignSubjectQueuePages(const QString& subjectId) {
    for (const QString& page :
         m_context.Queues().FindObjectQueuePages(ObjectRef(ObjectKindSubject, subjectId), ObjectRef()))
        m_context.Queues().AssignDigitalPageCustomer(page);
}

// ---------------------------------------------------------------------------
// Names and the ID-value index

QString SubjectStore::GetSubjectLastName(const QString& subjectId) {
    return GetLastNameValue(m_context.Details().GetDetailFieldSets().Items, SubjectRecord(subjectId).Details);
}

QString SubjectStore::GetSubjectFirstName(const QString& subjectId) {
    return GetFirstNameValue(m_context.Details().GetDetailFieldSets().Items, SubjectRecord(subjectId).Details);
}

QString SubjectStore::GetSubjectMiddleName(const QString& subjectId) {
    return GetMiddleNameValue(m_context.Details().GetDetailFieldSets().Items, SubjectRecord(subjectId).Details);
}

QString SubjectStore::GetSubjectSortKey(const QString& subjectId) {
    // Reading the names may load the records of the whole job, but that leaves the sort-key
    // entries alone, and an entry keeps its place until it is dropped. The reference is therefore
    // still good when the text is stored below.
    KeptSubjectSortKeys& kept = m_subjects.sortKeys.Entry(subjectId);
    if (kept.sortText)
        return *kept.sortText;
    // Last, first and middle name are joined by tabs, which stay even for an empty name, so a
    // first name cannot move into the place of a missing last name. With "Ray-Lee", "Ann" and "B."
    // the key is RayLee, tab, Ann, tab, B.
    QString key = GetSubjectLastName(subjectId) + '\t' + GetSubjectFirstName(subjectId) + '\t' +
                  GetSubjectMiddleName(subjectId);
    // Blanks, dots and hyphens are taken out so that spellings such as "Ray Lee" and "Ray-Lee"
    // sort together. The tabs are not touched.
    key.remove(' ');
    key.remove('.');
    key.remove('-');
    kept.sortText = key;
    return key;
}

SubjectSortKeyCache* SubjectStore::GetSubjectSortKeyCache() {
    // Hands out the live cache, not a copy. What a sort adds to a subject's entry is dropped by
    // the same erase calls that drop its sort text here.
    return &m_subjects.sortKeys;
}

IdList SubjectStore::FindSubjectsById(const QString& idValue) {
    // The index is built on the first search after a change. GetSubjects brings the list up to
    // date first, which lets the first SubjectRecord call load all records together instead of one
    // statement for each subject.
    if (m_subjects.idValuesStale) {
        m_subjects.idValues.clear();
        const DetailsFields fields = m_context.Details().GetDetailFieldSets().Items;
        for (const QString& id : GetSubjects()) {
            const QString value = GetUniqueIdValue(fields, SubjectRecord(id).Details);
            // Subjects without an ID value are left out, so a search for an empty text does not
            // bring up all of them.
            if (!value.isEmpty())
                m_subjects.idValues.emplace(value, id);
        }
        // Cleared only after the last subject, so a rebuild broken off by an exception starts
        // again from an empty index next time.
        m_subjects.idValuesStale = false;
    }
    IdList result;
    // An ID value need not be unique: if subjects 5 and 9 both have the value 100, both are
    // returned, and the caller decides what to do with them. A value no subject has gives an empty
    // list.
    const auto range = m_subjects.idValues.equal_range(idValue);
    for (auto it = range.first; it != range.second; ++it)
        result.append(it->second);
    return result;
}

// ---------------------------------------------------------------------------
// Images matched to the subject

IdList SubjectStore::GetSubjectImages(const QString& subjectId) {
    return m_context.Images().Matching().GetSubjectMatchedImages(subjectId);
}

bool SubjectStore::HasSubjectMatchedImage(const QString& subjectId) {
    return HasMatchedImage(m_context.Images(), GetSubjectImages(subjectId));
}

SubjectImageStatus SubjectStore::GetSubjectImageStatus(const QString& subjectId) {
    return GetMatchedImageStatusAs<SubjectImageStatus>(m_context.Images(), GetSubjectImages(subjectId));
}

QString SubjectStore::GetSubjectPrimaryImage(const QString& subjectId) {
    return GetPrimaryImageOf(m_context.Images(), GetSubjectImages(subjectId), m_context.Jobs().IsPrimaryImageFirst());
}

PoseSet SubjectStore::GetSubjectPoses(const QString& subjectId) {
    // Collects the poses of all images that count as matched. A pose found on several images is in
    // the set once: images with the poses A, B and B, C give A, B, C.
    PoseSet poses;
    for (const QString& image : GetSubjectImages(subjectId)) {
        // Being in the subject's image list is not enough; the match information has to confirm
        // the image, here as well as in GetSubjectImageForPose.
        if (!m_context.Images().Matching().GetMatchInfo(image).IsMatched())
            continue;
        const PoseSet imagePoses = m_context.Images().Edits().GetImagePoses(image);
        poses.insert(imagePoses.begin(), imagePoses.end());
    }
    return poses;
}

QString SubjectStore::GetSubjectImageForPose(const QString& subjectId, const QString& pose) {
    // The first fitting image in the order of GetSubjectImages wins, and later ones with the same
    // pose are not looked at. If none fits, the result is an empty id.
    for (const QString& image : GetSubjectImages(subjectId)) {
        if (m_context.Images().Matching().GetMatchInfo(image).IsMatched() &&
            m_context.Images().Edits().GetImagePoses(image).count(pose))
            return image;
    }
    return QString();
}
