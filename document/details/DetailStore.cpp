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
    return value != 0 ? sql::Value(static_cast<short>(value)) : sql::Value();
}

sql::Value TagText(const AsTagsSettings::Text& text) {
    return text.IsNull ? sql::Value() : sql::Value::FromText(text.Value);
}

} // namespace

DetailStore::DetailStore(StoreContext& context) : SqlStore(context) {}

void DetailStore::ResetState() {
    ResetDetailState();
}

// ---------------------------------------------------------------------------
// Definitions

const DetailFieldSets& DetailStore::GetDetailFieldSets() {
    DetailFieldSets& sets = m_detailFieldSets;
    if (sets.Stale) {
        LoadDetailFields(sets.File, nullptr, FieldSetFile, Scope().SeasonID, Scope().WorkspaceID, Scope().AccountID,
                         JobId());
        LoadDetailFields(sets.Folders, &sets.FolderTags, FieldSetFolders, Scope().SeasonID, Scope().WorkspaceID,
                         Scope().AccountID, JobId());
        LoadDetailFields(sets.Items, &sets.ItemTags, FieldSetItems, Scope().SeasonID, Scope().WorkspaceID,
                         Scope().AccountID, JobId());
        LoadDetailFields(sets.Families, &sets.FamilyTags, FieldSetFamilies, Scope().SeasonID, Scope().WorkspaceID,
                         Scope().AccountID, JobId());
        LoadDetailFields(sets.Images, &sets.ImageTags, FieldSetImages, Scope().SeasonID, Scope().WorkspaceID,
                         Scope().AccountID, JobId());
        sets.Stale = false;
    }
    return sets;
}

void DetailStore::LoadDetailFields(DetailsFields& fields, AsTagsSettings* settings, int fieldSet, int seasonId,
                                   int workspaceId, int accountId, int jobId) {
    fields.Clear();
    // Global rows come first and job rows last: a later row of the same name
    // replaces the earlier, more general one.
    auto select = m_statements->Prepare(
            "SELECT FieldID,JobID,Name,Type,Special,SeasonID,WorkspaceID,AccountID,Value FROM Fields WHERE (" +
            MakeScopeFilter(seasonId, workspaceId, accountId, jobId) +
            ") AND FieldSet=? ORDER BY JobID,AccountID,SeasonID,WorkspaceID,Sequence");
    select->BindValue(0, sql::Value(static_cast<short>(fieldSet)));
    auto result = select->Execute();
    sql::Value value;
    while (result->Next()) {
        DetailField field;
        if (result->Get(2, &value))
            field.Name = value.ToQString();
        if (fields.HasName(field.Name))
            fields.Remove(&fields.GetByName(field.Name));
        if (result->Get(1, &value))
            field.Scope = 2;
        else if (result->Get(5, nullptr) || result->Get(6, nullptr) || result->Get(7, nullptr))
            field.Scope = 1;
        if (result->Get(0, &value))
            field.Key = value.ToQString();
        if (result->Get(3, &value))
            field.Type = NormalizeDetailType(value.ToInt());
        if (result->Get(4, &value)) {
            const int special = NormalizeDetailSpecial(value.ToInt());
            if (special != 0 && !fields.HasSpecial(special))
                field.Special = special;
        }
        if (result->Get(8, &value))
            field.Value = value.ToQString();
        fields.Add(field);
    }
    result.reset();

    if (!settings)
        return;
    auto tags = m_statements->Prepare(
            "SELECT Code,CodeMatching,CodeSorting,CodeFriendly FROM AsTags WHERE JobID=? AND Type=?");
    tags->BindValue(0, sql::Value(static_cast<unsigned>(jobId)));
    tags->BindValue(1, sql::Value(fieldSet));
    auto row = tags->Execute();
    if (!row->Next())
        return;
    auto set = [&](unsigned column, AsTagsSettings::Text& text) {
        if (row->Get(column, &value)) {
            text.IsNull = false;
            text.Value = value.ToQString();
        }
    };
    set(0, settings->CodeCopy);
    set(0, settings->Code);
    set(1, settings->CodeMatching);
    set(2, settings->CodeSorting);
    set(3, settings->CodeFriendly);
}

