// The group page store's writers: adding and removing pages, new keys,
// descriptions, copies, images and versions. Multi-statement writers run in
// one transaction; caches change and events fire only after the commit.
#include "document/composites/GroupPageEvents.h"
#include "document/composites/GroupPageStore.h"

#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Server.h"
#include "base/sql/Transaction.h"
#include "base/sql/Value.h"
#include "document/sql/StatementCache.h"
#include "document/sql/StoreSql.h"
#include "document/sql/TheDocumentSQLHelpers.h"
#include "document/sql/KeyRelations.h"

using storesql::BindAll;
using storesql::IdOrNull;

namespace {

using storesql::Short;

// Limit in characters for a page's description and subtype. The text is cut before it is stored,
// so the write and the cached value agree.
constexpr int kMaxGroupText = 255;

// Position 0 (the base version) stores NULL Code and Description.
sql::Value CodeValue(const QString& text, int position) {
    // ReadGroupPageVersions knows the base version by its NULL Code, so a text written at position
    // 0 would come back as a coded version.
    return position == 0 ? sql::Value() : storesql::Text(text);
}

} // namespace

void GroupPageStore::IndexPageImages(const QString& pageId, const GroupPageImages& images) {
    // The page's old links go first, so images it no longer shows lose it. New links are made only
    // for images the relation already holds: a fresh entry with just this page would leave out
    // other pages that show the image.
    m_groupPages.imagePages.EraseSecond(pageId);
    for (const GroupPageImage& image : images)
        if (m_groupPages.imagePages.Has(image.ImageID))
            m_groupPages.imagePages.Link(image.ImageID, pageId);
}

// ---------------------------------------------------------------------------
// Adding and removing

QString GroupPageStore::AddGroupPage(const QString& folderId, const GroupPageDescription& description,
                                     const GroupPageVersions& versions, const GroupPageCopies& copies,
                                     const GroupPageImages& images) {
    sql::Server& connection = m_statements->Connection();
    // Read once before the transaction and used for each version that has no format of its own.
    auto setting = m_statements->Prepare("SELECT TextValue FROM Settings WHERE KeyName='DefaultGroupNameFormat'");
    const sql::Value defaultFormat = setting->Execute()->GetScalar(false);

    QString id;
    GroupPageDefinition stored;
    {
        sql::Transaction transaction(connection);
        // The server makes the key, so the seven bound values fill the other seven of the eight
        // columns, in the order listed.
        auto insert =
                m_statements->Prepare("INSERT INTO GroupPages (GroupPageKey,JobID,FolderID,Description,"
                                      "CopiesFrom,ExplicitCopies,ExtraCopies,SubType) VALUES(RandomUserKey(),?:7)");
        BindAll(*insert, {sql::Value(JobId()), IdOrNull(folderId),
                          sql::Value::FromTextOrNull(description.Description.left(kMaxGroupText)),
                          Short(copies.CopiesFrom), Short(copies.ExplicitCopies), Short(copies.ExtraCopies),
                          sql::Value::FromTextOrNull(description.SubType.left(kMaxGroupText))});
        insert->Execute();
        // Taken right after the page's insert, since the version and image rows need the id and a
        // later insert could change what the connection reports as its last one.
        id = m_statements->GetLastInsertIdText();

        auto version = m_statements->Prepare("INSERT INTO GroupPageVersions (GroupPageID,Sequence,Code,Description,"
                                             "ExcludeOnline,PageLayout,NameFormat) VALUES (?:7)");
        // Position is stored as Sequence: 0 for the base, then the coded versions. An empty base
        // with one coded version writes two rows; with no content and no codes nothing is written.
        for (int position = 0; position < versions.PositionCount(); ++position) {
            const GroupPageVersion v = versions.AtPosition(position);
            // The job's default name format stands in for a missing one.
            const sql::Value format = v.NameFormat.isEmpty() ? defaultFormat : storesql::Text(v.NameFormat);
            BindAll(*version,
                    {IdOrNull(id), Short(position), CodeValue(v.Code, position), CodeValue(v.Description, position),
                     Short(v.ExcludeOnline ? 1 : 0), sql::Value::FromTextOrNull(v.PageLayout), format});
            version->Execute();
        }
        auto image = m_statements->Prepare(
                "INSERT INTO GroupPageImages (GroupPageID,Sequence,ImageID,Description) VALUES (?:4)");
        // Image sequences start at 1, unlike those of the versions, and SetGroupPageImages counts
        // the same way.
        for (int k = 0; k < images.size(); ++k) {
            BindAll(*image, {IdOrNull(id), Short(k + 1), IdOrNull(images[k].ImageID),
                             sql::Value::FromTextOrNull(images[k].Description)});
            image->Execute();
        }
        // The cache holds what was stored, the key the server made included.
        stored = ReadGroupPage(id);
        // The read above runs before the commit, so if it or an insert throws, the cache updates
        // and the event below are not reached.
        transaction.Commit();
    }
    m_groupPages.definitions[id] = stored;
    // A stale list is left alone, since adding one id would not make it complete.
    if (!m_groupPages.pagesStale)
        m_groupPages.pages.Append(id);
    AssignFolder(id, folderId);
    IndexPageImages(id, stored.Images);

    // Fired last, so a handler that asks the store about the new page finds the caches already
    // filled.
    AddGroupEvent added(id, folderId);
    FireEvent(added);
    return id;
}

