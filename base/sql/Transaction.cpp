#include "base/sql/Transaction.h"

#include "base/sql/Server.h"

namespace sql {

Transaction::Transaction(Server& server) : m_server(server) {
    m_server.Begin();
    m_level = m_server.TransactionDepth();
}

Transaction::~Transaction() {
    // A level that already ended (its Commit failed and ended it) needs no
    // rollback; an unwinding guard must never throw.
    if (m_done || m_server.TransactionDepth() < m_level)
        return;
    try {
        m_server.Rollback();
    } catch (...) {
    }
}

void Transaction::Commit() {
    m_done = true;
    m_server.Commit();
}

void Transaction::Rollback() {
    m_done = true;
    m_server.Rollback();
}

} // namespace sql
