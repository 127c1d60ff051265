// CQuenvar: opening jobs on the engine's connection, the job cache of the
// component pages, and the engine's template catalogue.
#include "orders/engine/Quenvar.h"
#include "orders/engine/QuenvarJobBackends.h"

#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Server.h"
#include "base/sql/Value.h"
#include "document/TheDocument.h"
#include "document/job/JobPaths.h"
#include "document/orders/OrderRecords.h"
#include "document/JobBackend.h"
#include "document/sql/TheDocumentSQLHelpers.h"
#include "templates/Designs.h"

namespace {

// The engine's open jobs never use the auxiliary bitmap store.
constexpr int kEngineOpenBits = 0x02 | OpenJobNoAuxiliary;

} // namespace

std::shared_ptr<CTheDocumentImpl> QuenvarNewBackend(const std::shared_ptr<sql::Server>& connection) {
    return NewSqlBackend(connection, nullptr);
}

std::shared_ptr<CTheDocument> QuenvarDocumentOver(const std::shared_ptr<CTheDocumentImpl>& backend) {
    auto* document = new CTheDocument(std::shared_ptr<CTheDocumentImpl>(backend));
    backend->SetOwner(document);
    std::weak_ptr<CTheDocumentImpl> weak = backend;
    return std::shared_ptr<CTheDocument>(document, [weak](CTheDocument* gone) {
        if (const std::shared_ptr<CTheDocumentImpl> held = weak.lock(); held && held->GetOwner() == gone)
            held->SetOwner(nullptr);
        delete gone;
    });
}

std::shared_ptr<CTheDocument> CQuenvar::OpenJob(int jobId, int flags) {
    const std::shared_ptr<CTheDocumentImpl> backend = QuenvarNewBackend(m_connection);
    if (!OpenSqlJob(*backend, jobId, flags | kEngineOpenBits))
        return nullptr;
    return QuenvarDocumentOver(backend);
}

std::shared_ptr<CTheDocument> CQuenvar::OpenJobCached(int jobId, JobDocuments* documents) {
    if (!documents)
        return OpenJob(jobId, 0);
    const auto found = documents->find(jobId);
    if (found != documents->end())
        return found->second;
    std::shared_ptr<CTheDocument> document = OpenJob(jobId, 0);
    documents->emplace(jobId, document);
    return document;
}

std::shared_ptr<CTheDocument> CQuenvar::OpenItemJob(const QString& itemKey) {
    const int jobId = GetItemTargetJobId(itemKey);
    return jobId == 0 ? nullptr : OpenJob(jobId, 0);
}

int CQuenvar::GetItemTargetJobId(const QString& itemKey) {
    const QuenvarItemEntry* item = FindItem(itemKey);
    OrderItemPlace place;
    return item ? m_pages.FindItemTargetJob(itemKey, *item, place) : 0;
}

std::shared_ptr<CTheDocument> CQuenvar::OpenPageJob(int jobId) {
    const std::shared_ptr<CTheDocumentImpl> backend = m_pages.OpenJob(jobId);
    return backend ? QuenvarDocumentOver(backend) : nullptr;
}

CTemplateDesigns& CQuenvar::GetDesigns() {
    if (m_designs)
        return *m_designs;
    auto statement = m_connection->Prepare("SELECT Path FROM Paths WHERE Type=" + QByteArray::number(JobPathTemplates) +
                                                   " AND (Used=0 OR Used=2) AND " + MakeScopeFilter(0, 0, 0, 0) +
                                                   " ORDER BY Sequence",
                                           0);
    auto rows = statement->Execute();
    QStringList folders;
    sql::Value path;
    while (rows->Next()) {
        if (rows->Get(0, &path) && !path.ToQString().isEmpty())
            folders << path.ToQString();
    }
    auto designs = std::make_unique<CTemplateDesigns>(false);
    designs->AddFolders(folders);
    m_designs = std::move(designs);
    return *m_designs;
}

CTemplateDesigns& CQuenvar::RescanDesigns() {
    m_designs.reset();
    return GetDesigns();
}
