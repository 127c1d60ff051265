// Detail field sets, tag-code settings, job details and job tags.
#include "document/details/DetailStore.h"

#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Server.h"
#include "base/sql/Transaction.h"
#include "base/sql/Value.h"
#include "document/details/DetailValueStore.h"
#include "document/DocumentEvents.h"
#include "document/sql/StatementCache.h"
#include "document/sql/TheDocumentSQLHelpers.h"
#include "document/subjects/SubjectOps.h"

#include <stdexcept>

namespace {

// 0 (none) binds NULL.
sql::Value OptionalShort(int value) {
    // Zero is the in-memory form of no special meaning. AddFieldRow leaves Special at its default
    // of 0 when the column gives no value, so the pair round-trips.
    return value != 0 ? sql::Value(static_cast<short>(value)) : sql::Value();
}

// A null text and an empty one are different settings: only IsNull binds SQL NULL, while an empty
// Value with IsNull false is bound as text.
sql::Value TagText(const AsTagsSettings::Text& text) {
    return text.IsNull ? sql::Value() : sql::Value::FromText(text.Value);
}

// Both select lists start with the set, so one row reader serves the reads
// of one set and of all five.
constexpr const char* kDetailFieldColumns =
        "SELECT FieldSet,FieldID,JobID,Name,Type,Special,SeasonID,WorkspaceID,AccountID,Value FROM Fields WHERE (";
// Global rows come first and job rows last: a later row of the same name
// replaces the earlier, more general one.
constexpr const char* kDetailFieldOrder = " ORDER BY FieldSet,JobID,AccountID,SeasonID,WorkspaceID,Sequence";
// The WHERE clause is already open and JobID is parameter 0, so callers append further conditions
// with AND and bind them from parameter 1 on.
constexpr const char* kTagSettingColumns =
        "SELECT Type,Code,CodeMatching,CodeSorting,CodeFriendly FROM AsTags WHERE JobID=?";

} // namespace

DetailStore::DetailStore(StoreContext& context) : SqlStore(context) {}

void DetailStore::ResetState() {
    ResetDetailState();
}

// ---------------------------------------------------------------------------
// Definitions

const DetailFieldSets& DetailStore::GetDetailFieldSets() {
    // The caller gets a reference to the live cache, not a snapshot: a later setter or reset
    // changes what it shows. Stale is dropped only after the load has returned, so a load that
    // throws is tried again on the next call.
    DetailFieldSets& sets = m_detailFieldSets;
    if (sets.Stale) {
        LoadAllDetailFields(sets, Scope().SeasonID, Scope().WorkspaceID, Scope().AccountID, JobId());
        sets.Stale = false;
    }
    return sets;
}

// The pointers lead into the sets passed in and own nothing. Callers must test both: the file set
// has null settings, and a code outside the five sets gives null for both.
DetailStore::SetMembers DetailStore::MembersOf(DetailFieldSets& sets, int fieldSet) {
    switch (fieldSet) {
    case FieldSetFile:
        return {&sets.File, nullptr};
    case FieldSetFolders:
        return {&sets.Folders, &sets.FolderTags};
    case FieldSetItems:
        return {&sets.Items, &sets.ItemTags};
    case FieldSetFamilies:
        return {&sets.Families, &sets.FamilyTags};
    case FieldSetImages:
        return {&sets.Images, &sets.ImageTags};
    default:
        return {nullptr, nullptr};
    }
}

