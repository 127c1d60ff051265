// The group page store's read side: the loader that builds a definition
// from four statements and the operations that answer from it.
#include "document/composites/GroupPageStore.h"

#include <algorithm>

#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Value.h"
#include "document/folders/FolderOps.h"
#include "document/sql/StatementCache.h"
#include "document/sql/StoreSql.h"
#include "document/sql/RowReader.h"
#include "document/sql/KeyRelations.h"

using storesql::IdOrNull;

namespace {

// Highest stored row number: 99 becomes index 98 and is kept, 100 becomes index 99 and is skipped.
constexpr int kMaxGroupRowNumber = 99;
// Highest stored position in a row, so a stray number in the database can't make a row's entry
// list grow without bound.
constexpr int kMaxGroupRowPosition = 9999;

// Rows up to index row exist (empty ones are added before it).
void PadRows(CGroupNames::DATA& names, int row) {
    // With one row present and row 3 asked for, three empty rows are added and index 3 becomes
    // valid. Rows already there are left alone.
    while (static_cast<int>(names.Rows.size()) <= row)
        names.Rows.emplace_back();
}

} // namespace

GroupPageStore::GroupPageStore(StoreContext& context) : SqlStore(context) {}

void GroupPageStore::ResetState() {
    m_groupPages.Reset();
}

// ---------------------------------------------------------------------------
// The loader

GroupPageDefinition GroupPageStore::ReadGroupPage(const QString& pageId) {
    // Builds the definition from the database alone and leaves the caches untouched. That lets the
    // writers call it inside a transaction and put the result in the cache only after the commit.
    GroupPageDefinition page;
    const sql::Value id = IdOrNull(pageId);
    ReadGroupPageVersions(id, page);
    ReadGroupPageImages(id, page);
    auto names = std::make_shared<CGroupNames::DATA>();
    // The rows go first, since the names are then placed into them. Both results are taken before
    // they are combined: calling the second reader behind a || would skip the names whenever rows
    // were found.
    const bool hasRows = ReadGroupPageRows(id, *names);
    const bool hasNames = ReadGroupPageRowNames(id, *names);
    if (hasRows || hasNames)
        page.Names = names;
    return page;
}

void GroupPageStore::ReadGroupPageVersions(const sql::Value& id, GroupPageDefinition& page) {
    // The join repeats the page's columns for each version. A page without versions still gives
    // one row, with the version columns NULL; an id without a page gives none and leaves the
    // definition empty. ORDER BY Sequence decides the order of the Append calls and so the version
    // ids.
    auto select = m_statements->Prepare(
            "SELECT GroupPageKey,g.Description,SubType,CopiesFrom,ExplicitCopies,ExtraCopies,Code,v.Description,"
            "ExcludeOnline,PageLayout,NameFormat FROM GroupPages g LEFT JOIN GroupPageVersions v USING "
            "(GroupPageID) WHERE GroupPageID=? ORDER BY Sequence");
    select->BindValue(0, id);
    auto rows = select->Execute();
    bool first = true;
    while (rows->Next()) {
        if (first) {
            page.Key = RowReader(*rows).Text(0);
            page.Description = RowReader(*rows).Text(1);
            page.SubType = RowReader(*rows).Text(2);
            const int copiesFrom = RowReader(*rows).Int(3);
            // A stored value outside 0 to 3 reads as 0, for example 4 becomes 0.
            // SetGroupPageCopies does the same to its cached copy, so both must change together.
            page.Copies.CopiesFrom = copiesFrom >= 0 && copiesFrom <= kMaxGroupCopiesFrom ? copiesFrom : 0;
            page.Copies.ExplicitCopies = static_cast<std::int16_t>(RowReader(*rows).Int(4));
            page.Copies.ExtraCopies = static_cast<std::int16_t>(RowReader(*rows).Int(5));
            first = false;
        }
        GroupPageVersion version;
        // Asks only whether the column has a value. The base version is stored with a NULL Code,
        // so this test, and not an empty text, separates it from the coded versions.
        const bool hasCode = rows->Get(6, nullptr);
        version.Code = RowReader(*rows).Text(6);
        version.Description = RowReader(*rows).Text(7);
        version.ExcludeOnline = RowReader(*rows).Int(8) != 0;
        version.PageLayout = RowReader(*rows).Text(9);
        version.NameFormat = RowReader(*rows).Text(10);
        if (hasCode)
            page.Versions.Append(version);
        else
            page.Versions.Base = version;
    }
}

void GroupPageStore::ReadGroupPageImages(const sql::Value& id, GroupPageDefinition& page) {
    // Sequence only sorts the rows; from here on an image's place in the list is its order.
    auto select = m_statements->Prepare(
            "SELECT Sequence,ImageID,Description FROM GroupPageImages WHERE GroupPageID=? ORDER BY Sequence");
    select->BindValue(0, id);
    auto rows = select->Execute();
    while (rows->Next())
        page.Images.append({RowReader(*rows).Text(1), RowReader(*rows).Text(2)});
}

