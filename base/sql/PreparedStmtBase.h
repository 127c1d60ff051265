#pragma once
// The bindings and options that every driver's prepared statement keeps:
// by index, each either a copy of a value or a reference to a caller's
// variable, in force until replaced or cleared.
#include "base/sql/PreparedStmt.h"
#include "base/sql/Value.h"

#include <map>

namespace sql {

class PreparedStmtBase : public PreparedStmt {
public:
    struct Binding {
        enum Kind { ByValue = 1, ByReference = 2 };
        Kind kind = ByValue;
        Value value;        // ByValue
        ValueRef reference; // ByReference

        // The value to send now: the copy, or the referenced variable as it
        // is at this moment.
        Value Current() const { return kind == ByValue ? value : reference.Read(); }
    };

    void Bind(int index, const ValueRef& reference, bool notNull = true) override;
    void BindValue(int index, const Value& value, bool notNull = true) override;
    void ClearBindings() override;
    void SetOption(int key, int value) override;
    // Fails with E_INVALIDARG when the connection did not prepare it.
    int ExecuteBatch(Server& connection, const std::vector<BatchRow>& rows) override;

    // In ascending index order.
    const std::map<int, Binding>& Bindings() const { return m_bindings; }
    const std::map<int, int>& Options() const { return m_options; }

protected:
    // The rows, in order, without a transaction of their own. Here one
    // Execute per row with the row's values bound; the bindings of the
    // statement are put back afterwards, also on failure.
    virtual int ExecuteRows(const std::vector<BatchRow>& rows);

private:
    std::map<int, Binding> m_bindings;
    std::map<int, int> m_options;
};

} // namespace sql
