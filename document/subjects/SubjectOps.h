#pragma once
// Job back-end operations of subjects (the job's people): records, keys,
// labels, detail values, folder links and relationships, heights, images and
// the subject look-up.
#include "document/details/DetailFields.h"
#include "document/model/StoreTypes.h"

#include <QHash>

#include <functional>
#include <memory>
#include <utility>

class LookupSubjectQuery;
class SubjectSortKeyCache;

struct SubjectInfo {
    QString Id;
    CreationStamp Created;
    QByteArray SubjectGID;
    bool Mark = false; // set by the caller of AddSubject; never stored
    QString SubjectKey;
    QString Label;
    DetailsValues Details;
};

struct SubjectImageStatus {
    int MatchedCount = 0;
    bool HasPrimary = false;
    bool HasUnmatched = false;
};

// Height chart of the job: two reference letters and the height each stands
// for; a code of 0 is unset.
struct HeightIndicators {
    QChar Code1;
    QString Height1;
    QChar Code2;
    QString Height2;

    bool IsComplete() const { return !Code1.isNull() && !Code2.isNull() && !Height1.isEmpty() && !Height2.isEmpty(); }
};

// All selected subjects, and those of them without a matched image.
using SubjectSelection = std::pair<SharedIdSet, SharedIdSet>;

class SubjectOps {
public:
    virtual ~SubjectOps() = default;

    virtual QString AddSubject(const QString& folderId, bool mark) = 0;
    virtual QString AddSubjectWithId(const QString& folderId, const VARIANT& idValue, const QString& label) = 0;
    virtual QString AddSubjectWithDetails(const QString& folderId, const QString& label,
                                          const DetailsValues& details) = 0;
    virtual QString AddSubjectRecord(const SubjectInfo& info, const QString& folderId) = 0;

    // Folder links and relationships.
    virtual void AddSubjectFolder(const QString& subjectId, const QString& folderId) = 0;
    virtual bool IsSubjectInFolder(const QString& subjectId, const QString& folderId) = 0;
    virtual void RemoveSubjectFolder(const QString& subjectId, const QString& folderId) = 0;
    virtual IdList ListSubjectLinkedFolders(const QString& subjectId) = 0;
    virtual void AddSubjectRelationship(const QString& subjectId, const QString& folderId) = 0;
    virtual void SetSubjectRelationship(const QString& subjectId, const QString& folderId,
                                        const QString& relationship) = 0;
    virtual bool HasSubjectRelationship(const QString& subjectId, const QString& folderId) = 0;
    virtual QString GetSubjectRelationship(const QString& subjectId, const QString& folderId) = 0;
    virtual void RemoveSubjectRelationship(const QString& subjectId, const QString& folderId) = 0;
    virtual void RemoveSubjectRelationships(const QString& subjectId) = 0;
    virtual IdList ListSubjectRelationshipFolders(const QString& subjectId) = 0;