// Merges one row into the set, relying on the query's order from general to specific. The name is
// read first because it decides which earlier definition this row replaces; the replaced one must
// be gone before the special is checked. For example, a global "Email" with special 9 followed by
// a job row "Email" with special 9 ends as the job's field, still with special 9.
void DetailStore::AddFieldRow(DetailsFields& fields, sql::Result& row) {
    sql::Value value;
    DetailField field;
    if (row.Get(3, &value))
        field.Name = value.ToQString();
    if (fields.HasName(field.Name))
        fields.Remove(&fields.GetByName(field.Name));
    // The job id outranks the other ids, so a row that has both a job and a season counts as scope
    // 2. A row with none of the four ids keeps scope 0, which SaveDetailFields leaves alone.
    if (row.Get(2, &value))
        field.Scope = 2;
    else if (row.Get(6, nullptr) || row.Get(7, nullptr) || row.Get(8, nullptr))
        field.Scope = 1;
    if (row.Get(1, &value))
        field.Key = value.ToQString();
    if (row.Get(4, &value))
        field.Type = NormalizeDetailType(value.ToInt());
    if (row.Get(5, &value)) {
        const int special = NormalizeDetailSpecial(value.ToInt());
        // A special belongs to one field of the set. If "Email" already holds special 9, a later
        // row "Mail" with special 9 is added with special 0, so the first holder that was not
        // replaced by name keeps it.
        if (special != 0 && !fields.HasSpecial(special))
            field.Special = special;
    }
    if (row.Get(9, &value))
        field.Value = value.ToQString();
    fields.Add(field);
}

// Column 0 is the set code, used by the callers to pick the settings, so the texts start at column
// 1. Column 1 fills both CodeCopy and Code. A column that gives no value leaves its text as it was
// before the call.
void DetailStore::ReadTagRow(AsTagsSettings& settings, sql::Result& row) {
    sql::Value value;
    auto set = [&](unsigned column, AsTagsSettings::Text& text) {
        if (row.Get(column, &value)) {
            text.IsNull = false;
            text.Value = value.ToQString();
        }
    };
    set(1, settings.CodeCopy);
    set(1, settings.Code);
    set(2, settings.CodeMatching);
    set(3, settings.CodeSorting);
    set(4, settings.CodeFriendly);
}

// Rows are added to whatever the sets already hold, as nothing is cleared here; LoadDetailFields
// clears its set first. The normal start is the freshly constructed sets left by a reset.
void DetailStore::LoadAllDetailFields(DetailFieldSets& sets, int seasonId, int workspaceId, int accountId, int jobId) {
    // Two statements for the five sets and their tag settings, where a fresh
    // job would otherwise wait on nine.
    auto select = m_statements->Prepare(QByteArray(kDetailFieldColumns) +
                                        MakeScopeFilter(seasonId, workspaceId, accountId, jobId) +
                                        ") AND FieldSet BETWEEN ? AND ?" + kDetailFieldOrder);
    // The scope filter adds no placeholders of its own, so the bounds are parameters 0 and 1. The
    // range works because the file set has the lowest code (1) and the families set the highest
    // (5); a set with a code beyond these needs new bounds here and in the tag query.
    select->BindValue(0, sql::Value(static_cast<short>(FieldSetFile)));
    select->BindValue(1, sql::Value(static_cast<short>(FieldSetFamilies)));
    auto rows = select->Execute();
    sql::Value set;
    while (rows->Next())
        if (rows->Get(0, &set))
            if (DetailsFields* fields = MembersOf(sets, set.ToInt()).fields)
                AddFieldRow(*fields, *rows);
    // The field rows are released before the tag statement is run.
    rows.reset();

    auto tags = m_statements->Prepare(QByteArray(kTagSettingColumns) + " AND Type BETWEEN ? AND ?");
    tags->BindValue(0, sql::Value(static_cast<unsigned>(jobId)));
    tags->BindValue(1, sql::Value(static_cast<int>(FieldSetFile)));
    tags->BindValue(2, sql::Value(static_cast<int>(FieldSetFamilies)));
    auto tagRows = tags->Execute();
    // The range also covers the file set, but MembersOf gives no settings for it, so a row of type
    // 1 is passed over.
    while (tagRows->Next())
        if (tagRows->Get(0, &set))
            if (AsTagsSettings* settings = MembersOf(sets, set.ToInt()).settings)
                ReadTagRow(*settings, *tagRows);
}

