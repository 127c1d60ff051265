/*
 * Declares what the rest of the program can ask of families and family sets, and the plain records
 * passed in and out. Everything is addressed by text ids: a family belongs to at most one set and
 * has at most one home folder, but can have many members and folder links. An empty set or folder
 * id means none. The queries and changes are pure virtual, while the notices at the end do nothing
 * unless overridden, so an implementation without caches can ignore them.
 */
#pragma once
// Job back-end operations of families and family sets: records, keys,
// labels, detail values, members, folders and the images matched to a family.
#include "document/details/DetailFields.h"
#include "document/model/StoreTypes.h"

struct FamilyInfo {
    QString Id;
    CreationStamp Created;
    QByteArray FamilyGID; // empty or 22 characters
    QString FamilyKey;
    QString Label;
    QString Name;
    DetailsValues Details;
};

// Serves as input and as result. AddFamilySet ignores Id, since the database assigns it, and makes
// up a random FamilySetKey when that is empty.
struct FamilySetInfo {
    QString Id;
    QString FamilySetKey;
    QString Name;
};

// The values of one subject in one family; a default record is also what GetFamilyMember returns
// for a subject that is not a member.
struct FamilyMember {
    QString SortOrder; // compared as a number by the pages
    // True for at most one member of a family once set through SetFamilyMember, which clears the
    // flag of the others.
    bool Responsible = false;
};

// The defaults describe a family with no matched images.
struct FamilyImageStatus {
    int MatchedCount = 0;
    bool HasPrimary = false;
    bool HasUnmatched = false;
};

class FamilyOps {
public:
    virtual ~FamilyOps() = default;

    // Family sets.
    virtual IdList GetFamilySets() = 0;
    // Shorthand for the overload below with only the name filled in; both return the new set's id.
    virtual QString AddFamilySet(const QString& name) = 0;
    virtual QString AddFamilySet(const FamilySetInfo& info) = 0;
    // The families of the set stay and are then without a set.
    virtual void RemoveFamilySet(const QString& setId) = 0;
    virtual void RenameFamilySet(const QString& setId, const QString& name) = 0;
    virtual QString GetFamilySetName(const QString& setId) = 0;
    // An unknown id gives an empty record, and so an empty name and key from the two getters.
    virtual FamilySetInfo GetFamilySetInfo(const QString& setId) = 0;
    // Replaces the key with a new random one and returns it; the old key is lost.
    virtual QString NewFamilySetKey(const QString& setId) = 0;
    virtual QString GetFamilySetKey(const QString& setId) = 0;
    // An empty setId takes the family out of its set. Moving it to the set it is already in does
    // nothing and fires no event.
    virtual void MoveFamilyToSet(const QString& familyId, const QString& setId) = 0;
    virtual IdList GetFamiliesOfSet(const QString& setId) = 0;
    virtual QString GetFamilySet(const QString& familyId) = 0;
    // Sorted, so that GetSubjectFamilyWithoutSet, which takes the first entry for the empty set,
    // gives the same family each time.
    virtual IdList GetSubjectFamiliesInSet(const QString& subjectId, const QString& setId) = 0;
    virtual QString GetSubjectFamilyWithoutSet(const QString& subjectId) = 0;
    virtual bool HasSubjectFamilyWithoutSet(const QString& subjectId) = 0;

