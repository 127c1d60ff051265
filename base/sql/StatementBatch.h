#pragma once
// Statements sent to the server together: several to one query where the
// driver allows it (MariaDB, with the multi-statement mode of the session),
// and groups of them each committed as a transaction of its own.
#include <QByteArray>

#include <cstddef>
#include <exception>
#include <vector>

namespace sql {

class Server;

// Runs the statements in order and discards their results, in one round
// trip on MariaDB (the multi-statement mode is turned on for the session at
// the first call and kept until EndExecuteAll; a reconnect by the query
// itself turns it on again), one by one elsewhere. No result of the
// connection may still be reading rows. Stops at the first statement that
// fails and throws its error; the statements before it have run, and
// completed (when given) receives their number.
void ExecuteAll(Server& connection, const std::vector<QByteArray>& statements, std::size_t* completed = nullptr);

// Ends the mode ExecuteAll turned on for the connection; failures are
// ignored.
void EndExecuteAll(Server& connection);

// Runs groups of statements in one ExecuteAll, each group followed by
// "COMMIT AND CHAIN": each group a transaction of its own, chained as by
// Server::CommitAndChain. A group and its commit go as one compound
// statement (BEGIN NOT ATOMIC ... END), so its statements must be ones a
// stored program may run, and return no rows. Needs the outermost transaction open (depth 1) on
// MariaDB, where the connection does not reconnect by itself; elsewhere it
// throws std::logic_error. Returns how many groups were committed. When a
// statement fails, the groups before its group stay committed, the
// transaction is rolled back and ended, and failure receives the error
// (nothing is thrown).
std::size_t ExecuteChained(Server& connection, const std::vector<std::vector<QByteArray>>& groups,
                           std::exception_ptr* failure);

class MySql;

// ExecuteChained in two halves: the constructor sends the groups (same
// preconditions, same std::logic_error) and returns without waiting, so the
// caller can do other work while the server runs them; Finish waits for the
// answer and gives what ExecuteChained gives. Until Finish returns, nothing
// else may use the connection. An object destroyed unfinished reads the
// answer first (a failure then rolls back and is dropped).
class ChainedQuery {
public:
    ChainedQuery(Server& connection, const std::vector<std::vector<QByteArray>>& groups);
    ~ChainedQuery();
    ChainedQuery(const ChainedQuery&) = delete;
    ChainedQuery& operator=(const ChainedQuery&) = delete;

    // Once only.
    std::size_t Finish(std::exception_ptr* failure);

private:
    Server& m_connection;
    MySql& m_mysql;
    std::vector<QByteArray> m_blocks;
    QByteArray m_query;
    bool m_sent = false;
    bool m_finished = false;
    std::exception_ptr m_sendFailure;
};

} // namespace sql
