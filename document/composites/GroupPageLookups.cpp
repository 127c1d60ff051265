// The group page store's look-ups over many pages: the job's pages, a page
// by key, the folder of a page and the page of a folder, the pages of an
// image and the pages that apply to a subject.
#include "document/composites/GroupPageStore.h"

#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Value.h"
#include "document/folders/FolderOps.h"
#include "document/sql/StatementCache.h"
#include "document/sql/StoreSql.h"
#include "document/subjects/SubjectOps.h"

using storesql::IdOrNull;
using storesql::ReadIds;

// The list is built in a local and the stale flag is cleared last. If the statement throws, the
// old list and the flag stay as they were, and the next call reads again.
void GroupPageStore::LoadGroupPageIds() {
    if (!m_groupPages.pagesStale)
        return;
    auto select = m_statements->Prepare("SELECT GroupPageID FROM GroupPages WHERE JobID=?");
    select->BindValue(0, sql::Value(JobId()));
    KeyList ids;
    for (const QString& id : ReadIds(*select->Execute()))
        ids.Append(id);
    m_groupPages.pages = ids;
    m_groupPages.pagesStale = false;
}

// The query names no order, so the order of the result comes from Sorted().
IdList GroupPageStore::GetGroupPages() {
    LoadGroupPageIds();
    return m_groupPages.pages.Sorted();
}

// Keys are matched within the current job only. Nothing is cached here, so each call runs the
// statement.
QString GroupPageStore::FindGroupPage(const QString& key) {
    auto select = m_statements->Prepare("SELECT GroupPageID FROM GroupPages WHERE JobID=? AND GroupPageKey=?");
    select->BindValue(0, sql::Value(JobId()));
    select->BindValue(1, sql::Value::FromText(key));
    return storesql::ReadFirstText(*select->Execute());
}

// Records the pair in both directions, once under the page and once under the folder.
void GroupPageStore::AssignFolder(const QString& pageId, const QString& folderId) {
    m_groupPages.pageFolder.Assign(pageId, folderId);
    m_groupPages.folderPage.Assign(folderId, pageId);
}

QString GroupPageStore::GetGroupPageFolder(const QString& pageId) {
    if (!m_groupPages.pageFolder.Has(pageId)) {
        auto select = m_statements->Prepare("SELECT FolderID FROM GroupPages WHERE GroupPageID=?");
        select->BindValue(0, IdOrNull(pageId));
        AssignFolder(pageId, storesql::ReadFirstText(*select->Execute()));
    }
    return m_groupPages.pageFolder.Get(pageId);
}

// When a folder has several pages, the one with the lowest id is taken, so the answer does not
// depend on the order in which the rows come.
QString GroupPageStore::FindFolderGroupPage(const QString& folderId) {
    if (!m_groupPages.folderPage.Has(folderId)) {
        auto select = m_statements->Prepare(
                "SELECT GroupPageID FROM GroupPages WHERE FolderID=? ORDER BY GroupPageID LIMIT 1");
        select->BindValue(0, IdOrNull(folderId));
        const QString pageId = storesql::ReadFirstText(*select->Execute());
        // A folder without a page is recorded too, with an empty id, which HasFolderGroupPage
        // reads as no. The other direction is skipped then, as there is no page to file it under.
        m_groupPages.folderPage.Assign(folderId, pageId);
        if (!pageId.isEmpty())
            m_groupPages.pageFolder.Assign(pageId, folderId);
    }
    return m_groupPages.folderPage.Get(folderId);
}

bool GroupPageStore::HasFolderGroupPage(const QString& folderId) {
    return !FindFolderGroupPage(folderId).isEmpty();
}

