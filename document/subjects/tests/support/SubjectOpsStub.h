/*
 * Lets a test back-end satisfy the subject interface with no storage behind it. Calls that return
 * something give a value-initialised result, such as an empty string or list, false or zero, and
 * the void calls do nothing, so a value set through one method is not seen by another. TestBackend
 * inherits this class next to the doubles of the other families and returns itself from
 * Subjects(), so an override in TestBackend or in a class derived from it is what the document
 * reaches.
 */
#pragma once
// A test double for the operations on subjects: each answers a default value.
// Joined with the other family doubles in document/tests/TestBackend.h;
// override what a test reads.
#include "document/subjects/SubjectOps.h"

// The class adds no state of its own, so calls may come in any order and with any id. IsSubject,
// GetSubjectKey and GetSubjectDetails are not answered here; TestBackend implements them over its
// subjects map.
class SubjectOpsStub : public SubjectOps {
public:
    // The result is the same empty string for each added subject. A test that goes on to use the
    // new subject must override this and hand out distinct ids.
    QString AddSubject(const QString&, bool) override { return {}; }
    QString AddSubjectWithId(const QString&, const VARIANT&, const QString&) override { return {}; }
    QString AddSubjectWithDetails(const QString&, const QString&, const DetailsValues&) override { return {}; }
    QString AddSubjectRecord(const SubjectInfo&, const QString&) override { return {}; }
    void AddSubjectFolder(const QString&, const QString&) override {}
    // The braces give false here, even straight after AddSubjectFolder with the same arguments.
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
    // Agrees with HasSubjectHomeFolder below, which answers false. Override the two together, or a
    // caller can read a folder that is reported as absent.
    QString GetSubjectHomeFolder(const QString&) override { return {}; }
    bool HasSubjectHomeFolder(const QString&) override { return {}; }
    bool HasSubjectMatchedImage(const QString&) override { return {}; }
    SubjectImageStatus GetSubjectImageStatus(const QString&) override { return {}; }
    QString GetSubjectPrimaryImage(const QString&) override { return {}; }
    int GetSubjectJobId(const QString&) override { return {}; }
    IdList GetSubjectImages(const QString&) override { return {}; }
    IdList FindSubjectsById(const QString&) override { return {}; }
    SubjectSelection ResolveSubjectSelection(const IdList&, const IdList&, const IdList&, const IdList&) override {
        return {};
    }
    PoseSet GetSubjectPoses(const QString&) override { return {}; }
    QString GetSubjectImageForPose(const QString&, const QString&) override { return {}; }
    void SetHeightIndicators(const HeightIndicators&) override {}
    bool SetSubjectHeight(const QString&, const QString&) override { return {}; }
    // ImageBackend in ImageMethodsTest.cpp overrides this with a map to feed the crop calculation;
    // SetSubjectHeight above stores nothing that could be read back here.
    QString GetSubjectHeight(const QString&) override { return {}; }
    // This is a null pointer, not a query without results. A test whose code dereferences the
    // result has to override it.
    std::shared_ptr<LookupSubjectQuery> LookupSubjects(const QString&) override { return {}; }
};
