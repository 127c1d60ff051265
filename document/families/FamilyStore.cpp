// The families store: family records, keys, global ids, labels, tags and
// detail values, adding and removing families, and their events.
#include "base/archive/Base64.h"
#include "base/SystemUtils.h"
#include "base/sql/Server.h"
#include "base/sql/Transaction.h"
#include "document/details/DetailValueStore.h"
#include "document/details/DetailsValueSplit.h"
#include "document/families/FamilyEvents.h"
#include "document/folders/FolderEvents.h"
#include "document/ObjectRef.h"
#include "document/sql/StatementCache.h"
#include "document/sql/StoreSql.h"
#include "document/families/FamilyStore.h"
#include "document/details/DetailOps.h"
#include "document/images/ImageOps.h"
#include "document/job/JobOps.h"
#include "document/orders/OrderOps.h"
#include "document/queues/QueueOps.h"
#include "document/sql/TheDocumentSQLHelpers.h"
#include "document/orders/OrderTables.h"

#include <QDateTime>

using namespace storesql;

namespace {

// A record's global id: the one it has, else one derived from its id (an id
// of 22 characters is a key already; any other is keyed by its MD5 digest).
void EnsureFamilyGID(FamilyInfo& info) {
    // A global id that is already set is kept. Without an id there is nothing to derive from, so
    // the field stays empty, and AddFamily then has to make a new one.
    if (!info.FamilyGID.isEmpty() || info.Id.isEmpty())
        return;
    info.FamilyGID = KeyFromText(info.Id).toLatin1();
}

// Scope 0 marks the fields FamilyRecord selects as named columns of FamilyDetails. Fields with
// another scope are left out of that SELECT, and their values can only come from FamilyExtras.
bool IsColumnField(const DetailField& field) {
    return field.Scope == 0;
}

} // namespace

// ---- Records ---------------------------------------------------------------