// Reads a single set again, as ReplaceDetailFields needs after a save, with the same row reader
// and row order as the load of all five. The given fields are emptied before the query runs, so a
// failing read leaves them empty or partly filled.
void DetailStore::LoadDetailFields(DetailsFields& fields, AsTagsSettings* settings, int fieldSet, int seasonId,
                                   int workspaceId, int accountId, int jobId) {
    fields.Clear();
    auto select = m_statements->Prepare(QByteArray(kDetailFieldColumns) +
                                        MakeScopeFilter(seasonId, workspaceId, accountId, jobId) + ") AND FieldSet=?" +
                                        kDetailFieldOrder);
    select->BindValue(0, sql::Value(static_cast<short>(fieldSet)));
    auto result = select->Execute();
    while (result->Next())
        AddFieldRow(fields, *result);
    result.reset();

    // The file set arrives here with null settings and needs no tag query.
    if (!settings)
        return;
    auto tags = m_statements->Prepare(QByteArray(kTagSettingColumns) + " AND Type=?");
    tags->BindValue(0, sql::Value(static_cast<unsigned>(jobId)));
    tags->BindValue(1, sql::Value(fieldSet));
    auto row = tags->Execute();
    if (row->Next())
        ReadTagRow(*settings, *row);
}

// Stores the list by mark and sweep: the job's rows of the set lose their Sequence, the fields in
// the list get new numbers, and rows still without one are deleted. With A, B and C stored and the
// list C, D (D new), C becomes 1, D is inserted as 2, and A and B are removed.
void DetailStore::SaveDetailFields(const DetailsFields& fields, int fieldSet, int seasonId, int workspaceId,
                                   int accountId, int jobId) {
    // The three ids are accepted only as 0; the check comes before any statement, so a refused
    // call changes nothing.
    if (seasonId != 0 || workspaceId != 0 || accountId != 0)
        throw std::invalid_argument("DetailStore::SaveDetailFields() - season, workspace or account specified");
    if (jobId == 0)
        throw std::invalid_argument("DetailStore::SaveDetailFields() - job not specified");

    // The condition takes the job id as its one parameter, so in both statements built from it the
    // job is parameter 0 and the set parameter 1.
    const QByteArray filter = MakeScopeCondition(false, false, false, true);
    const sql::Value job(static_cast<unsigned>(jobId));
    const sql::Value set(static_cast<short>(fieldSet));

    // The transaction spans all steps up to Commit, because between them the job's rows stand
    // without numbers and a stop halfway would lose the field order.
    sql::Transaction transaction(m_statements->Connection());
    auto unnumber = m_statements->Prepare("UPDATE Fields SET Sequence=NULL WHERE (" + filter + ") AND FieldSet=?");
    unnumber->BindValue(0, job);
    unnumber->BindValue(1, set);
    unnumber->Execute();

    short sequence = 0;
    for (int i = 0; i < fields.GetCount(); ++i) {
        const DetailField& field = fields.GetAt(i);
        if (field.Scope == 0)
            continue; // global definitions are not the job's to number
        // Numbers are counted over the non-global fields, not taken from the list index: with a
        // global field first and two job fields after it, the job fields get 1 and 2.
        ++sequence;
        // A field with a key is a stored definition and is updated in place, so values filed under
        // its FieldID stay attached to it. An empty key means a new definition; its key becomes
        // known only when the set is read back.
        if (!field.Key.isEmpty()) {
            auto update = m_statements->Prepare("UPDATE Fields SET Sequence=?,Name=?,Type=?,Special=? WHERE FieldID=?");
            update->BindValue(0, sql::Value(sequence));
            update->BindValue(1, sql::Value::FromText(field.Name));
            update->BindValue(2, sql::Value(static_cast<short>(field.Type)));
            update->BindValue(3, OptionalShort(field.Special));
            update->BindValue(4, sql::Value::FromText(field.Key));
            update->Execute();
        } else {
            auto insert = m_statements->Prepare(
                    "INSERT INTO Fields (SeasonID,WorkspaceID,AccountID,JobID,FieldSet,Sequence,Name,Type,Special) "
                    "VALUES (?:9)");
            // Season, workspace and account are NULL, in line with the check at the top: new
            // definitions belong to the job alone.
            insert->BindValue(0, sql::Value());
            insert->BindValue(1, sql::Value());
            insert->BindValue(2, sql::Value());
            insert->BindValue(3, job);
            insert->BindValue(4, set);
            insert->BindValue(5, sql::Value(sequence));
            insert->BindValue(6, sql::Value::FromText(field.Name));
            insert->BindValue(7, sql::Value(static_cast<short>(field.Type)));
            insert->BindValue(8, OptionalShort(field.Special));
            insert->Execute();
        }
    }

    // The job's definitions that are no longer in the list.
    auto remove = m_statements->Prepare("DELETE FROM Fields WHERE " + filter + " AND FieldSet=? AND Sequence IS NULL");
    remove->BindValue(0, job);
    remove->BindValue(1, set);
    remove->Execute();
    transaction.Commit();
}

