// The composite page store's read side: the id list, the definition reader
// and the operations that answer from the cached definition.
#include "document/composites/CompositeStore.h"

#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Value.h"
#include "document/composites/CompositeVersionColumns.h"
#include "document/folders/FolderOps.h"
#include "document/sql/StatementCache.h"
#include "document/sql/StoreSql.h"
#include "document/subjects/SubjectOps.h"
#include "document/sql/RowReader.h"

using storesql::IdOrNull;
using storesql::ReadIds;

namespace {

bool FlagColumn(sql::Result& row, unsigned column) {
    sql::Value value;
    return row.Get(column, &value) && value.ToInt() != 0;
}

// One selection row into the lists it belongs to.
void AddSelectionRow(CompositeObjects& objects, sql::Result& row, unsigned first) {
    const bool allFolders = FlagColumn(row, first);
    const QString folderId = RowReader(row).Text(first + 1);
    const bool allSubjects = FlagColumn(row, first + 2);
    const QString subjectId = RowReader(row).Text(first + 3);
    const bool exclude = FlagColumn(row, first + 4);
    QStringList& folders = exclude ? objects.ExcludedFolders : objects.Folders;
    QStringList& subjects = exclude ? objects.ExcludedSubjects : objects.Subjects;
    if (allFolders)
        folders.append(QString());
    else if (allSubjects)
        subjects.append(QString());
    else if (!folderId.isEmpty())
        folders.append(folderId);
    else if (!subjectId.isEmpty())
        subjects.append(subjectId);
}

} // namespace

CompositeStore::CompositeStore(StoreContext& context) : SqlStore(context) {}

void CompositeStore::ResetState() {
    m_composites.Reset();
}

// ---------------------------------------------------------------------------
// The id list

void CompositeStore::LoadCompositePageIds() {
    if (!m_composites.pagesStale)
        return;
    auto select = m_statements->Prepare("SELECT CompositePageID FROM CompositePages WHERE JobID=?");
    select->BindValue(0, sql::Value(JobId()));
    KeyList ids;
    for (const QString& id : ReadIds(*select->Execute()))
        ids.Append(id);
    m_composites.pages = ids;
    m_composites.pagesStale = false;
}

IdList CompositeStore::GetCompositePages() {
    LoadCompositePageIds();
    return m_composites.pages.Sorted();
}

// ---------------------------------------------------------------------------
// The definition reader

CompositeDefinition CompositeStore::ReadDefinition(const QString& pageId) {
    CompositeDefinition definition;
    const sql::Value id = IdOrNull(pageId);
    {
        auto select = m_statements->Prepare(
                "SELECT CompositePageKey,Description,SubType,CopiesFromOrder,DefaultCopies,ExtraCopies,"
                "Objects.AllFolders,Objects.FolderID,Objects.AllSubjects,Objects.SubjectID,Objects.Exclude FROM "
                "CompositePages LEFT OUTER JOIN CompositePageObjects AS Objects USING (CompositePageID) WHERE "
                "CompositePages.CompositePageID=? ORDER BY Objects.CompositePageObjectID");
        select->BindValue(0, id);
        auto rows = select->Execute();
        bool first = true;
        while (rows->Next()) {
            if (first) {
                definition.Key = RowReader(*rows).Text(0);
                definition.Description = RowReader(*rows).Text(1);
                definition.SubType = RowReader(*rows).Text(2);
                definition.Objects.CopiesFromOrder = FlagColumn(*rows, 3);
                sql::Value extra;
                rows->Get(5, &extra);
                definition.Objects.ExtraCopies = static_cast<std::int16_t>(extra.ToInt());
                first = false;
            }
            AddSelectionRow(definition.Objects, *rows, 6);
        }
    }
    {
        auto select = m_statements->Prepare(
                "SELECT FolderID,SubjectID,Copies FROM CompositePageCopiesOverrides WHERE CompositePageID=?");
        select->BindValue(0, id);
        auto rows = select->Execute();
        while (rows->Next()) {
            sql::Value copies;
            rows->Get(2, &copies);
            if (copies.ToInt() != 0)
                continue;
            const QString folderId = RowReader(*rows).Text(0);
            const QString subjectId = RowReader(*rows).Text(1);
            if (!folderId.isEmpty())
                definition.Objects.NoCopiesFolders.insert(folderId);
            if (!subjectId.isEmpty())
                definition.Objects.NoCopiesSubjects.insert(subjectId);
        }
    }
    {
        auto select = m_statements->Prepare("SELECT SubjectID,Label FROM CompositePageLabels WHERE CompositePageID=? "
                                            "ORDER BY CompositePageLabelID");
        select->BindValue(0, id);
        auto rows = select->Execute();
        while (rows->Next()) {
            const QString subjectId = RowReader(*rows).Text(0);
            if (!subjectId.isEmpty())
                SetObjectText(definition.Objects.Labels, subjectId, RowReader(*rows).Text(1));
        }
    }
    {
        auto select = m_statements->Prepare("SELECT VersionKey," + CompositeVersionColumnList() +
                                            " FROM CompositePageVersions WHERE CompositePageID=? ORDER BY Sequence");
        select->BindValue(0, id);
        auto rows = select->Execute();
        while (rows->Next()) {
            bool isDefault = false;
            const CompositeVersion version = ReadCompositeVersion(*rows, 1, isDefault);
            if (isDefault)
                definition.Versions.Default = version;
            else
                definition.Versions.Append(RowReader(*rows).Text(0), version);
        }
    }
    return definition;
}

