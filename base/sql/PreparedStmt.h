#pragma once
// A prepared statement of a connection, with parameters bound by index.
#include "base/sql/Value.h"

#include <memory>
#include <vector>

namespace sql {

class Result;
class Server;
class ValueRef;

// One row of a batch: the parameters by index; a null Value sends NULL, and
// so do parameters past the row's end.
using BatchRow = std::vector<Value>;

class PreparedStmt {
public:
    PreparedStmt() = default;
    PreparedStmt(const PreparedStmt&) = delete;
    PreparedStmt& operator=(const PreparedStmt&) = delete;
    virtual ~PreparedStmt();

    // Binds parameter index (0-based) to the caller's variable, read again at
    // every execution; with notNull false the parameter is NULL.
    virtual void Bind(int index, const ValueRef& reference, bool notNull = true) = 0;
    // Binds a copy of the value; with notNull false the parameter is NULL.
    virtual void BindValue(int index, const Value& value, bool notNull = true) = 0;
    virtual void ClearBindings() = 0;
    // Records an option; the drivers keep it and do not act on it.
    virtual void SetOption(int key, int value) = 0;
    // Bindings stay in force across executions until replaced or cleared.
    // Destroy a result before executing its statement again.
    virtual std::unique_ptr<Result> Execute() = 0;

    // Executes the statement (one without rows: INSERT, UPDATE, DELETE) once
    // for every row, on the connection that prepared it: in one round trip
    // on MariaDB (array binding), stepped row by row on SQLite. All or
    // nothing: the batch runs in a transaction of its own (a savepoint
    // inside an open one), and a failing row rolls every row back before its
    // error is thrown. The statement's own bindings are neither used nor
    // changed. Returns the rows changed; an empty batch does nothing.
    virtual int ExecuteBatch(Server& connection, const std::vector<BatchRow>& rows) = 0;
};

} // namespace sql