void DetailStore::SaveDetailFields(const DetailsFields& fields, int fieldSet, int seasonId, int workspaceId,
                                   int accountId, int jobId) {
    if (seasonId != 0 || workspaceId != 0 || accountId != 0)
        throw std::invalid_argument("DetailStore::SaveDetailFields() - season, workspace or account specified");
    if (jobId == 0)
        throw std::invalid_argument("DetailStore::SaveDetailFields() - job not specified");

    const QByteArray filter = MakeScopeCondition(false, false, false, true);
    const sql::Value job(static_cast<unsigned>(jobId));
    const sql::Value set(static_cast<short>(fieldSet));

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
        ++sequence;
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

void DetailStore::ReplaceDetailFields(const DetailsFields& fields, int fieldSet) {
    SaveDetailFields(fields, fieldSet, 0, 0, 0, JobId());
    DetailFieldSets& sets = m_detailFieldSets;
    struct Member {
        DetailsFields* fields;
        AsTagsSettings* settings;
    };
    Member member{&sets.File, nullptr};
    switch (fieldSet) {
    case FieldSetFolders:
        member = {&sets.Folders, &sets.FolderTags};
        break;
    case FieldSetItems:
        member = {&sets.Items, &sets.ItemTags};
        break;
    case FieldSetFamilies:
        member = {&sets.Families, &sets.FamilyTags};
        break;
    case FieldSetImages:
        member = {&sets.Images, &sets.ImageTags};
        break;
    default:
        break;
    }
    LoadDetailFields(*member.fields, member.settings, fieldSet, Scope().SeasonID, Scope().WorkspaceID,
                     Scope().AccountID, JobId());
}

void DetailStore::SetFileDetailFields(const DetailsFields& fields) {
    ReplaceDetailFields(fields, FieldSetFile);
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
    if (settings == AsTagsSettings()) {
        auto remove = m_statements->Prepare("DELETE FROM AsTags  WHERE JobID=? AND Type=?");
        remove->BindValue(0, sql::Value(static_cast<unsigned>(jobId)));
        remove->BindValue(1, sql::Value(fieldSet));
        remove->Execute();
        return;
    }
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
    JobDetailsRecord& record = m_detailState.Job;
    if (record.Stale) {
        const sql::Value job(JobId());
        DetailValueStore store(*m_statements, kJobDetailTables);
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
    if (IsSameVariantValue(record.Values.Lookup(key), value))
        return;
    const DetailsFields& fields = GetDetailFieldSets().File;
    if (!fields.Contains(key))
        return;
    DetailValueStore store(*m_statements, kJobDetailTables);
    const VARIANT stored = store.WriteValue(sql::Value(JobId()), fields.Lookup(key), value);
    record.Values.SetAt(key, stored);
}

void DetailStore::SetJobDetails(const DetailsValues& values) {
    JobDetailsRecord& record = GetJobDetailsRecord();
    const DetailsValueSplit split(GetDetailFieldSets().File, values, true);
    DetailValueStore store(*m_statements, kJobDetailTables);
    const sql::Value job(JobId());

    DetailsValues cached = values;
    {
        std::unique_ptr<sql::Transaction> transaction;
        if (split.GetExtraCount() > 0)
            transaction = std::make_unique<sql::Transaction>(m_statements->Connection());
        try {
            store.WriteColumns(job, split);
            for (int i = 0; i < split.GetColumnCount(); ++i) {
                const VARIANT& value = split.GetColumnValue(i);
                if (value.vt != VT_EMPTY &&
                    DetailValueStore::StorableValue(split.GetColumnField(i), value).vt == VT_EMPTY)
                    cached.SetAt(split.GetColumnField(i).Key, VARIANT());
            }
            for (int i = 0; i < split.GetExtraCount(); ++i) {
                const QString& key = split.GetExtraField(i).Key;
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
    record.Values = cached;
    FireEvents<ChangeFileEvent>();
}

TagSet DetailStore::GetJobTags() {
    return GetJobDetailsRecord().Tags;
}

void DetailStore::SetJobTags(const TagSet& tags) {
    WriteTextSet(*m_statements, kJobTagsTable, sql::Value(JobId()), tags);
    m_detailState.Job.Tags = tags;
}

void DetailStore::ResetDetailState() {
    m_detailFieldSets = DetailFieldSets();
    m_detailState.Reset();
}
