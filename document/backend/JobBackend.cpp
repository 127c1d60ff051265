// The job back-ends made for the production engine and the delivery tasks,
// and what they ask of the SQL back-end beyond the family interfaces.
#include "document/JobBackend.h"

#include "document/backend/TheDocumentSQL.h"

#include <stdexcept>

namespace {

CTheDocumentSQL& SqlBackend(CTheDocumentImpl& backend) {
    auto* sql = dynamic_cast<CTheDocumentSQL*>(&backend);
    if (!sql)
        throw std::invalid_argument("not an SQL job back-end");
    return *sql;
}

} // namespace

std::shared_ptr<CTheDocumentImpl> NewSqlBackend(std::shared_ptr<sql::Server> connection, CTheDocument* owner) {
    return std::make_shared<CTheDocumentSQL>(std::move(connection), owner);
}

bool OpenSqlJob(CTheDocumentImpl& backend, int jobId, int bits) {
    return SqlBackend(backend).Jobs().OpenJob(jobId, bits);
}

int GetSqlFamilyJobId(CTheDocumentImpl& backend, const QString& familyId) {
    return SqlBackend(backend).Families().GetFamilyJobId(familyId);
}

int GetSqlFolderJobId(CTheDocumentImpl& backend, const QString& folderId) {
    return SqlBackend(backend).Folders().GetFolderJobId(folderId);
}