    // Families.
    virtual QString QueryFamilyByKey(const QString& key) = 0;
    virtual QString AddFamily(const QString& setId, const QString& homeFolderId, const QString& name,
                              const DetailsValues& details) = 0;
    virtual QString AddFamily(const FamilyInfo& info, const QString& setId, const QString& homeFolderId) = 0;
    virtual void RemoveFamily(const QString& familyId) = 0;
    virtual IdList GetFamilies() = 0;
    virtual bool IsFamily(const QString& familyId) = 0;
    virtual FamilyInfo GetFamilyInfo(const QString& familyId) = 0;
    virtual QByteArray GetFamilyGID(const QString& familyId) = 0;
    virtual QString FindFamilyByGID(const QByteArray& gid) = 0;
    virtual QString QueryFamilyKey(const QString& familyId) = 0;
    virtual QString NewFamilyKey(const QString& familyId) = 0;
    virtual QString GetFamilyKey(const QString& familyId) = 0;
    virtual QString FindFamilyByKey(const QString& key) = 0;
    virtual QString GetFamilyLabel(const QString& familyId) = 0;
    virtual IdList FindFamiliesByLabelInFolder(const QString& folderId, const QString& label) = 0;
    virtual IdList FindFamiliesByLabel(const QString& label) = 0;
    virtual QString GetFamilyName(const QString& familyId) = 0;
    virtual DetailsValues GetFamilyDetails(const QString& familyId) = 0;
    virtual VARIANT GetFamilyDetail(const QString& familyId, const QString& fieldKey) = 0;
    virtual void RenameFamily(const QString& familyId, const QString& name) = 0;
    virtual void NotifyFamilyChanged(const QString& familyId) = 0;
    virtual void SetFamilyLabel(const QString& familyId, const QString& label) = 0;
    virtual void SetFamilyDetails(const QString& familyId, const DetailsValues& values) = 0;
    virtual void SetFamilyDetail(const QString& familyId, const QString& fieldKey, const VARIANT& value) = 0;
    virtual TagSet GetFamilyTags(const QString& familyId) = 0;
    virtual void SetFamilyTags(const QString& familyId, const TagSet& tags) = 0;
    virtual IdList FindFamiliesByUniqueId(const QString& uniqueId) = 0;

    // Members and folders.
    virtual IdList GetFamilyMembers(const QString& familyId) = 0;
    virtual void AddFamilyMember(const QString& familyId, const QString& subjectId) = 0;
    virtual void RemoveFamilyMember(const QString& familyId, const QString& subjectId) = 0;
    virtual FamilyMember GetFamilyMember(const QString& familyId, const QString& subjectId) = 0;
    // Writes both values, so a caller changing only one should start from GetFamilyMember: a
    // record with Responsible left false takes the responsibility away.
    virtual void SetFamilyMember(const QString& familyId, const QString& subjectId, const FamilyMember& member) = 0;
    virtual IdList GetSubjectFamilies(const QString& subjectId) = 0;
    // An empty folderId is ignored.
    virtual void AddFamilyFolder(const QString& familyId, const QString& folderId) = 0;
    virtual bool IsFamilyFolder(const QString& familyId, const QString& folderId) = 0;
    // Clears the home folder too when it is the folder being removed.
    virtual void RemoveFamilyFolder(const QString& familyId, const QString& folderId) = 0;
    virtual IdList GetFamilyFolders(const QString& familyId) = 0;
    virtual IdList GetFamiliesOfFolder(const QString& folderId) = 0;
    virtual IdList GetFamiliesWithoutFolder() = 0;
    // An empty folderId clears the home folder.
    virtual void SetFamilyHomeFolder(const QString& familyId, const QString& folderId) = 0;
    virtual QString GetFamilyHomeFolder(const QString& familyId) = 0;
    virtual bool HasFamilyHomeFolder(const QString& familyId) = 0;

    // Images matched to the family.
    virtual bool HasFamilyMatchedImage(const QString& familyId) = 0;
    virtual FamilyImageStatus GetFamilyImageStatus(const QString& familyId) = 0;
    virtual QString GetFamilyPrimaryImage(const QString& familyId) = 0;
    virtual IdList GetFamilyImages(const QString& familyId) = 0;
    virtual PoseSet GetFamilyPoses(const QString& familyId) = 0;
    virtual QString GetFamilyImageForPose(const QString& familyId, const QString& pose) = 0;

    // Notice from the folder store, so that the family caches stay true: a
    // removed folder is no family's home or link any more.
    virtual void NoteFamiliesFolderRemoved(const QString&) {}
    // Notices from the subject store: a new subject is in no family; a
    // removed one is nobody's member any more.
    virtual void NoteFamiliesSubjectAdded(const QString&) {}
    // FamilyStore only corrects its caches on these notices and fires no events.
    virtual void NoteFamiliesSubjectRemoved(const QString&) {}
};
