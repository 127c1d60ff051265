#pragma once
// The statements of the online order import, prepared once per import and
// per connection. Rows of one kind go to the server as one multi-row INSERT
// (sql::MultiRowInsert), each row with look-ups of its own.
#include "base/sql/PreparedStmt.h"
#include "base/sql/Value.h"

#include <QtGlobal>

#include <map>
#include <memory>
#include <vector>

namespace sql {
class MultiRowInsert;
class Result;
class Server;
} // namespace sql

namespace importsql {

enum Statement {
    JobCount,
    ProductType,
    CustomerWrite,
    OrderDelete,
    OrderInsert,
    NoteUnread,
    CostInsert,
    SurchargeInsert,
    TaxInsert,
    ItemInsert,
    ItemIds,
    IdentifyStatusInsert,
    IdentifyContactInsert,
    IdentifySubjectInsert,
    IdentifyFamilyInsert,
    IdentifyFolderInsert,
    BackgroundCount,
    BackgroundInsert,
    ComponentInsert,
    ComponentIds,
    ComponentImageInsert,
    TextInsert,
    RetouchInsert,
    kStatementCount
};

class Statements {
public:
    explicit Statements(sql::Server& connection);
    ~Statements();

    // Binds the values in order and executes the one-row form.
    std::unique_ptr<sql::Result> Run(Statement which, const std::vector<sql::Value>& values);
    int Count(Statement which, const std::vector<sql::Value>& values);
    // The id the last INSERT of the connection made.
    sql::Value InsertId();

    // Inserts the rows in order, many to a statement. Returns the new ids in
    // row order when the server is known to give the rows of one statement
    // consecutive ids; else nothing (read them back, in id order).
    std::vector<sql::Value> InsertRows(Statement which, const std::vector<sql::BatchRow>& rows);

private:
    sql::PreparedStmt& Get(Statement which);

    sql::Server& m_connection;
    std::map<Statement, std::unique_ptr<sql::PreparedStmt>> m_prepared;
    std::map<Statement, std::unique_ptr<sql::MultiRowInsert>> m_inserts;
    // The step between the ids of one statement's rows, or 0 when they need
    // not be consecutive; read once.
    qint64 m_idStep = -1;
};

} // namespace importsql