FamilyInfo& FamilyStore::FamilyRecord(const QString& familyId) {
    // The reference returned points into the cache, so writing through it changes what later
    // getters return. It must not be held across anything that erases the record: ForgetFamily, a
    // reset, or the failure path of SetFamilyDetails.
    auto found = m_families.records.find(familyId);
    if (found != m_families.records.end())
        return found->second;

    const DetailsFields fields = m_context.Details().GetDetailFieldSets().Families;
    std::vector<int> columns;
    QStringList columnKeys;
    // Two lists grow side by side: the field indexes that drive the SELECT and the row reading,
    // and the shape that tells whether the kept statement still fits. A field with key "k1" and
    // name "City" adds "k1=City"; renaming it to "Town" gives "k1=Town", so the shape no longer
    // matches.
    for (int i = 0; i < fields.GetCount(); ++i) {
        if (IsColumnField(fields.GetAt(i))) {
            columns.push_back(i);
            columnKeys.append(fields.GetAt(i).Key + QLatin1Char('=') + fields.GetAt(i).Name);
        }
    }
    sql::Server& server = m_statements->Connection();
    // Field definitions may change while the job is open, and a reconnect
    // ends the statement: it must select the columns that are read below.
    sql::PreparedStmt& load = m_context.Keep(m_families.loadStatement, columnKeys, [&] {
        // Each detail column brings its own trailing comma and the six fixed columns follow, so
        // the text is valid even when no field is a column. The order here is the order in which
        // the row is read below.
        QByteArray text = "SELECT ";
        for (int i : columns)
            text += "FamilyDetails." + server.QuoteIdentifier(fields.GetAt(i).Name) + ",";
        return text + "CreatedAt,CreatedBy,Families.FamilyGID,Families.FamilyKey,Families.Name,FamilyLabels.Label "
                      "FROM Families LEFT JOIN FamilyDetails USING (FamilyID) "
                      "LEFT JOIN FamilyLabels ON (Families.FamilyID=FamilyLabels.FamilyID) "
                      "WHERE Families.FamilyID=?";
    });

    FamilyInfo info;
    info.Id = familyId;
    load.BindValue(0, IdOrNull(familyId), !familyId.isEmpty());
    {
        auto row = load.Execute();
        // Both joins are left joins, so a family without a details or label row still yields its
        // record. When there is no family row at all, the record keeps its id and default values,
        // and it is cached all the same.
        if (row->Next()) {
            // Counts through the detail columns and then stays at the first fixed one. With two
            // column fields it ends at 2, so CreatedAt is read at 2 and the label at 7. It must
            // advance even when Get returns false, or the following values would land in the wrong
            // fields.
            int column = 0;
            sql::Value value;
            for (int i : columns) {
                if (row->Get(column++, &value))
                    info.Details.SetAt(fields.GetAt(i).Key, DetailValueStore::ToDetailVariant(value));
            }
            info.Created.Absent = false;
            if (row->Get(column, &value))
                info.Created.CreatedAt = value.ToDateTime();
            if (row->Get(column + 1, &value))
                info.Created.CreatedBy = value.ToString();
            if (row->Get(column + 2, &value))
                info.FamilyGID = value.ToAnsi();
            if (row->Get(column + 3, &value))
                info.FamilyKey = value.ToString();
            if (row->Get(column + 4, &value))
                info.Name = value.ToString();
            if (row->Get(column + 5, &value))
                info.Label = value.ToString();
        }
    }

    // Extras are stored one row per field, with the field key first and the typed value from
    // position 1 on. They are merged into the same Details as the columns, so callers can't tell
    // the two kinds apart.
    auto extras = m_statements->Prepare(QByteArray("SELECT ") + DetailValueStore::ExtrasColumns() +
                                        " FROM FamilyExtras WHERE FamilyID=?");
    BindAll(*extras, {IdOrNull(familyId)});
    {
        auto row = extras->Execute();
        sql::Value key;
        while (row->Next()) {
            if (!row->Get(0, &key))
                continue;
            const QString fieldKey = key.ToString();
            // A row counts only if the current field set has its key as an extras field; other
            // rows stay in the table but don't reach the record.
            if (!DetailValueStore::IsExtrasField(fields, fieldKey))
                continue;
            const VARIANT value = DetailValueStore::ReadTypedValue(*row, 1);
            if (value.vt != VT_EMPTY)
                info.Details.SetAt(fieldKey, value);
        }
    }
    return m_families.records.emplace(familyId, info).first->second;
}

IdList FamilyStore::GetFamilies() {
    // The list is read once per job state. After that AddFamily appends to it and ForgetFamily
    // takes ids out, so any new way of adding or deleting family rows must do the same or set
    // familiesStale.
    if (m_families.familiesStale) {
        auto statement = m_statements->Prepare("SELECT FamilyID FROM Families WHERE JobID=?");
        BindAll(*statement, {sql::Value(JobId())});
        const QStringList ids = ReadIds(*statement->Execute());
        m_families.families.Clear();
        for (const QString& id : ids)
            m_families.families.Append(id);
        m_families.familiesStale = false;
    }
    return m_families.families.Sorted();
}

// Asks the job's id list and not the record cache, because FamilyRecord also caches an entry for
// an id that has no row.
bool FamilyStore::IsFamily(const QString& familyId) {
    return GetFamilies().contains(familyId);
}

// Returned by value, so a caller can't alter the cached record. Its FamilyGID may be empty,
// because only GetFamilyGID fills in a derived one.
FamilyInfo FamilyStore::GetFamilyInfo(const QString& familyId) {
    return FamilyRecord(familyId);
}

QString FamilyStore::GetFamilyKey(const QString& familyId) {
    return FamilyRecord(familyId).FamilyKey;
}

QString FamilyStore::QueryFamilyKey(const QString& familyId) {
    return GetFamilyKey(familyId);
}

QString FamilyStore::GetFamilyLabel(const QString& familyId) {
    return FamilyRecord(familyId).Label;
}

QString FamilyStore::GetFamilyName(const QString& familyId) {
    return FamilyRecord(familyId).Name;
}

