#pragma once
// DetailStore: the detail operations of the SQL back-end: the five detail
// field sets and their tag-code settings in scope of the open job, and the
// job's own detail values and tags.
#include "document/details/DetailOps.h"
#include "document/details/DetailStoreState.h"
#include "document/details/DetailsValueSplit.h"
#include "document/sql/SqlStore.h"

namespace sql {
class Result;
} // namespace sql

class DetailStore : public DetailOps, protected SqlStore {
public:
    explicit DetailStore(StoreContext& context);
    // Empties the store's caches of the open job (part of the job-state reset).
    void ResetState();

    // Loaded when stale: the five sets with the scope ids of the open job.
    const DetailFieldSets& GetDetailFieldSets() override;
    void SetFileDetailFields(const DetailsFields& fields) override;
    void SetFolderDetailFields(const DetailsFields& fields) override;
    void SetItemDetailFields(const DetailsFields& fields) override;
    void SetFamilyDetailFields(const DetailsFields& fields) override;
    void SetImageDetailFields(const DetailsFields& fields) override;
    void SetFolderTagSettings(const AsTagsSettings& settings) override;
    void SetItemTagSettings(const AsTagsSettings& settings) override;
    void SetFamilyTagSettings(const AsTagsSettings& settings) override;
    void SetImageTagSettings(const AsTagsSettings& settings) override;
    DetailsValues GetJobDetails() override;
    void SetJobDetails(const DetailsValues& values) override;
    void SetJobDetail(const QString& key, const VARIANT& value) override;
    TagSet GetJobTags() override;
    void SetJobTags(const TagSet& tags) override;
    // A record's values split into details-table columns and extras rows over
    // the definitions of its set, for the entity stores' writers.
    DetailsValueSplit SplitFolderDetails(const DetailsValues& values, bool allFields);
    DetailsValueSplit SplitSubjectDetails(const DetailsValues& values, bool allFields);
    DetailsValueSplit SplitFamilyDetails(const DetailsValues& values, bool allFields);
    DetailsValueSplit SplitImageDetails(const DetailsValues& values, bool allFields);
    // Definitions of one set in scope of the ids (settings: its tag-code
    // settings too, or null); saving is at job level only.
    void LoadDetailFields(DetailsFields& fields, AsTagsSettings* settings, int fieldSet, int seasonId, int workspaceId,
                          int accountId, int jobId);
    void SaveDetailFields(const DetailsFields& fields, int fieldSet, int seasonId, int workspaceId, int accountId,
                          int jobId);
    void SaveTagSettings(const AsTagsSettings& settings, int fieldSet, int jobId);
    JobDetailsRecord& GetJobDetailsRecord();
    // Job-state reset: definitions, tag settings, job values and tags are
    // forgotten and read again on next use.
    void ResetDetailState();

private:
    // Where a set's definitions and tag settings live in the sets (the file
    // set has no tag settings; an unknown set has neither).
    struct SetMembers {
        DetailsFields* fields;
        AsTagsSettings* settings;
    };
    static SetMembers MembersOf(DetailFieldSets& sets, int fieldSet);
    // All five sets and their tag settings, read by one statement each.
    void LoadAllDetailFields(DetailFieldSets& sets, int seasonId, int workspaceId, int accountId, int jobId);
    static void AddFieldRow(DetailsFields& fields, sql::Result& row);
    static void ReadTagRow(AsTagsSettings& settings, sql::Result& row);
    void ReplaceDetailFields(const DetailsFields& fields, int fieldSet);

    DetailFieldSets m_detailFieldSets;
    DetailStoreState m_detailState;
};
