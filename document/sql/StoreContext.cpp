#include "document/sql/StoreContext.h"

#include "base/sql/PreparedStmt.h"
#include "base/sql/Server.h"
#include "document/TheDocumentImpl.h"
#include "document/sql/StatementCache.h"

StoreContext::StoreContext(std::shared_ptr<sql::Server> connection, CTheDocumentImpl& backend, EventFire fire,
                           std::function<void()> scheduleFlush)
    : m_statements(std::make_unique<StatementCache>(std::move(connection))), m_backend(backend),
      m_fire(std::move(fire)), m_scheduleFlush(std::move(scheduleFlush)) {}

StoreContext::~StoreContext() = default;

sql::Server& StoreContext::Connection() const {
    return m_statements->Connection();
}

JobCoreOps& StoreContext::JobCore() const {
    return m_backend;
}

DetailOps& StoreContext::Details() const {
    return m_backend;
}

FolderOps& StoreContext::Folders() const {
    return m_backend;
}

SubjectOps& StoreContext::Subjects() const {
    return m_backend;
}

FamilyOps& StoreContext::Families() const {
    return m_backend;
}

ImageOps& StoreContext::Images() const {
    return m_backend;
}

ImageResourceOps& StoreContext::ImageResources() const {
    return m_backend;
}

OrderOps& StoreContext::Orders() const {
    return m_backend;
}

QueueOps& StoreContext::Queues() const {
    return m_backend;
}

CompositeOps& StoreContext::Composites() const {
    return m_backend;
}

GroupPageOps& StoreContext::GroupPages() const {
    return m_backend;
}

void StoreContext::AddDeferredWriter(DeferredWriter writer, std::function<void()> writeAll) {
    m_writers.push_back(std::move(writer));
    m_writeAlls.push_back(std::move(writeAll));
}

bool StoreContext::WriteDeferredUnit() const {
    for (const DeferredWriter& writer : m_writers)
        if (writer())
            return true;
    return false;
}

void StoreContext::WriteAllDeferred() const {
    for (std::size_t i = 0; i < m_writers.size(); ++i) {
        if (m_writeAlls[i])
            m_writeAlls[i]();
        else
            while (m_writers[i]()) {
            }
    }
}

void StoreContext::OnJobStateReset(std::function<void()> reset) {
    m_resets.push_back(std::move(reset));
}

void StoreContext::ResetStores() const {
    for (const auto& reset : m_resets)
        reset();
}

sql::PreparedStmt& StoreContext::Keep(KeptStatement& kept, const QStringList& shape,
                                      const std::function<QByteArray()>& makeText, int parameterCount) const {
    sql::Server& connection = Connection();
    if (!kept.statement || kept.shape != shape || !connection.Owns(kept.statement.get())) {
        kept.statement.reset();
        kept.statement = std::shared_ptr<sql::PreparedStmt>(connection.Prepare(makeText(), parameterCount));
        kept.shape = shape;
    }
    return *kept.statement;
}