DetailsValues FamilyStore::GetFamilyDetails(const QString& familyId) {
    return FamilyRecord(familyId).Details;
}

VARIANT FamilyStore::GetFamilyDetail(const QString& familyId, const QString& fieldKey) {
    return FamilyRecord(familyId).Details.Lookup(fieldKey);
}

// A derived global id is kept in the cached record and not written to the row. Deriving it again
// after a reset gives the same value, since it depends on the id alone.
QByteArray FamilyStore::GetFamilyGID(const QString& familyId) {
    FamilyInfo& record = FamilyRecord(familyId);
    EnsureFamilyGID(record);
    return record.FamilyGID;
}

// Goes to the database on each call and looks only within the open job.
QString FamilyStore::FindFamilyByKey(const QString& key) {
    auto statement = m_statements->Prepare("SELECT FamilyID FROM Families WHERE JobID=? AND FamilyKey=?");
    BindAll(*statement, {sql::Value(JobId()), Text(key)});
    return ReadFirstText(*statement->Execute());
}

QString FamilyStore::QueryFamilyByKey(const QString& key) {
    return FindFamilyByKey(key);
}

// Compares with the stored column, so a global id that GetFamilyGID merely derived is not matched
// by this query.
QString FamilyStore::FindFamilyByGID(const QByteArray& gid) {
    auto statement = m_statements->Prepare("SELECT FamilyID FROM Families WHERE JobID=? AND FamilyGID=?");
    BindAll(*statement, {sql::Value(JobId()), sql::Value::FromAnsiOrNull(gid)});
    return ReadFirstText(*statement->Execute());
}

// Has no JobID condition, unlike the searches by key and global id, so it also finds the family of
// another job.
int FamilyStore::GetFamilyJobId(const QString& familyId) {
    auto statement = m_statements->Prepare("SELECT JobID FROM Families WHERE FamilyID=?");
    BindAll(*statement, {IdOrNull(familyId)});
    auto row = statement->Execute();
    sql::Value value;
    return row->Next() && row->Get(0, &value) ? value.ToInt() : 0;
}

QString FamilyStore::NewFamilyKey(const QString& familyId) {
    const QString key = MakeRandomCode();
    auto statement = m_statements->Prepare("UPDATE Families SET FamilyKey=? WHERE FamilyID=?");
    BindAll(*statement, {Text(key), IdOrNull(familyId)});
    statement->Execute();
    // Only a record that is already cached needs the new key; one loaded later reads it from the
    // updated row. No event is fired here.
    auto found = m_families.records.find(familyId);
    if (found != m_families.records.end())
        found->second.FamilyKey = key;
    return key;
}

// ---- Name, label and tags --------------------------------------------------

void FamilyStore::RenameFamily(const QString& familyId, const QString& name) {
    auto statement = m_statements->Prepare("UPDATE Families SET Name=? WHERE FamilyID=?");
    BindAll(*statement, {Text(name), IdOrNull(familyId)});
    statement->Execute();
    // The row is written first. If the record is not cached yet, this call loads it with the new
    // name already in place; if it is, the assignment brings it up to date. Events come last, so
    // listeners that ask for the name get the new one.
    FamilyRecord(familyId).Name = name;
    RenameFamilyEvent renamed(familyId);
    FireEvent(renamed);
    FireEvents<FamilyEvent>();
}

// Writes nothing and leaves the caches alone; it only tells listeners to look at the family again.
void FamilyStore::NotifyFamilyChanged(const QString& familyId) {
    ChangeFamilyEvent changed(familyId);
    FireEvent(changed);
    FireEvents<FamilyEvent>();
}

void FamilyStore::SetFamilyLabel(const QString& familyId, const QString& label) {
    WriteLabel(*m_statements, "FamilyLabels", "FamilyID", IdOrNull(familyId), label);
    FamilyRecord(familyId).Label = label;
    // The old entry goes before the new one is added, otherwise the family would be found under
    // both labels.
    m_families.labels.EraseId(familyId);
    m_families.labels.AddIfLoaded(label, familyId);
    ChangeFamilyEvent changed(familyId);
    FireEvent(changed);
    FireEvents<FamilyEvent>();
}