bool GroupPageStore::ReadGroupPageRows(const sql::Value& id, CGroupNames::DATA& names) {
    bool hasRows = false;
    auto select = m_statements->Prepare("SELECT RowNumber,Type,Description FROM GroupPageRows WHERE GroupPageID=? "
                                        "AND RowNumber > 0 ORDER BY RowNumber");
    select->BindValue(0, id);
    auto rows = select->Execute();
    while (rows->Next()) {
        // Stored row numbers start at 1 and indexes at 0, so 1 becomes index 0.
        const int row = RowReader(*rows).Int(0) - 1;
        if (row < 0 || row >= kMaxGroupRowNumber)
            continue;
        // Row numbers may have gaps: with only 1 and 4 stored, indexes 1 and 2 become empty rows
        // between them.
        PadRows(names, row);
        GroupNameRow& target = names.Rows[std::size_t(row)];
        target.Name = RowReader(*rows).Text(2);
        const int type = RowReader(*rows).Int(1);
        // A type other than 0 or 1 falls back to 0, and the row keeps its name.
        target.Type = type == 0 || type == 1 ? type : 0;
        hasRows = true;
    }
    return hasRows;
}

bool GroupPageStore::ReadGroupPageRowNames(const sql::Value& id, CGroupNames::DATA& names) {
    bool hasNames = false;
    // One query brings the names with their faces; a name without a face comes back with the f
    // columns NULL. The result is true only if at least one name was kept, so skipped rows alone
    // don't give the page a names record.
    auto select = m_statements->Prepare(
            "SELECT n.RowNumber,n.RowPosition,n.Type,n.Text,n.SubjectID,n.Prefix,n.Suffix,f.FaceID,f.CaptureX,"
            "f.CaptureY,f.CaptureCX,f.CaptureCY,f.TemplateType,f.TemplateValue,f.SubjectID FROM GroupPageRowNames "
            "n LEFT JOIN GroupPageRowNameFaces f USING (GroupPageRowNameID) WHERE n.GroupPageID=? ORDER BY "
            "n.RowNumber,n.RowPosition");
    select->BindValue(0, id);
    auto rows = select->Execute();
    while (rows->Next()) {
        const int row = RowReader(*rows).Int(0) - 1;
        const int position = RowReader(*rows).Int(1) - 1;
        // Checked before any row or entry is added, because both numbers set the size of the lists
        // below. The head row is the lowest row accepted.
        if (row < kGroupHeadRow || row >= kMaxGroupRowNumber || position < 0 || position >= kMaxGroupRowPosition)
            continue;
        GroupNameEntry entry;
        const int type = RowReader(*rows).Int(2);
        // An entry of another type keeps its default type and texts, but it still takes its
        // position and may carry a face.
        if (type == GroupNameWritten || type == GroupNameSubject) {
            entry.Type = type;
            if (type == GroupNameWritten)
                entry.Text = RowReader(*rows).Text(3);
            else
                entry.SubjectID = RowReader(*rows).Text(4);
            entry.Prefix = RowReader(*rows).Text(5);
            entry.Suffix = RowReader(*rows).Text(6);
        }
        const bool hasFace = rows->Get(7, nullptr);
        if (hasFace) {
            GroupNameFace& face = entry.Face;
            face.FaceID = RowReader(*rows).Text(7);
            face.CaptureX = RowReader(*rows).Double(8);
            face.CaptureY = RowReader(*rows).Double(9);
            face.CaptureCX = RowReader(*rows).Double(10);
            face.CaptureCY = RowReader(*rows).Double(11);
            face.TemplateType = RowReader(*rows).Int(12);
            sql::Value bytes;
            // The column may arrive as a blob or as another type, and both end up as bytes.
            // Without a value TemplateValue keeps its default.
            if (rows->Get(13, &bytes))
                face.TemplateValue = bytes.GetType() == sql::Value::Blob ? bytes.GetBlob() : bytes.ToAnsi();
            face.SubjectID = RowReader(*rows).Text(14);
        } else if (row == kGroupHeadRow) {
            continue; // a head-row name shows only with its face
        }
        // A name in a row the rows table lacks gets the rows before it,
        // so an orphan name never makes the page unloadable.
        if (row != kGroupHeadRow)
            PadRows(names, row);
        // Taken after PadRows, because growing the list of rows would invalidate a reference into
        // it. The head row lives outside Rows and must not be used as an index.
        GroupNameRow& target = row == kGroupHeadRow ? names.Head : names.Rows[std::size_t(row)];
        // Only ever grows the list. Stored position 3 in an empty row gives three entries, the
        // first two empty until their own names arrive. If two result rows share a position, the
        // later one replaces the earlier.
        if (static_cast<int>(target.Entries.size()) <= position)
            target.Entries.resize(std::size_t(position) + 1);
        target.Entries[std::size_t(position)] = entry;
        hasNames = true;
    }
    return hasNames;
}

