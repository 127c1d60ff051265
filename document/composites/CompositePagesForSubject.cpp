// The composite pages that show a subject: one statement collects the
// selection rows that bear on the subject (rows naming it, its home folder
// and that folder's ancestors, and the folders it is linked to); each page is
// decided in memory.
#include "document/composites/CompositeStore.h"

#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Value.h"
#include "document/folders/FolderOps.h"
#include "document/sql/StatementCache.h"
#include "document/sql/StoreSql.h"
#include "document/subjects/SubjectOps.h"

#include <map>
#include <set>

using storesql::Bind;
using storesql::IdOrNull;

namespace {

enum class SubjectState { None, Included, Excluded };

struct PageDecision {
    SubjectState subject = SubjectState::None;
    std::set<QString> includedFolders;
    std::set<QString> excludedFolders;

    bool Shows() const {
        if (subject != SubjectState::None)
            return subject == SubjectState::Included;
        for (const QString& folder : includedFolders)
            if (!excludedFolders.count(folder))
                return true;
        return false;
    }
};

// Subtype (exact order), then page id.
struct SubtypePageLess {
    bool operator()(const std::pair<QString, QString>& a, const std::pair<QString, QString>& b) const {
        if (a.first != b.first)
            return a.first < b.first;
        return ObjectIdLess(a.second, b.second);
    }
};

} // namespace

// The home folder and its ancestors, up to the root or the first folder seen
// twice.
static IdList FolderChain(SubjectOps& subjects, FolderOps& folders, const QString& subjectId) {
    IdList chain;
    ObjectIdSet seen;
    for (QString folder = subjects.GetSubjectHomeFolder(subjectId); !folder.isEmpty() && seen.insert(folder).second;
         folder = folders.GetFolderParent(folder))
        chain.append(folder);
    return chain;
}

IdList CompositeStore::QueryCompositePagesFor(const QString& subjectId, const QString* subType) {
    if (subjectId.isEmpty())
        return IdList();
    const IdList chain = FolderChain(m_context.Subjects(), m_context.Folders(), subjectId);

    QByteArray text = "SELECT CompositePageID,SubType,SubjectID,FolderID,Exclude FROM CompositePageObjects JOIN "
                      "CompositePages USING (CompositePageID) WHERE CompositePages.JobID=? AND (SubjectID=?";
    if (!chain.isEmpty())
        text += " OR FolderID IN (?:" + QByteArray::number(chain.size()) + ")";
    text += " OR FolderID IN (SELECT FolderID FROM SubjectFolders WHERE SubjectID=? AND Type>=0))";
    if (subType)
        text += " AND IFNULL(CompositePages.SubType,'')=?";

    auto select = m_statements->Prepare(text);
    int index = 0;
    select->BindValue(index++, sql::Value(JobId()));
    Bind(*select, index++, IdOrNull(subjectId));
    for (const QString& folder : chain)
        Bind(*select, index++, IdOrNull(folder));
    Bind(*select, index++, IdOrNull(subjectId));
    if (subType)
        Bind(*select, index++, storesql::Text(*subType));

    std::map<std::pair<QString, QString>, PageDecision, SubtypePageLess> pages;
    auto rows = select->Execute();
    sql::Value value;
    while (rows->Next()) {
        const QString pageId = rows->Get(0, &value) ? value.ToQString() : QString();
        const QString pageSubType = rows->Get(1, &value) ? value.ToQString() : QString();
        const QString rowSubject = rows->Get(2, &value) ? value.ToQString() : QString();
        const bool hasFolder = rows->Get(3, &value);
        const QString folder = hasFolder ? value.ToQString() : QString();
        const bool exclude = rows->Get(4, &value) && value.ToInt() != 0;
        if (rowSubject == subjectId) {
            pages[{pageSubType, pageId}].subject = exclude ? SubjectState::Excluded : SubjectState::Included;
        } else if (hasFolder) {
            PageDecision& page = pages[{pageSubType, pageId}];
            (exclude ? page.excludedFolders : page.includedFolders).insert(folder);
        }
    }
    IdList result;
    for (const auto& page : pages)
        if (page.second.Shows())
            result.append(page.first.second);
    return result;
}

IdList CompositeStore::GetCompositePagesFor(const QString& subjectId, const QString& subType) {
    return QueryCompositePagesFor(subjectId, &subType);
}

IdList CompositeStore::GetCompositePagesFor(const QString& subjectId) {
    return QueryCompositePagesFor(subjectId, nullptr);
}
