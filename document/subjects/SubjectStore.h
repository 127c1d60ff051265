#pragma once
// SubjectStore: the subject operations of the SQL back-end: subjects with
// their keys, global ids, labels and detail values, their folders and
// relationships, heights, the look-up and the images matched to them, over
// the caches of SubjectStoreState.
#include "document/sql/SqlStore.h"
#include "document/subjects/SubjectOps.h"
#include "document/subjects/SubjectStoreState.h"

class SubjectStore : public SubjectOps, protected SqlStore {
public:
    explicit SubjectStore(StoreContext& context);
    // Empties the store's caches of the open job (part of the job-state reset).
    void ResetState();

    QString AddSubject(const QString& folderId, bool mark) override;
    QString AddSubjectWithId(const QString& folderId, const VARIANT& idValue, const QString& label) override;
    QString AddSubjectWithDetails(const QString& folderId, const QString& label, const DetailsValues& details) override;
    QString AddSubjectRecord(const SubjectInfo& info, const QString& folderId) override;
    void AddSubjectFolder(const QString& subjectId, const QString& folderId) override;
    bool IsSubjectInFolder(const QString& subjectId, const QString& folderId) override;
    void RemoveSubjectFolder(const QString& subjectId, const QString& folderId) override;
    IdList ListSubjectLinkedFolders(const QString& subjectId) override;
    void AddSubjectRelationship(const QString& subjectId, const QString& folderId) override;
    void SetSubjectRelationship(const QString& subjectId, const QString& folderId,
                                const QString& relationship) override;
    bool HasSubjectRelationship(const QString& subjectId, const QString& folderId) override;
    QString GetSubjectRelationship(const QString& subjectId, const QString& folderId) override;
    void RemoveSubjectRelationship(const QString& subjectId, const QString& folderId) override;
    void RemoveSubjectRelationships(const QString& subjectId) override;
    IdList ListSubjectRelationshipFolders(const QString& subjectId) override;
    void RemoveSubject(const QString& subjectId) override;
    IdList GetSubjects() override;
    IdList GetFolderSubjects(const QString& folderId) override;
    IdList GetFolderHomeSubjects(const QString& folderId) override;
    IdList GetFolderRelationshipSubjects(const QString& folderId) override;
    IdList GetSubjectsWithoutFolder() override;
    bool IsSubject(const QString& id) override;
    QHash<QString, DetailsValues> GetJobSubjectDetails() override;
    void ForEachJobSubjectDetails(const std::function<void(const QString&, const DetailsValues&)>& each) override;
    void ForEachJobSubjectTexts(const DetailsFields& fields,
                                const std::function<void(const QString&, const DetailTexts&)>& each) override;
    void NotifySubjectChanged(const QString& subjectId) override;
    void MarkSubjectChanged(const QString& subjectId) override;
    bool GetSubjectMark(const QString& subjectId) override;
    SubjectInfo GetSubjectInfo(const QString& subjectId) override;
    QByteArray GetSubjectGID(const QString& subjectId) override;
    QString FindSubjectByGID(const QByteArray& gid) override;
    QString RenewSubjectKey(const QString& subjectId) override;
    QString GetSubjectKey(const QString& subjectId) override;
    QString FindSubjectByKey(const QString& key) override;
    QString GetSubjectLabel(const QString& subjectId) override;
    IdList FindSubjectsByRelationship(const QString& folderId, const QString& relationship) override;
    IdList FindSubjectsByLabel(const QString& label) override;
    DetailsValues GetSubjectDetails(const QString& subjectId) override;
    VARIANT GetSubjectDetail(const QString& subjectId, const QString& fieldKey) override;
    void SetSubjectLabel(const QString& subjectId, const QString& label) override;
    void SetSubjectDetails(const QString& subjectId, const DetailsValues& values) override;
    void SetSubjectDetail(const QString& subjectId, const QString& fieldKey, const VARIANT& value) override;
    QString GetSubjectLastName(const QString& subjectId) override;
    QString GetSubjectFirstName(const QString& subjectId) override;
    QString GetSubjectMiddleName(const QString& subjectId) override;
    QString GetSubjectSortKey(const QString& subjectId) override;
    SubjectSortKeyCache* GetSubjectSortKeyCache() override;
    IdList GetSubjectFolders(const QString& subjectId) override;
    IdList GetSubjectRelationshipFolders(const QString& subjectId) override;
    void SetSubjectHomeFolder(const QString& subjectId, const QString& folderId) override;
    QString GetSubjectHomeFolder(const QString& subjectId) override;
    bool HasSubjectHomeFolder(const QString& subjectId) override;
    bool HasSubjectMatchedImage(const QString& subjectId) override;
    SubjectImageStatus GetSubjectImageStatus(const QString& subjectId) override;
    QString GetSubjectPrimaryImage(const QString& subjectId) override;
    IdList GetSubjectImages(const QString& subjectId) override;
    IdList FindSubjectsById(const QString& idValue) override;
    SubjectSelection ResolveSubjectSelection(const IdList& foldersIn, const IdList& foldersOut,
                                             const IdList& subjectsIn, const IdList& subjectsOut) override;
    PoseSet GetSubjectPoses(const QString& subjectId) override;
    QString GetSubjectImageForPose(const QString& subjectId, const QString& pose) override;
    HeightIndicators GetHeightIndicators() override;
    void SetHeightIndicators(const HeightIndicators& indicators) override;
    bool SetSubjectHeight(const QString& subjectId, const QString& height) override;
    QString GetSubjectHeight(const QString& subjectId) override;
    std::shared_ptr<LookupSubjectQuery> LookupSubjects(const QString& search) override;
    class LookupSubjectQueryImpl;
    void NoteSubjectsFolderAdded(const QString& folderId) override;
    void NoteSubjectsFolderRemoved(const QString& folderId) override;
    // The JobID of a subject's row, 0 when there is none (not cached).
    int GetSubjectJobId(const QString& subjectId) override;
    // Forgets the sort keys and the ID-value index (the tag settings changed).
    void ClearSubjectSortCache() override;
    // Empties every subject cache (job-state reset).
    void ResetSubjectState();

private:
    // The steps of AddSubjectRecord: the new subject's detail columns and
    // extra values (stored: the values as the database keeps them), inside
    // its transaction; then its record (as stored) in the caches that know
    // of it.
    void InsertNewSubjectDetails(const DetailsFields& fields, const DetailsValues& values, DetailsValues& stored);
    void CacheNewSubject(const SubjectInfo& cached, const QString& folderId, const DetailsFields& fields);
    SubjectInfo& SubjectRecord(const QString& subjectId);
    void WriteSubjectExtra(const QString& subjectId, const DetailField& field, const VARIANT& value);
    void ReassignSubjectQueuePages(const QString& subjectId);
    void LoadSubjectList();
    void RemoveSubjectFromRelations(const QString& subjectId);
    // The statement of every subject of the job with its detail columns
    // (keys: the columns' field keys), bound to the job.
    std::shared_ptr<sql::PreparedStmt> JobSubjectColumnsSelect(const DetailsFields& fields, QStringList& keys);
    void ReadJobSubjectColumns(const DetailsFields& fields,
                               const std::function<void(const QString&, const DetailsValues&)>& each);

public:
    SubjectStoreState m_subjects;
};
