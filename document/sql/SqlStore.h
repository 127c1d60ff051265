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

    StoreContext& m_context;
    StatementCache* const m_statements;
};