IdList GroupPageStore::GetGroupPagesWithImage(const QString& imageId) {
    if (!m_groupPages.imagePages.Has(imageId)) {
        auto select = m_statements->Prepare("SELECT GroupPageID FROM GroupPageImages WHERE ImageID=?");
        select->BindValue(0, IdOrNull(imageId));
        for (const QString& pageId : ReadIds(*select->Execute()))
            m_groupPages.imagePages.Link(imageId, pageId);
        // An image on no page gets no Link call in the loop above, so this call is what records
        // that its pages were read.
        m_groupPages.imagePages.MarkLoadedEmpty(imageId);
    }
    return storesql::ToIdList(m_groupPages.imagePages.Get(imageId));
}

// One statement: the pages where a name stands for the subject (sort 0),
// the pages of its home folder and that folder's ancestors (1, 2, ...) and
// those of the other folders it belongs to (next). Every value is bound.
IdList GroupPageStore::QueryGroupPagesFor(const QString& subjectId, const QString* subType) {
    if (subjectId.isEmpty())
        return IdList();
    // A null pointer means any subtype and adds no condition. A pointer to an empty text does add
    // one, and IFNULL lets it match pages whose SubType is NULL.
    const QByteArray filter = subType ? " AND IFNULL(GroupPages.SubType,'')=?" : "";
    std::vector<sql::Value> values;
    // Closes one part of the union and adds the subtype value if there is one. The caller must
    // push its own id before the call, because values are bound by position. With a subtype, home
    // folder A and parent B, the list is subject, subtype, A, subtype, B, subtype, subject,
    // subtype.
    const auto part = [&](const QByteArray& text) {
        if (subType)
            values.push_back(storesql::Text(*subType));
        return text + filter + ")";
    };

    QByteArray text = "(SELECT 0 AS sort,GroupPageID,SubType FROM GroupPageRowNames LEFT JOIN GroupPages USING "
                      "(GroupPageID) WHERE SubjectID=?";
    values.push_back(IdOrNull(subjectId));
    text = part(text);
    int sort = 1;
    ObjectIdSet seen;
    SubjectOps& subjects = m_context.Subjects();
    FolderOps& folders = m_context.Folders();
    // The walk goes from the home folder upwards, and seen stops it if the parents form a loop,
    // which would otherwise add parts without end.
    for (QString folder = subjects.GetSubjectHomeFolder(subjectId); !folder.isEmpty() && seen.insert(folder).second;
         folder = folders.GetFolderParent(folder)) {
        values.push_back(IdOrNull(folder));
        // The sort number is a local counter and goes into the text, while the folder id is bound.
        // The text therefore varies only with the number of folders and the subtype filter.
        text += part(" UNION (SELECT " + QByteArray::number(sort++) +
                     ",GroupPageID,SubType FROM GroupPages WHERE FolderID=?");
    }
    values.push_back(IdOrNull(subjectId));
    // After the walk sort is one past the last ancestor: 3 for a home folder with one parent, 1
    // when there is no home folder. A page found by several parts comes with different sort
    // numbers, which UNION does not merge. The GROUP BY below does, and MIN(sort) keeps the
    // nearest: a page that names the subject (0) and lies in its home folder (1) is ranked with 0.
    text += part(" UNION (SELECT " + QByteArray::number(sort) +
                 ",GroupPageID,SubType FROM GroupPages WHERE FolderID IN (SELECT FolderID FROM SubjectFolders WHERE "
                 "SubjectID=? AND Type>=0)");
    // Each page once, where it first comes: by subtype, then sort, then id.
    text = "SELECT GroupPageID FROM (" + text +
           ") result GROUP BY GroupPageID,SubType ORDER BY IFNULL(SubType,''),MIN(sort),GroupPageID";

    auto select = m_statements->Prepare(text);
    for (int i = 0; i < static_cast<int>(values.size()); ++i)
        select->BindValue(i, values[std::size_t(i)]);
    return ReadIds(*select->Execute());
}

IdList GroupPageStore::GetGroupPagesFor(const QString& subjectId, const QString& subType) {
    return QueryGroupPagesFor(subjectId, &subType);
}

IdList GroupPageStore::GetGroupPagesFor(const QString& subjectId) {
    return QueryGroupPagesFor(subjectId, nullptr);
}
