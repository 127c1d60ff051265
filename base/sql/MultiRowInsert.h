#pragma once
// An INSERT of many rows in few statements: VALUES (...),(...),... Unlike an
// array-bound batch (PreparedStmt::ExecuteBatch), every row keeps look-ups
// of its own: MariaDB evaluates the sub-queries of an array-bound INSERT
// once, with the first row's parameters, for all of its rows.
#include "base/sql/PreparedStmt.h"

#include <QByteArray>
#include <QtGlobal>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace sql {

class Server;

class MultiRowInsert {
public:
    // Rows to one statement at most: a handful of prepared forms, and every
    // statement far below the server's limit of parameters.
    static constexpr int kRowsPerStatement = 50;

    // Prepares a statement's text: a caller's cache of statements.
    using Preparer = std::function<std::shared_ptr<PreparedStmt>(const QByteArray& sql)>;

    // The statement in three parts: the head ("INSERT INTO T (A,B) VALUES "),
    // one row ("(?,(SELECT ...))") and an optional tail (" ON DUPLICATE KEY
    // UPDATE ..."). A row may also be a "SELECT ? AS a,...,? AS n" that the
    // rows join by UNION ALL into a derived table, which the head's INSERT
    // ... SELECT reads in the order of n (its look-ups are then one
    // correlated sub-query each, not one per row); the insert binds each
    // row's position to that last parameter. Without a preparer the object
    // keeps its statements.
    MultiRowInsert(QByteArray head, QByteArray row, QByteArray tail = QByteArray(), Preparer prepare = Preparer());
    ~MultiRowInsert();
    MultiRowInsert(const MultiRowInsert&) = delete;
    MultiRowInsert& operator=(const MultiRowInsert&) = delete;

    // Inserts the rows in order on the connection; each form is prepared at
    // its first use and again after a reconnect. Returns the id the first
    // row of each statement got, statement by statement.
    std::vector<qint64> Insert(Server& connection, const std::vector<BatchRow>& rows);

private:
    QByteArray m_head;
    QByteArray m_row;
    QByteArray m_tail;
    Preparer m_prepare;
    std::map<int, std::shared_ptr<PreparedStmt>> m_prepared;
};

// The step between the ids one multi-row INSERT gives its rows (the
// auto-increment increment), or 0 when they need not be consecutive: MariaDB
// with the interleaved auto-increment lock, and SQLite (which reports the
// last row's id, not the first).
int ConsecutiveIdStep(Server& connection);

} // namespace sql
