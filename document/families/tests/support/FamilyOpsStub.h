/*
 * Lets code that needs a FamilyOps run without a database or a job. The setters have empty bodies
 * and the getters return an empty value, so nothing is kept between calls: a label that was set is
 * not read back. No method calls another, so overriding one leaves the answers of the rest as they
 * are. Answers that belong together must therefore be overridden together.
 */
#pragma once
// A test double for the operations on family sets and families: each answers a default value.
// Joined with the other family doubles in document/tests/TestBackend.h;
// override what a test reads.
#include "document/families/FamilyOps.h"

// The `override` on each method makes the build fail when a signature in FamilyOps changes, so
// this class has to be edited along with that interface.
class FamilyOpsStub : public FamilyOps {
public:
    IdList GetFamilySets() override { return {}; }
    // The new set's id comes back empty. Code that goes on to use the id needs an override that
    // returns a real one.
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
    // An empty initialiser gives false for a bool, which agrees with the empty id returned just
    // above.
    bool HasSubjectFamilyWithoutSet(const QString&) override { return {}; }
    QString QueryFamilyByKey(const QString&) override { return {}; }
    // Both overloads share one name. A derived class that overrides just one of them hides the
    // other for calls made through the derived type; calls through a FamilyOps reference still
    // find both.
    QString AddFamily(const QString&, const QString&, const QString&, const DetailsValues&) override { return {}; }
    QString AddFamily(const FamilyInfo&, const QString&, const QString&) override { return {}; }
    void RemoveFamily(const QString&) override {}
    IdList GetFamilies() override { return {}; }
    // Agrees with the empty GetFamilies. A test that lists a family there should answer true here
    // for the same id.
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
    // The empty initialiser zeroes the VARIANT, so its vt is VT_EMPTY, which readers see as a
    // detail without a value.
    VARIANT GetFamilyDetail(const QString&, const QString&) override { return {}; }
    void RenameFamily(const QString&, const QString&) override {}
    // Raises no event, so a test that waits for a notification has to override this.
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
    // False fits the empty id from GetFamilyHomeFolder; override the two as a pair.
    bool HasFamilyHomeFolder(const QString&) override { return {}; }
    bool HasFamilyMatchedImage(const QString&) override { return {}; }
    FamilyImageStatus GetFamilyImageStatus(const QString&) override { return {}; }
    QString GetFamilyPrimaryImage(const QString&) override { return {}; }
    IdList GetFamilyImages(const QString&) override { return {}; }
    PoseSet GetFamilyPoses(const QString&) override { return {}; }
    // An empty id means that no image shows the pose, in line with the empty image list and pose
    // set above.
    QString GetFamilyImageForPose(const QString&, const QString&) override { return {}; }
};
