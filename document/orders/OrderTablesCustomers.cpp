/*
 * Builds the SQL texts that look up, store, change and remove rows of Customers; running them is
 * left to the caller. Values enter through ? marks bound by position, so moving a column inside a
 * text shifts what callers bind or read. Existing rows are treated differently by the ways of
 * storing: one upsert keeps a value where NULL is bound, the import's overwrites it, and a guarded
 * insert leaves the row to a separate update.
 */
#include "document/orders/OrderTablesCustomers.h"

namespace ordertables {

QByteArray CountCustomersOfKey() {
    return "SELECT COUNT(*) FROM Customers WHERE CustomerKey=?";
}

QByteArray CustomerOfKey() {
    return "SELECT CustomerID FROM Customers WHERE CustomerKey=?";
}

QByteArray CustomersOfUsername() {
    return "SELECT CustomerID FROM Customers WHERE JobID=? AND Username=?";
}

QByteArray FirstCustomerOfUsername() {
    return "SELECT CustomerID FROM Customers WHERE JobID=? AND Username=? LIMIT 1";
}

// The job tested is the order's, not the customer's, so a customer bound to another job is listed
// too. DISTINCT folds several orders of one customer into one id.
QByteArray JobCustomers() {
    return "SELECT DISTINCT CustomerID FROM Orders INNER JOIN Customers USING (CustomerID) WHERE Orders.JobID=? "
           "ORDER BY Customers.Lastname,Customers.Firstname";
}

// The brackets around the OR parts keep the job condition in force for the name matches as well.
QByteArray SearchJobCustomers() {
    return "SELECT DISTINCT CustomerID FROM Orders INNER JOIN Customers USING (CustomerID) WHERE Orders.JobID=? AND "
           "(CustomerKey LIKE ? OR (Customers.Lastname LIKE ? AND Customers.Firstname LIKE ?) OR "
           "(Customers.Firstname LIKE ? AND Customers.Lastname LIKE ?)) ORDER BY "
           "Customers.Lastname,Customers.Firstname";
}

QByteArray CustomerRow() {
    return "SELECT CustomerKey,Username,Lastname,Firstname,Address,City,State,Postal,Country,CountryCode,Email,"
           "Phone,Notes FROM Customers WHERE CustomerID=?";
}

QByteArray CustomersOfKeysPrefix() {
    return "SELECT CustomerKey,CustomerID,Lastname,Firstname FROM Customers WHERE CustomerKey";
}

// The key is spliced in three times, so passing ? means binding the value three times. An unknown
// key makes all three sub-queries NULL.
QByteArray CustomerOfKeyExpressions(const QByteArray& key) {
    return "(SELECT CustomerID FROM Customers WHERE CustomerKey=" + key +
           "),(SELECT Lastname FROM Customers WHERE CustomerKey=" + key +
           "),(SELECT Firstname FROM Customers WHERE CustomerKey=" + key + ")";
}

QByteArray TicketOfKey() {
    return "SELECT TicketID FROM Tickets JOIN Customers USING(CustomerID) WHERE Tickets.JobID=? AND TicketKey=?";
}

// An empty string is not NULL and does overwrite the stored value.
QByteArray StoreCustomer() {
    // LAST_INSERT_ID(CustomerID) makes a stored row's id the one answered.
    return "INSERT INTO Customers (CustomerKey,JobID,Username,Lastname,Firstname,Password,Address,City,State,Postal,"
           "Country,CountryCode,Email,Phone,Notes) VALUES(?:15) ON DUPLICATE KEY UPDATE "
           "CustomerID=LAST_INSERT_ID(CustomerID),JobID=IFNULL(VALUES(JobID),JobID),"
           "Username=IFNULL(VALUES(Username),Username),Lastname=IFNULL(VALUES(Lastname),Lastname),"
           "Firstname=IFNULL(VALUES(Firstname),Firstname),Password=IFNULL(VALUES(Password),Password),"
           "Address=IFNULL(VALUES(Address),Address),City=IFNULL(VALUES(City),City),State=IFNULL(VALUES(State),State),"
           "Postal=IFNULL(VALUES(Postal),Postal),Country=IFNULL(VALUES(Country),Country),"
           "CountryCode=IFNULL(VALUES(CountryCode),CountryCode),Email=IFNULL(VALUES(Email),Email),"
           "Phone=IFNULL(VALUES(Phone),Phone),Notes=IFNULL(VALUES(Notes),Notes)";
}

// Apart from the password, a bound NULL is written, not skipped as in StoreCustomer, so callers
// bind the whole row.
QByteArray UpdateCustomer() {
    return "UPDATE Customers SET CustomerKey=?,Username=?,Lastname=?,Firstname=?,"
           "Password=IFNULL(?,Password),Address=?,City=?,State=?,Postal=?,Country=?,CountryCode=?,Email=?,Phone=?,"
           "Notes=? WHERE CustomerID=?";
}

// LIMIT 1 holds the sub-query to the single row an assignment allows; without a match it yields
// NULL.
QByteArray SetPreOrderCustomerOfUsername() {
    return "UPDATE PreOrders SET CustomerID=(SELECT CustomerID FROM Customers WHERE JobID=? AND Username=? LIMIT 1) "
           "WHERE PreOrderID=?";
}

QByteArray DeleteCustomer() {
    return "DELETE FROM Customers WHERE CustomerID=?";
}

// IGNORE turns a foreign key refusal into a warning: the row stays and the statement does not
// fail.
QByteArray DeleteCustomerIfUnused() {
    return "DELETE IGNORE FROM Customers WHERE CustomerID=?";
}

// The SELECT yields no row when the customer exists, so nothing is inserted. Seven values are
// bound with a first name, six without.
QByteArray InsertJobCustomerUnlessStored(bool withFirstName) {
    return QByteArray("INSERT INTO Customers (CustomerKey,JobID,Username,Email,") +
           (withFirstName ? "Lastname,Firstname" : "Lastname") + ") SELECT RandomUserKey(),?,?,?," +
           (withFirstName ? "?,?" : "?") +
           " FROM DUAL WHERE NOT EXISTS (SELECT * FROM Customers WHERE JobID=? AND Username=?)";
}

QByteArray UpdateJobCustomer(bool withFirstName) {
    return QByteArray("UPDATE Customers SET Email=?,") + (withFirstName ? "Lastname=?,Firstname=?" : "Lastname=?") +
           " WHERE JobID=? AND Username=?";
}

// JobID is not listed, so an existing row keeps its job. A NULL overwrites here, unlike in
// StoreCustomer.
RowsInsert ImportCustomers() {
    return {"INSERT INTO Customers (CustomerKey,Username,Password,Lastname,Firstname,Address,City,State,Postal,"
            "Country,CountryCode,Email,Phone,Notes) VALUES ",
            "(?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
            " ON DUPLICATE KEY UPDATE Username=VALUES(Username),Lastname=VALUES(Lastname),"
            "Firstname=VALUES(Firstname),Address=VALUES(Address),City=VALUES(City),State=VALUES(State),"
            "Postal=VALUES(Postal),Country=VALUES(Country),CountryCode=VALUES(CountryCode),Email=VALUES(Email),"
            "Phone=VALUES(Phone)"};
}

} // namespace ordertables
