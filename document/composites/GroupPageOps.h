#pragma once
// Job back-end operations of group pages (class photos with rows of names):
// their folder, images, versions, copy settings and name rows, and the look-
// ups over many pages. Pages are named by their id (GroupPageID as text).
#include "document/composites/GroupPageRecords.h"
#include "document/model/StoreTypes.h"

class GroupPageOps {
public:
    virtual ~GroupPageOps() = default;

    virtual IdList GetGroupPages() = 0;
    // The new page's id. A version without a name format gets the job's
    // default one.
    virtual QString AddGroupPage(const QString& folderId, const GroupPageDescription& description,
                                 const GroupPageVersions& versions, const GroupPageCopies& copies,
                                 const GroupPageImages& images) = 0;
    virtual void RemoveGroupPage(const QString& pageId) = 0;
    virtual bool HasFolderGroupPage(const QString& folderId) = 0;
    virtual QString GetGroupPageFolder(const QString& pageId) = 0;
    virtual QString FindFolderGroupPage(const QString& folderId) = 0;
    virtual QString LookupGroupPageKey(const QString& pageId) = 0;
    virtual QString SetGroupPageKey(const QString& pageId) = 0;
    virtual QString GetGroupPageKey(const QString& pageId) = 0;
    virtual QString FindGroupPage(const QString& key) = 0;
    virtual GroupPageDescription GetGroupPageDescription(const QString& pageId) = 0;
    virtual void SetGroupPageDescription(const QString& pageId, const GroupPageDescription& description) = 0;
    virtual GroupPageImages GetGroupPageImages(const QString& pageId) = 0;
    virtual void SetGroupPageImages(const QString& pageId, const GroupPageImages& images) = 0;
    virtual CGroupNames GetGroupPageNames(const QString& pageId) = 0;
    virtual void SetGroupPageNames(const QString& pageId, const CGroupNames& names) = 0;
    virtual GroupPageCopies GetGroupPageCopies(const QString& pageId) = 0;
    virtual void SetGroupPageCopies(const QString& pageId, const GroupPageCopies& copies) = 0;
    virtual GroupPageVersions GetGroupPageVersions(const QString& pageId) = 0;
    virtual void SetGroupPageVersions(const QString& pageId, const GroupPageVersions& versions) = 0;
    virtual IdList GetGroupPagesWithImage(const QString& imageId) = 0;
    virtual IdList GetGroupPageImageIds(const QString& pageId) = 0;
    virtual QString GetGroupPageTitle(const QString& pageId) = 0;
    virtual QString GetGroupPageFolderPath(const QString& pageId) = 0;
    virtual void RemoveImageFromGroupPages(const QString& imageId) = 0;
    // The pages that apply to the subject: of that subtype (an empty
    // subtype: the pages without one), or of any subtype.
    virtual IdList GetGroupPagesFor(const QString& subjectId, const QString& subType) = 0;
    virtual IdList GetGroupPagesFor(const QString& subjectId) = 0;

    // A folder, subject or image was removed: cached pages forget it.
    virtual void NoteGroupPagesFolderRemoved(const QString&) {}
    virtual void NoteGroupPagesSubjectRemoved(const QString&) {}
    virtual void NoteGroupPagesImageDeleted(const QString&) {}
};
