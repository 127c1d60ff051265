#pragma once
// Job back-end operations of folders: the folder tree, keys, tags, online
// flags, detail values and the images matched to a folder.
#include "document/details/DetailFields.h"
#include "document/model/StoreTypes.h"

struct FolderInfo {
    QString Id;
    CreationStamp Created;
    QByteArray FolderGID; // empty or 22 characters
    QString FolderKey;
    QString Name;
    DetailsValues Details;
    int ExcludeOnline = 0;
    int PresentOnline = 0;
};

struct FolderImageStatus {
    int MatchedCount = 0;
    bool HasPrimary = false;
    bool HasUnmatched = false;
};

class FolderOps {
public:
    virtual ~FolderOps() = default;

    virtual QString AddFolder(const QString& parentId, const QString& name, const DetailsValues& details) = 0;
    virtual QString AddFolder(const FolderInfo& info, const QString& parentId) = 0;
    virtual void RemoveFolder(const QString& folderId) = 0;
    virtual void MoveFolder(const QString& folderId, const QString& newParentId) = 0;
    virtual bool CanMoveFolder(const QString& folderId, const QString& newParentId) = 0;
    virtual IdList GetFolders() = 0;
    virtual bool IsFolder(const QString& folderId) = 0;
    virtual IdList GetChildFolders(const QString& parentId) = 0;
    virtual QString GetFolderParent(const QString& folderId) = 0;
    virtual IdList GetRootFolders() = 0;
    virtual FolderInfo GetFolderInfo(const QString& folderId) = 0;
    virtual QByteArray GetFolderGID(const QString& folderId) = 0;
    virtual QString FindFolderByGID(const QByteArray& gid) = 0;
    virtual QString QueryFolderKey(const QString& folderId) = 0;
    virtual QString NewFolderKey(const QString& folderId) = 0;
    virtual QString GetFolderKey(const QString& folderId) = 0;
    virtual QString FindFolderByKey(const QString& key) = 0;
    virtual QString GetFolderName(const QString& folderId) = 0;
    virtual DetailsValues GetFolderDetails(const QString& folderId) = 0;
    virtual VARIANT GetFolderDetail(const QString& folderId, const QString& fieldKey) = 0;
    virtual void RenameFolder(const QString& folderId, const QString& name) = 0;
    virtual void NotifyFolderChanged(const QString& folderId) = 0;
    virtual void SetFolderDetails(const QString& folderId, const DetailsValues& values) = 0;
    virtual void SetFolderDetail(const QString& folderId, const QString& fieldKey, const VARIANT& value) = 0;
    virtual TagSet GetFolderTags(const QString& folderId) = 0;
    virtual void SetFolderTags(const QString& folderId, const TagSet& tags) = 0;
    virtual void SetFolderExcludeOnline(const QString& folderId, int flag) = 0;
    virtual int GetFolderExcludeOnline(const QString& folderId) = 0;
    virtual void SetFolderPresentOnline(const QString& folderId, int flag) = 0;
    virtual int GetFolderPresentOnline(const QString& folderId) = 0;
    virtual bool HasFolderMatchedImage(const QString& folderId) = 0;
    virtual FolderImageStatus GetFolderImageStatus(const QString& folderId) = 0;
    virtual QString GetFolderPrimaryImage(const QString& folderId) = 0;
    virtual IdList GetFolderImages(const QString& folderId) = 0;
    virtual PoseSet GetFolderPoses(const QString& folderId) = 0;
    virtual QString GetFolderImageForPose(const QString& folderId, const QString& pose) = 0;
};
