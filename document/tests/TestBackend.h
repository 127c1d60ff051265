#pragma once
// A job back-end for tests: every operation answers a default value, except
// the few that the document and its text fields read, which serve the
// public members below.
#include "document/TheDocumentImpl.h"

#include <QMap>

#include <stdexcept>

class TestBackend : public CTheDocumentImpl {
public:
    explicit TestBackend(CTheDocument* owner = nullptr, int kind = 0) : CTheDocumentImpl(owner), kind(kind) {}

    int kind;
    bool jobOpen = true;
    int closeCalls = 0;
    QString jobPathName = QStringLiteral("SQL:Spring:ABCD2345");
    DetailFieldSets sets;
    DetailsValues jobDetails;
    HeightIndicators heights;
    QMap<QString, GraphicInfo> graphics;
    QMap<QString, FolderInfo> folders;
    QMap<QString, SubjectInfo> subjects;

    void EmitFileClosing() { emit fileClosing(); }
    void EmitIcmChanged() { emit icmChanged(); }
    void Fire(Event& event) { FireEvent(event); }

    int GetBackendKind() const override { return kind; }
    bool IsJobOpen() override { return jobOpen; }
    bool CloseJob() override {
        ++closeCalls;
        jobOpen = false;
        return true;
    }
    bool OpenJobReference(const QString& reference, int) override {
        jobPathName = reference;
        jobOpen = true;
        return true;
    }
    QString GetJobPathName() override { return jobPathName; }
    QString GetJobName() override { return QStringLiteral("Spring"); }
    const DetailFieldSets& GetDetailFieldSets() override { return sets; }
    DetailsValues GetJobDetails() override { return jobDetails; }
    HeightIndicators GetHeightIndicators() override { return heights; }
    GraphicInfo LookupGraphic(const QString& code, bool) override { return graphics.value(code); }
    bool IsFolder(const QString& id) override { return folders.contains(id); }
    QString GetFolderName(const QString& id) override { return folders.value(id).Name; }
    QString GetFolderKey(const QString& id) override { return folders.value(id).FolderKey; }
    DetailsValues GetFolderDetails(const QString& id) override { return folders.value(id).Details; }
    bool IsSubject(const QString& id) override { return subjects.contains(id); }
    QString GetSubjectKey(const QString& id) override { return subjects.value(id).SubjectKey; }
    DetailsValues GetSubjectDetails(const QString& id) override { return subjects.value(id).Details; }
    const AspectRatioSettings& GetAspectRatioSettings(int) override { throw std::logic_error("not in tests"); }

