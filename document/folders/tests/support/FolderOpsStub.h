/*
 * Lets code that depends on folder operations run in a test with no folder data behind it. The
 * changing methods discard their arguments and the reading ones return a value-initialised result,
 * so strings are null, flags false and numbers zero. The class holds no state, so nothing written
 * through it can be read back and the order of calls does not matter.
 */
#pragma once
// A test double for the operations on folders: each answers a default value.
// Joined with the other family doubles in document/tests/TestBackend.h;
// override what a test reads.
#include "document/folders/FolderOps.h"

// Every method is marked override, so a signature changed in FolderOps stops the build here until
// this class follows.
class FolderOpsStub : public FolderOps {
public:
    // A subclass that overrides just one AddFolder hides the other for calls made through the
    // subclass type; calls through FolderOps still reach both.
    QString AddFolder(const QString&, const QString&, const DetailsValues&) override { return {}; }
    QString AddFolder(const FolderInfo&, const QString&) override { return {}; }
    void RemoveFolder(const QString&) override {}
    void MoveFolder(const QString&, const QString&) override {}
    // Answers false, so code that asks before moving sees each move refused unless a test
    // overrides this.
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
    // Gives 0 even after SetFolderExcludeOnline was called with another value.
    int GetFolderExcludeOnline(const QString&) override { return {}; }
    void SetFolderPresentOnline(const QString&, int) override {}
    int GetFolderPresentOnline(const QString&) override { return {}; }
    bool HasFolderMatchedImage(const QString&) override { return {}; }
    FolderImageStatus GetFolderImageStatus(const QString&) override { return {}; }
    QString GetFolderPrimaryImage(const QString&) override { return {}; }
    IdList GetFolderImages(const QString&) override { return {}; }
    PoseSet GetFolderPoses(const QString&) override { return {}; }
    QString GetFolderImageForPose(const QString&, const QString&) override { return {}; }
};
