#pragma once
// The statements of the online order import. The look-ups, the customers
// and the backgrounds are prepared once per import and per connection; the
// rows of one order are statement texts with their values written in
// (sql::MySqlLiteral), sent together in one round trip
// (sql::ExecuteAll) and inside the order's transaction.
#include "base/sql/PreparedStmt.h"
#include "base/sql/Value.h"

#include <QByteArray>

#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace sql {
class Result;
class Server;
} // namespace sql

namespace importsql {

enum Statement { JobCount, ProductType, CustomerWrite, BackgroundFind, BackgroundInsert, kStatementCount };

class Statements {
public:
    explicit Statements(sql::Server& connection);
    ~Statements();

    // Binds the values in order and executes the one-row form.
    std::unique_ptr<sql::Result> Run(Statement which, const std::vector<sql::Value>& values);
    int Count(Statement which, const std::vector<sql::Value>& values);
    // Inserts the rows in order, all in one execution (array binding) and
    // one transaction.
    void InsertRows(Statement which, const std::vector<sql::BatchRow>& rows);
    // Called before each statement runs.
    void SetBeforeStatement(std::function<void()> before) { m_before = std::move(before); }

private:
    sql::PreparedStmt& Get(Statement which);

    sql::Server& m_connection;
    std::map<Statement, std::unique_ptr<sql::PreparedStmt>> m_prepared;
    std::function<void()> m_before;
};

// ---- The statements of one order -------------------------------------------
// Rows are SQL expressions: values as literals (Literal), ids resolved
// before (ImportKeys), and the ids of the order and of its first item and
// component, kept in session variables by the statements after their
// INSERTs.

using SqlRow = std::vector<QByteArray>;

// A value as the import binds it: null, an empty text among them, as NULL.
QByteArray Literal(const sql::Value& value);
// A text for an integer column: digits alone as the number, anything else
// as Literal gives the text (the server then converts it, or refuses it).
QByteArray CountLiteral(const QString& text);

// Removes a stored order of the key, and with it every row hanging on it.
QByteArray DeleteOrder(const sql::Value& orderKey);
// The expressions in the order of the Orders columns (ordertables::Columns)
// but Source and Email, which the import writes itself.
QByteArray InsertOrder(const std::vector<QByteArray>& values);
QByteArray KeepOrderId();
QByteArray OrderId();
QByteArray InsertNoteUnread();

// After the INSERT of the order's items, keeps the id of the first one.
QByteArray KeepFirstItemId();
// The id of the order's item (component) at the position: the first one's
// plus the position times step, the step between the ids of one
// statement's rows; with step 0 (ids need not be consecutive), looked up
// among the order's in id order. A component's id with a step holds only in
// the statement right after the components' INSERT (the first id is that
// statement's LAST_INSERT_ID(): the images' INSERT needs no variable).
QByteArray ItemId(int position, int step);
QByteArray ComponentId(int position, int step);
// LAST_INSERT_ID() plus the offset: in the INSERT right after another, the
// id of that one's row at the offset (rows' ids consecutive by a step).
QByteArray LastInsertIdPlus(qlonglong offset);

// The columns (table, column) an order's INSERTs (InsertOrder above and
// ordertables::InsertRows) leave out where all their rows hold NULL: each
// must default to NULL.
std::vector<std::pair<QByteArray, QByteArray>> ColumnsLeftOutWhenNull();
// One retouch row per retouching product of the order, run once after its
// last item.
QByteArray InsertRetouches();

} // namespace importsql
