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
    PreparedStmtImpl(quint64 connectionId, st_mysql_stmt* handle, int parameterCount, QByteArray sql);
    ~PreparedStmtImpl();
    PreparedStmtImpl(const PreparedStmtImpl&) = delete;
    PreparedStmtImpl& operator=(const PreparedStmtImpl&) = delete;

    class Result;

    const quint64 connectionId;
    st_mysql_stmt* const handle;
    const int parameterCount; // -1: not given
    const QByteArray sql;
    // Counts the executions; the result of an earlier one must no longer
    // fetch, since the handle now holds the rows of the later one.
    quint64 executions = 0;
};

class MySql::PreparedStmt : public PreparedStmtBase {
public:
    explicit PreparedStmt(std::shared_ptr<PreparedStmtImpl> impl);

    // A parameter that was never bound is sent as NULL, and so are gaps
    // between bound indexes.
    std::unique_ptr<sql::Result> Execute() override;

    // The id of the connection session the statement was prepared on.
    quint64 ConnectionId() const { return m_impl->connectionId; }

protected:
    // All rows in one execution through array binding; a batch whose
    // columns mix value types goes row by row.
    int ExecuteRows(const std::vector<BatchRow>& rows) override;

private:
    std::shared_ptr<PreparedStmtImpl> m_impl;
};

// The rows of one execution, all stored on the client and fetched into
// buffers sized by the longest value of each column.
class MySql::PreparedStmtImpl::Result : public sql::Result {
public:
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

private:
    void BindColumns();

    std::shared_ptr<PreparedStmtImpl> m_impl;
    int m_rowsAffected;
    quint64 m_execution;
    int m_columnCount = 0;
    std::vector<st_mysql_field> m_fields;
    std::vector<st_mysql_bind> m_binds;
    std::vector<char> m_storage;
    std::vector<unsigned long> m_lengths;
    std::vector<char> m_isNull;
    std::vector<char> m_error;
};

} // namespace sql