IdList FamilyStore::FindFamiliesByLabel(const QString& label) {
    // The condition on Labels.Label drops families that have no label row, so the left join acts
    // as an inner join here.
    return FindByLabel(*m_statements,
                       "SELECT Labels.FamilyID FROM Families LEFT JOIN FamilyLabels AS Labels USING (FamilyID) "
                       "WHERE Families.JobID=? AND Labels.Label=?",
                       JobId(), m_families.labels, label);
}

IdList FamilyStore::FindFamiliesByLabelInFolder(const QString& folderId, const QString& label) {
    const IdList all = FindFamiliesByLabel(label);
    IdList inFolder;
    for (const QString& id : all) {
        if (GetFamilyHomeFolder(id) == folderId)
            inFolder.append(id);
    }
    // The folder is a preference, not a strict filter. If A and B carry the label and only B has
    // this home folder, the result is B alone; if neither has it, both are returned. An empty
    // result therefore means that no family has the label.
    return inFolder.isEmpty() ? all : inFolder;
}

TagSet FamilyStore::GetFamilyTags(const QString& familyId) {
    return ReadCachedTextSet(*m_statements, kFamilyTagsTable, m_families.tags, familyId);
}

void FamilyStore::SetFamilyTags(const QString& familyId, const TagSet& tags) {
    // An empty id writes nothing and fires no event.
    if (familyId.isEmpty())
        return;
    // Every tag is a bound parameter, whatever quotes or backslashes it holds.
    WriteCachedTextSet(*m_statements, kFamilyTagsTable, m_families.tags, familyId, tags);
    FamilyTagsEvent changed(familyId);
    FireEvent(changed);
    FireEvents<FamilyEvent>();
}

// ---- Detail values ---------------------------------------------------------

void FamilyStore::ReassignFamilyQueuePages(const QString& familyId) {
    // Used after the email detail was written: the pages the queues hold for this family get their
    // customer assigned anew. The cached record must already have the new address by then.
    const ObjectRef family(ObjectKindFamily, familyId);
    for (const QString& page : m_context.Queues().FindObjectQueuePages(family, ObjectRef()))
        m_context.Queues().AssignDigitalPageCustomer(page);
}

void FamilyStore::SetFamilyDetail(const QString& familyId, const QString& fieldKey, const VARIANT& value) {
    // An unchanged value costs no write and no event. SetFamilyDetails relies on this too, as it
    // passes its extras through here one by one.
    if (IsSameVariantValue(FamilyRecord(familyId).Details.Lookup(fieldKey), value))
        return;
    const DetailsFields fields = m_context.Details().GetDetailFieldSets().Families;
    // A key that the family field set does not define is ignored without an error.
    if (!fields.Contains(fieldKey))
        return;
    // An unparsable date is stored, and cached, as no value.
    DetailValueStore store(*m_statements, kFamilyDetailTables);
    const VARIANT cached = store.WriteValue(IdOrNull(familyId), fields.Lookup(fieldKey), value);

    FamilyRecord(familyId).Details.SetAt(fieldKey, cached);
    // The unique id is computed from the details, so a change to any field may alter it. The index
    // is only marked here and rebuilt by the next FindFamiliesByUniqueId.
    m_families.uniqueIdsStale = true;
    ChangeFamilyEvent changed(familyId);
    FireEvent(changed);
    if (fieldKey == GetEmailField(fields))
        ReassignFamilyQueuePages(familyId);
}

