#pragma once
// The connection to a SQLite database file, the form of the per-job auxiliary
// bitmap store that lives beside the job.
//
// Every SQLite failure of a statement is shown to the operator once (through
// the error reporter, which hands reports made on a worker thread to the GUI
// thread) and then thrown as sql::Sqlite::Error.
#include "base/sql/PreparedStmtBase.h"
#include "base/sql/Result.h"
#include "base/sql/Server.h"

#include <QString>

#include <memory>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace sql {

class Sqlite : public Server {
public:
    // "Sqlite Error (<code>): <text>".
    class Error : public sql::Error {
    public:
        Error(int code, const std::string& text);
    };

    class PreparedStmt;

    ~Sqlite() override;

    // Opens an existing file, read-only or read-write; a missing file is not
    // created. None when the file cannot be opened; failure, when given,
    // then receives the reason (nothing is shown: the caller decides).
    static std::unique_ptr<Sqlite> Open(const QString& path, bool readOnly, QString* failure = nullptr);
    // Opens the file, creating an empty database when it is missing.
    static std::unique_ptr<Sqlite> Create(const QString& path, QString* failure = nullptr);

    bool IsSqlite() const override { return true; }
    // Runs a statement without rows (schema statements): its statement is
    // finalized before the result is returned, so the result tells only
    // IsValid and RowsAffected.
    std::unique_ptr<Result> Execute(const QByteArray& sql) override;
    // Prepares the first statement of the text; the rest is ignored.
    std::unique_ptr<sql::PreparedStmt> Prepare(const QByteArray& sql, int parameterCount = -1) override;
    bool Owns(const sql::PreparedStmt* statement) const override;
    // Always -1: use the result's RowsAffected.
    qint64 AffectedRows() override { return -1; }
    qint64 LastInsertId() override;

    // Shows the connection's last error and throws it as sql::Sqlite::Error.
    [[noreturn]] static void RaiseError(sqlite3* handle);
    [[noreturn]] static void RaiseError(int code, const std::string& text);

protected:
    // SQLite knows no "START TRANSACTION".
    QByteArray BeginStatement() const override { return QByteArrayLiteral("BEGIN"); }

private:
    explicit Sqlite(sqlite3* handle) : m_handle(handle) {}
    static std::unique_ptr<Sqlite> OpenWith(const QString& path, int flags, QString* failure);
    // The SQLite result code of opening the file and setting its pragmas.
    static int OpenFile(const QString& path, sqlite3** handle, int flags);

    sqlite3* m_handle;
};

class Sqlite::PreparedStmt : public PreparedStmtBase {
public:
    class Result;

    PreparedStmt(sqlite3_stmt* statement, sqlite3* connection, int parameterCount);
    ~PreparedStmt() override;

    std::unique_ptr<sql::Result> Execute() override;

private:
    friend class Result;
    void BindAll();
    void BindParameter(int position, const Value& value);

    sqlite3_stmt* m_statement;
    sqlite3* m_connection;
    int m_parameterCount; // as given to Prepare; kept, not used
    // The values bound for the present execution: blobs are bound without a
    // copy, so their bytes must live until the next execution.
    std::vector<Value> m_bound;
    // The result of the present execution; it stops reading when this
    // statement executes again or is finalized.
    Result* m_result = nullptr;
};

// Reads rows only while its statement lives and until the statement is
// executed again; afterwards it has no rows and no columns.
class Sqlite::PreparedStmt::Result : public sql::Result {
public:
    Result(PreparedStmt* statement);
    ~Result() override;

    bool IsValid() const override { return m_firstStepHadRow; }
    int RowsAffected() const override { return m_rowsAffected; }
    // 0 once the statement is gone.
    int ColumnCount() const override;
    // False once the statement is gone.
    bool Next() override;
    // A NULL column stores null and returns true (unlike MySQL); a result
    // without its statement stores null and returns false. With out absent,
    // whether the column is not NULL.
    bool Get(unsigned column, Value* out) override;

private:
    friend class PreparedStmt;
    void FirstStep();
    // The statement was finalized or executed again: no handle is kept.
    void Detach();
    int StepDone();

    PreparedStmt* m_owner;
    sqlite3_stmt* m_statement;
    sqlite3* m_connection;
    bool m_firstRowPending = true;
    int m_rowsAffected = 0;
    bool m_firstStepHadRow = false;
    bool m_done = false; // a step reported the statement finished
};

} // namespace sql
