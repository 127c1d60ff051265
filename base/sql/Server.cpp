#include "base/sql/Server.h"

#include "base/sql/Result.h"

namespace sql {

Error::Error(int code, std::string message, std::size_t briefLength)
    : m_message(std::move(message)), m_briefLength(briefLength), m_code(code) {}

const char* Error::what() const noexcept {
    return m_message.c_str();
}

Server::~Server() = default;

void Server::ExecuteUnread(const QByteArray& sql) {
    Execute(sql);
}

static QByteArray SavepointName(int depth) {
    return "sp" + QByteArray::number(depth);
}

void Server::Begin() {
    if (m_depth == 0) {
        ExecuteUnread(BeginStatement());
        m_beginConnectionId = ConnectionId();
        m_depth = 1;
        TransactionStarted();
        return;
    }
    ExecuteUnread("SAVEPOINT " + SavepointName(m_depth));
    ++m_depth;
}

void Server::EndOutermost() {
    m_depth = 0;
    TransactionEnded();
}

void Server::ResetTransaction() {
    if (m_depth > 0)
        EndOutermost();
}

// Ends the outermost level with ROLLBACK, never throwing: used when that
// level already failed and its own error is the one to report.
void Server::RollbackQuietly() {
    EndOutermost();
    try {
        ExecuteUnread("ROLLBACK");
    } catch (...) {
    }
}

void Server::Commit() {
    if (m_depth > 1) {
        --m_depth;
        ExecuteUnread("RELEASE SAVEPOINT " + SavepointName(m_depth));
        return;
    }
    if (m_depth == 0) {
        ExecuteUnread("COMMIT");
        return;
    }
    if (ConnectionId() != m_beginConnectionId) {
        // The session that held the transaction is gone, and its work with it.
        RollbackQuietly();
        ThrowTransactionLost();
    }
    try {
        // Still at depth 1 here, so that a lost connection fails the COMMIT
        // instead of committing on a new session.
        ExecuteUnread("COMMIT");
    } catch (...) {
        RollbackQuietly();
        throw;
    }
    EndOutermost();
}

void Server::CommitAndChain() {
    if (m_depth != 1 || IsSqlite()) {
        Commit();
        Begin();
        return;
    }
    if (ConnectionId() != m_beginConnectionId) {
        RollbackQuietly();
        ThrowTransactionLost();
    }
    try {
        ExecuteUnread("COMMIT AND CHAIN");
    } catch (...) {
        RollbackQuietly();
        throw;
    }
}

void Server::Rollback() {
    if (m_depth > 1) {
        --m_depth;
        ExecuteUnread("ROLLBACK TO SAVEPOINT " + SavepointName(m_depth));
        return;
    }
    if (m_depth == 1)
        EndOutermost();
    ExecuteUnread("ROLLBACK");
}

QByteArray Server::QuoteIdentifier(const QString& name) const {
    QByteArray quoted = name.toUtf8();
    quoted.replace('`', "``");
    return '`' + quoted + '`';
}

void Server::ThrowTransactionLost() const {
    throw Error(2013, "The connection to the database was lost inside a transaction; "
                      "the transaction was not committed");
}

} // namespace sql
