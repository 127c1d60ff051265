// The laboratory-wide pack sets of the template catalogue, and the job
// properties command (name, season, workspace, account, offer and the
// auxiliary bitmap file of the open job).
#include "document/sql/TheDocumentSQL.h"

#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Value.h"
#include "document/DocumentEvents.h"
#include "document/job/FrameTitle.h"
#include "document/job/JobName.h"
#include "document/job/JobSelectDialog.h"
#include "document/sql/StatementCache.h"
#include "document/sql/StoreSql.h"
#include "document/job/Packs.h"

#include <QFile>

#include <algorithm>

#include <vector>

// ---------------------------------------------------------------------------
// Pack sets

void CTheDocumentSQL::LoadPackSets(CPacks& packs) {
    // Clearing first makes a repeated load replace the sets instead of adding to them. The rows
    // are then grouped into complete sets and handed over at the end, because AddPackSet stores a
    // copy that later includes would not reach.
    packs.ClearPackSets();
    // Ordered by set id within equal sequences, so that the rows of one set
    // always come together.
    auto statement = Statements().Prepare(
            "SELECT Sets.PackSetID,Sets.Sequence,Sets.Description, "
            "Includes.Sequence,Includes.Layout,Includes.Description,Includes.KeyCode "
            "FROM PackSets AS Sets LEFT OUTER JOIN PackSetIncludes AS Includes ON Sets.PackSetID=Includes.PackSetID "
            "WHERE JobID IS NULL ORDER BY Sets.Sequence,Sets.PackSetID,Includes.Sequence");
    auto result = statement->Execute();
    std::vector<CPacks::CSet> sets;
    QString lastId;
    sql::Value value;
    const auto text = [&](unsigned column) {
        value = sql::Value();
        result->Get(column, &value);
        return value.ToCString();
    };
    while (result->Next()) {
        const QString id = text(0);
        // A change of id opens a new set; rows A, A, B give two sets. The empty() test covers the
        // first row, whose id could otherwise equal the initial empty lastId, and so makes back()
        // below valid.
        if (sets.empty() || id != lastId) {
            CPacks::CSet set;
            set.Name = id;
            set.Description = text(2);
            sets.push_back(set);
            lastId = id;
        }
        // The outer join returns a set without includes as one row whose include columns are NULL,
        // so such a set is kept but gets no include.
        if (result->Get(3, nullptr))
            sets.back().AddInclude(text(4), text(5), text(6));
    }
    for (const CPacks::CSet& set : sets)
        packs.AddPackSet(set);
}

// ---------------------------------------------------------------------------
// Job properties

namespace {

// The folder of a path: the text before its last "/", ":" or "\".
QString FolderOf(const QString& path) {
    // lastIndexOf gives -1 for a missing separator, so the largest of the three is the last one
    // present, or -1 for a bare file name, which has no folder. The separator itself is cut off:
    // "D:/jobs/a.bmp" gives "D:/jobs".
    const int cut = std::max({path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char(':')),
                              path.lastIndexOf(QLatin1Char('\\'))});
    return cut < 0 ? QString() : path.left(cut);
}

} // namespace

