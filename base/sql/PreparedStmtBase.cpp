/*
 * Keeps a statement's bindings by index and runs batches on top of the driver's Execute.
 * ExecuteBatch opens a transaction around ExecuteRows, which a driver may override; the version
 * here binds and executes row by row.
 */
#include "base/sql/PreparedStmtBase.h"

#include "base/errors/Exception.h"
#include "base/sql/Server.h"
#include "base/sql/Transaction.h"

#include <utility>

namespace sql {

PreparedStmt::~PreparedStmt() = default;

int PreparedStmtBase::ExecuteBatch(Server& connection, const std::vector<BatchRow>& rows) {
    if (!connection.Owns(this))
        THROW_HR(E_INVALIDARG);
    if (rows.empty())
        return 0;
    Transaction transaction(connection);
    const int changed = ExecuteRows(rows);
    // Reached only when every row succeeded; an exception from ExecuteRows skips it.
    transaction.Commit();
    return changed;
}

int PreparedStmtBase::ExecuteRows(const std::vector<BatchRow>& rows) {
    // The caller's bindings come back however the rows end.
    struct Restore {
        std::map<int, Binding>& bindings;
        std::map<int, Binding> saved;
        ~Restore() { bindings = std::move(saved); }
    } restore{m_bindings, m_bindings};
    int changed = 0;
    for (const BatchRow& row : rows) {
        // Without this a short row would inherit values: after {1, 2}, the row {3} would still
        // send 2 for index 1.
        m_bindings.clear();
        for (std::size_t i = 0; i < row.size(); ++i)
            BindValue(static_cast<int>(i), row[i]);
        // The temporary result is destroyed at the end of this line, before the statement executes
        // again.
        changed += Execute()->RowsAffected();
    }
    return changed;
}

void PreparedStmtBase::Bind(int index, const ValueRef& reference, bool notNull) {
    Binding& binding = m_bindings[index];
    binding.kind = Binding::ByReference;
    binding.value = Value();
    binding.reference = notNull ? reference : ValueRef();
}

void PreparedStmtBase::BindValue(int index, const Value& value, bool notNull) {
    Binding& binding = m_bindings[index];
    binding.kind = Binding::ByValue;
    binding.value = notNull ? value : Value();
    binding.reference = ValueRef();
}

void PreparedStmtBase::ClearBindings() {
    m_bindings.clear();
}

void PreparedStmtBase::SetOption(int key, int value) {
    m_options[key] = value;
}

} // namespace sql
