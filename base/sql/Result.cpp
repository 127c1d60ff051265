/*
 * Fetches one value by advancing the result itself, so the rows it passes are consumed.
 */
#include "base/sql/Result.h"

#include "base/sql/Value.h"

namespace sql {

Result::~Result() = default;

Value Result::GetScalar(bool unique) {
    Value value;
    if (!IsValid() || ColumnCount() < 1 || !Next())
        return value;
    Get(0, &value);
    if (unique && Next())
        return Value();
    return value;
}

} // namespace sql
