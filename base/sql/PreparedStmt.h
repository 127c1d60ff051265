#pragma once
// A prepared statement of a connection, with parameters bound by index.
#include <memory>

namespace sql {

class Result;
class Value;
class ValueRef;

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
};

} // namespace sql
