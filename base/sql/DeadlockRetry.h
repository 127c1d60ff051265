#pragma once
// Work that two workstations may do at once: the server ends a deadlock by
// rolling one transaction back, and that transaction is simply run again.
#include "base/sql/Server.h"
#include "base/sql/Transaction.h"

namespace sql {

// How often a transaction chosen as a deadlock's victim is run in all.
constexpr int kDeadlockAttempts = 5;

// Whether the server rolled the transaction back to end a deadlock (or
// failed to read the next auto-increment value for the same reason).
bool IsDeadlockVictim(const Error& error);

// Runs work inside one transaction and commits it; when the server chooses
// it as a deadlock's victim the whole transaction runs again, up to
// kDeadlockAttempts times. Inside a caller's transaction it runs once: the
// server rolled the caller's work back with it, so only the caller can start
// over. work must be safe to run again (it reads what it needs inside).
template <class Work>
void RunRetriedTransaction(Server& server, Work&& work) {
    for (int attempt = 1;; ++attempt) {
        const bool outermost = server.TransactionDepth() == 0;
        try {
            Transaction transaction(server);
            work();
            transaction.Commit();
            return;
        } catch (const Error& e) {
            if (!outermost || !IsDeadlockVictim(e) || attempt >= kDeadlockAttempts)
                throw;
        }
    }
}

} // namespace sql
