#include "orders/portal/ImportStatements_p.h"

#include "base/sql/Result.h"
#include "base/sql/Server.h"
#include "base/sql/SqlLiteral.h"
#include "document/orders/OrderTables.h"
#include "document/orders/OrderTablesCustomers.h"
#include "document/orders/OrderTablesReads.h"

#include <algorithm>
#include <cmath>

namespace importsql {

namespace {

// The session variable that holds the id of the order being stored.
constexpr char kOrderId[] = "@quenvar_import_order";

const char kFirstItemId[] = "@quenvar_import_item";

// Statements that are prepared: the look-ups and the customers' and
// backgrounds' writes, in three parts (the rows of an array-bound INSERT
// go between head and tail; every other statement is its head alone).
struct Text {
    QByteArray head;
    QByteArray row;
    QByteArray tail;
};

Text StatementText(Statement which) {
    switch (which) {
    case JobCount:
        return {"SELECT Count(*) FROM Jobs WHERE JobKey=?", {}, {}};
    case ProductType:
        return {"SELECT Type FROM Products WHERE ProductKey=?", {}, {}};
    case CustomerWrite: {
        // A customer stored before keeps its password and notes: neither
        // comes from the portal.
        const ordertables::RowsInsert customers = ordertables::ImportCustomers();
        return {customers.head, customers.row, customers.tail};
    }
    case BackgroundFind:
        return {"SELECT BackgroundID FROM Backgrounds WHERE JobID=(SELECT JobID FROM Jobs WHERE JobKey=?) AND "
                "BackgroundKey=?",
                {},
                {}};
    case BackgroundInsert:
        return {"INSERT IGNORE INTO Backgrounds (JobID,BackgroundKey,Image,Code,Source,Description) VALUES "
                "((SELECT JobID FROM Jobs WHERE JobKey=?),?,?,?,?,?)",
                {},
                {}};
    case kStatementCount:
        break;
    }
    return {};
}

void BindAll(sql::PreparedStmt& statement, const std::vector<sql::Value>& values) {
    int index = 0;
    for (const sql::Value& value : values) {
        statement.BindValue(index, value, !value.IsNull());
        ++index;
    }
}

} // namespace

Statements::Statements(sql::Server& connection) : m_connection(connection) {}

Statements::~Statements() = default;

// Prepared at its first use in the import, and again when the connection was
// made anew since (a reconnect drops prepared statements).
sql::PreparedStmt& Statements::Get(Statement which) {
    std::unique_ptr<sql::PreparedStmt>& statement = m_prepared[which];
    if (!statement || !m_connection.Owns(statement.get()))
        statement = m_connection.Prepare(StatementText(which).head);
    return *statement;
}

std::unique_ptr<sql::Result> Statements::Run(Statement which, const std::vector<sql::Value>& values) {
    if (m_before)
        m_before();
    sql::PreparedStmt& statement = Get(which);
    BindAll(statement, values);
    return statement.Execute();
}

int Statements::Count(Statement which, const std::vector<sql::Value>& values) {
    return Run(which, values)->GetScalar(false).ToInt();
}

void Statements::InsertRows(Statement which, const std::vector<sql::BatchRow>& rows) {
    if (rows.empty())
        return;
    if (m_before)
        m_before();
    std::unique_ptr<sql::PreparedStmt>& statement = m_prepared[which];
    if (!statement || !m_connection.Owns(statement.get())) {
        const Text text = StatementText(which);
        statement = m_connection.Prepare(text.head + text.row + text.tail);
    }
    statement->ExecuteBatch(m_connection, rows);
}

// The shorter forms read the same value, and the server reads them faster:
// the session's character set is utf8mb4 (and every character set a client
// may use reads printable ASCII alike), so plain text needs no introducer;
// a whole number of a DOUBLE column is exact as an integer.
QByteArray Literal(const sql::Value& value) {
    if (value.IsNull())
        return QByteArrayLiteral("NULL");
    constexpr double kExactIntegers = 9007199254740992.0; // 2^53
    if (value.GetType() == sql::Value::Double) {
        const double number = value.GetDouble();
        if (std::isfinite(number) && number == std::trunc(number) && std::fabs(number) < kExactIntegers &&
            !(number == 0 && std::signbit(number)))
            return QByteArray::number(static_cast<qlonglong>(number));
    }
    QByteArray literal = sql::MySqlLiteral(value);
    static const QByteArray plainText = QByteArrayLiteral("_utf8mb4'");
    if (literal.startsWith(plainText))
        literal.remove(0, plainText.size() - 1);
    return literal;
}

QByteArray CountLiteral(const QString& text) {
    constexpr int kMaxDigits = 9; // an INT column holds every such number
    const bool digits = !text.isEmpty() && text.size() <= kMaxDigits &&
                        std::all_of(text.begin(), text.end(), [](QChar c) { return c >= '0' && c <= '9'; });
    return digits ? text.toLatin1() : Literal(sql::Value::FromTextOrNull(text));
}

QByteArray OrderId() {
    return QByteArray(kOrderId);
}

QByteArray KeepFirstItemId() {
    return QByteArray("SET ") + kFirstItemId + "=LAST_INSERT_ID()";
}

QByteArray ItemId(int position, int step) {
    if (step > 0)
        return kFirstItemId + ("+" + QByteArray::number(qlonglong(position) * step));
    return ordertables::ItemIdAt(OrderId(), position);
}

QByteArray LastInsertIdPlus(qlonglong offset) {
    return offset == 0 ? QByteArrayLiteral("LAST_INSERT_ID()") : "LAST_INSERT_ID()+" + QByteArray::number(offset);
}

QByteArray ComponentId(int position, int step) {
    if (step > 0)
        return LastInsertIdPlus(qlonglong(position) * step);
    return ordertables::ComponentIdAt(OrderId(), position);
}

QByteArray DeleteOrder(const sql::Value& orderKey) {
    return ordertables::RemoveOrderByKeyLiteral(Literal(orderKey));
}

QByteArray InsertOrder(const std::vector<QByteArray>& values) {
    // The columns the import sets itself: the source (an online order) and
    // the e-mail, which the online order does not carry.
    using ordertables::EmailColumn;
    using ordertables::SourceColumn;
    ordertables::SqlRow row;
    row.reserve(values.size() + 2);
    for (const QByteArray& value : values) {
        if (row.size() == SourceColumn)
            row.push_back(SqlCode(OrderSourceOnlineSecondKind));
        if (row.size() == EmailColumn)
            row.push_back(QByteArrayLiteral("NULL"));
        row.push_back(value);
    }
    return ordertables::InsertRows(ordertables::TableOrders, {row});
}

QByteArray KeepOrderId() {
    return "SET " + OrderId() + "=LAST_INSERT_ID()";
}

QByteArray InsertNoteUnread() {
    return ordertables::InsertNoteUnread(OrderId());
}

std::vector<std::pair<QByteArray, QByteArray>> ColumnsLeftOutWhenNull() {
    std::vector<std::pair<QByteArray, QByteArray>> out;
    auto add = [&out](const ordertables::TableColumns& t) {
        for (const ordertables::Column& column : t.columns)
            if (column.leftOutWhenNull)
                out.emplace_back(t.table, column.name);
    };
    for (int table = 0; table < ordertables::kTableCount; ++table)
        add(ordertables::Columns(ordertables::Table(table)));
    return out;
}

QByteArray InsertRetouches() {
    return ordertables::InsertOrderRetouches(ordertables::RetouchDating::DownloadedOrderDate, OrderId());
}

} // namespace importsql
