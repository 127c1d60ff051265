/*
 * Answers folder queries from one shared set of caches and passes changes on to the database, the
 * caches and the event listeners. SqlStore is inherited as protected, so callers reach the folder
 * operations but not the SQL layer beneath. A change made through this class has to reach the
 * stored row and also the loaded lists, records and tags that name the folder. Rows written over
 * another connection stay unseen by loaded caches until ResetState empties them.
 */
#pragma once
// FolderStore: the folder operations of the SQL back-end: the job's folder
// tree, keys, global ids, tags, online flags and detail values, over the
// caches of FolderStoreState.
#include "document/folders/FolderOps.h"
#include "document/folders/FolderStoreState.h"
#include "document/sql/SqlStore.h"

class FolderStore : public FolderOps, protected SqlStore {
public:
    explicit FolderStore(StoreContext& context);
    // Empties the store's caches of the open job (part of the job-state reset).
    void ResetState();

    QString AddFolder(const QString& parentId, const QString& name, const DetailsValues& details) override;
    QString AddFolder(const FolderInfo& info, const QString& parentId) override;
    void RemoveFolder(const QString& folderId) override;
    // Does nothing and raises no event when the folder is already under that parent or is its own
    // new parent.
    void MoveFolder(const QString& folderId, const QString& newParentId) override;
    bool CanMoveFolder(const QString& folderId, const QString& newParentId) override;
    IdList GetFolders() override;
    bool IsFolder(const QString& folderId) override;
    IdList GetChildFolders(const QString& parentId) override;
    QString GetFolderParent(const QString& folderId) override;
    IdList GetRootFolders() override;
    FolderInfo GetFolderInfo(const QString& folderId) override;
    // A row without a stored global id gets one derived from the folder id, so repeated calls
    // agree.
    QByteArray GetFolderGID(const QString& folderId) override;
    QString FindFolderByGID(const QByteArray& gid) override;
    QString QueryFolderKey(const QString& folderId) override;
    QString NewFolderKey(const QString& folderId) override;
    QString GetFolderKey(const QString& folderId) override;
    QString FindFolderByKey(const QString& key) override;
    QString GetFolderName(const QString& folderId) override;
    DetailsValues GetFolderDetails(const QString& folderId) override;
    VARIANT GetFolderDetail(const QString& folderId, const QString& fieldKey) override;
    void RenameFolder(const QString& folderId, const QString& name) override;
    void NotifyFolderChanged(const QString& folderId) override;
    // Replaces the whole set: a field missing from values loses its stored value. If one value
    // fails to store, the rest are rolled back too.
    void SetFolderDetails(const QString& folderId, const DetailsValues& values) override;
    void SetFolderDetail(const QString& folderId, const QString& fieldKey, const VARIANT& value) override;
    TagSet GetFolderTags(const QString& folderId) override;
    void SetFolderTags(const QString& folderId, const TagSet& tags) override;
    void SetFolderExcludeOnline(const QString& folderId, int flag) override;
    int GetFolderExcludeOnline(const QString& folderId) override;
    void SetFolderPresentOnline(const QString& folderId, int flag) override;
    int GetFolderPresentOnline(const QString& folderId) override;
    bool HasFolderMatchedImage(const QString& folderId) override;
    FolderImageStatus GetFolderImageStatus(const QString& folderId) override;
    QString GetFolderPrimaryImage(const QString& folderId) override;
    IdList GetFolderImages(const QString& folderId) override;
    PoseSet GetFolderPoses(const QString& folderId) override;
    QString GetFolderImageForPose(const QString& folderId, const QString& pose) override;

    // The JobID of a folder's row, 0 when there is none (not cached).
    int GetFolderJobId(const QString& folderId);

private:
    FolderInfo& FolderRecord(const QString& folderId);
    void LoadFolderList();
    void ForgetFolder(const QString& folderId);

    // Held by value, so the single assignment in its Reset drops lists, records and the kept
    // statement together.
    FolderStoreState m_folders;
};
