#include "base/sql/StatementBatch.h"

#include "base/sql/MySql.h"

#include <algorithm>
#include <mysql.h>
#include <stdexcept>

namespace sql {

namespace {

constexpr int kErrorParse = 1064;

void ThrowHandleError(MYSQL* handle, const QByteArray& statement) {
    const std::string cause = statement.isNull() ? std::string() : "Statement \"" + statement.toStdString() + "\" ";
    MySql::ThrowError(static_cast<int>(mysql_errno(handle)), mysql_error(handle), cause.c_str());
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
    if (!mysql->MultiStatementsOn())
        mysql->TurnMultiStatementsOn();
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
        if (mysql_errno(handle) != kErrorParse || mysql->MultiStatementsOn())
            ThrowHandleError(handle, statements[current]);
        mysql->TurnMultiStatementsOn();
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
    if (auto* mysql = dynamic_cast<MySql*>(&connection))
        mysql->TurnMultiStatementsOff();
}

std::size_t ExecuteChained(Server& connection, const std::vector<std::vector<QByteArray>>& groups,
                           std::exception_ptr* failure) {
    if (connection.TransactionDepth() != 1 || !dynamic_cast<MySql*>(&connection))
        throw std::logic_error("Chained transactions need the outermost transaction open on MariaDB.");
    // Each group with its commit as one compound statement: the server
    // answers it once, not once per statement, and a failing statement ends
    // the compound statement and with it the query.
    std::vector<QByteArray> statements;
    statements.reserve(groups.size());
    for (const std::vector<QByteArray>& group : groups) {
        QByteArray block = QByteArrayLiteral("BEGIN NOT ATOMIC\n");
        for (const QByteArray& statement : group)
            block += statement + ";\n";
        block += "COMMIT AND CHAIN;\nEND";
        statements.push_back(std::move(block));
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
    return completed;
}

} // namespace sql