void GroupPageStore::RemoveGroupPage(const QString& pageId) {
    auto remove = m_statements->Prepare("DELETE FROM GroupPages WHERE GroupPageID=?");
    remove->BindValue(0, IdOrNull(pageId));
    remove->Execute();

    if (!m_groupPages.pagesStale) {
        // The list is rebuilt from a copy without the page, so clearing it in between loses
        // nothing.
        QStringList ids = m_groupPages.pages.Sorted();
        ids.removeAll(pageId);
        m_groupPages.pages.Clear();
        for (const QString& id : ids)
            m_groupPages.pages.Append(id);
    }
    // The page can stand in all of these caches, as key or as value; an entry left behind would go
    // on naming a page that is gone.
    m_groupPages.definitions.erase(pageId);
    m_groupPages.pageFolder.Erase(pageId);
    m_groupPages.folderPage.EraseValue(pageId);
    m_groupPages.imagePages.EraseSecond(pageId);

    RemoveGroupEvent removed(pageId);
    FireEvent(removed);
}

// ---------------------------------------------------------------------------
// Changes of an existing page

QString GroupPageStore::SetGroupPageKey(const QString& pageId) {
    // The key is made here and not by the server as in AddGroupPage, so it is known without
    // reading the page back.
    const QString key = MakeRandomCode();
    auto update = m_statements->Prepare("UPDATE GroupPages SET GroupPageKey=? WHERE GroupPageID=?");
    BindAll(*update, {sql::Value::FromText(key), IdOrNull(pageId)});
    update->Execute();
    // Only a definition already in the cache is patched; otherwise the next read brings the new
    // key from the database.
    const auto cached = m_groupPages.definitions.find(pageId);
    if (cached != m_groupPages.definitions.end())
        cached->second.Key = key;
    return key;
}

void GroupPageStore::SetGroupPageDescription(const QString& pageId, const GroupPageDescription& description) {
    // Fills the cache before the write, so the call after it is a plain look-up and not another
    // four statements.
    GetGroupPage(pageId);
    const QString text = description.Description.left(kMaxGroupText);
    const QString subType = description.SubType.left(kMaxGroupText);
    auto update = m_statements->Prepare("UPDATE GroupPages SET Description=?,SubType=? WHERE GroupPageID=?");
    BindAll(*update, {sql::Value::FromTextOrNull(text), sql::Value::FromTextOrNull(subType), IdOrNull(pageId)});
    update->Execute();
    GroupPageDefinition& page = GetGroupPage(pageId);
    // The cached texts are the shortened ones, just as a fresh read would return them.
    page.Description = text;
    page.SubType = subType;

    GroupChangedEvent changed(pageId);
    FireEvent(changed);
    // The description is also the page's title when it isn't empty, hence a second event for the
    // name.
    GroupNameChangedEvent named(pageId);
    FireEvent(named);
}

void GroupPageStore::SetGroupPageCopies(const QString& pageId, const GroupPageCopies& copies) {
    GetGroupPage(pageId);
    auto update = m_statements->Prepare(
            "UPDATE GroupPages SET CopiesFrom=?,ExplicitCopies=?,ExtraCopies=? WHERE GroupPageID=?");
    // CopiesFrom is bound as given; the range check below touches only the cached copy, matching
    // what the loader does when it reads the column.
    BindAll(*update,
            {Short(copies.CopiesFrom), Short(copies.ExplicitCopies), Short(copies.ExtraCopies), IdOrNull(pageId)});
    update->Execute();
    GroupPageCopies stored = copies;
    if (stored.CopiesFrom < 0 || stored.CopiesFrom > kMaxGroupCopiesFrom)
        stored.CopiesFrom = 0; // as it reads back
    GetGroupPage(pageId).Copies = stored;

    GroupChangedEvent changed(pageId);
    FireEvent(changed);
}