const CompositeDefinition& CompositeStore::GetCompositeDefinition(const QString& pageId) {
    const auto found = m_composites.definitions.find(pageId);
    if (found != m_composites.definitions.end())
        return found->second;
    // Read in full before caching: a failure caches nothing.
    CompositeDefinition definition = ReadDefinition(pageId);
    return m_composites.definitions.emplace(pageId, std::move(definition)).first->second;
}

// ---------------------------------------------------------------------------
// Reads from the definition

QString CompositeStore::LookupCompositePageKey(const QString& pageId) {
    return GetCompositePageKey(pageId);
}

QString CompositeStore::GetCompositePageKey(const QString& pageId) {
    return GetCompositeDefinition(pageId).Key;
}

QString CompositeStore::FindCompositePage(const QString& key) {
    auto select = m_statements->Prepare("SELECT CompositePageID FROM CompositePages WHERE JobID=? AND "
                                        "CompositePageKey=?");
    select->BindValue(0, sql::Value(JobId()));
    select->BindValue(1, sql::Value::FromText(key));
    return storesql::ReadFirstText(*select->Execute());
}

CompositeDescription CompositeStore::GetCompositeDescription(const QString& pageId) {
    const CompositeDefinition& definition = GetCompositeDefinition(pageId);
    return {definition.Description, definition.SubType};
}

CompositeObjects CompositeStore::GetCompositeObjects(const QString& pageId) {
    return GetCompositeDefinition(pageId).Objects;
}

CompositeVersions CompositeStore::GetCompositeVersions(const QString& pageId) {
    return GetCompositeDefinition(pageId).Versions;
}

CompositeSubjects CompositeStore::GetCompositeSubjects(const QString& pageId) {
    const CompositeObjects objects = GetCompositeDefinition(pageId).Objects;
    SubjectOps& subjects = m_context.Subjects();
    FolderOps& folders = m_context.Folders();
    CompositeSubjects result;
    const auto addAll = [&](const IdList& ids) { result.Included.insert(ids.begin(), ids.end()); };
    for (const QString& folderId : objects.Folders) {
        if (folderId.isEmpty())
            addAll(subjects.GetSubjects());
        else if (folders.IsFolder(folderId))
            addAll(subjects.GetFolderSubjects(folderId));
    }
    // An all-subjects entry selects every subject, as an all-folders entry does.
    for (const QString& subjectId : objects.Subjects) {
        if (subjectId.isEmpty())
            addAll(subjects.GetSubjects());
        else if (subjects.IsSubject(subjectId))
            result.Included.insert(subjectId);
    }
    for (const QString& folderId : objects.ExcludedFolders) {
        const IdList excluded = folderId.isEmpty() ? subjects.GetSubjects() : subjects.GetFolderSubjects(folderId);
        for (const QString& subjectId : excluded)
            result.Included.erase(subjectId);
    }
    for (const QString& subjectId : objects.ExcludedSubjects) {
        if (subjectId.isEmpty())
            result.Included.clear();
        else
            result.Included.erase(subjectId);
    }
    for (const QString& folderId : objects.NoCopiesFolders) {
        if (!folders.IsFolder(folderId))
            continue;
        for (const QString& subjectId : subjects.GetFolderSubjects(folderId))
            if (result.Included.count(subjectId))
                result.NoCopies.insert(subjectId);
    }
    for (const QString& subjectId : objects.NoCopiesSubjects)
        if (result.Included.count(subjectId))
            result.NoCopies.insert(subjectId);
    for (const QString& subjectId : result.Included)
        if (!subjects.HasSubjectMatchedImage(subjectId))
            result.Unmatched.insert(subjectId);
    return result;
}

// ---------------------------------------------------------------------------
// Removed folders and subjects

void CompositeStore::NoteCompositesFolderRemoved(const QString& folderId) {
    if (folderId.isEmpty())
        return; // the empty entry stands for all folders, not a folder
    for (auto& entry : m_composites.definitions) {
        CompositeObjects& objects = entry.second.Objects;
        objects.Folders.removeAll(folderId);
        objects.ExcludedFolders.removeAll(folderId);
        objects.NoCopiesFolders.erase(folderId);
    }
}

void CompositeStore::NoteCompositesSubjectRemoved(const QString& subjectId) {
    if (subjectId.isEmpty())
        return;
    for (auto& entry : m_composites.definitions) {
        CompositeObjects& objects = entry.second.Objects;
        objects.Subjects.removeAll(subjectId);
        objects.ExcludedSubjects.removeAll(subjectId);
        objects.NoCopiesSubjects.erase(subjectId);
        if (objects.Labels.forward.count(subjectId))
            SetObjectText(objects.Labels, subjectId, QString());
    }
}