// Shows the dialog filled with the job's present values, then compares the answer with the members
// and writes the differences one by one. Returns false only when the dialog call does; accepting
// it without a change returns true but fires no event.
bool CTheDocumentSQL::EditJobProperties(QWidget* parent) {
    JobSelectRequest request;
    request.parent = parent;
    request.title = tr("File Properties");
    request.currentReference = m_jobName;
    request.database = &Statements().Connection();
    request.mode = JobSelectRequest::Properties;
    request.jobId = m_jobId;
    request.seasonId = m_seasonId;
    request.workspaceId = m_workspaceId;
    request.accountId = m_accountId;
    request.offerId = m_offerId;
    request.auxiliaryName = m_auxiliaryName;
    request.auxiliaryFolder = FolderOf(m_auxiliaryPath);
    JobSelectResult chosen;
    if (!RunJobSelectDialog(request, chosen))
        return false;
    // Runs before the first UPDATE, so that a name it refuses by throwing leaves both members and
    // database untouched.
    CheckJobName(chosen.name);

    bool changed = false;
    const sql::Value jobId(static_cast<unsigned>(m_jobId));

    if (chosen.name != m_jobName) {
        m_jobName = chosen.name;
        auto statement = Statements().Prepare("UPDATE Jobs SET Name=? WHERE JobID=?", 2);
        statement->BindValue(0, sql::Value::FromText(chosen.name));
        statement->BindValue(1, jobId);
        statement->Execute();
        RetitleMainFrame(GetJobTitle());
        changed = true;
    }

    const struct {
        int chosen;
        int* current;
        const char* sql;
    } scopes[] = {
            {chosen.seasonId, &m_seasonId, "UPDATE Jobs SET SeasonID=? WHERE JobID=?"},
            {chosen.workspaceId, &m_workspaceId, "UPDATE Jobs SET WorkspaceID=? WHERE JobID=?"},
            {chosen.accountId, &m_accountId, "UPDATE Jobs SET AccountID=? WHERE JobID=?"},
            {chosen.offerId, &m_offerId, "UPDATE Jobs SET OfferID=? WHERE JobID=?"},
    };
    for (const auto& scope : scopes) {
        // -1 means no choice and keeps the scope; 0 is passed on as a change if the job had
        // another id.
        if (scope.chosen == -1 || scope.chosen == *scope.current)
            continue;
        *scope.current = scope.chosen;
        // The code and description texts of the old ids are no longer the job's.
        MarkCodeDescriptionsStale();
        auto statement = Statements().Prepare(scope.sql, 2);
        storesql::BindId(*statement, 0, scope.chosen);
        statement->BindValue(1, jobId);
        statement->Execute();
        changed = true;
    }

    // The last argument of the first bind is false for an empty name, the case of a job that no
    // longer has a file of its own.
    const auto recordName = [&](const QString& name) {
        auto statement = Statements().Prepare("UPDATE Jobs SET Auxiliary=? WHERE JobID=?", 2);
        statement->BindValue(0, sql::Value::FromText(name), !name.isEmpty());
        statement->BindValue(1, jobId);
        statement->Execute();
    };
    const QString& fileName = chosen.auxiliaryFile ? chosen.auxiliaryName : QString();
    const QString& folderText = chosen.auxiliaryFile ? chosen.auxiliaryFolder : QString();
    const unsigned subSample = chosen.subSampleId == -1 ? 0u : static_cast<unsigned>(chosen.subSampleId);
    // An empty folder text keeps the file in its present folder. A separator is added only to a
    // non-empty folder that lacks one, so a bare name does not become a path from the root.
    const auto targetPath = [&]() {
        QString folder = folderText.isEmpty() ? FolderOf(m_auxiliaryPath) : ExpandPathPattern(folderText).Text;
        if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\')))
            folder += QLatin1Char('/');
        return folder + fileName + GetAuxiliaryExtension();
    };

    if (!m_auxiliaryName.isEmpty() && fileName.isEmpty()) {
        // No file any more: the images move to the shared store.
        if (CreateAuxiliary(QString(), QString(), subSample))
            recordName(QString());
        changed = true;
    } else if (!m_auxiliaryName.isEmpty()) {
        if (fileName != m_auxiliaryName || !folderText.isEmpty()) {
            const QString target = targetPath();
            // The job has a file name but no known path, so there is nothing to move and the file
            // is created instead.
            if (m_auxiliaryPath.isEmpty()) {
                if (CreateAuxiliary(fileName, target, subSample, chosen.replaceExisting)) {
                    recordName(m_auxiliaryName);
                    changed = true;
                }
            } else if (target.compare(m_auxiliaryPath, Qt::CaseInsensitive) != 0) {
                // A failed move leaves everything as it was.
                if (QFile::rename(m_auxiliaryPath, target)) {
                    // QFile::rename does not overwrite, so an occupied target counts as a failed
                    // move; the members change only after the file has moved.
                    m_auxiliaryPath = target;
                    if (fileName != m_auxiliaryName) {
                        m_auxiliaryName = fileName;
                        recordName(fileName);
                        changed = true;
                    }
                    m_hasAuxiliary = true;
                }
            }
        }
    } else if (!fileName.isEmpty() && !folderText.isEmpty()) {
        if (CreateAuxiliary(fileName, targetPath(), subSample, chosen.replaceExisting)) {
            recordName(m_auxiliaryName);
            changed = true;
        }
    }

    // Comes after the file has been moved or created, so the sizes go into the store the job uses
    // from now on.
    if (m_hasAuxiliary && chosen.subSampleId != -1) {
        if (std::unique_ptr<Auxiliary> store = OpenAuxiliary(true, false)) {
            SetImageSizes(*store, GetDefaultImageType(), subSample);
            changed = true;
        }
    }

    if (changed) {
        PropertiesChangeEvent event;
        FireEvent(event);
    }
    return true;
}
