#pragma once
// The base of every store of the SQL back-end: the shared context and the
// short names the store bodies use for it.
#include "document/sql/StoreContext.h"

class SqlStore {
protected:
    explicit SqlStore(StoreContext& context) : m_context(context), m_statements(&context.Statements()) {}
    ~SqlStore() = default;
    SqlStore(const SqlStore&) = delete;
    SqlStore& operator=(const SqlStore&) = delete;

    int JobId() const { return m_context.JobId(); }
    const JobScope& Scope() const { return m_context.Scope(); }
    void FireEvent(Event& event) const { m_context.FireEvent(event); }
    template <typename... Events>
    void FireEvents() const {
        m_context.FireEvents<Events...>();
    }
    // The events of a changed link between an owner and a folder: the
    // specific event, the owner's "folder changed" event (Changed) of the
    // pair, then a new event of each general class that follows it.
    template <typename Changed, typename... Following, typename Specific>
    void FireLinkEvents(Specific specific, const QString& owner, const QString& folder) const {
        FireEvent(specific);
        Changed changed(owner, folder);
        FireEvent(changed);
        FireEvents<Following...>();
    }

    StoreContext& m_context;
    StatementCache* const m_statements;
};
