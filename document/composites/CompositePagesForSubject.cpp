// The composite pages that show a subject: one statement collects the
// selection rows that bear on the subject (rows naming it, its home folder
// and that folder's ancestors, and the folders it is linked to), each kind
// through its own index; each page is decided in memory.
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

    // Three index look-ups joined by UNION ALL (rows naming the subject, its
    // folder chain, its linked folders): one statement with OR across the
    // columns would read every page object of the job. A row found twice
    // decides its page the same way twice.
    const QByteArray columns = "SELECT o.CompositePageID,p.SubType,o.SubjectID,o.FolderID,o.Exclude FROM ";
    const QByteArray page = " JOIN CompositePages p ON p.CompositePageID=o.CompositePageID WHERE p.JobID=?";
    const QByteArray ofSubType = subType ? QByteArray(" AND IFNULL(p.SubType,'')=?") : QByteArray();
    QByteArray text = columns + "CompositePageObjects o" + page + " AND o.SubjectID=?" + ofSubType;
    if (!chain.isEmpty())
        text += " UNION ALL " + columns + "CompositePageObjects o" + page +
                " AND o.FolderID IN (?:" + QByteArray::number(chain.size()) + ")" + ofSubType;
    text += " UNION ALL " + columns + "SubjectFolders sf JOIN CompositePageObjects o ON o.FolderID=sf.FolderID" + page +
            " AND sf.SubjectID=? AND sf.Type>=0" + ofSubType;

    auto select = m_statements->Prepare(text);
    int index = 0;
    const auto bindJob = [&] { select->BindValue(index++, sql::Value(JobId())); };
    const auto bindSubType = [&] {
        if (subType)
            select->BindValue(index++, storesql::Text(*subType));
    };
    bindJob();
    select->BindValue(index++, IdOrNull(subjectId));
    bindSubType();
    if (!chain.isEmpty()) {
        bindJob();
        for (const QString& folder : chain)
            select->BindValue(index++, IdOrNull(folder));
        bindSubType();
    }
    bindJob();
    select->BindValue(index++, IdOrNull(subjectId));
    bindSubType();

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