    virtual void RemoveSubject(const QString& subjectId) = 0;
    virtual IdList GetSubjects() = 0;
    virtual IdList GetFolderSubjects(const QString& folderId) = 0;
    virtual IdList GetFolderHomeSubjects(const QString& folderId) = 0;
    virtual IdList GetFolderRelationshipSubjects(const QString& folderId) = 0;
    virtual IdList GetSubjectsWithoutFolder() = 0;
    virtual bool IsSubject(const QString& id) = 0;
    // The detail values of every subject of the job by subject id, read
    // together for a walk over many subjects that needs nothing else of their
    // records; a subject of the job is a key even without values.
    virtual QHash<QString, DetailsValues> GetJobSubjectDetails() {
        QHash<QString, DetailsValues> details;
        for (const QString& id : GetSubjects())
            details.insert(id, GetSubjectDetails(id));
        return details;
    }
    // The same values handed over one subject at a time, in no set order, for
    // a walk that keeps little of them.
    virtual void ForEachJobSubjectDetails(const std::function<void(const QString&, const DetailsValues&)>& each) {
        for (const QString& id : GetSubjects())
            each(id, GetSubjectDetails(id));
    }
    // The same values as texts under the given field set (the job's subject
    // fields), one subject at a time in no set order, for walks that show
    // many subjects: no map of values is made for them.
    virtual void ForEachJobSubjectTexts(const DetailsFields& fields,
                                        const std::function<void(const QString&, const DetailTexts&)>& each) {
        DetailTexts texts;
        ForEachJobSubjectDetails([&](const QString& id, const DetailsValues& values) {
            MakeDetailTexts(fields, values, texts);
            each(id, texts);
        });
    }
    // The JobID of the subject's row in any job, 0 when there is none.
    virtual int GetSubjectJobId(const QString& subjectId) = 0;
    virtual void NotifySubjectChanged(const QString& subjectId) = 0;
    virtual void MarkSubjectChanged(const QString& subjectId) = 0;
    virtual bool GetSubjectMark(const QString& subjectId) = 0;
    virtual SubjectInfo GetSubjectInfo(const QString& subjectId) = 0;
    virtual QByteArray GetSubjectGID(const QString& subjectId) = 0;
    virtual QString FindSubjectByGID(const QByteArray& gid) = 0;
    virtual QString RenewSubjectKey(const QString& subjectId) = 0;
    virtual QString GetSubjectKey(const QString& subjectId) = 0;
    virtual QString FindSubjectByKey(const QString& key) = 0;
    virtual QString GetSubjectLabel(const QString& subjectId) = 0;
    virtual IdList FindSubjectsByRelationship(const QString& folderId, const QString& relationship) = 0;
    virtual IdList FindSubjectsByLabel(const QString& label) = 0;
    virtual DetailsValues GetSubjectDetails(const QString& subjectId) = 0;
    virtual VARIANT GetSubjectDetail(const QString& subjectId, const QString& fieldKey) = 0;
    virtual void SetSubjectLabel(const QString& subjectId, const QString& label) = 0;
    virtual void SetSubjectDetails(const QString& subjectId, const DetailsValues& values) = 0;
    virtual void SetSubjectDetail(const QString& subjectId, const QString& fieldKey, const VARIANT& value) = 0;
    virtual QString GetSubjectLastName(const QString& subjectId) = 0;
    virtual QString GetSubjectFirstName(const QString& subjectId) = 0;
    virtual QString GetSubjectMiddleName(const QString& subjectId) = 0;
    virtual QString GetSubjectSortKey(const QString& subjectId) = 0;
    virtual IdList GetSubjectFolders(const QString& subjectId) = 0;
    virtual IdList GetSubjectRelationshipFolders(const QString& subjectId) = 0;
    virtual void SetSubjectHomeFolder(const QString& subjectId, const QString& folderId) = 0;
    virtual QString GetSubjectHomeFolder(const QString& subjectId) = 0;
    virtual bool HasSubjectHomeFolder(const QString& subjectId) = 0;

    // Images matched to the subject.
    virtual bool HasSubjectMatchedImage(const QString& subjectId) = 0;
    virtual SubjectImageStatus GetSubjectImageStatus(const QString& subjectId) = 0;
    virtual QString GetSubjectPrimaryImage(const QString& subjectId) = 0;
    virtual IdList GetSubjectImages(const QString& subjectId) = 0;
    virtual IdList FindSubjectsById(const QString& idValue) = 0;
    virtual SubjectSelection ResolveSubjectSelection(const IdList& foldersIn, const IdList& foldersOut,
                                                     const IdList& subjectsIn, const IdList& subjectsOut) = 0;
    virtual PoseSet GetSubjectPoses(const QString& subjectId) = 0;
    virtual QString GetSubjectImageForPose(const QString& subjectId, const QString& pose) = 0;

    // Heights.
    virtual HeightIndicators GetHeightIndicators() = 0;
    virtual void SetHeightIndicators(const HeightIndicators& indicators) = 0;
    virtual bool SetSubjectHeight(const QString& subjectId, const QString& height) = 0;
    virtual QString GetSubjectHeight(const QString& subjectId) = 0;

    virtual std::shared_ptr<LookupSubjectQuery> LookupSubjects(const QString& search) = 0;

    // Notices from the folder store, so that the subject caches stay true:
    // a new folder has no subjects; a removed one is nobody's home or link
    // any more (the database made its subjects homeless).
    virtual void NoteSubjectsFolderAdded(const QString&) {}
    virtual void NoteSubjectsFolderRemoved(const QString&) {}
    // Notice from the detail store: the subjects' tag-code settings changed,
    // so the sort keys made with them are forgotten.
    virtual void ClearSubjectSortCache() {}
    // The sort keys the back-end keeps between sorts and drops as its subjects
    // change; null when it keeps none.
    virtual SubjectSortKeyCache* GetSubjectSortKeyCache() { return nullptr; }
};
