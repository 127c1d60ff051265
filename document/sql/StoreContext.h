#pragma once
// StoreContext: what the stores of one SQL back-end share. The back-end makes
// it before its stores and tears it down after them; each store gets it at
// construction and keeps a reference.
//
// - the connection and its statement cache;
// - the open job's scope ids (JobID and its season, workspace, account and
//   offer; 0 where it has none);
// - the other families of the back-end, each through its own interface;
// - the event sink: events fire on the back-end's document (none without one);
// - the deferred-write queue: a store that queues writes asks for a flush
//   (the back-end's core runs the stores' writers, in its stated order);
// - kept statements: statements a store prepares once per shape (their text
//   depends on the job's field definitions), made again after a reconnect or
//   when the shape changed.
#include <QByteArray>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class CTheDocumentImpl;
class CompositeOps;
class DetailOps;
class Event;
class FamilyOps;
class FolderOps;
class GroupPageOps;
class ImageOps;
class ImageResourceOps;
class AspectRatioOps;
class JobOps;
class JobReferenceOps;
class PackSetOps;
class OrderOps;
class QueueOps;
class StatementCache;
class SubjectOps;

namespace sql {
class PreparedStmt;
class Server;
} // namespace sql

// The open job's ids; all 0 while no job is open.
struct JobScope {
    int JobID = 0;
    int SeasonID = 0;
    int WorkspaceID = 0;
    int AccountID = 0;
    int OfferID = 0;
};

// A statement kept by a store with the shape it was prepared for (for
// example the keys of the detail fields it selects, in column order). Lives
// in the store's state, so the job-state reset drops it.
struct KeptStatement {
    std::shared_ptr<sql::PreparedStmt> statement;
    QStringList shape;
};

class StoreContext {
public:
    using EventFire = std::function<void(Event&)>;

    // backend: the back-end the stores are joined into (only its interfaces
    // are used, and only after construction); fire raises an event on its
    // document; scheduleFlush asks for the queued writes to be written soon.
    StoreContext(std::shared_ptr<sql::Server> connection, CTheDocumentImpl& backend, EventFire fire,
                 std::function<void()> scheduleFlush);
    ~StoreContext();
    StoreContext(const StoreContext&) = delete;
    StoreContext& operator=(const StoreContext&) = delete;

    // ---- Connection ------------------------------------------------------
    StatementCache& Statements() const { return *m_statements; }
    sql::Server& Connection() const;

    // ---- The open job's scope ----------------------------------------------
    JobScope& Scope() { return m_scope; }
    const JobScope& Scope() const { return m_scope; }
    int JobId() const { return m_scope.JobID; }

    // ---- The other families --------------------------------------------------
    JobOps& Jobs() const;
    JobReferenceOps& JobReferences() const;
    PackSetOps& PackSets() const;
    AspectRatioOps& AspectRatios() const;
    DetailOps& Details() const;
    FolderOps& Folders() const;
    SubjectOps& Subjects() const;
    FamilyOps& Families() const;
    ImageOps& Images() const;
    ImageResourceOps& ImageResources() const;
    OrderOps& Orders() const;
    QueueOps& Queues() const;
    CompositeOps& Composites() const;
    GroupPageOps& GroupPages() const;

    // ---- Events ----------------------------------------------------------------
    void FireEvent(Event& event) const { m_fire(event); }
    // Fires a new event of each class, in order (the general events that
    // follow a specific one).
    template <typename... Events>
    void FireEvents() const {
        (FireNewEvent<Events>(), ...);
    }

    // ---- Deferred writes --------------------------------------------------------
    // Asks the back-end to write the queued changes soon.
    void ScheduleFlush() const { m_scheduleFlush(); }

    // ---- Kept statements ------------------------------------------------------------
    // The kept statement, prepared from makeText() when there is none yet,
    // when the connection was re-made since it was prepared, or when shape is
    // not the shape it was prepared for. Throws what Prepare throws; then the
    // slot is empty.
    sql::PreparedStmt& Keep(KeptStatement& kept, const QStringList& shape, const std::function<QByteArray()>& makeText,
                            int parameterCount = -1) const;

private:
    template <typename E>
    void FireNewEvent() const {
        E event;
        m_fire(event);
    }

    std::unique_ptr<StatementCache> m_statements;
    CTheDocumentImpl& m_backend;
    EventFire m_fire;
    std::function<void()> m_scheduleFlush;
    JobScope m_scope;
};
