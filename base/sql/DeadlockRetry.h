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

// Runs work; when the server chooses it as a deadlock's victim it runs
// again, up to kDeadlockAttempts times. Inside a caller's transaction it runs
// once: the server rolled the caller's work back with it, so only the caller
// can start over. work must be safe to run again (it reads what it needs
// inside).
template <class Work>
void RunRetriedOnDeadlock(Server& server, Work&& work) {
    for (int attempt = 1;; ++attempt) {
        const bool outermost = server.TransactionDepth() == 0;
        try {
            work();
            return;
        } catch (const Error& e) {
            if (!outermost || !IsDeadlockVictim(e) || attempt >= kDeadlockAttempts)
                throw;
        }
    }
}

// Runs work inside one transaction and commits it, run again as a whole when
// the server chooses it as a deadlock's victim.
template <class Work>
void RunRetriedTransaction(Server& server, Work&& work) {
    RunRetriedOnDeadlock(server, [&] {
        Transaction transaction(server);
        work();
        transaction.Commit();
    });
}

} // namespace sql
