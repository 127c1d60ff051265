#include "orders/portal/ImportStatements.h"

#include "base/sql/MultiRowInsert.h"
#include "base/sql/Result.h"
#include "base/sql/Server.h"
#include "document/orders/OrderCodes.h"

#include <algorithm>

namespace importsql {

namespace {

// A subject, family, folder, ticket or image key of an item: the row of the
// item's job, else the one row of that key in any job (a key unique across
// jobs). The key and the job key are columns of the rows' derived table.
QByteArray KeyInJob(const char* id, const char* table, const char* key, const char* keyColumn, const char* jobColumn) {
    return QByteArray("COALESCE((SELECT ") + id + " FROM " + table + " WHERE " + key + "=" + keyColumn +
           " AND JobID=(SELECT JobID FROM Jobs WHERE JobKey=" + jobColumn + ")),(SELECT MIN(" + id + ") FROM " + table +
           " WHERE " + key + "=" + keyColumn + " HAVING COUNT(*)=1))";
}

// A delivery name: the order's own, or (first parameter true) the
// customer's of the key (a delivery with an address and no names).
// Parameters: take the customer's, customer key, the order's name.
QByteArray NameOrCustomers(const char* column) {
    return QByteArray("IF(?,(SELECT ") + column + " FROM Customers WHERE CustomerKey=?),?)";
}

// A statement's text in three parts: a multi-row INSERT repeats its row
// between head and tail; every other statement is its head alone.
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
    case OrderDelete:
        return {"DELETE FROM Orders WHERE OrderKey=?", {}, {}};
    case OrderInsert:
        return {"INSERT INTO Orders (OrderKey,OrderCreated,OrderDate,Source,JobID,CustomerID,Language,ProductsCost,"
                "OptionsCost,Discount,Deductions,PostageCost,Surcharge,Tax,TaxIncluded,CcSurcharge,Currency,Lastname,"
                "FirstName,Address,City,State,Postal,Country,CountryCode,DeliveryOptionCode,Notes,Paid,PmtMethod,"
                "PmtReference,PmtCcType,PmtCcNumber,PmtAmount,PmtCurrency,PmtFailureReason,Existence) VALUES "
                "(?,?,?,2,(SELECT JobID FROM Jobs WHERE JobKey=?),(SELECT CustomerID FROM Customers WHERE "
                "CustomerKey=?),?,?,?,?,?,?,?,?,?,?,?," +
                        NameOrCustomers("Lastname") + "," + NameOrCustomers("Firstname") +
                        ",?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                {},
                {}};
    case NoteUnread:
        return {"INSERT INTO OrderNoteReads (OrderID) VALUES (?)", {}, {}};
    case CostInsert:
        return {"INSERT INTO OrderCosts (OrderID,Code,Amount) VALUES ", "(?,?,?)", {}};
    case SurchargeInsert:
        return {"INSERT INTO OrderSurcharges (OrderID,Code,Amount) VALUES ", "(?,?,?)", {}};
    case TaxInsert:
        return {"INSERT INTO OrderTaxes (OrderID,Type,TaxRate,ExTaxAmount,TaxAmount) VALUES ", "(?,?,?,?,?)", {}};
    case ItemInsert:
        // The rows as a derived table v, in their order (n, which the
        // insert binds).
        return {"INSERT INTO OrderItems (OrderID,OrderItemKey,SubjectID,FamilyID,FolderID,TicketID,JobID,PackageID,"
                "PackageQualifier,PackageOptions,Copies,Cost) SELECT v.o,v.k," +
                        KeyInJob("SubjectID", "Subjects", "SubjectKey", "v.s", "v.j") + "," +
                        KeyInJob("FamilyID", "Families", "FamilyKey", "v.f", "v.j") + "," +
                        KeyInJob("FolderID", "Folders", "FolderKey", "v.d", "v.j") + "," +
                        KeyInJob("TicketID", "Tickets", "TicketKey", "v.t", "v.j") +
                        ",(SELECT JobID FROM Jobs WHERE JobKey=v.sj),(SELECT PackageID FROM Packages WHERE "
                        "PackageKey=v.p),v.q,v.po,v.c,v.co FROM (",
                "SELECT ? AS o,? AS k,? AS s,? AS j,? AS f,? AS d,? AS t,? AS sj,? AS p,? AS q,? AS po,? AS c,? AS co,"
                "? AS n",
                ") AS v ORDER BY v.n"};
    case ItemIds:
        return {"SELECT OrderItemID FROM OrderItems WHERE OrderID=? ORDER BY OrderItemID", {}, {}};
    case IdentifyStatusInsert:
        return {"INSERT INTO OrderItemIdentifyStatus (OrderItemID,Status) VALUES ", "(?,?)", {}};
    case IdentifyContactInsert:
        return {"INSERT INTO OrderItemIdentifyContacts (OrderItemID,Name,Phone,Email,Notes) VALUES ",
                "(?,?,?,?,?)",
                {}};
    case IdentifySubjectInsert:
        return {"INSERT INTO OrderItemIdentifySubjects (OrderItemID,Lastname,Firstname,ID,Folder,Extra) VALUES ",
                "(?,?,?,?,?,?)",
                {}};
    case IdentifyFamilyInsert:
        return {"INSERT INTO OrderItemIdentifyFamilies (OrderItemID,Name,Members,ID,Folder,Extra) VALUES ",
                "(?,?,?,?,?,?)",
                {}};
    case IdentifyFolderInsert:
        return {"INSERT INTO OrderItemIdentifyFolders (OrderItemID,Name,ID,Folder,Extra) VALUES ", "(?,?,?,?,?)", {}};
    case BackgroundCount:
        return {"SELECT COUNT(*) FROM Backgrounds WHERE JobID=(SELECT JobID FROM Jobs WHERE JobKey=?) AND "
                "BackgroundKey=?",
                {},
                {}};
    case BackgroundInsert:
        return {"INSERT IGNORE INTO Backgrounds (JobID,BackgroundKey,Image,Code,Source,Description) VALUES "
                "((SELECT JobID FROM Jobs WHERE JobKey=?),?,?,?,?,?)",
                {},
                {}};
    case ComponentInsert:
        return {"INSERT INTO OrderComponents (OrderItemID,ProductID,ProductOptions,TemplateCode,Copies,DigitalDPI,"
                "Status) SELECT v.i,(SELECT ProductID FROM Products WHERE ProductKey=v.p),v.o,v.t,v.c,v.d,v.s FROM (",
                "SELECT ? AS i,? AS p,? AS o,? AS t,? AS c,? AS d,? AS s,? AS n", ") AS v ORDER BY v.n"};
    case ComponentIds:
        return {"SELECT OrderComponentID FROM OrderComponents JOIN OrderItems USING (OrderItemID) WHERE OrderID=? "
                "ORDER BY OrderComponentID",
                {},
                {}};
    case ComponentImageInsert:
        return {"INSERT INTO OrderComponentImages (OrderComponentID,Sequence,ImageID,BackgroundID) SELECT v.c,v.q," +
                        KeyInJob("ImageID", "Images", "ImageKey", "v.i", "v.j") +
                        ",(SELECT BackgroundID FROM Backgrounds WHERE BackgroundKey=v.b AND JobID=(SELECT JobID FROM "
                        "Jobs WHERE JobKey=v.oj)) FROM (",
                "SELECT ? AS c,? AS q,? AS i,? AS j,? AS b,? AS oj,? AS n", ") AS v ORDER BY v.n"};
    case TextInsert:
        return {"INSERT INTO OrderItemText (OrderItemID,Name,Value) VALUES ", "(?,?,?)", {}};
    case RetouchInsert:
        // One retouch row per retouching product of the order, run once
        // after its last item (the order's earlier rows went with its
        // DELETE).
        return {QByteArray("INSERT IGNORE INTO Retouches (OrderID,RetouchDate,ProductID,SubjectID,FamilyID) SELECT "
                           "DISTINCT "
                           "OrderID,OrderDate,ProductID,SubjectID,FamilyID FROM Orders LEFT JOIN OrderItems USING "
                           "(OrderID) "
                           "LEFT JOIN OrderComponents USING (OrderItemID) LEFT JOIN Products USING (ProductID) WHERE "
                           "Products.Type=") +
                        SqlCode(ProductTypeRetouching) + " AND OrderID=?",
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

sql::Value Statements::InsertId() {
    return sql::Value(static_cast<unsigned>(m_connection.LastInsertId()));
}

std::vector<sql::Value> Statements::InsertRows(Statement which, const std::vector<sql::BatchRow>& rows) {
    if (rows.empty())
        return {};
    std::unique_ptr<sql::MultiRowInsert>& insert = m_inserts[which];
    if (!insert) {
        const Text text = StatementText(which);
        insert = std::make_unique<sql::MultiRowInsert>(text.head, text.row, text.tail);
    }
    const std::vector<qint64> firstIds = insert->Insert(m_connection, rows);
    if (m_idStep < 0)
        m_idStep = sql::ConsecutiveIdStep(m_connection);
    std::vector<sql::Value> ids;
    if (m_idStep == 0)
        return ids;
    // The first row's id of each statement; the others follow it step by step.
    for (std::size_t row = 0; row < rows.size(); ++row) {
        const qint64 first = firstIds[row / sql::MultiRowInsert::kRowsPerStatement];
        ids.emplace_back(
                static_cast<unsigned>(first + qint64(row % sql::MultiRowInsert::kRowsPerStatement) * m_idStep));
    }
    return ids;
}

} // namespace importsql