// The reference points into the cache, so it ends at the latest when the page's entry is erased or
// ResetState runs. An id without a row is cached too, as an empty definition, and is not queried
// again until its entry goes.
GroupPageDefinition& GroupPageStore::GetGroupPage(const QString& pageId) {
    const auto found = m_groupPages.definitions.find(pageId);
    if (found != m_groupPages.definitions.end())
        return found->second;
    GroupPageDefinition page = ReadGroupPage(pageId);
    return m_groupPages.definitions.emplace(pageId, std::move(page)).first->second;
}

// ---------------------------------------------------------------------------
// Reads from the definition

QString GroupPageStore::LookupGroupPageKey(const QString& pageId) {
    return GetGroupPageKey(pageId);
}

QString GroupPageStore::GetGroupPageKey(const QString& pageId) {
    return GetGroupPage(pageId).Key;
}

GroupPageDescription GroupPageStore::GetGroupPageDescription(const QString& pageId) {
    const GroupPageDefinition& page = GetGroupPage(pageId);
    return {page.Description, page.SubType};
}

GroupPageImages GroupPageStore::GetGroupPageImages(const QString& pageId) {
    return GetGroupPage(pageId).Images;
}

IdList GroupPageStore::GetGroupPageImageIds(const QString& pageId) {
    IdList ids;
    for (const GroupPageImage& image : GetGroupPage(pageId).Images)
        ids.append(image.ImageID);
    return ids;
}

CGroupNames GroupPageStore::GetGroupPageNames(const QString& pageId) {
    // Passes on the cache's own shared pointer, which is null for a page without name rows and
    // names.
    return CGroupNames(GetGroupPage(pageId).Names);
}

GroupPageVersions GroupPageStore::GetGroupPageVersions(const QString& pageId) {
    return GetGroupPage(pageId).Versions;
}

GroupPageCopies GroupPageStore::GetGroupPageCopies(const QString& pageId) {
    return GetGroupPage(pageId).Copies;
}

QString GroupPageStore::GetGroupPageTitle(const QString& pageId) {
    // The page's own description wins, then the name of its folder; with neither the title is
    // empty.
    const QString description = GetGroupPage(pageId).Description;
    if (!description.isEmpty())
        return description;
    const QString folder = GetGroupPageFolder(pageId);
    return folder.isEmpty() ? QString() : m_context.Folders().GetFolderName(folder);
}

QString GroupPageStore::GetGroupPageFolderPath(const QString& pageId) {
    FolderOps& folders = m_context.Folders();
    QString path;
    ObjectIdSet seen; // a folder loop ends the path
    // Walks from the page's folder up to the root and puts each parent in front: a folder "Team A"
    // inside "Club" gives "Club, Team A". The insert fails on a folder already seen, which stops
    // the walk.
    for (QString folder = GetGroupPageFolder(pageId); !folder.isEmpty() && seen.insert(folder).second;
         folder = folders.GetFolderParent(folder))
        path = path.isEmpty() ? folders.GetFolderName(folder) : folders.GetFolderName(folder) + ", " + path;
    return path;
}

// ---------------------------------------------------------------------------
// Removed folders and subjects

void GroupPageStore::NoteGroupPagesFolderRemoved(const QString& folderId) {
    if (folderId.isEmpty())
        return;
    // The database leaves the folder's pages without a folder.
    m_groupPages.pageFolder.EraseValue(folderId);
    m_groupPages.folderPage.Erase(folderId);
}

void GroupPageStore::NoteGroupPagesImageDeleted(const QString& imageId) {
    if (imageId.isEmpty())
        return;
    // The database drops the image's rows from every page that showed it.
    for (auto& page : m_groupPages.definitions) {
        GroupPageImages& images = page.second.Images;
        RemoveObjectId(images, imageId, [](const GroupPageImage& image) { return image.ImageID; });
    }
    m_groupPages.imagePages.EraseFirst(imageId);
}

void GroupPageStore::NoteGroupPagesSubjectRemoved(const QString& subjectId) {
    if (subjectId.isEmpty())
        return;
    // Names and faces that named the subject lose it in the database; pages
    // that show it are read again.
    const auto names = [&](const GroupNameRow& row) {
        for (const GroupNameEntry& entry : row.Entries)
            if (entry.SubjectID == subjectId || entry.Face.SubjectID == subjectId)
                return true;
        return false;
    };
    // The whole definition is dropped, not just its names, so the next GetGroupPage reads
    // everything again. Pages without names stay cached.
    for (auto it = m_groupPages.definitions.begin(); it != m_groupPages.definitions.end();) {
        const auto& data = it->second.Names;
        // The head row is kept apart from Rows and needs its own check; the loop below would miss
        // it.
        bool found = data && names(data->Head);
        for (std::size_t i = 0; data && !found && i < data->Rows.size(); ++i)
            found = names(data->Rows[i]);
        // Erasing ends the current iterator, so the loop goes on from the one erase returns. The
        // reference data ends here too and must not be used after this.
        it = found ? m_groupPages.definitions.erase(it) : std::next(it);
    }
}
