// The families store: family records, keys, global ids, labels, tags and
// detail values, adding and removing families, and their events.
#include "base/Base64.h"
#include "base/SystemUtils.h"
#include "base/sql/Server.h"
#include "base/sql/Transaction.h"
#include "document/FamilyEvents.h"
#include "document/FamilySql.h"
#include "document/FolderEvents.h"
#include "document/ObjectRef.h"
#include "document/StatementCache.h"
#include "document/TheDocumentSQL.h"

#include <QDateTime>

using namespace familysql;

namespace {

// A record's global id: the one it has, else one derived from its id (an id
// of 22 characters is a key already; any other is keyed by its MD5 digest).
void EnsureFamilyGID(FamilyInfo& info)
{
  // An id already present wins, and a record with neither stays empty. AddFamily relies on that:
  // it makes a new object key when this leaves FamilyGID empty.
  if (!info.FamilyGID.isEmpty() || info.Id.isEmpty())
    return;
  info.FamilyGID = KeyFromText(info.Id).toLatin1();
}

// Scope 0 means the value lives in a FamilyDetails column named after the field. A field of
// another scope is stored as a row in FamilyExtras, found by its key.
bool IsColumnField(const DetailField& field) { return field.Scope == 0; }

// MariaDB's "table doesn't exist".
constexpr int kNoSuchTable = 1146;

}  // namespace

// ---- Records ---------------------------------------------------------------

