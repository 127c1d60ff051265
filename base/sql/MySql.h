#pragma once
// The MySQL (MariaDB) connection over the Connector/C client library, the
// library's start and end, and the one-connection-per-thread rule.
#include "base/sql/Server.h"

#include <QString>
#include <memory>
#include <string>

struct st_mysql;

namespace sql {

class MySql : public Server {
public:
    // "MySQL Error (<code>): <text>", followed by "; Cause: <cause>" when a
    // cause is given.
    class Error : public sql::Error {
    public:
        Error(int code, const std::string& text, const std::string& cause = std::string());
    };

    class Result;
    class PreparedStmt;
    class PreparedStmtImpl;
    class Stream;

    MySql();
    ~MySql() override;

    // Connects with the session settings of the program; on failure shows
    // the reason to the operator and returns false (nothing is thrown).
    bool Connect(const QString& host, unsigned port, const QString& user, const QString& password,
                 const QString& database);
    // The same, showing nothing on failure; failure receives the reason.
    bool TryConnect(const QString& host, unsigned port, const QString& user, const QString& password,
                    const QString& database, QString* failure = nullptr);
    bool IsOpen() const { return m_handle != nullptr; }
    // Closes the handle; the object stays and may connect again.
    void Close();
    // The database named by the last successful Connect.
    const QString& DatabaseName() const { return m_database; }
    // A new connection for a worker thread, made on this one's thread: it is
    // connected to the same server, user and database when this one is open,
    // else returned unconnected. A connect that fails throws its code and
    // text (ServerUnreachable for a server away) and shows nothing.
    std::unique_ptr<MySql> NewConnection() const;
    // The client library's handle (none while not connected).
    st_mysql* Handle() const { return m_handle; }

    // Before anything is sent on the handle: a session found lost (the
    // server closed it, or an earlier statement lost it) is made again, or,
    // inside a transaction, fails the transaction (ServerUnreachable): its
    // work went with the session. Statements and queries of this class call
    // it themselves; code that sends on Handle() calls it first.
    void ReadySession();

    // Several statements to one query (the session's multi-statement mode).
    // The mode belongs to the session: it is off again after a reconnect.
    bool MultiStatementsOn() const;
    // Turns the mode on for the present session; throws on failure.
    void TurnMultiStatementsOn();
    // Turns the mode off when it is on; failures are ignored.
    void TurnMultiStatementsOff();

    [[noreturn]] static void ThrowError(int code, const char* text, const char* cause = nullptr);

    bool IsSqlite() const override { return false; }
    std::unique_ptr<sql::Result> Execute(const QByteArray& sql) override;
    std::unique_ptr<sql::PreparedStmt> Prepare(const QByteArray& sql, int parameterCount = -1) override;
    bool Owns(const sql::PreparedStmt* statement) const override;
    qint64 AffectedRows() override;
    qint64 LastInsertId() override;

protected:
    // The session: a number of this process, new at every connect and
    // reconnect (a restarted server may give a new session the old one's
    // thread id).
    quint64 ConnectionId() const override;
    [[noreturn]] void ThrowTransactionLost() const override;

private:
    [[noreturn]] void ThrowConnectionError(const QByteArray& sql) const;

    // The client library never reconnects by itself: it would send a
    // statement prepared on the lost session to the new one, where its id
    // means nothing or another statement. The connection reconnects here,
    // before a statement is sent, and statements prepare themselves again on
    // the new session.
    //
    // After a statement failed with the code: whether it may run once more
    // on a new session, because the session was lost before the statement
    // reached the server (attempt 0 only). A lost session inside a
    // transaction throws the transaction's loss instead.
    bool MayRunAgain(int code, int attempt);
    // A new session with the settings of the lost one. When the connect
    // fails, the lost one is kept to try again later and the connect's own
    // code and text are thrown: ServerUnreachable when the server cannot be
    // reached, the error of its refusal (a login or database gone) else.
    void Reconnect();
    // Whether the server has closed the session's socket (or it is gone).
    bool PeerClosed() const;
    void Adopt(st_mysql* handle, const QString& database);
    // A statement prepared on the present session.
    std::shared_ptr<PreparedStmtImpl> PrepareOnSession(const QByteArray& sql, int parameterCount);

    st_mysql* m_handle = nullptr;
    quint64 m_session = 0;
    bool m_lost = false;
    // The prepared result that is reading rows from the connection, shared
    // with the statements this connection prepares.
    std::shared_ptr<Stream> m_stream;
    QString m_database;
    // The session that has the multi-statement mode on; 0 for none.
    quint64 m_multiStatementSession = 0;
};

// At start-up on the UI thread; true when the client library is ready.
bool InitLibrary();
// At exit: closes the UI connection's handle and ends the client library.
void EndLibrary();
// Around a worker thread's database work (with a connection of its own made
// by MySql::NewConnection on the UI thread).
bool InitThread();
void EndThread();

// The UI thread's connection, made unconnected on first use. Any other
// thread receives an empty pointer: connections are never shared.
std::shared_ptr<Server>& GetConnection();

} // namespace sql
