#include "base/sql/DeadlockRetry.h"

namespace sql {

namespace {
constexpr int kDeadlock = 1213;
constexpr int kAutoIncrementReadFailed = 1467;
} // namespace

bool IsDeadlockVictim(const Error& error) {
    return error.Code() == kDeadlock || error.Code() == kAutoIncrementReadFailed;
}

} // namespace sql