// Saves first and then reads the set back instead of caching the list passed in, since the reload
// brings the keys of inserted fields and merges the scopes again. If the save throws, the cached
// set is untouched.
void DetailStore::ReplaceDetailFields(const DetailsFields& fields, int fieldSet) {
    SaveDetailFields(fields, fieldSet, 0, 0, 0, JobId());
    const SetMembers member = MembersOf(m_detailFieldSets, fieldSet);
    if (!member.fields)
        return;
    LoadDetailFields(*member.fields, member.settings, fieldSet, Scope().SeasonID, Scope().WorkspaceID,
                     Scope().AccountID, JobId());
}

void DetailStore::SetFileDetailFields(const DetailsFields& fields) {
    ReplaceDetailFields(fields, FieldSetFile);
    // Fired after the reload, so a listener that asks for the definitions gets the new ones; a
    // save that throws fires nothing. The four setters below keep the same order.
    FireEvents<DetailFileFieldsChangedEvent>();
}

void DetailStore::SetFolderDetailFields(const DetailsFields& fields) {
    ReplaceDetailFields(fields, FieldSetFolders);
    FireEvents<DetailFoldersFieldsChangedEvent>();
}

void DetailStore::SetItemDetailFields(const DetailsFields& fields) {
    ReplaceDetailFields(fields, FieldSetItems);
    // Subject sort keys are made from the name fields and the tag codes.
    m_context.Subjects().ClearSubjectSortCache();
    FireEvents<DetailItemsFieldsChangedEvent>();
}

void DetailStore::SetFamilyDetailFields(const DetailsFields& fields) {
    ReplaceDetailFields(fields, FieldSetFamilies);
    FireEvents<DetailFamiliesFieldsChangedEvent>();
}

void DetailStore::SetImageDetailFields(const DetailsFields& fields) {
    ReplaceDetailFields(fields, FieldSetImages);
    FireEvents<DetailImagesFieldsChangedEvent>();
}

// ---------------------------------------------------------------------------
// Tag-code settings