void FamilyStore::SetFamilyDetails(const QString& familyId, const DetailsValues& values) {
    const DetailsFields fields = m_context.Details().GetDetailFieldSets().Families;
    const DetailsValueSplit split(fields, values, true);
    // Becomes the whole of the record's details at the end, so a field missing from the given
    // values disappears from the cache. Until then it is corrected wherever the stored value
    // differs from the given one.
    DetailsValues cached = values;
    try {
        // With extras there are several writes that must succeed or fail together. Being declared
        // inside the try block, the transaction is destroyed before the handler runs, so the
        // cached record is dropped only after the transaction has ended.
        std::unique_ptr<sql::Transaction> transaction;
        if (split.GetExtraCount() > 0)
            transaction = std::make_unique<sql::Transaction>(m_statements->Connection());
        DetailValueStore(*m_statements, kFamilyDetailTables).WriteColumns(IdOrNull(familyId), split);
        for (int i = 0; i < split.GetColumnCount(); ++i) {
            const DetailField& field = split.GetColumnField(i);
            const VARIANT& value = split.GetColumnValue(i);
            // Finds column values that were given but can't be stored, such as a date text that
            // does not parse. The empty VARIANT keeps the cache equal to the row.
            if (value.vt != VT_EMPTY && DetailValueStore::StorableValue(field, value).vt == VT_EMPTY)
                cached.SetAt(field.Key, VARIANT());
        }
        for (int i = 0; i < split.GetExtraCount(); ++i) {
            const QString& key = split.GetExtraField(i).Key;
            // Skips unchanged extras, and fires a ChangeFamilyEvent of its own for each one it
            // writes, ahead of the event at the end.
            SetFamilyDetail(familyId, key, split.GetExtraValue(i));
            // Takes the value as SetFamilyDetail cached it, which may be empty where the given one
            // was not. The split can hold extras that the caller did not pass; those are not added
            // to the details.
            if (values.Contains(key))
                cached.SetAt(key, FamilyRecord(familyId).Details.Lookup(key));
        }
        if (transaction)
            transaction->Commit();
    } catch (...) {
        // The extras written before the failure updated the cached record; it
        // is read again from the database on its next use.
        m_families.records.erase(familyId);
        throw;
    }

    FamilyRecord(familyId).Details = cached;
    ChangeFamilyEvent changed(familyId);
    FireEvent(changed);
    const QString email = GetEmailField(fields);
    // The presence of the email field is enough here; it is not compared with the old address, so
    // the pages are assigned anew even when it stays the same.
    if (!email.isEmpty() && values.Contains(email))
        ReassignFamilyQueuePages(familyId);
    m_families.uniqueIdsStale = true;
}

IdList FamilyStore::FindFamiliesByUniqueId(const QString& uniqueId) {
    // Rebuilding reads the details of each family of the job, so the first search after a change
    // can be slow. Stored values and the searched one are both upper-cased: "ab-12" is kept as
    // "AB-12" and is found by "Ab-12".
    if (m_families.uniqueIdsStale) {
        m_families.uniqueIds.clear();
        const DetailsFields fields = m_context.Details().GetDetailFieldSets().Families;
        for (const QString& id : GetFamilies()) {
            const QString value = GetUniqueIdValue(fields, GetFamilyDetails(id));
            // Families without a unique id stay out of the index, so searching for an empty text
            // returns nothing. Several families may share one value, hence the multimap.
            if (!value.isEmpty())
                m_families.uniqueIds.emplace(value.toUpper(), id);
        }
        m_families.uniqueIdsStale = false;
    }
    IdList ids;
    auto range = m_families.uniqueIds.equal_range(uniqueId.toUpper());
    for (auto it = range.first; it != range.second; ++it)
        ids.append(it->second);
    return ids;
}

// ---- Adding and removing ---------------------------------------------------

QString FamilyStore::AddFamily(const QString& setId, const QString& homeFolderId, const QString& name,
                               const DetailsValues& details) {
    // Key, global id and label stay empty, so the other overload makes up the first two and stores
    // no label.
    FamilyInfo info;
    info.Name = name;
    info.Details = details;
    return AddFamily(info, setId, homeFolderId);
}

