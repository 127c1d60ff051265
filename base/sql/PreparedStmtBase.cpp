#include "base/sql/PreparedStmtBase.h"

namespace sql {

PreparedStmt::~PreparedStmt() = default;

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
