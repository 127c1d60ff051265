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

QByteArray JoinStatements(const std::vector<QByteArray>& statements) {
    int size = 0;
    for (const QByteArray& statement : statements)
        size += statement.size() + 2;
    QByteArray query;
    query.reserve(size);
    for (std::size_t i = 0; i < statements.size(); ++i) {
        if (i)
            query += ";\n";
        query += statements[i];
    }
    return query;
}

// Sends the statements as one query without waiting for the answer; the
// session's multi-statement mode is turned on first where it is off.
void SendAll(MySql& mysql, const QByteArray& query, const std::vector<QByteArray>& statements) {
    // The mode belongs to the session: a reconnect ends it.
    mysql.ReadySession();
    if (!mysql.MultiStatementsOn())
        mysql.TurnMultiStatementsOn();
    MYSQL* handle = mysql.Handle();
    if (mysql_send_query(handle, query.constData(), static_cast<unsigned long>(query.size())) != 0)
        ThrowHandleError(handle, statements.front());
}

// Reads the answers to the query SendAll sent, statement by statement.
void ReadAll(MySql& mysql, const QByteArray& query, const std::vector<QByteArray>& statements, std::size_t* completed) {
    MYSQL* handle = mysql.Handle();
    // The server stops at the first statement that fails; its error comes
    // with that statement's result.
    std::size_t current = 0;
    if (mysql_read_query_result(handle) != 0) {
        // A reconnect by the send itself reached a session without the
        // mode, which refused the whole text unread: once more with it.
        if (mysql_errno(handle) != kErrorParse || mysql.MultiStatementsOn())
            ThrowHandleError(handle, statements[current]);
        mysql.TurnMultiStatementsOn();
        if (mysql_real_query(handle, query.constData(), static_cast<unsigned long>(query.size())) != 0)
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

// Each group with its commit as one compound statement: the server answers
// it once, not once per statement, and a failing statement ends the
// compound statement and with it the query.
std::vector<QByteArray> ChainedBlocks(const std::vector<std::vector<QByteArray>>& groups) {
    std::vector<QByteArray> blocks;
    blocks.reserve(groups.size());
    for (const std::vector<QByteArray>& group : groups) {
        int size = 40;
        for (const QByteArray& statement : group)
            size += statement.size() + 2;
        QByteArray block;
        block.reserve(size);
        block += "BEGIN NOT ATOMIC\n";
        for (const QByteArray& statement : group) {
            block += statement;
            block += ";\n";
        }
        block += "COMMIT AND CHAIN;\nEND";
        blocks.push_back(std::move(block));
    }
    return blocks;
}

MySql& ChainedConnection(Server& connection) {
    auto* mysql = dynamic_cast<MySql*>(&connection);
    if (connection.TransactionDepth() != 1 || !mysql || !mysql->Handle())
        throw std::logic_error("Chained transactions need the outermost transaction open on MariaDB.");
    return *mysql;
}

} // namespace

void ExecuteAll(Server& connection, const std::vector<QByteArray>& statements, std::size_t* completed) {
    if (completed)
        *completed = 0;
    auto* mysql = dynamic_cast<MySql*>(&connection);
    if (statements.size() < 2 || !mysql || !mysql->Handle()) {
        ExecuteOneByOne(connection, statements, completed);
        return;
    }
    const QByteArray query = JoinStatements(statements);
    SendAll(*mysql, query, statements);
    ReadAll(*mysql, query, statements, completed);
}

void EndExecuteAll(Server& connection) {
    if (auto* mysql = dynamic_cast<MySql*>(&connection))
        mysql->TurnMultiStatementsOff();
}

ChainedQuery::ChainedQuery(Server& connection, const std::vector<std::vector<QByteArray>>& groups)
    : m_connection(connection), m_mysql(ChainedConnection(connection)), m_blocks(ChainedBlocks(groups)) {
    if (m_blocks.empty())
        return;
    m_query = JoinStatements(m_blocks);
    try {
        SendAll(m_mysql, m_query, m_blocks);
        m_sent = true;
    } catch (...) {
        m_sendFailure = std::current_exception();
    }
}

ChainedQuery::~ChainedQuery() {
    if (m_finished)
        return;
    try {
        std::exception_ptr ignored;
        Finish(&ignored);
    } catch (...) {
    }
}

std::size_t ChainedQuery::Finish(std::exception_ptr* failure) {
    if (m_finished)
        throw std::logic_error("The answer to a chained query is read once.");
    m_finished = true;
    if (m_blocks.empty())
        return 0;
    std::size_t completed = 0;
    try {
        if (!m_sent)
            std::rethrow_exception(m_sendFailure);
        ReadAll(m_mysql, m_query, m_blocks, &completed);
        return m_blocks.size();
    } catch (...) {
        *failure = std::current_exception();
        try {
            m_connection.Rollback();
        } catch (...) {
        }
    }
    return completed;
}

std::size_t ExecuteChained(Server& connection, const std::vector<std::vector<QByteArray>>& groups,
                           std::exception_ptr* failure) {
    return ChainedQuery(connection, groups).Finish(failure);
}

} // namespace sql