QString FamilyStore::AddFamily(const FamilyInfo& input, const QString& setId, const QString& homeFolderId) {
    // Whole seconds, as the column keeps them, so the cache equals the row.
    const CreationStamp stamp = input.Created.Absent ? NewCreationStamp() : input.Created;
    FamilyInfo record = input;
    // The global id comes from one of three sources, in this order: the one given, one derived
    // from the id in the input, or a new one. The input id serves only this purpose, as the
    // database assigns the family's own id.
    EnsureFamilyGID(record);
    if (record.FamilyGID.isEmpty())
        record.FamilyGID = NewObjectKey().toLatin1();
    const QString key = record.FamilyKey.isEmpty() ? MakeRandomCode() : record.FamilyKey;

    const DetailsFields fields = m_context.Details().GetDetailFieldSets().Families;
    sql::Server& server = m_statements->Connection();
    DetailsValues stored;
    {
        // The block ends the transaction before any cache is touched. If an insert throws, the
        // caches still describe the database as it was and no event has been fired.
        sql::Transaction transaction(server);
        auto insert = server.Prepare(
                "INSERT INTO Families (JobID,FamilyGID,FamilyKey,FamilySetID,FolderID,Name,CreatedAt,CreatedBy) "
                "VALUES (?,?,?,?,?,?,?,?)");
        BindAll(*insert, {sql::Value(JobId()), sql::Value::FromAnsiOrNull(record.FamilyGID), Text(key), IdOrNull(setId),
                          IdOrNull(homeFolderId), Text(record.Name),
                          stamp.CreatedAt.isNull() ? sql::Value() : sql::Value::FromDateTime(stamp.CreatedAt),
                          stamp.CreatedBy.isNull() ? sql::Value() : Text(stamp.CreatedBy)});
        insert->Execute();

        // The new id, as LAST_INSERT_ID() names it until the commit.
        const sql::Value newId(static_cast<unsigned>(server.LastInsertId()));
        // The record's non-empty values of defined fields; a date that does not
        // parse is stored and kept as no value.
        DetailsValues given;
        for (const QString& fieldKey : record.Details.Keys()) {
            const VARIANT& value = record.Details.Lookup(fieldKey);
            if (fields.Contains(fieldKey) &&
                DetailValueStore::StorableValue(fields.Lookup(fieldKey), value).vt != VT_EMPTY)
                given.SetAt(fieldKey, value);
        }
        // Write returns the values as stored, and these go into the cached record in place of the
        // given ones.
        stored = DetailValueStore(*m_statements, kFamilyDetailTables)
                         .Write(newId, DetailsValueSplit(fields, given, false));
        if (!record.Label.isEmpty()) {
            auto label = m_statements->Prepare("INSERT INTO FamilyLabels (FamilyID,Label) VALUES (LAST_INSERT_ID(),?)");
            BindAll(*label, {Text(record.Label)});
            label->Execute();
        }
        transaction.Commit();
    }

    // LAST_INSERT_ID() belongs to the connection and outlives the commit. It names the family only
    // as long as no other insert on this connection generates an id, so such an insert must not be
    // added between the family row and these two queries.
    const QString id = ReadFirstText(*server.Execute("SELECT LAST_INSERT_ID()"));
    // Read back from the row, so the cache holds the key as the column kept it.
    const QString storedKey =
            ReadFirstText(*server.Execute("SELECT FamilyKey FROM Families WHERE FamilyID=LAST_INSERT_ID()"));

    // A stale list is left alone, because the next GetFamilies reads it whole, the new row
    // included.
    if (!m_families.familiesStale)
        m_families.families.Append(id);
    record.Id = id;
    record.FamilyKey = storedKey;
    record.Created = stamp;
    record.Details = stored;
    m_families.records[id] = record;
    m_families.setOfFamily.Assign(id, setId);
    // The family is linked only where the set's list is already loaded. Linking it into an
    // unloaded list would make a list of one family pass for the complete one. The home folder
    // below follows the same rule.
    if (m_families.familiesOfSet.Has(setId))
        m_families.familiesOfSet.Link(setId, id);
    m_families.homeFolder.Assign(id, homeFolderId);
    if (m_families.familiesOfFolder.Has(homeFolderId))
        m_families.familiesOfFolder.Link(homeFolderId, id);
    // A new family has no members and no folder links except its home folder, so both relations
    // are marked as loaded without asking the database.
    m_families.folderLinks.MarkLoadedEmpty(id);
    if (!homeFolderId.isEmpty())
        m_families.folderLinks.Link(id, homeFolderId);
    m_families.members.MarkLoadedEmpty(id);
    // Called for its side effect: operator[] creates the empty entry for the new family.
    m_families.memberEntries[id];
    m_families.labels.AddIfLoaded(record.Label, id);
    m_families.uniqueIdsStale = true;

    AddFamilyEvent added(id);
    FireEvent(added);
    FireEvents<FamilyEvent>();
    // Listeners for folders are told as well, since the home folder has gained a family.
    if (!homeFolderId.isEmpty()) {
        FireEvents<FolderEvent>();
    }
    return id;
}

