#include "orders/portal/ImportStatements.h"

#include "base/sql/Result.h"
#include "base/sql/Server.h"
#include "base/sql/SqlLiteral.h"
#include "document/orders/OrderCodes.h"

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
const char kFirstComponentId[] = "@quenvar_import_component";

QByteArray Head(RowKind kind) {
    switch (kind) {
    case Costs:
        return "INSERT INTO OrderCosts (OrderID,Code,Amount) VALUES ";
    case Surcharges:
        return "INSERT INTO OrderSurcharges (OrderID,Code,Amount) VALUES ";
    case Taxes:
        return "INSERT INTO OrderTaxes (OrderID,Type,TaxRate,ExTaxAmount,TaxAmount) VALUES ";
    case Items:
        return "INSERT INTO OrderItems (OrderID,OrderItemKey,SubjectID,FamilyID,FolderID,TicketID,JobID,PackageID,"
               "PackageQualifier,PackageOptions,Copies,Cost) VALUES ";
    case IdentifyStatus:
        return "INSERT INTO OrderItemIdentifyStatus (OrderItemID,Status) VALUES ";
    case IdentifyContacts:
        return "INSERT INTO OrderItemIdentifyContacts (OrderItemID,Name,Phone,Email,Notes) VALUES ";
    case IdentifySubjects:
        return "INSERT INTO OrderItemIdentifySubjects (OrderItemID,Lastname,Firstname,ID,Folder,Extra) VALUES ";
    case IdentifyFamilies:
        return "INSERT INTO OrderItemIdentifyFamilies (OrderItemID,Name,Members,ID,Folder,Extra) VALUES ";
    case IdentifyFolders:
        return "INSERT INTO OrderItemIdentifyFolders (OrderItemID,Name,ID,Folder,Extra) VALUES ";
    case Components:
        return "INSERT INTO OrderComponents (OrderItemID,ProductID,ProductOptions,TemplateCode,Copies,DigitalDPI,"
               "Status) VALUES ";
    case ComponentImages:
        return "INSERT INTO OrderComponentImages (OrderComponentID,Sequence,ImageID,BackgroundID) VALUES ";
    case Texts:
        return "INSERT INTO OrderItemText (OrderItemID,Name,Value) VALUES ";
    }
    return {};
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
    std::unique_ptr<sql::PreparedStmt>& statement = m_prepared[which];
    if (!statement || !m_connection.Owns(statement.get())) {
        const Text text = StatementText(which);
        statement = m_connection.Prepare(text.head + text.row + text.tail);
    }
    statement->ExecuteBatch(m_connection, rows);
}

QByteArray Literal(const sql::Value& value) {
    return value.IsNull() ? QByteArrayLiteral("NULL") : sql::MySqlLiteral(value);
}

QByteArray OrderId() {
    return QByteArray(kOrderId);
}

QByteArray KeepFirstItemId() {
    return QByteArray("SET ") + kFirstItemId + "=LAST_INSERT_ID()";
}

QByteArray KeepFirstComponentId() {
    return QByteArray("SET ") + kFirstComponentId + "=LAST_INSERT_ID()";
}

QByteArray ItemId(int position, int step) {
    if (step > 0)
        return kFirstItemId + ("+" + QByteArray::number(qlonglong(position) * step));
    return "(SELECT OrderItemID FROM OrderItems WHERE OrderID=" + OrderId() + " ORDER BY OrderItemID LIMIT " +
           QByteArray::number(position) + ",1)";
}

QByteArray ComponentId(int position, int step) {
    if (step > 0)
        return kFirstComponentId + ("+" + QByteArray::number(qlonglong(position) * step));
    return "(SELECT OrderComponentID FROM OrderComponents JOIN OrderItems USING (OrderItemID) WHERE OrderID=" +
           OrderId() + " ORDER BY OrderComponentID LIMIT " + QByteArray::number(position) + ",1)";
}

QByteArray DeleteOrder(const sql::Value& orderKey) {
    return Fill("DELETE FROM Orders WHERE OrderKey=?", {orderKey});
}

QByteArray InsertOrder(const std::vector<QByteArray>& values) {
    QByteArray sql =
            "INSERT INTO Orders (OrderKey,OrderCreated,OrderDate,Source,JobID,CustomerID,Language,ProductsCost,"
            "OptionsCost,Discount,Deductions,PostageCost,Surcharge,Tax,TaxIncluded,CcSurcharge,Currency,Lastname,"
            "FirstName,Address,City,State,Postal,Country,CountryCode,DeliveryOptionCode,Notes,Paid,PmtMethod,"
            "PmtReference,PmtCcType,PmtCcNumber,PmtAmount,PmtCurrency,PmtFailureReason,Existence) VALUES (";
    constexpr std::size_t kSource = 3; // the column the import sets itself: an online order
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i == kSource)
            sql += "2,";
        sql += values[i] + (i + 1 < values.size() ? "," : "");
    }
    return sql + ")";
}

QByteArray KeepOrderId() {
    return "SET " + OrderId() + "=LAST_INSERT_ID()";
}

QByteArray InsertNoteUnread() {
    return "INSERT INTO OrderNoteReads (OrderID) VALUES (" + OrderId() + ")";
}

QByteArray InsertRows(RowKind kind, const std::vector<SqlRow>& rows) {
    if (rows.empty())
        return {};
    QByteArray sql = Head(kind);
    for (std::size_t row = 0; row < rows.size(); ++row) {
        sql += row ? ",(" : "(";
        for (std::size_t column = 0; column < rows[row].size(); ++column)
            sql += (column ? "," : "") + rows[row][column];
        sql += ')';
    }
    return sql;
}

QByteArray InsertRetouches() {
    return QByteArray("INSERT IGNORE INTO Retouches (OrderID,RetouchDate,ProductID,SubjectID,FamilyID) SELECT DISTINCT "
                      "OrderID,OrderDate,ProductID,SubjectID,FamilyID FROM Orders LEFT JOIN OrderItems USING (OrderID) "
                      "LEFT JOIN OrderComponents USING (OrderItemID) LEFT JOIN Products USING (ProductID) WHERE "
                      "Products.Type=") +
           SqlCode(ProductTypeRetouching) + " AND OrderID=" + OrderId();
}

} // namespace importsql
