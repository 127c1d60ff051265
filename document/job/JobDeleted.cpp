/*
 * Finds out whether the open job's row has vanished and supplies the error and text for that case.
 * The check needs a JobStore behind the interface and an open job; only then does it count the
 * rows with that JobID.
 */
#include "document/job/JobDeleted.h"

#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Value.h"
#include "document/sql/StatementCache.h"
#include "document/job/JobStore.h"

#include <QCoreApplication>

QString JobDeletedText() {
    return QCoreApplication::translate("CTheDocument", "This job was deleted on another workstation.");
}

JobDeletedError::JobDeletedError() : CMyException(E_FAIL, JobDeletedText()) {}

bool IsJobDeletedElsewhere(JobOps& jobs) {
    auto* store = dynamic_cast<JobStore*>(&jobs);
    return store && store->IsJobOpen() && store->IsJobRowGone();
}

bool JobStore::IsJobRowGone() {
    auto find = m_statements->Prepare("SELECT COUNT(*) FROM Jobs WHERE JobID=?");
    find->BindValue(0, sql::Value(JobId()));
    return find->Execute()->GetScalar(false).ToInt() == 0;
}