void DetailStore::SaveTagSettings(const AsTagsSettings& settings, int fieldSet, int jobId) {
    // Settings equal to a default object, five empty texts that are not null, are kept as the
    // absence of a row. Settings whose texts are all null are not equal to it, since IsNull
    // differs, and go on to the upsert as NULLs.
    if (settings == AsTagsSettings()) {
        auto remove = m_statements->Prepare("DELETE FROM AsTags  WHERE JobID=? AND Type=?");
        remove->BindValue(0, sql::Value(static_cast<unsigned>(jobId)));
        remove->BindValue(1, sql::Value(fieldSet));
        remove->Execute();
        return;
    }
    // One statement covers both the first save and later ones; the update branch is taken when the
    // row collides with an existing unique key. CodeCopy is not written, as reading fills it from
    // Code.
    auto upsert = m_statements->Prepare(
            "INSERT INTO AsTags (JobID,Type,Code,CodeMatching,CodeSorting,CodeFriendly) VALUES(?:6) ON DUPLICATE KEY "
            "UPDATE Code=VALUES(Code),CodeMatching=VALUES(CodeMatching),CodeSorting=VALUES(CodeSorting),"
            "CodeFriendly=VALUES(CodeFriendly)");
    upsert->BindValue(0, sql::Value(static_cast<unsigned>(jobId)));
    upsert->BindValue(1, sql::Value(fieldSet));
    upsert->BindValue(2, TagText(settings.Code));
    upsert->BindValue(3, TagText(settings.CodeMatching));
    upsert->BindValue(4, TagText(settings.CodeSorting));
    upsert->BindValue(5, TagText(settings.CodeFriendly));
    upsert->Execute();
}

void DetailStore::SetFolderTagSettings(const AsTagsSettings& settings) {
    // Loads the sets now if they are stale. Otherwise the assignment below would go into a cache
    // that the next use still loads over. The other tag setters do the same.
    GetDetailFieldSets();
    SaveTagSettings(settings, FieldSetFolders, JobId());
    m_detailFieldSets.FolderTags = settings; // once stored
}

void DetailStore::SetItemTagSettings(const AsTagsSettings& settings) {
    GetDetailFieldSets();
    SaveTagSettings(settings, FieldSetItems, JobId());
    m_detailFieldSets.ItemTags = settings; // once stored
    // Subject sort keys are made with the tag codes.
    m_context.Subjects().ClearSubjectSortCache();
}

void DetailStore::SetFamilyTagSettings(const AsTagsSettings& settings) {
    GetDetailFieldSets();
    SaveTagSettings(settings, FieldSetFamilies, JobId());
    m_detailFieldSets.FamilyTags = settings; // once stored
}

void DetailStore::SetImageTagSettings(const AsTagsSettings& settings) {
    GetDetailFieldSets();
    SaveTagSettings(settings, FieldSetImages, JobId());
    m_detailFieldSets.ImageTags = settings; // once stored
}

// ---------------------------------------------------------------------------
// Splitting a record's values for the entity stores

DetailsValueSplit DetailStore::SplitFolderDetails(const DetailsValues& values, bool allFields) {
    // The definitions come from the cache, so the first split after a reset runs the load
    // statements. The three splits below do likewise.
    return DetailsValueSplit(GetDetailFieldSets().Folders, values, allFields);
}

DetailsValueSplit DetailStore::SplitSubjectDetails(const DetailsValues& values, bool allFields) {
    return DetailsValueSplit(GetDetailFieldSets().Items, values, allFields);
}

DetailsValueSplit DetailStore::SplitFamilyDetails(const DetailsValues& values, bool allFields) {
    return DetailsValueSplit(GetDetailFieldSets().Families, values, allFields);
}

DetailsValueSplit DetailStore::SplitImageDetails(const DetailsValues& values, bool allFields) {
    return DetailsValueSplit(GetDetailFieldSets().Images, values, allFields);
}

// ---------------------------------------------------------------------------
// The job's own values and tags

JobDetailsRecord& DetailStore::GetJobDetailsRecord() {
    // The reference is to the cached record itself, which SetJobDetail and SetJobDetails change in
    // place.
    JobDetailsRecord& record = m_detailState.Job;
    if (record.Stale) {
        const sql::Value job(JobId());
        DetailValueStore store(*m_statements, kJobDetailTables);
        // Values and tags are read into locals and moved to the record only when both reads have
        // succeeded, so a failure leaves the record stale and otherwise unchanged.
        DetailsValues values = store.Read(job, GetDetailFieldSets().File);
        TagSet tags = ReadTextSet(*m_statements, kJobTagsTable, job);
        record.Values = values;
        record.Tags = std::move(tags);
        record.Stale = false;
    }
    return record;
}

