/*
 * Answers questions about a job's families from memory where it can and from the database
 * otherwise. The single-value getters go through FamilyRecord, which loads a family on first use
 * and keeps it in m_families, while searches by key or global id query the tables directly. Writes
 * such as RenameFamily change the row first, then the cached data, and fire their events last, so
 * listeners read the new state. ResetState has to run when the open job changes, because the
 * cached lists and records belong to one job.
 */
#pragma once
// FamilyStore: the family operations of the SQL back-end: family sets,
// families with their keys, global ids, labels, tags and detail values,
// members, home folders and folder links, over the caches of
// FamilyStoreState.
#include "document/families/FamilyOps.h"
#include "document/families/FamilyStoreState.h"
#include "document/sql/SqlStore.h"

// Protected inheritance hides the SqlStore side from callers, who can use the object only as a
// FamilyOps, while the code in this class and its subclasses still reaches the statements and the
// context.
class FamilyStore : public FamilyOps, protected SqlStore {
public:
    explicit FamilyStore(StoreContext& context);
    // Empties the store's caches of the open job (part of the job-state reset).
    void ResetState();

    IdList GetFamilySets() override;
    QString AddFamilySet(const QString& name) override;
    QString AddFamilySet(const FamilySetInfo& info) override;
    void RemoveFamilySet(const QString& setId) override;
    void RenameFamilySet(const QString& setId, const QString& name) override;
    QString GetFamilySetName(const QString& setId) override;
    FamilySetInfo GetFamilySetInfo(const QString& setId) override;
    QString NewFamilySetKey(const QString& setId) override;
    QString GetFamilySetKey(const QString& setId) override;
    void MoveFamilyToSet(const QString& familyId, const QString& setId) override;
    IdList GetFamiliesOfSet(const QString& setId) override;
    QString GetFamilySet(const QString& familyId) override;
    IdList GetSubjectFamiliesInSet(const QString& subjectId, const QString& setId) override;
    QString GetSubjectFamilyWithoutSet(const QString& subjectId) override;
    bool HasSubjectFamilyWithoutSet(const QString& subjectId) override;
    // Same result as FindFamilyByKey, to which it forwards.
    QString QueryFamilyByKey(const QString& key) override;
    QString AddFamily(const QString& setId, const QString& homeFolderId, const QString& name,
                      const DetailsValues& details) override;
    // Returns the id the database gave the new family; an id in the info is not kept. Empty keys
    // are filled in, and details of undefined fields are dropped.
    QString AddFamily(const FamilyInfo& info, const QString& setId, const QString& homeFolderId) override;
    void RemoveFamily(const QString& familyId) override;
    IdList GetFamilies() override;
    bool IsFamily(const QString& familyId) override;
    FamilyInfo GetFamilyInfo(const QString& familyId) override;
    QByteArray GetFamilyGID(const QString& familyId) override;
    QString FindFamilyByGID(const QByteArray& gid) override;
    QString QueryFamilyKey(const QString& familyId) override;
    // Replaces the key with a random code and returns it, so the old key no longer finds the
    // family.
    QString NewFamilyKey(const QString& familyId) override;
    QString GetFamilyKey(const QString& familyId) override;
    QString FindFamilyByKey(const QString& key) override;
    QString GetFamilyLabel(const QString& familyId) override;
    // Falls back to the label's families in any folder when none of them has the given home
    // folder.
    IdList FindFamiliesByLabelInFolder(const QString& folderId, const QString& label) override;
    IdList FindFamiliesByLabel(const QString& label) override;
    QString GetFamilyName(const QString& familyId) override;
    DetailsValues GetFamilyDetails(const QString& familyId) override;
    VARIANT GetFamilyDetail(const QString& familyId, const QString& fieldKey) override;
    void RenameFamily(const QString& familyId, const QString& name) override;
    void NotifyFamilyChanged(const QString& familyId) override;
    void SetFamilyLabel(const QString& familyId, const QString& label) override;
    // Replaces the cached details as a whole, so pass the full set of values; use SetFamilyDetail
    // to change a single field.
    void SetFamilyDetails(const QString& familyId, const DetailsValues& values) override;
    void SetFamilyDetail(const QString& familyId, const QString& fieldKey, const VARIANT& value) override;
    TagSet GetFamilyTags(const QString& familyId) override;
    void SetFamilyTags(const QString& familyId, const TagSet& tags) override;
    // Ignores case and may return several ids, as unique ids are not forced to differ.
    IdList FindFamiliesByUniqueId(const QString& uniqueId) override;
    IdList GetFamilyMembers(const QString& familyId) override;
    void AddFamilyMember(const QString& familyId, const QString& subjectId) override;
    void RemoveFamilyMember(const QString& familyId, const QString& subjectId) override;
    FamilyMember GetFamilyMember(const QString& familyId, const QString& subjectId) override;
    void SetFamilyMember(const QString& familyId, const QString& subjectId, const FamilyMember& member) override;
    IdList GetSubjectFamilies(const QString& subjectId) override;
    void AddFamilyFolder(const QString& familyId, const QString& folderId) override;
    bool IsFamilyFolder(const QString& familyId, const QString& folderId) override;
    void RemoveFamilyFolder(const QString& familyId, const QString& folderId) override;
    IdList GetFamilyFolders(const QString& familyId) override;
    IdList GetFamiliesOfFolder(const QString& folderId) override;
    IdList GetFamiliesWithoutFolder() override;
    void SetFamilyHomeFolder(const QString& familyId, const QString& folderId) override;
    QString GetFamilyHomeFolder(const QString& familyId) override;
    bool HasFamilyHomeFolder(const QString& familyId) override;
    bool HasFamilyMatchedImage(const QString& familyId) override;
    FamilyImageStatus GetFamilyImageStatus(const QString& familyId) override;
    QString GetFamilyPrimaryImage(const QString& familyId) override;
    IdList GetFamilyImages(const QString& familyId) override;
    PoseSet GetFamilyPoses(const QString& familyId) override;
    QString GetFamilyImageForPose(const QString& familyId, const QString& pose) override;
    void NoteFamiliesFolderRemoved(const QString& folderId) override;
    void NoteFamiliesSubjectAdded(const QString& subjectId) override;
    void NoteFamiliesSubjectRemoved(const QString& subjectId) override;
    // The JobID of a family's row, 0 when there is none (not cached).
    int GetFamilyJobId(const QString& familyId);
    // Empties every family and family-set cache (job-state reset).
    void ResetFamilyState();

private:
    // Loads the record on first use and returns a reference into the cache. Asking for an id
    // without a row gives a nearly empty record, not an error, so check with IsFamily where that
    // matters.
    FamilyInfo& FamilyRecord(const QString& familyId);
    void ReassignFamilyQueuePages(const QString& familyId);
    // Only clears memory; the row must already be deleted, or a later read would load the family
    // again.
    void ForgetFamily(const QString& familyId);
    void LoadFamilySets();
    void LoadFamilyMembers(const QString& familyId);
    // The home folder and the set of every family of the job, where not
    // loaded yet; once per job state.
    void ReadJobFamilyRows();

    // Holds all cached state of this class. A cache added to it is emptied by the reset without
    // further code, but it must be kept in step by AddFamily, ForgetFamily and the setters that
    // affect it.
    FamilyStoreState m_families;
};
