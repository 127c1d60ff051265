#include "base/sql/Server.h"

#include "base/sql/Result.h"

namespace sql {

Error::Error(int code, std::string message) : m_message(std::move(message)), m_code(code) {}

const char* Error::what() const noexcept
{
    return m_message.c_str();
}

Server::~Server() = default;

void Server::ExecuteUnread(const QByteArray& sql)
{
    Execute(sql);
}

static QByteArray SavepointName(int depth)
{
    return "sp" + QByteArray::number(depth);
}

void Server::Begin()
{
    if (m_depth == 0) {
        TransactionStarted();
        try {
            ExecuteUnread(BeginStatement());
        } catch (...) {
            TransactionEnded();
            throw;
        }
        m_beginConnectionId = ConnectionId();
        m_depth = 1;
        return;
    }
    ExecuteUnread("SAVEPOINT " + SavepointName(m_depth));
    ++m_depth;
}

void Server::EndOutermost()
{
    m_depth = 0;
    TransactionEnded();
}

void Server::Commit()
{
    if (m_depth > 1) {
        --m_depth;
        ExecuteUnread("RELEASE SAVEPOINT " + SavepointName(m_depth));
        return;
    }
    if (m_depth == 0) {
        ExecuteUnread("COMMIT");
        return;
    }
    const bool lost = ConnectionId() != m_beginConnectionId;
    EndOutermost();
    if (lost) {
        // The session that held the transaction is gone; make sure nothing of
        // the new session stays open, then report the failure.
        try {
            ExecuteUnread("ROLLBACK");
        } catch (...) {
        }
        ThrowTransactionLost();
    }
    try {
        ExecuteUnread("COMMIT");
    } catch (...) {
        try {
            ExecuteUnread("ROLLBACK");
        } catch (...) {
        }
        throw;
    }
}

void Server::Rollback()
{
    if (m_depth > 1) {
        --m_depth;
        ExecuteUnread("ROLLBACK TO SAVEPOINT " + SavepointName(m_depth));
        return;
    }
    if (m_depth == 1)
        EndOutermost();
    ExecuteUnread("ROLLBACK");
}

QByteArray Server::QuoteIdentifier(const QString& name) const
{
    QByteArray quoted = name.toUtf8();
    quoted.replace('`', "``");
    return '`' + quoted + '`';
}

void Server::ThrowTransactionLost() const
{
    throw Error(2013, "The connection to the database was lost inside a transaction; "
                      "the transaction was not committed");
}

} // namespace sql