    bool CreateJob(const QString&, int, const JobProperties&, bool) override { return {}; }
    bool ReopenJob(int) override { return {}; }
    bool CanChangeJob() override { return {}; }
    bool IsJobReadOnly() override { return {}; }
    bool IsBusy() override { return {}; }
    QString NewJobKey() override { return {}; }
    QString GetJobKey() override { return {}; }
    QByteArray GetJobGID() override { return {}; }
    bool IsPrimaryImageFirst() override { return {}; }
    QString GetJobTitle() override { return {}; }
    void SetTemplateFolder(const QString&) override {}
    bool EditJobProperties(QWidget*) override { return {}; }
    void ClearImagePaths() override {}
    CPacks* GetPacks() override { return {}; }
    bool HasPack(const QString&) override { return {}; }
    bool HasPlateLayout(const QString&) override { return {}; }
    CDesigns* GetDesigns() override { return {}; }
    void ReleaseProcessedImages() override {}
    void PurgeObjectCaches() override {}
    void SetFileDetailFields(const DetailsFields&) override {}
    void SetFolderDetailFields(const DetailsFields&) override {}
    void SetItemDetailFields(const DetailsFields&) override {}
    void SetFamilyDetailFields(const DetailsFields&) override {}
    void SetImageDetailFields(const DetailsFields&) override {}
    void SetFolderTagSettings(const AsTagsSettings&) override {}
    void SetItemTagSettings(const AsTagsSettings&) override {}
    void SetFamilyTagSettings(const AsTagsSettings&) override {}
    void SetImageTagSettings(const AsTagsSettings&) override {}
    void SetJobDetails(const DetailsValues&) override {}
    void SetJobDetail(const QString&, const VARIANT&) override {}
    TagSet GetJobTags() override { return {}; }
    void SetJobTags(const TagSet&) override {}
    bool GetMonitorMismatched() override { return {}; }
    void SetMonitorMismatched(bool) override {}
    int GetDefaultImageType() override { return {}; }
    bool IsImage(const QString&) override { return {}; }
    QString GetImageFileName(const QString&, bool) override { return {}; }
    int GetImageNumber(const QString&) override { return {}; }
    QString GetImageDisplayName(const QString&) override { return {}; }
    ImageMeasurements GetImageMeasurements(const QString&) override { return {}; }
    QList<int> GetImageSizes(int) override { return {}; }
    int GetDraftSize(int) override { return {}; }
    void SetDraftSize(int, int) override {}
    int GetColorSpace(int) override { return {}; }
    bool SetColorSpace(int, int) override { return {}; }
    ImageMatchInfo GetMatchInfo(const QString&) override { return {}; }
    IdList GetFolderMatchedImages(const QString&) override { return {}; }
    IdList GetSubjectMatchedImages(const QString&) override { return {}; }
    IdList GetFamilyMatchedImages(const QString&) override { return {}; }
    PoseSet GetImagePoses(const QString&) override { return {}; }
    QString AddFolder(const QString&, const QString&, const DetailsValues&) override { return {}; }
    QString AddFolder(const FolderInfo&, const QString&) override { return {}; }
    void RemoveFolder(const QString&) override {}
    void MoveFolder(const QString&, const QString&) override {}
    bool CanMoveFolder(const QString&, const QString&) override { return {}; }
    IdList GetFolders() override { return {}; }
    IdList GetChildFolders(const QString&) override { return {}; }
    QString GetFolderParent(const QString&) override { return {}; }
    IdList GetRootFolders() override { return {}; }
    FolderInfo GetFolderInfo(const QString&) override { return {}; }
    QByteArray GetFolderGID(const QString&) override { return {}; }
    QString FindFolderByGID(const QByteArray&) override { return {}; }
    QString QueryFolderKey(const QString&) override { return {}; }
    QString NewFolderKey(const QString&) override { return {}; }
    QString FindFolderByKey(const QString&) override { return {}; }
    VARIANT GetFolderDetail(const QString&, const QString&) override { return {}; }
    void RenameFolder(const QString&, const QString&) override {}
    void NotifyFolderChanged(const QString&) override {}
    void SetFolderDetails(const QString&, const DetailsValues&) override {}
    void SetFolderDetail(const QString&, const QString&, const VARIANT&) override {}
    TagSet GetFolderTags(const QString&) override { return {}; }
    void SetFolderTags(const QString&, const TagSet&) override {}
    void SetFolderExcludeOnline(const QString&, int) override {}
    int GetFolderExcludeOnline(const QString&) override { return {}; }
    void SetFolderPresentOnline(const QString&, int) override {}
    int GetFolderPresentOnline(const QString&) override { return {}; }
    bool HasFolderMatchedImage(const QString&) override { return {}; }
    FolderImageStatus GetFolderImageStatus(const QString&) override { return {}; }
    QString GetFolderPrimaryImage(const QString&) override { return {}; }
    IdList GetFolderImages(const QString&) override { return {}; }
    PoseSet GetFolderPoses(const QString&) override { return {}; }
    QString GetFolderImageForPose(const QString&, const QString&) override { return {}; }
    QString AddSubject(const QString&, bool) override { return {}; }
    QString AddSubjectWithId(const QString&, const VARIANT&, const QString&) override { return {}; }
    QString AddSubjectWithDetails(const QString&, const QString&, const DetailsValues&) override { return {}; }
    QString AddSubjectRecord(const SubjectInfo&, const QString&) override { return {}; }
    void AddSubjectFolder(const QString&, const QString&) override {}
    bool IsSubjectInFolder(const QString&, const QString&) override { return {}; }
    void RemoveSubjectFolder(const QString&, const QString&) override {}
    IdList ListSubjectLinkedFolders(const QString&) override { return {}; }
    void AddSubjectRelationship(const QString&, const QString&) override {}
    void SetSubjectRelationship(const QString&, const QString&, const QString&) override {}
    bool HasSubjectRelationship(const QString&, const QString&) override { return {}; }
    QString GetSubjectRelationship(const QString&, const QString&) override { return {}; }
    void RemoveSubjectRelationship(const QString&, const QString&) override {}
    void RemoveSubjectRelationships(const QString&) override {}
    IdList ListSubjectRelationshipFolders(const QString&) override { return {}; }
    void RemoveSubject(const QString&) override {}
    IdList GetSubjects() override { return {}; }
    IdList GetFolderSubjects(const QString&) override { return {}; }
    IdList GetFolderHomeSubjects(const QString&) override { return {}; }
    IdList GetFolderRelationshipSubjects(const QString&) override { return {}; }
    IdList GetSubjectsWithoutFolder() override { return {}; }
    void NotifySubjectChanged(const QString&) override {}
    void MarkSubjectChanged(const QString&) override {}
    bool GetSubjectMark(const QString&) override { return {}; }
    SubjectInfo GetSubjectInfo(const QString&) override { return {}; }
    QByteArray GetSubjectGID(const QString&) override { return {}; }
    QString FindSubjectByGID(const QByteArray&) override { return {}; }
    QString RenewSubjectKey(const QString&) override { return {}; }
    QString FindSubjectByKey(const QString&) override { return {}; }
    QString GetSubjectLabel(const QString&) override { return {}; }
    IdList FindSubjectsByRelationship(const QString&, const QString&) override { return {}; }
    IdList FindSubjectsByLabel(const QString&) override { return {}; }
    VARIANT GetSubjectDetail(const QString&, const QString&) override { return {}; }
    void SetSubjectLabel(const QString&, const QString&) override {}
    void SetSubjectDetails(const QString&, const DetailsValues&) override {}
    void SetSubjectDetail(const QString&, const QString&, const VARIANT&) override {}
    QString GetSubjectLastName(const QString&) override { return {}; }
    QString GetSubjectFirstName(const QString&) override { return {}; }
    QString GetSubjectMiddleName(const QString&) override { return {}; }
    QString GetSubjectSortKey(const QString&) override { return {}; }
    IdList GetSubjectFolders(const QString&) override { return {}; }
    IdList GetSubjectRelationshipFolders(const QString&) override { return {}; }
    void SetSubjectHomeFolder(const QString&, const QString&) override {}
    QString GetSubjectHomeFolder(const QString&) override { return {}; }
    bool HasSubjectHomeFolder(const QString&) override { return {}; }
    bool HasSubjectMatchedImage(const QString&) override { return {}; }
    SubjectImageStatus GetSubjectImageStatus(const QString&) override { return {}; }
    QString GetSubjectPrimaryImage(const QString&) override { return {}; }
    IdList GetSubjectImages(const QString&) override { return {}; }
    IdList FindSubjectsById(const QString&) override { return {}; }
    SubjectSelection ResolveSubjectSelection(const IdList&, const IdList&, const IdList&, const IdList&) override {
        return {};
    }
    PoseSet GetSubjectPoses(const QString&) override { return {}; }
    QString GetSubjectImageForPose(const QString&, const QString&) override { return {}; }
    void SetHeightIndicators(const HeightIndicators&) override {}
    bool SetSubjectHeight(const QString&, const QString&) override { return {}; }
    QString GetSubjectHeight(const QString&) override { return {}; }
    std::shared_ptr<LookupSubjectQuery> LookupSubjects(const QString&) override { return {}; }
    IdList GetFamilySets() override { return {}; }
    QString AddFamilySet(const QString&) override { return {}; }
    QString AddFamilySet(const FamilySetInfo&) override { return {}; }
    void RemoveFamilySet(const QString&) override {}
    void RenameFamilySet(const QString&, const QString&) override {}
    QString GetFamilySetName(const QString&) override { return {}; }
    FamilySetInfo GetFamilySetInfo(const QString&) override { return {}; }
    QString NewFamilySetKey(const QString&) override { return {}; }
    QString GetFamilySetKey(const QString&) override { return {}; }
    void MoveFamilyToSet(const QString&, const QString&) override {}
    IdList GetFamiliesOfSet(const QString&) override { return {}; }
    QString GetFamilySet(const QString&) override { return {}; }
    IdList GetSubjectFamiliesInSet(const QString&, const QString&) override { return {}; }
    QString GetSubjectFamilyWithoutSet(const QString&) override { return {}; }
    bool HasSubjectFamilyWithoutSet(const QString&) override { return {}; }
    QString QueryFamilyByKey(const QString&) override { return {}; }
    QString AddFamily(const QString&, const QString&, const QString&, const DetailsValues&) override { return {}; }
    QString AddFamily(const FamilyInfo&, const QString&, const QString&) override { return {}; }
    void RemoveFamily(const QString&) override {}
    IdList GetFamilies() override { return {}; }
    bool IsFamily(const QString&) override { return {}; }
    FamilyInfo GetFamilyInfo(const QString&) override { return {}; }
    QByteArray GetFamilyGID(const QString&) override { return {}; }
    QString FindFamilyByGID(const QByteArray&) override { return {}; }
    QString QueryFamilyKey(const QString&) override { return {}; }
    QString NewFamilyKey(const QString&) override { return {}; }
    QString GetFamilyKey(const QString&) override { return {}; }
    QString FindFamilyByKey(const QString&) override { return {}; }
    QString GetFamilyLabel(const QString&) override { return {}; }
    IdList FindFamiliesByLabelInFolder(const QString&, const QString&) override { return {}; }
    IdList FindFamiliesByLabel(const QString&) override { return {}; }
    QString GetFamilyName(const QString&) override { return {}; }
    DetailsValues GetFamilyDetails(const QString&) override { return {}; }
    VARIANT GetFamilyDetail(const QString&, const QString&) override { return {}; }
    void RenameFamily(const QString&, const QString&) override {}
    void NotifyFamilyChanged(const QString&) override {}
    void SetFamilyLabel(const QString&, const QString&) override {}
    void SetFamilyDetails(const QString&, const DetailsValues&) override {}
    void SetFamilyDetail(const QString&, const QString&, const VARIANT&) override {}
    TagSet GetFamilyTags(const QString&) override { return {}; }
    void SetFamilyTags(const QString&, const TagSet&) override {}
    IdList FindFamiliesByUniqueId(const QString&) override { return {}; }
    IdList GetFamilyMembers(const QString&) override { return {}; }
    void AddFamilyMember(const QString&, const QString&) override {}
    void RemoveFamilyMember(const QString&, const QString&) override {}
    FamilyMember GetFamilyMember(const QString&, const QString&) override { return {}; }
    void SetFamilyMember(const QString&, const QString&, const FamilyMember&) override {}
    IdList GetSubjectFamilies(const QString&) override { return {}; }
    void AddFamilyFolder(const QString&, const QString&) override {}
    bool IsFamilyFolder(const QString&, const QString&) override { return {}; }
    void RemoveFamilyFolder(const QString&, const QString&) override {}
    IdList GetFamilyFolders(const QString&) override { return {}; }
    IdList GetFamiliesOfFolder(const QString&) override { return {}; }
    IdList GetFamiliesWithoutFolder() override { return {}; }
    void SetFamilyHomeFolder(const QString&, const QString&) override {}
    QString GetFamilyHomeFolder(const QString&) override { return {}; }
    bool HasFamilyHomeFolder(const QString&) override { return {}; }
    bool HasFamilyMatchedImage(const QString&) override { return {}; }
    FamilyImageStatus GetFamilyImageStatus(const QString&) override { return {}; }
    QString GetFamilyPrimaryImage(const QString&) override { return {}; }
    IdList GetFamilyImages(const QString&) override { return {}; }
    PoseSet GetFamilyPoses(const QString&) override { return {}; }
    QString GetFamilyImageForPose(const QString&, const QString&) override { return {}; }
    CustomerRecord GetCustomer(const QString&) override { return {}; }
    IdList FindObjectQueuePages(const ObjectRef&, const QString&) override { return {}; }
    void AssignDigitalPageCustomer(const QString&) override {}
};