DetailsValues DetailStore::GetJobDetails() {
    return GetJobDetailsRecord().Values;
}

void DetailStore::SetJobDetail(const QString& key, const VARIANT& value) {
    JobDetailsRecord& record = GetJobDetailsRecord();
    // An unchanged value costs no statement. SetJobDetails also relies on this to skip the extras
    // that already match the cache.
    if (IsSameVariantValue(record.Values.Lookup(key), value))
        return;
    const DetailsFields& fields = GetDetailFieldSets().File;
    // A key without a definition in the file set is ignored without an error.
    if (!fields.Contains(key))
        return;
    DetailValueStore store(*m_statements, kJobDetailTables);
    const VARIANT stored = store.WriteValue(sql::Value(JobId()), fields.Lookup(key), value);
    // The cache takes the value WriteValue returns, not the argument, so that it follows what was
    // stored. No event is fired here, unlike in SetJobDetails.
    record.Values.SetAt(key, stored);
}

void DetailStore::SetJobDetails(const DetailsValues& values) {
    JobDetailsRecord& record = GetJobDetailsRecord();
    const DetailsValueSplit split(GetDetailFieldSets().File, values, true);
    DetailValueStore store(*m_statements, kJobDetailTables);
    const sql::Value job(JobId());

    // Starts as the caller's values; entries that turn out not to be storable are emptied below.
    // Being copy-on-write, it leaves the caller's object as it was.
    DetailsValues cached = values;
    {
        std::unique_ptr<sql::Transaction> transaction;
        // Extras are written one by one after the columns, so they need a transaction to succeed
        // or fail together. Without extras there is only the one WriteColumns call.
        if (split.GetExtraCount() > 0)
            transaction = std::make_unique<sql::Transaction>(m_statements->Connection());
        try {
            store.WriteColumns(job, split);
            for (int i = 0; i < split.GetColumnCount(); ++i) {
                const VARIANT& value = split.GetColumnValue(i);
                // A value that was given but has no storable form is emptied in the new cache too,
                // so that a later read gives the same result before and after a reset.
                if (value.vt != VT_EMPTY &&
                    DetailValueStore::StorableValue(split.GetColumnField(i), value).vt == VT_EMPTY)
                    cached.SetAt(split.GetColumnField(i).Key, VARIANT());
            }
            for (int i = 0; i < split.GetExtraCount(); ++i) {
                const QString& key = split.GetExtraField(i).Key;
                // This changes the cached record while the transaction is still open, which is why
                // the handler below marks it stale: the next use then reads values and tags from
                // the database again.
                SetJobDetail(key, split.GetExtraValue(i));
                if (split.GetExtraValue(i).vt != VT_EMPTY && record.Values.Lookup(key).vt == VT_EMPTY)
                    cached.SetAt(key, VARIANT());
            }
            if (transaction)
                transaction->Commit();
        } catch (...) {
            // The rows went back; so must whatever the cache took on meanwhile.
            record.Stale = true;
            throw;
        }
    }
    // Replaces the whole map after the commit, including the single entries set in the loop; a key
    // missing from the given values is missing from the cache afterwards.
    record.Values = cached;
    FireEvents<ChangeFileEvent>();
}

TagSet DetailStore::GetJobTags() {
    return GetJobDetailsRecord().Tags;
}

void DetailStore::SetJobTags(const TagSet& tags) {
    // The table is written before the cache, so a failed write leaves the old tags cached. If the
    // record is still stale, its next load reads the tags just stored.
    WriteTextSet(*m_statements, kJobTagsTable, sql::Value(JobId()), tags);
    m_detailState.Job.Tags = tags;
}

void DetailStore::ResetDetailState() {
    // A new object is both empty and marked stale, and LoadAllDetailFields needs both; setting
    // Stale alone would leave removed definitions in the sets.
    m_detailFieldSets = DetailFieldSets();
    m_detailState.Reset();
}
