// The job properties command: name, season, workspace, account, offer and
// the auxiliary bitmap file of the open job.
#include "document/job/JobStore.h"

#include "base/sql/PreparedStmt.h"
#include "base/sql/Value.h"
#include "document/DocumentEvents.h"
#include "document/images/ImageOps.h"
#include "document/job/shell/FrameTitle.h"
#include "document/job/JobCoreHost.h"
#include "document/job/JobName.h"
#include "document/job/references/JobSelectDialog.h"
#include "document/sql/StatementCache.h"
#include "document/sql/StoreSql.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>

namespace {

// The folder of a path: the text before its last "/", ":" or "\".
QString FolderOf(const QString& path) {
    const int cut = std::max({path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char(':')),
                              path.lastIndexOf(QLatin1Char('\\'))});
    return cut < 0 ? QString() : path.left(cut);
}

// The chosen sub-sample of the images, 0 when none was chosen.
unsigned SubSampleOf(const JobSelectResult& chosen) {
    return chosen.subSampleId == -1 ? 0u : static_cast<unsigned>(chosen.subSampleId);
}

} // namespace

bool JobStore::EditJobProperties(QWidget* parent) {
    JobSelectRequest request;
    request.parent = parent;
    request.title = QCoreApplication::translate("CTheDocumentSQL", "File Properties");
    request.currentReference = m_job.Name;
    request.database = &m_context.Connection();
    request.mode = JobSelectRequest::Properties;
    request.jobId = m_context.Scope().JobID;
    request.seasonId = m_context.Scope().SeasonID;
    request.workspaceId = m_context.Scope().WorkspaceID;
    request.accountId = m_context.Scope().AccountID;
    request.offerId = m_context.Scope().OfferID;
    request.auxiliaryName = m_core.GetAuxiliaryName();
    request.auxiliaryFolder = FolderOf(m_core.GetAuxiliaryPath());
    JobSelectResult chosen;
    if (!RunJobSelectDialog(request, chosen))
        return false;
    CheckJobName(chosen.name);

    const sql::Value jobId(static_cast<unsigned>(m_context.Scope().JobID));
    bool changed = StoreChosenName(chosen, jobId);
    changed = StoreChosenScopes(chosen, jobId) || changed;
    changed = StoreChosenAuxiliary(chosen, jobId) || changed;
    if (m_core.HasAuxiliary() && chosen.subSampleId != -1) {
        if (m_core.SetBoundImageSizes(m_context.Images().GetDefaultImageType(), SubSampleOf(chosen)))
            changed = true;
    }

    if (changed) {
        PropertiesChangeEvent event;
        FireEvent(event);
    }
    return true;
}

bool JobStore::StoreChosenName(const JobSelectResult& chosen, const sql::Value& jobId) {
    if (chosen.name == m_job.Name)
        return false;
    auto statement = m_statements->Prepare("UPDATE Jobs SET Name=? WHERE JobID=?", 2);
    statement->BindValue(0, sql::Value::FromText(chosen.name));
    statement->BindValue(1, jobId);
    statement->Execute();
    m_job.Name = chosen.name; // once stored
    RetitleMainFrame(GetJobTitle());
    return true;
}

bool JobStore::StoreChosenScopes(const JobSelectResult& chosen, const sql::Value& jobId) {
    bool changed = false;
    const struct {
        int chosen;
        int* current;
        const char* sql;
    } scopes[] = {
            {chosen.seasonId, &m_context.Scope().SeasonID, "UPDATE Jobs SET SeasonID=? WHERE JobID=?"},
            {chosen.workspaceId, &m_context.Scope().WorkspaceID, "UPDATE Jobs SET WorkspaceID=? WHERE JobID=?"},
            {chosen.accountId, &m_context.Scope().AccountID, "UPDATE Jobs SET AccountID=? WHERE JobID=?"},
            {chosen.offerId, &m_context.Scope().OfferID, "UPDATE Jobs SET OfferID=? WHERE JobID=?"},
    };
    for (const auto& scope : scopes) {
        if (scope.chosen == -1 || scope.chosen == *scope.current)
            continue;
        auto statement = m_statements->Prepare(scope.sql, 2);
        storesql::BindId(*statement, 0, scope.chosen);
        statement->BindValue(1, jobId);
        statement->Execute();
        *scope.current = scope.chosen; // once stored
        // The code and description texts of the old ids are no longer the job's.
        MarkCodeDescriptionsStale();
        changed = true;
    }
    return changed;
}

bool JobStore::StoreChosenAuxiliary(const JobSelectResult& chosen, const sql::Value& jobId) {
    bool changed = false;
    const auto recordName = [&](const QString& name) {
        auto statement = m_statements->Prepare("UPDATE Jobs SET Auxiliary=? WHERE JobID=?", 2);
        statement->BindValue(0, sql::Value::FromText(name), !name.isEmpty());
        statement->BindValue(1, jobId);
        statement->Execute();
    };
    const QString& fileName = chosen.auxiliaryFile ? chosen.auxiliaryName : QString();
    const QString& folderText = chosen.auxiliaryFile ? chosen.auxiliaryFolder : QString();
    const unsigned subSample = SubSampleOf(chosen);
    const auto targetPath = [&]() {
        QString folder =
                folderText.isEmpty() ? FolderOf(m_core.GetAuxiliaryPath()) : ExpandPathPattern(folderText).Text;
        if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\')))
            folder += QLatin1Char('/');
        return folder + m_core.AuxiliaryFileName(fileName);
    };

    if (!m_core.GetAuxiliaryName().isEmpty() && fileName.isEmpty()) {
        // No file any more: the images move to the shared store.
        if (m_core.CreateAuxiliary(QString(), QString(), subSample))
            recordName(QString());
        changed = true;
    } else if (!m_core.GetAuxiliaryName().isEmpty()) {
        if (fileName != m_core.GetAuxiliaryName() || !folderText.isEmpty()) {
            const QString target = targetPath();
            if (m_core.GetAuxiliaryPath().isEmpty()) {
                if (m_core.CreateAuxiliary(fileName, target, subSample, chosen.replaceExisting)) {
                    recordName(m_core.GetAuxiliaryName());
                    changed = true;
                }
            } else if (target.compare(m_core.GetAuxiliaryPath(), Qt::CaseInsensitive) != 0) {
                // A failed move leaves everything as it was.
                if (QFile::rename(m_core.GetAuxiliaryPath(), target)) {
                    const bool renamed = fileName != m_core.GetAuxiliaryName();
                    m_core.MoveAuxiliaryBinding(fileName, target);
                    if (renamed) {
                        recordName(fileName);
                        changed = true;
                    }
                }
            }
        }
    } else if (!fileName.isEmpty() && !folderText.isEmpty()) {
        if (m_core.CreateAuxiliary(fileName, targetPath(), subSample, chosen.replaceExisting)) {
            recordName(m_core.GetAuxiliaryName());
            changed = true;
        }
    }
    return changed;
}
