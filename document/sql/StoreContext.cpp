/*
 * Gives the stores of one back-end their common services: it holds the statement cache, and
 * through it the connection, and asks the back-end for another family at each call. The back-end
 * is kept by reference, so it must outlive the use of these accessors. Keep looks after statements
 * that a store holds itself, outside the cache and its eviction.
 */
#include "document/sql/StoreContext.h"

#include "base/sql/PreparedStmt.h"
#include "base/sql/Server.h"
#include "document/TheDocumentImpl.h"
#include "document/sql/StatementCache.h"

StoreContext::StoreContext(std::shared_ptr<sql::Server> connection, CTheDocumentImpl& backend, EventFire fire,
                           std::function<void()> scheduleFlush)
    : m_statements(std::make_unique<StatementCache>(std::move(connection))), m_backend(backend),
      m_fire(std::move(fire)), m_scheduleFlush(std::move(scheduleFlush)) {}

// Defined here because the header only declares StatementCache, and unique_ptr needs the complete
// type to delete it.
StoreContext::~StoreContext() = default;

sql::Server& StoreContext::Connection() const {
    return m_statements->Connection();
}

JobOps& StoreContext::Jobs() const {
    return m_backend.Jobs();
}

JobReferenceOps& StoreContext::JobReferences() const {
    return m_backend.JobReferences();
}

PackSetOps& StoreContext::PackSets() const {
    return m_backend.PackSets();
}

AspectRatioOps& StoreContext::AspectRatios() const {
    return m_backend.AspectRatios();
}

DetailOps& StoreContext::Details() const {
    return m_backend.Details();
}

FolderOps& StoreContext::Folders() const {
    return m_backend.Folders();
}

SubjectOps& StoreContext::Subjects() const {
    return m_backend.Subjects();
}

FamilyOps& StoreContext::Families() const {
    return m_backend.Families();
}

ImageOps& StoreContext::Images() const {
    return m_backend.Images();
}

ImageResourceOps& StoreContext::ImageResources() const {
    return m_backend.ImageResources();
}

OrderOps& StoreContext::Orders() const {
    return m_backend.Orders();
}

QueueOps& StoreContext::Queues() const {
    return m_backend.Queues();
}

CompositeOps& StoreContext::Composites() const {
    return m_backend.Composites();
}

GroupPageOps& StoreContext::GroupPages() const {
    return m_backend.GroupPages();
}

sql::PreparedStmt& StoreContext::Keep(KeptStatement& kept, const QStringList& shape,
                                      const std::function<QByteArray()>& makeText, int parameterCount) const {
    sql::Server& connection = Connection();
    // The null test comes first, so Owns is asked only about a real statement. Shapes compare in
    // order, so {"3", "8"} and {"8", "3"} count as different.
    if (!kept.statement || kept.shape != shape || !connection.Owns(kept.statement.get())) {
        // With the slot emptied first, a throw from makeText or Prepare leaves it null, and the
        // next call tries again. The text goes straight to the connection, so a "?:N" in it is not
        // expanded.
        kept.statement.reset();
        kept.statement = std::shared_ptr<sql::PreparedStmt>(connection.Prepare(makeText(), parameterCount));
        kept.shape = shape;
    }
    return *kept.statement;
}
