#pragma once
// Server-side prepared statements on a MySQL connection, with binary results.
#include "base/sql/MySql.h"
#include "base/sql/PreparedStmtBase.h"
#include "base/sql/Result.h"

#include <QByteArray>
#include <memory>
#include <vector>

struct st_mysql_stmt;
struct st_mysql_bind;
struct st_mysql_field;

namespace sql {

// The statement handle with what its errors name; shared by the statement
// and every live result made from it, and closed when the last one goes.
class MySql::PreparedStmtImpl {
public:
    PreparedStmtImpl(quint64 connectionId, st_mysql_stmt* handle, int parameterCount, QByteArray sql,
                     std::shared_ptr<Stream> stream);
    ~PreparedStmtImpl();
    PreparedStmtImpl(const PreparedStmtImpl&) = delete;
    PreparedStmtImpl& operator=(const PreparedStmtImpl&) = delete;

    class Result;

    const quint64 connectionId;
    st_mysql_stmt* const handle;
    const int parameterCount; // -1: not given
    const QByteArray sql;
    const std::shared_ptr<Stream> stream;
    // Counts the executions; the result of an earlier one must no longer
    // fetch, since the handle now holds the rows of the later one.
    quint64 executions = 0;
};

// Results stream their rows from the connection as the caller reads them,
// so while one is unfinished the connection can carry nothing else. Before
// anything else is sent, the connection settles the open result: it reads
// its remaining rows into memory and serves them from there, so callers may
// still run other statements while they read.
//
// It also tells the statements their connection, so that one prepared on a
// lost session can prepare itself again on the new one.
class MySql::Stream {
public:
    explicit Stream(MySql* connection) : m_connection(connection) {}
    // None once the connection is gone.
    MySql* Connection() const { return m_connection; }
    void Forget() { m_connection = nullptr; }

    void Opened(PreparedStmtImpl::Result* result) { m_open = result; }
    void Closed(const PreparedStmtImpl::Result* result) {
        if (m_open == result)
            m_open = nullptr;
    }
    // Frees the connection. A result of the statement about to execute
    // again is not kept: it is out of date (statement given).
    void Settle(const PreparedStmtImpl* executing = nullptr);

private:
    MySql* m_connection;
    PreparedStmtImpl::Result* m_open = nullptr;
};

class MySql::PreparedStmt : public PreparedStmtBase {
public:
    explicit PreparedStmt(std::shared_ptr<PreparedStmtImpl> impl);

    // A parameter that was never bound is sent as NULL, and so are gaps
    // between bound indexes. A statement prepared on a session that is gone
    // is prepared again on the connection's present one first; outside a
    // transaction, one that the session's loss kept from running runs once
    // more on a new session (see MySql::ReadySession).
    std::unique_ptr<sql::Result> Execute() override;

    // The id of the connection session the statement was prepared on.
    quint64 ConnectionId() const { return m_impl->connectionId; }
    // False once the client library reconnected: it then drops the server's
    // side of every statement of the connection, and one used after that
    // fails with "Statement is not prepared". A server that restarted may
    // give the new session the old one's id, so the id alone cannot tell.
    bool IsPrepared() const;

protected:
    // All rows in one execution through array binding; a batch whose
    // columns mix value types goes row by row.
    int ExecuteRows(const std::vector<BatchRow>& rows) override;

private:
    // The connection, its session made ready, with this statement prepared
    // on that session.
    MySql& ReadyOnSession();
    std::unique_ptr<sql::Result> ExecuteOnce();

    std::shared_ptr<PreparedStmtImpl> m_impl;
};

// The rows of one execution, fetched from the connection one by one into
// buffers sized by the columns' declared lengths (a longer value is fetched
// whole on its own), or, once settled, from the rows read into memory.
class MySql::PreparedStmtImpl::Result : public sql::Result {
public:
    // How a fetched column becomes a value, decided once per result.
    enum class ColumnRead : unsigned char {
        Null,
        Decimal,
        Int8,
        UInt8,
        Int16,
        UInt16,
        Int32,
        UInt32,
        Int64,
        UInt64,
        Float,
        Double,
        DateTime,
        Date,
        Time,
        Text,
        Blob,
    };

    explicit Result(std::shared_ptr<PreparedStmtImpl> impl, int rowsAffected);
    ~Result() override;

    bool IsValid() const override { return true; }
    int RowsAffected() const override { return m_rowsAffected; }
    int ColumnCount() const override { return m_columnCount; }
    // False at once for a statement without rows. A fetch error, a value
    // that did not fit its buffer, or a fetch after the statement was
    // executed again throws sql::MySql::Error.
    bool Next() override;
    bool Get(unsigned column, Value* out) override;

    const PreparedStmtImpl* Statement() const { return m_impl.get(); }
    // Reads the remaining rows into memory and frees the connection; the
    // present row stays current.
    void ReadRest();
    // Drops the remaining rows of an out-of-date result.
    void Discard();

private:
    void BindColumns();
    bool FetchRow();
    void ReadColumn(unsigned column, Value& out) const;

    std::shared_ptr<PreparedStmtImpl> m_impl;
    int m_rowsAffected;
    quint64 m_execution;
    int m_columnCount = 0;
    struct ColumnReader {
        ColumnRead read;
        const char* buffer;
    };
    std::vector<st_mysql_field> m_fields;
    std::vector<ColumnReader> m_readers;
    std::vector<st_mysql_bind> m_binds;
    std::vector<char> m_storage;
    std::vector<unsigned long> m_lengths;
    std::vector<char> m_isNull;
    std::vector<char> m_error;
    // Values longer than their buffer, fetched whole for the present row.
    std::vector<QByteArray> m_long;
    std::vector<char> m_isLong;
    bool m_anyLong = false;  // some column of the present row is in m_long
    bool m_onRow = false;    // a fetched row is current
    bool m_fetching = false; // rows are still to come from the connection
    // Once settled: the rows read into memory and the index of the current.
    bool m_settled = false;
    std::vector<std::vector<Value>> m_rows;
    std::ptrdiff_t m_rowIndex = -1;
};

} // namespace sql
