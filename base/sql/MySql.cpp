#include "base/sql/MySql.h"

#include "base/errors/ErrorReport.h"
#include "base/sql/MySqlPreparedStmt.h"
#include "base/sql/MySqlResult.h"
#include "base/sql/ServerUnreachable.h"

#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <errmsg.h>
#include <mysql.h>
#include <poll.h>

namespace sql {

namespace {

std::atomic<bool> g_libraryReady{false};

// Client flags of every connection: CLIENT_INTERACTIVE | CLIENT_REMEMBER_OPTIONS.
constexpr unsigned long kClientFlags = 0x80000400UL;
constexpr unsigned long kMaxAllowedPacket = 32UL * 1024 * 1024;
constexpr int kErrorUnknownDatabase = 1049;
constexpr int kErrorServerLost = 2013;
// The server does not know the statement id: it was prepared on an earlier
// session, so it did not run.
constexpr int kErrorUnknownStatement = 1243;

// Sessions are numbered across the process, so that a statement never
// takes another connection's or an earlier session's number for its own.
std::atomic<quint64> g_lastSession{0};

std::string StatementCause(const QByteArray& sql) {
    return "Statement \"" + sql.toStdString() + "\" ";
}

std::string ErrorHeadline(int code, const std::string& text) {
    return "MySQL Error (" + std::to_string(code) + "): " + text;
}

QString FromUtf8(const char* text) {
    return text ? QString::fromUtf8(text) : QString();
}

} // namespace

MySql::Error::Error(int code, const std::string& text, const std::string& cause)
    : sql::Error(code, ErrorHeadline(code, text) + (cause.empty() ? std::string() : "; Cause: " + cause),
                 ErrorHeadline(code, text).size()) {}

QString ServerUnreachable::OperatorText() const {
    return QCoreApplication::translate(
            "MySql", "The database server cannot be reached: it does not answer, or the connection to it was lost.\n\n"
                     "Make sure that the database server is running and that this workstation can reach it, then "
                     "repeat what you were doing: the program connects again by itself. The program's log has the "
                     "details.");
}

bool IsServerUnreachableCode(int code) {
    switch (code) {
    case CR_SOCKET_CREATE_ERROR:
    case CR_CONNECTION_ERROR:
    case CR_CONN_HOST_ERROR:
    case CR_UNKNOWN_HOST:
    case CR_SERVER_GONE_ERROR:
    case CR_SERVER_LOST:
    case CR_SERVER_LOST_EXTENDED:
        return true;
    default:
        return false;
    }
}

void MySql::ThrowError(int code, const char* text, const char* cause) {
    if (IsServerUnreachableCode(code))
        throw ServerUnreachable(code, text ? text : "", cause ? cause : "");
    throw Error(code, text ? text : "", cause ? cause : "");
}

MySql::MySql() : m_stream(std::make_shared<Stream>(this)) {}

MySql::~MySql() {
    Close();
    m_stream->Forget();
}

void MySql::Close() {
    m_stream->Settle();
    ResetTransaction();
    m_multiStatementSession = 0;
    m_session = 0;
    m_lost = false;
    if (m_handle) {
        mysql_close(m_handle);
        m_handle = nullptr;
    }
}

namespace {

// Why a connect failed: the client library's code and text.
struct ConnectRefusal {
    int code = 0;
    QString text;
};

// The operator's words for a refused connect.
QString ConnectFailureText(const ConnectRefusal& refusal) {
    if (refusal.code == CR_OUT_OF_MEMORY)
        return refusal.text;
    return refusal.code == kErrorUnknownDatabase
                   ? QStringLiteral("Database does not exist.")
                   : QStringLiteral("Failed to connect to database: Error: %1\n").arg(refusal.text);
}

// A handle connected with the program's session settings; none on failure,
// with the reason in refusal.
MYSQL* OpenHandle(const QString& host, unsigned port, const QString& user, const QString& password,
                  const QString& database, ConnectRefusal& refusal) {
    MYSQL* handle = g_libraryReady ? mysql_init(nullptr) : nullptr;
    if (!handle) {
        refusal = {CR_OUT_OF_MEMORY, QStringLiteral("Unable to create a MySQL Session")};
        return nullptr;
    }
    const my_bool reconnect = 0; // see MySql::ReadySession
    const my_bool reportTruncation = 1;
    const unsigned long maxPacket = kMaxAllowedPacket;
    mysql_options(handle, MYSQL_OPT_RECONNECT, &reconnect);
    // utf8mb4: customers' names may hold characters outside the BMP.
    mysql_options(handle, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    mysql_options(handle, MYSQL_OPT_MAX_ALLOWED_PACKET, &maxPacket);
    // A value cut to fit its buffer is an error, never a quiet short read.
    mysql_options(handle, MYSQL_REPORT_DATA_TRUNCATION, &reportTruncation);
    // Run after every connect; one statement, one round trip.
    mysql_options(handle, MYSQL_INIT_COMMAND,
                  "set @@session.wait_timeout=2147483,"
                  "@@session.sql_mode='STRICT_TRANS_TABLES,NO_ENGINE_SUBSTITUTION'");

    const QByteArray hostUtf8 = host.toUtf8();
    const QByteArray userUtf8 = user.toUtf8();
    const QByteArray passwordUtf8 = password.toUtf8();
    const QByteArray databaseUtf8 = database.toUtf8();
    if (mysql_real_connect(handle, hostUtf8.constData(), userUtf8.constData(), passwordUtf8.constData(),
                           database.isEmpty() ? nullptr : databaseUtf8.constData(), port, nullptr, kClientFlags))
        return handle;
    refusal = {static_cast<int>(mysql_errno(handle)), FromUtf8(mysql_error(handle))};
    mysql_close(handle);
    return nullptr;
}

} // namespace

void MySql::Adopt(MYSQL* handle, const QString& database) {
    m_handle = handle;
    m_database = database;
    m_session = ++g_lastSession;
    m_lost = false;
}

bool MySql::Connect(const QString& host, unsigned port, const QString& user, const QString& password,
                    const QString& database) {
    QString failure;
    if (TryConnect(host, port, user, password, database, &failure))
        return true;
    ShowMessage(failure);
    return false;
}

bool MySql::TryConnect(const QString& host, unsigned port, const QString& user, const QString& password,
                       const QString& database, QString* failure) {
    Close();
    ConnectRefusal refusal;
    MYSQL* handle = OpenHandle(host, port, user, password, database, refusal);
    if (!handle) {
        if (failure)
            *failure = ConnectFailureText(refusal);
        return false;
    }
    Adopt(handle, database);
    return true;
}

std::unique_ptr<MySql> MySql::NewConnection() const {
    auto connection = std::make_unique<MySql>();
    if (!m_handle)
        return connection;
    ConnectRefusal refusal;
    MYSQL* handle = OpenHandle(FromUtf8(m_handle->host), m_handle->port, FromUtf8(m_handle->user),
                               FromUtf8(m_handle->passwd), FromUtf8(m_handle->db), refusal);
    // Thrown to the caller, never shown: a worker's connection is made on a
    // pass the operator did not ask for.
    if (!handle)
        ThrowError(refusal.code, refusal.text.toUtf8().constData());
    connection->Adopt(handle, FromUtf8(m_handle->db));
    return connection;
}

void MySql::ThrowConnectionError(const QByteArray& sql) const {
    const std::string cause = sql.isNull() ? std::string() : StatementCause(sql);
    ThrowError(static_cast<int>(mysql_errno(m_handle)), mysql_error(m_handle), cause.c_str());
}

static void RequireOpen(MYSQL* handle) {
    if (!handle)
        MySql::ThrowError(2006, "Not connected to the database");
}

bool MySql::PeerClosed() const {
    const int socket = static_cast<int>(mysql_get_socket(m_handle));
    if (socket < 0)
        return true; // the client library closed it after a failure
    // Between statements the server sends nothing; a session it ended shows
    // as the far end shut down. Data alone (such as a TLS record) does not
    // count.
    pollfd watched{socket, POLLRDHUP, 0};
    return poll(&watched, 1, 0) > 0 && (watched.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) != 0;
}

void MySql::Reconnect() {
    const QString database = FromUtf8(m_handle->db);
    ConnectRefusal refusal;
    MYSQL* handle = OpenHandle(FromUtf8(m_handle->host), m_handle->port, FromUtf8(m_handle->user),
                               FromUtf8(m_handle->passwd), database, refusal);
    // The connect's own code and text: a server that is gone, or one that
    // refuses the login or the database now.
    if (!handle)
        ThrowError(refusal.code, refusal.text.toUtf8().constData());
    m_stream->Settle();
    m_multiStatementSession = 0;
    mysql_close(m_handle);
    Adopt(handle, m_database);
}

void MySql::ReadySession() {
    RequireOpen(m_handle);
    if (!m_lost && PeerClosed())
        m_lost = true;
    if (!m_lost)
        return;
    if (TransactionDepth() > 0)
        ThrowTransactionLost();
    Reconnect();
}

bool MySql::MayRunAgain(int code, int attempt) {
    if (!IsServerUnreachableCode(code) && code != kErrorUnknownStatement)
        return false;
    m_lost = true;
    if (TransactionDepth() > 0)
        ThrowTransactionLost();
    // A statement lost on its way back (CR_SERVER_LOST) may have run.
    return attempt == 0 && (code == CR_SERVER_GONE_ERROR || code == kErrorUnknownStatement);
}

std::unique_ptr<sql::Result> MySql::Execute(const QByteArray& sql) {
    RequireOpen(m_handle);
    m_stream->Settle();
    for (int attempt = 0;; ++attempt) {
        ReadySession();
        if (mysql_real_query(m_handle, sql.constData(), static_cast<unsigned long>(sql.size())) == 0)
            break;
        if (!MayRunAgain(static_cast<int>(mysql_errno(m_handle)), attempt))
            ThrowConnectionError(sql);
    }
    const int rowsAffected = static_cast<int>(mysql_affected_rows(m_handle));
    MYSQL_RES* stored = mysql_store_result(m_handle);
    if (!stored && mysql_field_count(m_handle) != 0)
        ThrowConnectionError(sql);
    return std::make_unique<Result>(stored, rowsAffected);
}

std::shared_ptr<MySql::PreparedStmtImpl> MySql::PrepareOnSession(const QByteArray& sql, int parameterCount) {
    RequireOpen(m_handle);
    m_stream->Settle();
    for (int attempt = 0;; ++attempt) {
        ReadySession();
        MYSQL_STMT* statement = mysql_stmt_init(m_handle);
        if (!statement)
            ThrowConnectionError(sql);
        if (mysql_stmt_prepare(statement, sql.constData(), static_cast<unsigned long>(sql.size())) == 0)
            return std::make_shared<PreparedStmtImpl>(ConnectionId(), statement, parameterCount, sql, m_stream);
        // The statement's error is the connection's error of the prepare.
        const std::string cause = StatementCause(sql);
        const int code = static_cast<int>(mysql_stmt_errno(statement));
        const std::string text = mysql_stmt_error(statement);
        mysql_stmt_close(statement);
        if (!MayRunAgain(code, attempt))
            ThrowError(code, text.c_str(), cause.c_str());
    }
}

std::unique_ptr<sql::PreparedStmt> MySql::Prepare(const QByteArray& sql, int parameterCount) {
    return std::make_unique<PreparedStmt>(PrepareOnSession(sql, parameterCount));
}

bool MySql::Owns(const sql::PreparedStmt* statement) const {
    const auto* mine = dynamic_cast<const PreparedStmt*>(statement);
    return mine && m_handle && mine->ConnectionId() == ConnectionId() && mine->IsPrepared();
}

qint64 MySql::AffectedRows() {
    return m_handle ? static_cast<qint64>(mysql_affected_rows(m_handle)) : -1;
}

qint64 MySql::LastInsertId() {
    return m_handle ? static_cast<qint64>(mysql_insert_id(m_handle)) : 0;
}

bool MySql::MultiStatementsOn() const {
    return m_handle && m_multiStatementSession != 0 && m_multiStatementSession == m_session;
}

void MySql::TurnMultiStatementsOn() {
    RequireOpen(m_handle);
    if (mysql_set_server_option(m_handle, MYSQL_OPTION_MULTI_STATEMENTS_ON) != 0)
        ThrowConnectionError(QByteArray());
    m_multiStatementSession = m_session;
}

void MySql::TurnMultiStatementsOff() {
    if (MultiStatementsOn())
        mysql_set_server_option(m_handle, MYSQL_OPTION_MULTI_STATEMENTS_OFF);
    m_multiStatementSession = 0;
}

quint64 MySql::ConnectionId() const {
    return m_handle ? m_session : 0;
}

void MySql::ThrowTransactionLost() const {
    ThrowError(kErrorServerLost, "Lost connection to the server inside a transaction; the transaction was rolled back");
}

bool InitLibrary() {
    if (mysql_library_init(0, nullptr, nullptr) != 0)
        return false;
    g_libraryReady = true;
    return true;
}

void EndLibrary() {
    if (auto* connection = dynamic_cast<MySql*>(GetConnection().get()))
        connection->Close();
    if (g_libraryReady.exchange(false))
        mysql_library_end();
}

bool InitThread() {
    return g_libraryReady && mysql_thread_init() == 0;
}

void EndThread() {
    mysql_thread_end();
}

std::shared_ptr<Server>& GetConnection() {
    static std::shared_ptr<Server> uiConnection;
    thread_local std::shared_ptr<Server> none; // stays empty: one per thread, no sharing
    const QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) {
        return none;
    }
    if (!uiConnection)
        uiConnection = std::make_shared<MySql>();
    return uiConnection;
}

} // namespace sql