void FamilyStore::ForgetFamily(const QString& familyId) {
    // The list is rebuilt without the id. If it was never loaded it is empty here and stays stale,
    // so the next GetFamilies still reads it from the database.
    const QStringList remaining = m_families.families.Sorted();
    m_families.families.Clear();
    for (const QString& id : remaining) {
        if (id != familyId)
            m_families.families.Append(id);
    }
    m_families.records.erase(familyId);
    m_families.labels.EraseId(familyId);
    m_families.tags.erase(familyId);
    // The index is keyed by unique id, so the family has to be searched for by value. Erasing
    // invalidates the iterator, which is why the loop goes on from the one erase returns.
    for (auto it = m_families.uniqueIds.begin(); it != m_families.uniqueIds.end();)
        it = it->second == familyId ? m_families.uniqueIds.erase(it) : std::next(it);

    // The call depends on which side the family is on: EraseFirst where it is the key, as in
    // family to subjects, and EraseSecond where it is listed under another key, as in subject to
    // families. A new relation in FamilyStoreState needs its line here.
    m_families.setOfFamily.Erase(familyId);
    m_families.familiesOfSet.EraseSecond(familyId);
    m_families.members.EraseFirst(familyId);
    m_families.memberEntries.erase(familyId);
    m_families.subjectFamilies.EraseSecond(familyId);
    m_families.homeFolder.Erase(familyId);
    m_families.familiesOfFolder.EraseSecond(familyId);
    m_families.folderLinks.EraseFirst(familyId);
    m_context.Images().Matching().ForgetMatchedObject(ObjectKindFamily, familyId);
}

void FamilyStore::RemoveFamily(const QString& familyId) {
    sql::Server& server = m_statements->Connection();
    {
        sql::Transaction transaction(server);
        // Order items are not among what the family row's cascades remove, so they get a statement
        // of their own, in the same transaction as the row.
        auto orderItems = m_statements->Prepare(ordertables::DeleteItemsOf(ordertables::ItemOwner::Family));
        BindAll(*orderItems, {IdOrNull(familyId)});
        orderItems->Execute();
        // The family's members, folder links, label, tags, details and extras
        // go with it (cascades).
        auto family = m_statements->Prepare("DELETE FROM Families WHERE FamilyID=?");
        BindAll(*family, {IdOrNull(familyId)});
        family->Execute();
        transaction.Commit();
    }
    // Runs after the commit, so a failed delete leaves the caches intact, and before the events,
    // so listeners no longer find the family in them.
    ForgetFamily(familyId);
    m_context.Orders().NoteOrdersEntityRemoved(ObjectRef(ObjectKindFamily, familyId));
    RemoveFamilyEvent removed(familyId);
    FireEvent(removed);
    FireEvents<FamilyEvent>();
}

FamilyStore::FamilyStore(StoreContext& context) : SqlStore(context) {}

void FamilyStore::ResetState() {
    ResetFamilyState();
}

void FamilyStore::ResetFamilyState() {
    // Replaces the whole state with a new one, which also sets the stale flags again and lets go
    // of the kept load statement.
    m_families.Reset();
}
