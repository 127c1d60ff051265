#include "orders/portal/ImportStatements.h"

#include "base/sql/Result.h"
#include "base/sql/Server.h"
#include "base/sql/SqlLiteral.h"
#include "document/orders/OrderCodes.h"

#include <algorithm>
#include <cmath>

namespace importsql {

namespace {

// The session variable that holds the id of the order being stored.
constexpr char kOrderId[] = "@quenvar_import_order";

// The pattern with each "?" replaced by the next value's literal.
QByteArray Fill(const QByteArray& pattern, const std::vector<sql::Value>& values) {
    QByteArray out;
    out.reserve(pattern.size() + int(values.size()) * 16);
    std::size_t next = 0;
    for (const char c : pattern) {
        if (c != '?') {
            out += c;
            continue;
        }
        out += next < values.size() ? Literal(values[next]) : QByteArrayLiteral("NULL");
        ++next;
    }
    return out;
}

const char kFirstItemId[] = "@quenvar_import_item";

// A column of an INSERT the import writes; one that is nullable with a
// NULL default is left out of a statement whose rows all hold NULL there,
// which spares the server reading and storing those NULLs.
struct Column {
    const char* name;
    bool leftOutWhenNull;
};

struct TableColumns {
    const char* table;
    std::vector<Column> columns;
};

constexpr bool kKept = false;
constexpr bool kNullable = true;

const TableColumns& OrderColumns() {
    static const TableColumns columns{"Orders",
                                      {{"OrderKey", kKept},
                                       {"OrderCreated", kNullable},
                                       {"OrderDate", kNullable},
                                       {"Source", kKept},
                                       {"JobID", kKept},
                                       {"CustomerID", kNullable},
                                       {"Language", kNullable},
                                       {"ProductsCost", kNullable},
                                       {"OptionsCost", kNullable},
                                       {"Discount", kNullable},
                                       {"Deductions", kNullable},
                                       {"PostageCost", kNullable},
                                       {"Surcharge", kNullable},
                                       {"Tax", kNullable},
                                       {"TaxIncluded", kNullable},
                                       {"CcSurcharge", kNullable},
                                       {"Currency", kNullable},
                                       {"Lastname", kNullable},
                                       {"FirstName", kNullable},
                                       {"Address", kNullable},
                                       {"City", kNullable},
                                       {"State", kNullable},
                                       {"Postal", kNullable},
                                       {"Country", kNullable},
                                       {"CountryCode", kNullable},
                                       {"DeliveryOptionCode", kNullable},
                                       {"Notes", kNullable},
                                       {"Paid", kNullable},
                                       {"PmtMethod", kNullable},
                                       {"PmtReference", kNullable},
                                       {"PmtCcType", kNullable},
                                       {"PmtCcNumber", kNullable},
                                       {"PmtAmount", kNullable},
                                       {"PmtCurrency", kNullable},
                                       {"PmtFailureReason", kNullable},
                                       {"Existence", kNullable}}};
    return columns;
}

const TableColumns& ColumnsOf(RowKind kind) {
    static const TableColumns tables[] = {
            {"OrderCosts", {{"OrderID", kKept}, {"Code", kKept}, {"Amount", kNullable}}},
            {"OrderSurcharges", {{"OrderID", kKept}, {"Code", kKept}, {"Amount", kNullable}}},
            {"OrderTaxes",
             {{"OrderID", kKept},
              {"Type", kKept},
              {"TaxRate", kNullable},
              {"ExTaxAmount", kNullable},
              {"TaxAmount", kNullable}}},
            {"OrderItems",
             {{"OrderID", kKept},
              {"OrderItemKey", kKept},
              {"SubjectID", kNullable},
              {"FamilyID", kNullable},
              {"FolderID", kNullable},
              {"TicketID", kNullable},
              {"JobID", kNullable},
              {"PackageID", kNullable},
              {"PackageQualifier", kNullable},
              {"PackageOptions", kNullable},
              {"Copies", kNullable},
              {"Cost", kNullable}}},
            {"OrderItemIdentifyStatus", {{"OrderItemID", kKept}, {"Status", kKept}}},
            {"OrderItemIdentifyContacts",
             {{"OrderItemID", kKept},
              {"Name", kNullable},
              {"Phone", kNullable},
              {"Email", kNullable},
              {"Notes", kNullable}}},
            {"OrderItemIdentifySubjects",
             {{"OrderItemID", kKept},
              {"Lastname", kNullable},
              {"Firstname", kNullable},
              {"ID", kNullable},
              {"Folder", kNullable},
              {"Extra", kNullable}}},
            {"OrderItemIdentifyFamilies",
             {{"OrderItemID", kKept},
              {"Name", kNullable},
              {"Members", kNullable},
              {"ID", kNullable},
              {"Folder", kNullable},
              {"Extra", kNullable}}},
            {"OrderItemIdentifyFolders",
             {{"OrderItemID", kKept},
              {"Name", kNullable},
              {"ID", kNullable},
              {"Folder", kNullable},
              {"Extra", kNullable}}},
            {"OrderComponents",
             {{"OrderItemID", kKept},
              {"ProductID", kNullable},
              {"ProductOptions", kNullable},
              {"TemplateCode", kNullable},
              {"Copies", kNullable},
              {"DigitalDPI", kNullable},
              {"Status", kNullable}}},
            {"OrderComponentImages",
             {{"OrderComponentID", kKept},
              {"Sequence", kNullable},
              {"ImageID", kNullable},
              {"BackgroundID", kNullable}}},
            {"OrderItemText", {{"OrderItemID", kKept}, {"Name", kKept}, {"Value", kNullable}}},
    };
    static_assert(Texts + 1 == 12, "one table for each kind of row");
    return tables[kind];
}

// One INSERT of the rows (one expression per column, in the table's
// order), without the columns that may be left out where every row holds
// NULL.
QByteArray Insert(const TableColumns& t, const std::vector<SqlRow>& rows) {
    const std::size_t count = t.columns.size();
    std::vector<char> written(count, 1);
    for (std::size_t column = 0; column < count; ++column)
        if (t.columns[column].leftOutWhenNull)
            written[column] = std::any_of(rows.begin(), rows.end(),
                                          [column](const SqlRow& row) { return row[column] != "NULL"; });
    QByteArray sql = QByteArray("INSERT INTO ") + t.table + " (";
    bool first = true;
    for (std::size_t column = 0; column < count; ++column)
        if (written[column]) {
            sql += first ? "" : ",";
            sql += t.columns[column].name;
            first = false;
        }
    sql += ") VALUES ";
    for (std::size_t row = 0; row < rows.size(); ++row) {
        sql += row ? ",(" : "(";
        first = true;
        for (std::size_t column = 0; column < count; ++column)
            if (written[column]) {
                if (!first)
                    sql += ',';
                sql += rows[row][column];
                first = false;
            }
        sql += ')';
    }
    return sql;
}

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
    case CustomerWrite:
        // A customer stored before keeps its password and notes: neither
        // comes from the portal.
        return {"INSERT INTO Customers (CustomerKey,Username,Password,Lastname,Firstname,Address,City,State,Postal,"
                "Country,CountryCode,Email,Phone,Notes) VALUES ",
                "(?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                " ON DUPLICATE KEY UPDATE Username=VALUES(Username),Lastname=VALUES(Lastname),"
                "Firstname=VALUES(Firstname),Address=VALUES(Address),City=VALUES(City),State=VALUES(State),"
                "Postal=VALUES(Postal),Country=VALUES(Country),CountryCode=VALUES(CountryCode),Email=VALUES(Email),"
                "Phone=VALUES(Phone)"};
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
    return "(SELECT OrderItemID FROM OrderItems WHERE OrderID=" + OrderId() + " ORDER BY OrderItemID LIMIT " +
           QByteArray::number(position) + ",1)";
}

QByteArray LastInsertIdPlus(qlonglong offset) {
    return offset == 0 ? QByteArrayLiteral("LAST_INSERT_ID()") : "LAST_INSERT_ID()+" + QByteArray::number(offset);
}

QByteArray ComponentId(int position, int step) {
    if (step > 0)
        return LastInsertIdPlus(qlonglong(position) * step);
    return "(SELECT OrderComponentID FROM OrderComponents JOIN OrderItems USING (OrderItemID) WHERE OrderID=" +
           OrderId() + " ORDER BY OrderComponentID LIMIT " + QByteArray::number(position) + ",1)";
}

QByteArray DeleteOrder(const sql::Value& orderKey) {
    return Fill("DELETE FROM Orders WHERE OrderKey=?", {orderKey});
}

QByteArray InsertOrder(const std::vector<QByteArray>& values) {
    constexpr std::size_t kSource = 3; // the column the import sets itself: an online order
    SqlRow row;
    row.reserve(values.size() + 1);
    row.insert(row.end(), values.begin(), values.begin() + std::min(kSource, values.size()));
    row.push_back(QByteArrayLiteral("2"));
    if (values.size() > kSource)
        row.insert(row.end(), values.begin() + kSource, values.end());
    return Insert(OrderColumns(), {row});
}

QByteArray KeepOrderId() {
    return "SET " + OrderId() + "=LAST_INSERT_ID()";
}

QByteArray InsertNoteUnread() {
    return "INSERT INTO OrderNoteReads (OrderID) VALUES (" + OrderId() + ")";
}

QByteArray InsertRows(RowKind kind, const std::vector<SqlRow>& rows) {
    return rows.empty() ? QByteArray() : Insert(ColumnsOf(kind), rows);
}

std::vector<std::pair<QByteArray, QByteArray>> ColumnsLeftOutWhenNull() {
    std::vector<std::pair<QByteArray, QByteArray>> out;
    auto add = [&out](const TableColumns& t) {
        for (const Column& column : t.columns)
            if (column.leftOutWhenNull)
                out.emplace_back(t.table, column.name);
    };
    add(OrderColumns());
    for (int kind = Costs; kind <= Texts; ++kind)
        add(ColumnsOf(RowKind(kind)));
    return out;
}

QByteArray InsertRetouches() {
    return QByteArray("INSERT IGNORE INTO Retouches (OrderID,RetouchDate,ProductID,SubjectID,FamilyID) SELECT DISTINCT "
                      "OrderID,OrderDate,ProductID,SubjectID,FamilyID FROM Orders LEFT JOIN OrderItems USING (OrderID) "
                      "LEFT JOIN OrderComponents USING (OrderItemID) LEFT JOIN Products USING (ProductID) WHERE "
                      "Products.Type=") +
           SqlCode(ProductTypeRetouching) + " AND OrderID=" + OrderId();
}

} // namespace importsql
