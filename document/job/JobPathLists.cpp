// The job store's folder lists: the job's folders of images, graphics,
// backgrounds and templates.
#include "document/job/JobStore.h"

#include "base/SearchLists.h"
#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Value.h"
#include "document/job/JobCoreHost.h"
#include "document/sql/StatementCache.h"

void JobStore::LoadJobPaths(bool reloadTemplates) {
    // Only season, workspace and account rows apply; rows of a job are not read.
    auto select = m_statements->Prepare("SELECT Type,Path FROM Paths WHERE " +
                                        MakeScopeFilter(Scope().SeasonID, Scope().WorkspaceID, Scope().AccountID, 0) +
                                        " AND (Used=0 OR Used=2) ORDER BY Type,Sequence");
    auto result = select->Execute();
    QList<JobPathRow> rows;
    sql::Value value;
    while (result->Next()) {
        JobPathRow row;
        if (result->Get(0, &value))
            row.Type = value.ToInt();
        if (result->Get(1, &value))
            row.Path = value.ToQString();
        rows.append(row);
    }
    result.reset();

    m_jobFolders = GatherJobFolders(
            rows, GetJobFileName(), [this](const QString& pattern) { return ExpandPathPattern(pattern); },
            reloadTemplates);

    // The program-wide lists describe the main document's job: a worker's
    // back-end (no document) keeps its folders to itself.
    if (!m_core.ServesDocument())
        return;
    SearchLists::SetJobFolders(SearchKind::Images, m_jobFolders.Images);
    SearchLists::SetJobFolders(SearchKind::Graphics, m_jobFolders.Graphics);
    SearchLists::SetJobFolders(SearchKind::Backgrounds, m_jobFolders.Backgrounds);
    if (reloadTemplates)
        SearchLists::SetJobFolders(SearchKind::Templates, m_jobFolders.Templates);
}

void JobStore::ClearJobPaths() {
    m_jobFolders.Clear();
    if (!m_core.ServesDocument())
        return;
    for (SearchKind kind : {SearchKind::Images, SearchKind::Graphics, SearchKind::Backgrounds, SearchKind::Templates})
        SearchLists::SetJobFolders(kind, QStringList());
}
