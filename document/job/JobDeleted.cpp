#include "document/job/JobDeleted.h"

#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Value.h"
#include "document/sql/StatementCache.h"
#include "document/sql/TheDocumentSQL.h"

#include <QCoreApplication>

QString JobDeletedText() {
    return QCoreApplication::translate("CTheDocument", "This job was deleted on another workstation.");
}

JobDeletedError::JobDeletedError() : CMyException(E_FAIL, JobDeletedText()) {}

bool IsJobDeletedElsewhere(CTheDocumentImpl& backend) {
    auto* sqlBackend = dynamic_cast<CTheDocumentSQL*>(&backend);
    if (!sqlBackend || !sqlBackend->Jobs().IsJobOpen())
        return false;
    auto find = sqlBackend->Statements().Prepare("SELECT COUNT(*) FROM Jobs WHERE JobID=?");
    find->BindValue(0, sql::Value(sqlBackend->Context().JobId()));
    return find->Execute()->GetScalar(false).ToInt() == 0;
}
