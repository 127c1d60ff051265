#include "base/sql/StatementBatch.h"

#include "base/sql/MySql.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <mysql.h>
#include <stdexcept>

namespace sql {

namespace {

constexpr int kErrorParse = 1064;

// The session of each client handle that has the multi-statement mode on.
std::mutex g_sessionsMutex;
std::map<const MYSQL*, unsigned long> g_multiStatementSessions;

bool ModeOn(MYSQL* handle) {
    std::lock_guard<std::mutex> lock(g_sessionsMutex);
    auto found = g_multiStatementSessions.find(handle);
    return found != g_multiStatementSessions.end() && found->second == mysql_thread_id(handle);
}

void ThrowHandleError(MYSQL* handle, const QByteArray& statement) {
    const std::string cause = statement.isNull() ? std::string() : "Statement \"" + statement.toStdString() + "\" ";
    MySql::ThrowError(static_cast<int>(mysql_errno(handle)), mysql_error(handle), cause.c_str());
}

void TurnOn(MYSQL* handle) {
    if (mysql_set_server_option(handle, MYSQL_OPTION_MULTI_STATEMENTS_ON) != 0)
        ThrowHandleError(handle, QByteArray());
    std::lock_guard<std::mutex> lock(g_sessionsMutex);
    g_multiStatementSessions[handle] = mysql_thread_id(handle);
}

void ExecuteOneByOne(Server& connection, const std::vector<QByteArray>& statements, std::size_t* completed) {
    for (const QByteArray& statement : statements) {
        connection.Execute(statement);
        if (completed)
            ++*completed;
    }
}

} // namespace

void ExecuteAll(Server& connection, const std::vector<QByteArray>& statements, std::size_t* completed) {
    if (completed)
        *completed = 0;
    auto* mysql = dynamic_cast<MySql*>(&connection);
    MYSQL* handle = mysql ? mysql->Handle() : nullptr;
    if (statements.size() < 2 || !handle) {
        ExecuteOneByOne(connection, statements, completed);
        return;
    }
    // The mode belongs to the session: a reconnect ends it.
    if (!ModeOn(handle))
        TurnOn(handle);
    QByteArray query = statements.front();
    for (std::size_t i = 1; i < statements.size(); ++i)
        query += ";\n" + statements[i];
    auto send = [&] { return mysql_real_query(handle, query.constData(), static_cast<unsigned long>(query.size())); };
    // The server stops at the first statement that fails; its error comes
    // with that statement's result.
    std::size_t current = 0;
    if (send() != 0) {
        // A reconnect by the query itself reached a session without the
        // mode, which refused the whole text unread: once more with it.
        if (mysql_errno(handle) != kErrorParse || ModeOn(handle))
            ThrowHandleError(handle, statements[current]);
        TurnOn(handle);
        if (send() != 0)
            ThrowHandleError(handle, statements[current]);
    }
    for (;;) {
        if (MYSQL_RES* rows = mysql_store_result(handle))
            mysql_free_result(rows);
        else if (mysql_field_count(handle) != 0)
            ThrowHandleError(handle, statements[current]);
        ++current;
        if (completed)
            *completed = current;
        const int next = mysql_next_result(handle);
        if (next < 0)
            return;
        if (next > 0)
            ThrowHandleError(handle, statements[std::min(current, statements.size() - 1)]);
    }
}

void EndExecuteAll(Server& connection) {
    auto* mysql = dynamic_cast<MySql*>(&connection);
    MYSQL* handle = mysql ? mysql->Handle() : nullptr;
    if (!handle)
        return;
    if (ModeOn(handle))
        mysql_set_server_option(handle, MYSQL_OPTION_MULTI_STATEMENTS_OFF);
    std::lock_guard<std::mutex> lock(g_sessionsMutex);
    g_multiStatementSessions.erase(handle);
}

std::size_t ExecuteChained(Server& connection, const std::vector<std::vector<QByteArray>>& groups,
                           std::exception_ptr* failure) {
    if (connection.TransactionDepth() != 1 || !dynamic_cast<MySql*>(&connection))
        throw std::logic_error("Chained transactions need the outermost transaction open on MariaDB.");
    std::vector<QByteArray> statements;
    std::vector<std::size_t> commits; // the number of statements up to each group's commit
    for (const std::vector<QByteArray>& group : groups) {
        statements.insert(statements.end(), group.begin(), group.end());
        statements.emplace_back("COMMIT AND CHAIN");
        commits.push_back(statements.size());
    }
    std::size_t completed = 0;
    try {
        ExecuteAll(connection, statements, &completed);
        return groups.size();
    } catch (...) {
        *failure = std::current_exception();
        try {
            connection.Rollback();
        } catch (...) {
        }
    }
    return static_cast<std::size_t>(std::upper_bound(commits.begin(), commits.end(), completed) - commits.begin());
}

} // namespace sql