void GroupPageStore::SetGroupPageImages(const QString& pageId, const GroupPageImages& images) {
    GetGroupPage(pageId);
    GroupPageDefinition stored;
    {
        sql::Transaction transaction(m_statements->Connection());
        // Overwrites the rows by sequence and adds those missing. This relies on a unique key that
        // covers the page and the sequence; without one each call would add the list again.
        auto upsert = m_statements->Prepare(
                "INSERT INTO GroupPageImages (GroupPageID,Sequence,ImageID,Description) VALUES (?:4) ON DUPLICATE "
                "KEY UPDATE ImageID=VALUES(ImageID),Description=VALUES(Description)");
        for (int k = 0; k < images.size(); ++k) {
            BindAll(*upsert, {IdOrNull(pageId), Short(k + 1), IdOrNull(images[k].ImageID),
                              sql::Value::FromTextOrNull(images[k].Description)});
            upsert->Execute();
        }
        // Removes what is left of a longer list. Going from three images to one writes sequence 1
        // and deletes from 2 on; an empty list deletes from 1 on, which is all of them.
        auto trim = m_statements->Prepare("DELETE FROM GroupPageImages WHERE GroupPageID=? AND Sequence>=?");
        BindAll(*trim, {IdOrNull(pageId), Short(images.size() + 1)});
        trim->Execute();
        stored = ReadGroupPage(pageId);
        transaction.Commit();
    }
    GroupPageDefinition& page = GetGroupPage(pageId);
    // Only the images are taken from the page read back; the other cached fields stay as they are.
    page.Images = stored.Images;
    IndexPageImages(pageId, page.Images);

    GroupChangedEvent changed(pageId);
    FireEvent(changed);
    GroupImagesChangedEvent imagesChanged(pageId, page.Images);
    FireEvent(imagesChanged);
}

void GroupPageStore::SetGroupPageVersions(const QString& pageId, const GroupPageVersions& versions) {
    GetGroupPage(pageId);
    GroupPageDefinition stored;
    {
        sql::Transaction transaction(m_statements->Connection());
        auto upsert = m_statements->Prepare(
                "INSERT INTO GroupPageVersions (GroupPageID,Sequence,Code,Description,ExcludeOnline,PageLayout,"
                "NameFormat) VALUES (?:7) ON DUPLICATE KEY UPDATE Code=VALUES(Code),Description=VALUES(Description),"
                "ExcludeOnline=VALUES(ExcludeOnline),PageLayout=VALUES(PageLayout),NameFormat=VALUES(NameFormat)");
        // Also the first sequence to delete: a base and two codes give 3, so of five old rows 0 to
        // 4 the rows 3 and 4 go. A count of 0 clears them all.
        const int count = versions.PositionCount();
        for (int position = 0; position < count; ++position) {
            const GroupPageVersion v = versions.AtPosition(position);
            // An empty NameFormat is not replaced by the job's default here, as it is in
            // AddGroupPage.
            BindAll(*upsert, {IdOrNull(pageId), Short(position), CodeValue(v.Code, position),
                              CodeValue(v.Description, position), Short(v.ExcludeOnline ? 1 : 0),
                              sql::Value::FromTextOrNull(v.PageLayout), storesql::Text(v.NameFormat)});
            upsert->Execute();
        }
        auto trim = m_statements->Prepare("DELETE FROM GroupPageVersions WHERE GroupPageID=? AND Sequence>=?");
        BindAll(*trim, {IdOrNull(pageId), Short(count)});
        trim->Execute();
        stored = ReadGroupPage(pageId);
        transaction.Commit();
    }
    GroupPageDefinition& page = GetGroupPage(pageId);
    // The versions read back have ids numbered anew in stored order, so take ids from this result
    // and not from the collection passed in.
    page.Versions = stored.Versions;

    GroupChangedEvent changed(pageId);
    FireEvent(changed);
    GroupVersionsChangedEvent versionsChanged(pageId, page.Versions);
    FireEvent(versionsChanged);
}

void GroupPageStore::RemoveImageFromGroupPages(const QString& imageId) {
    // The loop runs over a list returned by value, so it is not disturbed when SetGroupPageImages
    // changes the image links. Each page gets its own transaction and its own events.
    for (const QString& pageId : GetGroupPagesWithImage(imageId)) {
        GroupPageImages images = GetGroupPageImages(pageId);
        RemoveObjectId(images, imageId, [](const GroupPageImage& image) { return image.ImageID; });
        // Writing the shortened list closes the gap: of A, B, C without B, C moves to sequence 2
        // and the old row 3 is trimmed.
        SetGroupPageImages(pageId, images);
    }
}
