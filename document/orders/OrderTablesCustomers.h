#pragma once
// The statements of the Customers table, read and written by the order
// store, the tickets, the pre-orders, the digital pages' placeholder
// customers and the online-order import: statement texts their callers
// prepare ("?" marks bound in the order the comment gives; the columns come
// in the order the comment gives).
//
// A customer's key is unique whichever job its row is bound to; within a
// job a user name names one customer.
#include "document/orders/OrderTables.h"

#include <QByteArray>

namespace ordertables {

// ---- Reads ------------------------------------------------------------------

// The count of customers of the key: key.
QByteArray CountCustomersOfKey();
// The customer of the key: key → id.
QByteArray CustomerOfKey();
// The job's customers of the user name: job id, user name → ids.
QByteArray CustomersOfUsername();
// The same, the first one only.
QByteArray FirstCustomerOfUsername();
// The customers who ordered in the job, by last and first name: job id → ids.
QByteArray JobCustomers();
// The job's ordering customers whose key matches the first pattern or whose
// names match the others (LIKE), by last and first name: job id, key
// pattern, last name, first name, first name, last name → ids.
QByteArray SearchJobCustomers();
// A customer's row, without its password: id → key, user name, last name,
// first name, address, city, state, postal code, country, country code,
// e-mail, phone, notes.
QByteArray CustomerRow();
// "SELECT" of the customers whose keys follow as " IN (...)": key, id, last
// name, first name.
QByteArray CustomersOfKeysPrefix();
// A customer's id, last name and first name, each a sub-query of the key
// expression, joined by ",".
QByteArray CustomerOfKeyExpressions(const QByteArray& key);

// A ticket of the job by its key, its customer stored: job id, ticket key
// → ticket id.
QByteArray TicketOfKey();

// ---- Writes -----------------------------------------------------------------

// A customer stored, or the row of its key brought up to date (its id made
// the last insert id): key, job id, user name, last name, first name,
// password, address, city, state, postal code, country, country code,
// e-mail, phone, notes. A NULL keeps the stored value.
QByteArray StoreCustomer();
// A customer's row changed: key, user name, last name, first name,
// password (NULL keeps the stored one), address, city, state, postal code,
// country, country code, e-mail, phone, notes, id.
QByteArray UpdateCustomer();
// A pre-order's customer set to the job's customer of a user name: job id,
// user name, pre-order id.
QByteArray SetPreOrderCustomerOfUsername();
// A customer removed: id.
QByteArray DeleteCustomer();
// A customer removed unless rows still point at it: id.
QByteArray DeleteCustomerIfUnused();
// A job's customer of a user name made (its key a fresh random one) unless
// the job has one: job id, user name, e-mail, last name[, first name], job
// id, user name.
QByteArray InsertJobCustomerUnlessStored(bool withFirstName);
// That customer's e-mail and names brought up to date: e-mail, last name[,
// first name], job id, user name.
QByteArray UpdateJobCustomer(bool withFirstName);
// The customers of the online-order import, rows of key, user name,
// password, last name, first name, address, city, state, postal code,
// country, country code, e-mail, phone, notes; a customer stored before
// keeps its password and notes.
RowsInsert ImportCustomers();

} // namespace ordertables
