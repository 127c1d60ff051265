#pragma once
// The database connection interface shared by the MySQL and SQLite drivers,
// with the transaction nesting that both use.
#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <memory>
#include <stdexcept>
#include <string>

namespace sql {

// Base of the drivers' errors (sql::MySql::Error, sql::Sqlite::Error): the full
// message text and the driver's error number. Where the message ends with
// the statement that caused the error, Brief is the message before it: the
// server's word alone, without the statement's values.
class Error : public std::exception {
public:
    Error(int code, std::string message, std::size_t briefLength = std::string::npos);
    const char* what() const noexcept override;
    const std::string& Message() const { return m_message; }
    std::string Brief() const { return m_message.substr(0, m_briefLength); }
    int Code() const { return m_code; }

private:
    std::string m_message;
    std::size_t m_briefLength;
    int m_code;
};

// A connection. SQL texts are 8-bit (UTF-8) strings sent byte for byte;
// values always travel as statement parameters.
//
// Transactions nest: the outermost Begin starts a real transaction, inner
// ones set savepoints "spN" that their Commit releases and their Rollback
// rolls back to. Prefer the scope guard sql::Transaction to paired calls.
class Server {
public:
    Server() = default;
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;
    virtual ~Server();

    virtual bool IsSqlite() const = 0;

    virtual void Begin();
    // Fails (throws) instead of reporting success when the connection was
    // re-made since the outermost Begin: whatever ran after the reconnect
    // was not part of the transaction.
    virtual void Commit();
    // Commits the outermost transaction and starts the next one in the same
    // statement ("COMMIT AND CHAIN"), which saves a round trip between
    // transactions; it fails as Commit does, the transaction then ended.
    // Inside a savepoint, or on SQLite, it is Commit followed by Begin.
    virtual void CommitAndChain();
    virtual void Rollback();

    virtual std::unique_ptr<Result> Execute(const QByteArray& sql) = 0;
    // parameterCount -1 = not known.
    virtual std::unique_ptr<PreparedStmt> Prepare(const QByteArray& sql, int parameterCount = -1) = 0;
    // Whether the statement may still be executed on this connection.
    virtual bool Owns(const PreparedStmt* statement) const = 0;
    virtual qint64 AffectedRows() = 0;
    virtual qint64 LastInsertId() = 0;
    // The name in backticks, every backtick inside it doubled.
    virtual QByteArray QuoteIdentifier(const QString& name) const;

    // 0 outside a transaction, 1 inside the outermost one, 2 and more inside
    // savepoints.
    int TransactionDepth() const { return m_depth; }

protected:
    // The statement that starts the outermost transaction.
    virtual QByteArray BeginStatement() const { return QByteArrayLiteral("START TRANSACTION"); }
    // The identity of the session on the server; it changes when the client
    // reconnects. Drivers without reconnects keep the default.
    virtual quint64 ConnectionId() const { return 0; }
    // Called once the outermost transaction has started, and when it ends
    // (before its ROLLBACK is sent, after its COMMIT succeeded).
    virtual void TransactionStarted() {}
    virtual void TransactionEnded() {}
    // Forgets every transaction level, for a driver whose connection closed
    // (the server ended the transaction with it).
    void ResetTransaction();
    // Throws the driver's error for a transaction whose connection was lost.
    [[noreturn]] virtual void ThrowTransactionLost() const;

private:
    void ExecuteUnread(const QByteArray& sql);
    void EndOutermost();
    void RollbackQuietly();

    int m_depth = 0;
    quint64 m_beginConnectionId = 0;
};

} // namespace sql
