#pragma once
// GroupPageStore: the group page operations of the SQL back-end, over the
// caches of GroupPageStoreState: definitions read once and kept in step
// with the store's own writes, and the folder and image look-ups.
#include "document/composites/GroupPageOps.h"
#include "document/composites/GroupPageStoreState.h"
#include "document/sql/SqlStore.h"

namespace sql {
class Value;
}

class GroupPageStore : public GroupPageOps, protected SqlStore {
public:
    explicit GroupPageStore(StoreContext& context);
    // Empties the store's caches of the open job (part of the job-state reset).
    void ResetState();

    IdList GetGroupPages() override;
    QString AddGroupPage(const QString& folderId, const GroupPageDescription& description,
                         const GroupPageVersions& versions, const GroupPageCopies& copies,
                         const GroupPageImages& images) override;
    void RemoveGroupPage(const QString& pageId) override;
    bool HasFolderGroupPage(const QString& folderId) override;
    QString GetGroupPageFolder(const QString& pageId) override;
    QString FindFolderGroupPage(const QString& folderId) override;
    QString LookupGroupPageKey(const QString& pageId) override;
    QString SetGroupPageKey(const QString& pageId) override;
    QString GetGroupPageKey(const QString& pageId) override;
    QString FindGroupPage(const QString& key) override;
    GroupPageDescription GetGroupPageDescription(const QString& pageId) override;
    void SetGroupPageDescription(const QString& pageId, const GroupPageDescription& description) override;
    GroupPageImages GetGroupPageImages(const QString& pageId) override;
    void SetGroupPageImages(const QString& pageId, const GroupPageImages& images) override;
    CGroupNames GetGroupPageNames(const QString& pageId) override;
    void SetGroupPageNames(const QString& pageId, const CGroupNames& names) override;
    GroupPageCopies GetGroupPageCopies(const QString& pageId) override;
    void SetGroupPageCopies(const QString& pageId, const GroupPageCopies& copies) override;
    GroupPageVersions GetGroupPageVersions(const QString& pageId) override;
    void SetGroupPageVersions(const QString& pageId, const GroupPageVersions& versions) override;
    IdList GetGroupPagesWithImage(const QString& imageId) override;
    IdList GetGroupPageImageIds(const QString& pageId) override;
    QString GetGroupPageTitle(const QString& pageId) override;
    QString GetGroupPageFolderPath(const QString& pageId) override;
    void RemoveImageFromGroupPages(const QString& imageId) override;
    IdList GetGroupPagesFor(const QString& subjectId, const QString& subType) override;
    IdList GetGroupPagesFor(const QString& subjectId) override;
    void NoteGroupPagesFolderRemoved(const QString& folderId) override;
    void NoteGroupPagesSubjectRemoved(const QString& subjectId) override;
    void NoteGroupPagesImageDeleted(const QString& imageId) override;

    // The cached definition of the page, read on first use (an id without a
    // row reads as an empty definition).
    GroupPageDefinition& GetGroupPage(const QString& pageId);

private:
    GroupPageDefinition ReadGroupPage(const QString& pageId);
    // The steps of ReadGroupPage: the page with its versions, its images,
    // the name rows and the names in them (false when there are none).
    void ReadGroupPageVersions(const sql::Value& id, GroupPageDefinition& page);
    void ReadGroupPageImages(const sql::Value& id, GroupPageDefinition& page);
    bool ReadGroupPageRows(const sql::Value& id, CGroupNames::DATA& names);
    bool ReadGroupPageRowNames(const sql::Value& id, CGroupNames::DATA& names);
    void LoadGroupPageIds();
    void IndexPageImages(const QString& pageId, const GroupPageImages& images);
    void AssignFolder(const QString& pageId, const QString& folderId);
    IdList QueryGroupPagesFor(const QString& subjectId, const QString* subType);

    GroupPageStoreState m_groupPages;
};