FamilyInfo& CTheDocumentSQL::FamilyRecord(const QString& familyId)
{
  // The cache is asked first, so the queries below run once per family until ForgetFamily drops
  // the record. Callers get a reference into the cache, and writing through it changes what later
  // getters return.
  auto found = m_families.records.find(familyId);
  if (found != m_families.records.end())
    return found->second;

  const DetailsFields fields = GetDetailFieldSets().Families;
  // The positions of the column fields fix the order of the SELECT list. The loop that reads the
  // row walks the same vector, so both must keep this order.
  std::vector<int> columns;
  for (int i = 0; i < fields.GetCount(); ++i) {
    if (IsColumnField(fields.GetAt(i)))
      columns.push_back(i);
  }
  sql::Server& server = m_statements->Connection();
  if (!m_families.loadStatement) {
    QByteArray text = "SELECT ";
    for (int i : columns)
      text += "FamilyDetails." + server.QuoteIdentifier(fields.GetAt(i).Name) + ",";
    // The LEFT JOINs keep a family that has no details row or no label. The fixed columns come
    // after the field columns, in the order the reads below expect.
    text += "CreatedAt,CreatedBy,Families.FamilyGID,Families.FamilyKey,Families.Name,FamilyLabels.Label "
            "FROM Families LEFT JOIN FamilyDetails USING (FamilyID) "
            "LEFT JOIN FamilyLabels ON (Families.FamilyID=FamilyLabels.FamilyID) "
            "WHERE Families.FamilyID=?";
    m_families.loadStatement = server.Prepare(text);
  }

  FamilyInfo info;
  info.Id = familyId;
  m_families.loadStatement->BindValue(0, IdOrNull(familyId), !familyId.isEmpty());
  {
    auto row = m_families.loadStatement->Execute();
    if (row->Next()) {
      int column = 0;
      for (int i : columns) {
        // A column without a value leaves its key out of Details instead of storing an empty
        // entry.
        const VARIANT value = ReadColumnValue(*row, column++);
        if (value.vt != VT_EMPTY)
          info.Details.SetAt(fields.GetAt(i).Key, value);
      }
      sql::Value value;
      // After the loop, column equals the number of field columns. With 3 column fields, CreatedAt
      // is read at index 3, FamilyGID at 5 and Label at 8. A column added to the SELECT must shift
      // these offsets too.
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

  // Extras hold one row per field, so they need a query of their own; joining them would repeat
  // the family row for each extra.
  auto extras = m_statements->Prepare(
      "SELECT FieldID,TextValue,IntegerValue,FloatValue,DateValue,BlobValue FROM FamilyExtras WHERE FamilyID=?");
  BindAll(*extras, {IdOrNull(familyId)});
  {
    auto row = extras->Execute();
    sql::Value key;
    while (row->Next()) {
      if (!row->Get(0, &key))
        continue;
      const QString fieldKey = key.ToString();
      // Rows for a field that is not in the current set, or that is now kept in a column, are
      // ignored, so a leftover extra cannot replace the column's value.
      if (!fields.Contains(fieldKey) || IsColumnField(fields.Lookup(fieldKey)))
        continue;
      // Column 0 is the field key, so the typed value columns start at 1 with TextValue.
      const VARIANT value = ReadTypedValue(*row, 1);
      if (value.vt != VT_EMPTY)
        info.Details.SetAt(fieldKey, value);
    }
  }
  // The record is cached even when no row was found. An unknown id therefore yields an empty
  // record carrying just that id; use IsFamily to test for existence.
  return m_families.records.emplace(familyId, info).first->second;
}

IdList CTheDocumentSQL::GetFamilies()
{
  // The id list is read once and then kept up to date by AddFamily and ForgetFamily. The query
  // runs again only while the stale flag is set.
  if (m_families.familiesStale) {
    auto statement = m_statements->Prepare("SELECT FamilyID FROM Families WHERE JobID=?");
    BindAll(*statement, {sql::Value(m_jobId)});
    const QStringList ids = ReadIds(*statement->Execute());
    m_families.families.Clear();
    for (const QString& id : ids)
      m_families.families.Append(id);
    m_families.familiesStale = false;
  }
  return m_families.families.Sorted();
}

bool CTheDocumentSQL::IsFamily(const QString& familyId)
{
  // Membership is tested against the current job's list, so a family of another job answers false
  // even though FamilyRecord, which does not filter by job, could load it.
  return GetFamilies().contains(familyId);
}

FamilyInfo CTheDocumentSQL::GetFamilyInfo(const QString& familyId) { return FamilyRecord(familyId); }

QString CTheDocumentSQL::GetFamilyKey(const QString& familyId) { return FamilyRecord(familyId).FamilyKey; }

QString CTheDocumentSQL::QueryFamilyKey(const QString& familyId) { return GetFamilyKey(familyId); }

QString CTheDocumentSQL::GetFamilyLabel(const QString& familyId) { return FamilyRecord(familyId).Label; }

QString CTheDocumentSQL::GetFamilyName(const QString& familyId) { return FamilyRecord(familyId).Name; }

DetailsValues CTheDocumentSQL::GetFamilyDetails(const QString& familyId) { return FamilyRecord(familyId).Details; }

VARIANT CTheDocumentSQL::GetFamilyDetail(const QString& familyId, const QString& fieldKey)
{
  return FamilyRecord(familyId).Details.Lookup(fieldKey);
}

QByteArray CTheDocumentSQL::GetFamilyGID(const QString& familyId)
{
  // The record is taken by reference so that a derived id stays in the cache and later calls
  // return it directly. No UPDATE is run here.
  FamilyInfo& record = FamilyRecord(familyId);
  EnsureFamilyGID(record);
  return record.FamilyGID;
}

QString CTheDocumentSQL::FindFamilyByKey(const QString& key)
{
  // The key is looked up within the current job and in the table itself, not in the cached
  // records.
  auto statement = m_statements->Prepare("SELECT FamilyID FROM Families WHERE JobID=? AND FamilyKey=?");
  BindAll(*statement, {sql::Value(m_jobId), Text(key)});
  return ReadFirstText(*statement->Execute());
}

QString CTheDocumentSQL::QueryFamilyByKey(const QString& key) { return FindFamilyByKey(key); }

QString CTheDocumentSQL::FindFamilyByGID(const QByteArray& gid)
{
  auto statement = m_statements->Prepare("SELECT FamilyID FROM Families WHERE JobID=? AND FamilyGID=?");
  BindAll(*statement, {sql::Value(m_jobId), sql::Value::FromAnsiOrNull(gid)});
  return ReadFirstText(*statement->Execute());
}

int CTheDocumentSQL::GetFamilyJobId(const QString& familyId)
{
  auto statement = m_statements->Prepare("SELECT JobID FROM Families WHERE FamilyID=?");
  BindAll(*statement, {IdOrNull(familyId)});
  auto row = statement->Execute();
  sql::Value value;
  // Returns 0 when the family does not exist or its JobID is null. The query is not limited to the
  // current job.
  return row->Next() && row->Get(0, &value) ? value.ToInt() : 0;
}

QString CTheDocumentSQL::NewFamilyKey(const QString& familyId)
{
  const QString key = MakeRandomCode();
  auto statement = m_statements->Prepare("UPDATE Families SET FamilyKey=? WHERE FamilyID=?");
  BindAll(*statement, {Text(key), IdOrNull(familyId)});
  statement->Execute();
  // The cached key is patched only if the record is loaded. Otherwise the next FamilyRecord call
  // reads the new key from the table, so nothing needs loading here.
  auto found = m_families.records.find(familyId);
  if (found != m_families.records.end())
    found->second.FamilyKey = key;
  return key;
}

// ---- Name, label and tags --------------------------------------------------

void CTheDocumentSQL::RenameFamily(const QString& familyId, const QString& name)
{
  auto statement = m_statements->Prepare("UPDATE Families SET Name=? WHERE FamilyID=?");
  BindAll(*statement, {Text(name), IdOrNull(familyId)});
  statement->Execute();
  // This runs after the UPDATE, so a record that was not cached is loaded with the new name
  // already in it.
  FamilyRecord(familyId).Name = name;
  // Events go out after both table and cache are changed, so a listener that reads the family back
  // sees the new name. The specific event comes before the general FamilyEvent, an order the other
  // changes here follow too.
  RenameFamilyEvent renamed(familyId);
  FireEvent(renamed);
  FamilyEvent general;
  FireEvent(general);
}

void CTheDocumentSQL::NotifyFamilyChanged(const QString& familyId)
{
  ChangeFamilyEvent changed(familyId);
  FireEvent(changed);
  FamilyEvent general;
  FireEvent(general);
}

void CTheDocumentSQL::SetFamilyLabel(const QString& familyId, const QString& label)
{
  // The old label is deleted first, so a family ends with at most one label row from this call,
  // and an empty label simply leaves no row.
  auto remove = m_statements->Prepare("DELETE FROM FamilyLabels WHERE FamilyID=?");
  BindAll(*remove, {IdOrNull(familyId)});
  remove->Execute();
  if (!label.isEmpty()) {
    auto insert = m_statements->Prepare("INSERT INTO FamilyLabels (FamilyID,Label) VALUES (?,?)");
    BindAll(*insert, {IdOrNull(familyId), Text(label)});
    insert->Execute();
  }
  FamilyRecord(familyId).Label = label;
  m_families.labels.EraseId(familyId);
  // The family is added only to a label whose list is already loaded. Adding it to an unloaded
  // label would make a list of one look complete, and FindFamiliesByLabel would then miss the
  // other families with that label.
  if (!label.isEmpty() && m_families.labels.ContainsLabel(label))
    m_families.labels.Add(label, familyId);
  ChangeFamilyEvent changed(familyId);
  FireEvent(changed);
  FamilyEvent general;
  FireEvent(general);
}

IdList CTheDocumentSQL::FindFamiliesByLabel(const QString& label)
{
  if (label.isEmpty())
    return {};
  if (!m_families.labels.ContainsLabel(label)) {
    auto statement = m_statements->Prepare(
        "SELECT Labels.FamilyID FROM Families LEFT JOIN FamilyLabels AS Labels USING (FamilyID) "
        "WHERE Families.JobID=? AND Labels.Label=?");
    BindAll(*statement, {sql::Value(m_jobId), Text(label)});
    const QStringList ids = ReadIds(*statement->Execute());
    // Marking the label before the loop records that it was loaded even if no family has it, so
    // the next search for it is answered without a query.
    m_families.labels.MarkLoadedEmpty(label);
    for (const QString& id : ids)
      m_families.labels.Add(label, id);
  }
  const ObjectIdSet& ids = m_families.labels.Get(label);
  return IdList(ids.begin(), ids.end());
}

IdList CTheDocumentSQL::FindFamiliesByLabelInFolder(const QString& folderId, const QString& label)
{
  const IdList all = FindFamiliesByLabel(label);
  IdList inFolder;
  for (const QString& id : all) {
    if (GetFamilyHomeFolder(id) == folderId)
      inFolder.append(id);
  }
  // The folder is a preference, not a strict filter. If families 4, 7 and 9 carry the label and
  // only 7 has this home folder, the result is 7; if none has it, all three are returned.
  return inFolder.isEmpty() ? all : inFolder;
}

TagSet CTheDocumentSQL::GetFamilyTags(const QString& familyId)
{
  if (familyId.isEmpty())
    return {};
  auto found = m_families.tags.find(familyId);
  if (found != m_families.tags.end())
    return found->second;
  auto statement = m_statements->Prepare("SELECT Tag FROM FamilyTags WHERE FamilyID=?");
  BindAll(*statement, {IdOrNull(familyId)});
  const QStringList rows = ReadIds(*statement->Execute());
  TagSet tags(rows.begin(), rows.end());
  // An empty result is cached as well, so a family without tags is queried once.
  m_families.tags[familyId] = tags;
  return tags;
}

void CTheDocumentSQL::SetFamilyTags(const QString& familyId, const TagSet& tags)
{
  if (familyId.isEmpty())
    return;
  // The upserts and the pruning DELETE belong together: a failure between them must not leave the
  // family with a mix of old and new tags.
  sql::Transaction transaction(m_statements->Connection());
  if (!tags.empty()) {
    // New tags are written first and the rest removed afterwards. Going from B, C to A, B, the
    // upserts add A and leave B in place, then the DELETE drops C.
    auto upsert = m_statements->Prepare(
        "INSERT INTO FamilyTags (FamilyID,Tag) VALUES (?,?) ON DUPLICATE KEY UPDATE Tag=VALUES(Tag)");
    upsert->BindValue(0, IdOrNull(familyId), !familyId.isEmpty());
    for (const QString& tag : tags) {
      upsert->BindValue(1, Text(tag));
      upsert->Execute();
    }
    // The kept tags travel as parameters, never inside the statement text.
    const QByteArray text = "DELETE FROM FamilyTags WHERE FamilyID=? AND Tag NOT IN (?:" +
                            QByteArray::number(static_cast<int>(tags.size())) + ")";
    auto prune = m_statements->Prepare(text);
    prune->BindValue(0, IdOrNull(familyId), !familyId.isEmpty());
    // Parameter 0 is the family id, so the tags start at 1. The statement text depends on the
    // number of tags, which must match the number of values bound here.
    int index = 1;
    for (const QString& tag : tags)
      prune->BindValue(index++, Text(tag));
    prune->Execute();
  } else {
    // An empty set needs its own statement, because SQL does not accept NOT IN with an empty list.
    auto clear = m_statements->Prepare("DELETE FROM FamilyTags WHERE FamilyID=?");
    BindAll(*clear, {IdOrNull(familyId)});
    clear->Execute();
  }
  transaction.Commit();
  // The cache changes only after the commit, so a failed write leaves the earlier tags in it.
  m_families.tags[familyId] = tags;
  FamilyTagsEvent changed(familyId);
  FireEvent(changed);
  FamilyEvent general;
  FireEvent(general);
}

// ---- Detail values ---------------------------------------------------------

void CTheDocumentSQL::WriteFamilyExtra(const QString& familyId, const DetailField& field, const VARIANT& value)
{
  // No value is stored as no row, which FamilyRecord reads back as a missing key.
  if (value.vt == VT_EMPTY) {
    auto remove = m_statements->Prepare("DELETE FROM FamilyExtras WHERE FamilyID=? AND FieldID=?");
    BindAll(*remove, {IdOrNull(familyId), Text(field.Key)});
    remove->Execute();
    return;
  }
  auto upsert = m_statements->Prepare(
      "INSERT INTO FamilyExtras (FamilyID,FieldID,TextValue,IntegerValue,FloatValue,DateValue,BlobValue) "
      "VALUES (?:7) ON DUPLICATE KEY UPDATE TextValue=VALUES(TextValue),IntegerValue=VALUES(IntegerValue),"
      "FloatValue=VALUES(FloatValue),DateValue=VALUES(DateValue),BlobValue=VALUES(BlobValue)");
  upsert->ClearBindings();
  // All seven parameters start as null and just one value column is then filled. The upsert copies
  // all five value columns, so a value left in another column by an earlier type is cleared.
  for (int i = 0; i < 7; ++i)
    upsert->BindValue(i, sql::Value(), false);
  upsert->BindValue(0, IdOrNull(familyId), !familyId.isEmpty());
  upsert->BindValue(1, Text(field.Key));
  // Parameters 0 and 1 are the family and the field, so the value columns start at 2: offset 0
  // lands on TextValue and offset 4 on BlobValue.
  BindDetailValue(*upsert, 2 + ExtrasColumnFor(field.Type), value);
  upsert->Execute();
}

void CTheDocumentSQL::ReassignFamilyQueuePages(const QString& familyId)
{
  // Called when a family's email value is written, to assign the customer again on each queue page
  // found for the family.
  const ObjectRef family(ObjectKindFamily, familyId);
  for (const QString& page : FindObjectQueuePages(family, QString()))
    AssignDigitalPageCustomer(page);
}

void CTheDocumentSQL::SetFamilyDetail(const QString& familyId, const QString& fieldKey, const VARIANT& value)
{
  FamilyInfo& record = FamilyRecord(familyId);
  // An unchanged value ends here, with no write, no event and no page reassignment.
  if (SameDetailValue(record.Details.Lookup(fieldKey), value))
    return;
  const DetailsFields fields = GetDetailFieldSets().Families;
  // A key outside the family field set is ignored without an error.
  if (!fields.Contains(fieldKey))
    return;
  const DetailField field = fields.Lookup(fieldKey);
  // An unparsable date is stored (and cached) as no value.
  const VARIANT stored = StorableDetailValue(field.Type, value);

  if (IsColumnField(field)) {
    // A column name cannot be a bound parameter, so each column field gets its own prepared
    // statement, kept by field key and built on first use.
    auto& statement = m_families.detailStatements[fieldKey];
    if (!statement) {
      sql::Server& server = m_statements->Connection();
      const QByteArray name = server.QuoteIdentifier(field.Name);
      // The upsert also covers a family that has no FamilyDetails row yet, and on an existing row
      // it touches this one column only.
      statement = server.Prepare("INSERT INTO FamilyDetails SET FamilyID=?," + name + "=? ON DUPLICATE KEY UPDATE " +
                                 name + "=VALUES(" + name + ")");
    }
    statement->BindValue(0, IdOrNull(familyId), !familyId.isEmpty());
    BindDetailValue(*statement, 1, stored);
    statement->Execute();
  } else {
    WriteFamilyExtra(familyId, field, stored);
  }

  FamilyInfo& cached = FamilyRecord(familyId);
  cached.Details.Detach();
  cached.Details.SetAt(fieldKey, stored);
  // The unique id is worked out from the details, so a changed detail may change it. The index is
  // only marked here and rebuilt by the next FindFamiliesByUniqueId.
  m_families.uniqueIdsStale = true;
  ChangeFamilyEvent changed(familyId);
  FireEvent(changed);
  if (fieldKey == GetEmailField(fields))
    ReassignFamilyQueuePages(familyId);
}

void CTheDocumentSQL::SetFamilyDetails(const QString& familyId, const DetailsValues& values)
{
  const DetailsFields fields = GetDetailFieldSets().Families;
  bool hasExtras = false;
  std::vector<int> columns;
  for (int i = 0; i < fields.GetCount(); ++i) {
    if (IsColumnField(fields.GetAt(i)))
      columns.push_back(i);
    else
      hasExtras = true;
  }
  // The copy collects the values in the form they are stored in and becomes the cached details at
  // the end. The caller's values stay unchanged.
  DetailsValues stored = values;
  stored.Detach();

  std::unique_ptr<sql::Transaction> transaction;
  // Column fields are all written by a single statement, which succeeds or fails as a whole.
  // Extras take a statement each, so a transaction is opened when there are any.
  if (hasExtras)
    transaction = std::make_unique<sql::Transaction>(m_statements->Connection());
  if (!columns.empty()) {
    sql::Server& server = m_statements->Connection();
    if (!m_families.detailsStatement) {
      QByteArray text = "INSERT INTO FamilyDetails SET FamilyID=?";
      QByteArray update;
      for (int i : columns) {
        const QByteArray name = server.QuoteIdentifier(fields.GetAt(i).Name);
        text += "," + name + "=?";
        update += (update.isEmpty() ? "" : ",") + name + "=VALUES(" + name + ")";
      }
      m_families.detailsStatement = server.Prepare(text + " ON DUPLICATE KEY UPDATE " + update);
    }
    m_families.detailsStatement->BindValue(0, IdOrNull(familyId), !familyId.isEmpty());
    // Parameter 0 is the family id. The values follow in the order of columns, the same order in
    // which the statement text was built.
    int index = 1;
    for (int i : columns) {
      const DetailField& field = fields.GetAt(i);
      // Every column field gets a value bound, including those missing from values, so the call
      // writes the whole set of columns and not just the keys passed in.
      const VARIANT value = StorableDetailValue(field.Type, values.Lookup(field.Key));
      if (values.Contains(field.Key))
        stored.SetAt(field.Key, value);
      BindDetailValue(*m_families.detailsStatement, index++, value);
    }
    m_families.detailsStatement->Execute();
  }
  for (int i = 0; i < fields.GetCount(); ++i) {
    const DetailField& field = fields.GetAt(i);
    if (IsColumnField(field))
      continue;
    // Extras go through SetFamilyDetail, which skips unchanged ones and fires a change event for
    // each one it writes, ahead of the event fired below.
    SetFamilyDetail(familyId, field.Key, values.Lookup(field.Key));
    // The value is read back from the cache, where SetFamilyDetail put its storable form, so
    // stored matches the table.
    if (values.Contains(field.Key))
      stored.SetAt(field.Key, FamilyRecord(familyId).Details.Lookup(field.Key));
  }
  if (transaction)
    transaction->Commit();

  // This replaces the cached details as a whole, so a key that is not in stored disappears from
  // the cache.
  FamilyRecord(familyId).Details = stored;
  ChangeFamilyEvent changed(familyId);
  FireEvent(changed);
  const QString email = GetEmailField(fields);
  if (!email.isEmpty() && values.Contains(email))
    ReassignFamilyQueuePages(familyId);
  m_families.uniqueIdsStale = true;
}

IdList CTheDocumentSQL::FindFamiliesByUniqueId(const QString& uniqueId)
{
  // The rebuild reads the details of every family in the job, which may load many records one by
  // one. It is put off until a search needs the index, so several changes in a row cost one
  // rebuild.
  if (m_families.uniqueIdsStale) {
    m_families.uniqueIds.clear();
    const DetailsFields fields = GetDetailFieldSets().Families;
    for (const QString& id : GetFamilies()) {
      const QString value = GetUniqueIdValue(fields, GetFamilyDetails(id));
      // Families without a unique id stay out of the index. Keys are upper-cased here and in the
      // search, so ab12 finds AB12, and several families may share one id.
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

QString CTheDocumentSQL::AddFamily(const QString& setId, const QString& homeFolderId, const QString& name,
                                   const DetailsValues& details)
{
  FamilyInfo info;
  info.Name = name;
  info.Details = details;
  return AddFamily(info, setId, homeFolderId);
}

QString CTheDocumentSQL::AddFamily(const FamilyInfo& input, const QString& setId, const QString& homeFolderId)
{
  CreationStamp stamp = input.Created;
  // A stamp supplied by the caller is kept as it is; only an absent one is filled with the current
  // UTC time and user.
  if (stamp.Absent) {
    stamp.Absent = false;
    stamp.CreatedAt = QDateTime::currentDateTimeUtc();
    stamp.CreatedBy = GetUserAtComputer();
  }
  FamilyInfo record = input;
  // The global id is taken from the input, else derived from the input's own id, else newly made,
  // in that order. The id the database assigns later plays no part in it.
  EnsureFamilyGID(record);
  if (record.FamilyGID.isEmpty())
    record.FamilyGID = NewObjectKey().toLatin1();
  const QString key = record.FamilyKey.isEmpty() ? MakeRandomCode() : record.FamilyKey;

  const DetailsFields fields = GetDetailFieldSets().Families;
  sql::Server& server = m_statements->Connection();
  DetailsValues stored = record.Details;
  stored.Detach();
  {
    // The family row and its details, extras and label are written together, so a failure in one
    // of them leaves no partial family behind.
    sql::Transaction transaction(server);
    auto insert = server.Prepare(
        "INSERT INTO Families (JobID,FamilyGID,FamilyKey,FamilySetID,FolderID,Name,CreatedAt,CreatedBy) "
        "VALUES (?,?,?,?,?,?,?,?)");
    BindAll(*insert, {sql::Value(m_jobId), sql::Value::FromAnsiOrNull(record.FamilyGID), Text(key),
                      IdOrNull(setId), IdOrNull(homeFolderId), Text(record.Name),
                      stamp.CreatedAt.isNull() ? sql::Value() : sql::Value::FromDateTime(stamp.CreatedAt),
                      stamp.CreatedBy.isNull() ? sql::Value() : Text(stamp.CreatedBy)});
    insert->Execute();

    // Values of the record's fields only; unparsable dates are dropped.
    std::vector<std::pair<DetailField, VARIANT>> columns, extras;
    for (const QString& fieldKey : record.Details.Keys()) {
      if (!fields.Contains(fieldKey))
        continue;
      const DetailField& field = fields.Lookup(fieldKey);
      const VARIANT value = StorableDetailValue(field.Type, record.Details.Lookup(fieldKey));
      // The cache copy is updated before empty values are skipped, so a dropped date does not stay
      // in the cached details.
      stored.SetAt(fieldKey, value);
      if (value.vt == VT_EMPTY)
        continue;
      (IsColumnField(field) ? columns : extras).emplace_back(field, value);
    }
    if (!columns.empty()) {
      QByteArray text = "INSERT INTO FamilyDetails (FamilyID";
      for (const auto& column : columns)
        text += "," + server.QuoteIdentifier(column.first.Name);
      // LAST_INSERT_ID() is the id generated by the Families insert on this connection. It stays
      // valid for the inserts below as long as none of them generates an id of its own, so keep
      // such a statement out of this block.
      text += ") VALUES (LAST_INSERT_ID()";
      for (std::size_t i = 0; i < columns.size(); ++i)
        text += ",?";
      auto statement = server.Prepare(text + ")");
      // The family id is not a parameter here, so values start at 0. Two column values give
      // LAST_INSERT_ID(),?,? with parameters 0 and 1.
      int index = 0;
      for (const auto& column : columns)
        BindDetailValue(*statement, index++, column.second);
      statement->Execute();
    }
    if (!extras.empty()) {
      auto statement = server.Prepare(
          "INSERT INTO FamilyExtras (FamilyID,FieldID,TextValue,IntegerValue,FloatValue,DateValue,BlobValue) "
          "VALUES (LAST_INSERT_ID(),?,?,?,?,?,?)");
      for (const auto& extra : extras) {
        // One statement serves all extras. Without resetting the parameters, a text extra followed
        // by an integer one would carry its text into the second row.
        statement->ClearBindings();
        for (int i = 0; i < 6; ++i)
          statement->BindValue(i, sql::Value(), false);
        statement->BindValue(0, Text(extra.first.Key));
        // The value columns start at 1 here, not at 2 as in WriteFamilyExtra, because the family
        // id comes from LAST_INSERT_ID().
        BindDetailValue(*statement, 1 + ExtrasColumnFor(extra.first.Type), extra.second);
        statement->Execute();
      }
    }
    if (!record.Label.isEmpty()) {
      auto label = m_statements->Prepare("INSERT INTO FamilyLabels (FamilyID,Label) VALUES (LAST_INSERT_ID(),?)");
      BindAll(*label, {Text(record.Label)});
      label->Execute();
    }
    transaction.Commit();
  }

  const QString id = ReadFirstText(*server.Execute("SELECT LAST_INSERT_ID()"));
  // The key is read back from the new row, so the cache holds what the table stored. Both reads
  // must come before another insert that generates an id on this connection.
  const QString storedKey = ReadFirstText(*server.Execute("SELECT FamilyKey FROM Families WHERE FamilyID=LAST_INSERT_ID()"));

  // While the list is stale nothing is appended, since the next GetFamilies reads the new row from
  // the table anyway.
  if (!m_families.familiesStale)
    m_families.families.Append(id);
  record.Id = id;
  record.FamilyKey = storedKey;
  record.Created = stamp;
  record.Details = stored;
  m_families.records[id] = record;
  m_families.setOfFamily.Assign(id, setId);
  // As with labels, the family joins the list of its set only if that list is already loaded; the
  // folder list below follows the same rule.
  if (m_families.familiesOfSet.Has(setId))
    m_families.familiesOfSet.Link(setId, id);
  m_families.homeFolder.Assign(id, homeFolderId);
  if (m_families.familiesOfFolder.Has(homeFolderId))
    m_families.familiesOfFolder.Link(homeFolderId, id);
  // A new family's folder links are fully known, its home folder or none, so they are marked as
  // loaded and need no query.
  m_families.folderLinks.MarkLoadedEmpty(id);
  if (!homeFolderId.isEmpty())
    m_families.folderLinks.Link(id, homeFolderId);
  m_families.members.MarkLoadedEmpty(id);
  // The subscript creates an empty entry for the new family, so this line has an effect although
  // its result is not used.
  m_families.memberEntries[id];
  if (!record.Label.isEmpty() && m_families.labels.ContainsLabel(record.Label))
    m_families.labels.Add(record.Label, id);
  m_families.uniqueIdsStale = true;

  AddFamilyEvent added(id);
  FireEvent(added);
  FamilyEvent general;
  FireEvent(general);
  if (!homeFolderId.isEmpty()) {
    FolderEvent folders;
    FireEvent(folders);
  }
  return id;
}

void CTheDocumentSQL::ForgetFamily(const QString& familyId)
{
  // The list is rebuilt without the family. The stale flag is left alone, so a list that still had
  // to be loaded will be.
  const QStringList remaining = m_families.families.Sorted();
  m_families.families.Clear();
  for (const QString& id : remaining) {
    if (id != familyId)
      m_families.families.Append(id);
  }
  m_families.records.erase(familyId);
  m_families.labels.EraseId(familyId);
  m_families.tags.erase(familyId);
  // Entries are keyed by unique id, not by family, so the whole index is walked. erase returns the
  // next entry, which keeps the loop valid while it removes.
  for (auto it = m_families.uniqueIds.begin(); it != m_families.uniqueIds.end();)
    it = it->second == familyId ? m_families.uniqueIds.erase(it) : std::next(it);

  // Each relation is cleared in both directions, so that neither the family's own entries nor the
  // lists of sets, subjects and folders still name it.
  m_families.setOfFamily.Erase(familyId);
  m_families.familiesOfSet.EraseSecond(familyId);
  m_families.members.EraseFirst(familyId);
  m_families.memberEntries.erase(familyId);
  m_families.subjectFamilies.EraseSecond(familyId);
  m_families.homeFolder.Erase(familyId);
  m_families.familiesOfFolder.EraseSecond(familyId);
  m_families.folderLinks.EraseFirst(familyId);
}

void CTheDocumentSQL::RemoveFamily(const QString& familyId)
{
  sql::Server& server = m_statements->Connection();
  {
    sql::Transaction transaction(server);
    try {
      // Order items are deleted explicitly and before the family row. Preparing is inside the try
      // as well, so a missing table is handled whether it is reported on prepare or on execute.
      auto orderItems = m_statements->Prepare("DELETE FROM OrderItems WHERE FamilyID=?");
      BindAll(*orderItems, {IdOrNull(familyId)});
      orderItems->Execute();
    } catch (const sql::Error& error) {
      // A job database without the orders tables has no order items to
      // delete; any other failure rolls the removal back.
      if (error.Code() != kNoSuchTable)
        throw;
    }
    // The family's members, folder links, label, tags, details and extras
    // go with it (cascades).
    auto family = m_statements->Prepare("DELETE FROM Families WHERE FamilyID=?");
    BindAll(*family, {IdOrNull(familyId)});
    family->Execute();
    transaction.Commit();
  }
  // The caches are cleared after the commit and before the events, so a failed removal leaves them
  // as they were and listeners no longer find the family.
  ForgetFamily(familyId);
  RemoveFamilyEvent removed(familyId);
  FireEvent(removed);
  FamilyEvent general;
  FireEvent(general);
}

void CTheDocumentSQL::ResetFamilyState() { m_families.Reset(); }
