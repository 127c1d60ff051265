// Customers: look-ups by key and user name, the search of the Orders
// screen, and adding, changing and removing customers, with the key index
// and the record cache.
#include "base/TextUtils.h"
#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Value.h"
#include "document/orders/CustomerPassword.h"
#include "document/orders/OrderEvents.h"
#include "document/orders/OrderStore.h"
#include "document/queues/QueueOps.h"
#include "document/sql/StatementCache.h"
#include "document/sql/StoreSql.h"
#include "document/orders/OrderTablesCustomers.h"

using storesql::IdOrNull;
using storesql::ReadIds;
using storesql::TextOrNull;

namespace {

// The texts of the record after CustomerKey, in the table's column order;
// Password is bound apart.
QList<const QString*> TextsAfterPassword(const CustomerRecord& customer) {
    return {&customer.Address,     &customer.City,  &customer.State, &customer.Postal, &customer.Country,
            &customer.CountryCode, &customer.Email, &customer.Phone, &customer.Notes};
}

// A stored password: its hash, NULL for none.
sql::Value PasswordValue(const QString& password) {
    return password.isEmpty() ? sql::Value() : sql::Value::FromText(HashCustomerPassword(password));
}

// A text with "%" and "_" kept as LIKE wildcards.
QString Prefix(const QString& text) {
    return text + QLatin1Char('%');
}

} // namespace

bool OrderStore::CustomerKeyExists(const QString& customerKey) {
    auto count = m_statements->Prepare(ordertables::CountCustomersOfKey());
    count->BindValue(0, sql::Value::FromText(customerKey));
    return count->Execute()->GetScalar(false).ToInt() != 0;
}

QString OrderStore::FindCustomer(const QString& customerKey) {
    auto cached = m_orders.customerIds.find(customerKey);
    if (cached != m_orders.customerIds.end())
        return cached->second;
    // A key names one customer whichever job it is bound to: a parent with
    // children in two jobs orders in both.
    auto find = m_statements->Prepare(ordertables::CustomerOfKey());
    find->BindValue(0, sql::Value::FromText(customerKey));
    const QString id = storesql::ReadFirstText(*find->Execute());
    m_orders.customerIds[customerKey] = id;
    return id;
}

IdList OrderStore::FindCustomerByUsername(const QString& username) {
    if (username.isEmpty())
        return {};
    auto find = m_statements->Prepare(ordertables::CustomersOfUsername());
    find->BindValue(0, sql::Value(JobId()));
    find->BindValue(1, sql::Value::FromText(username));
    return ReadIds(*find->Execute());
}

IdList OrderStore::SearchCustomers(const QString& text) {
    if (text.isEmpty())
        return {};
    // A one-character text never matches keys by prefix.
    const QString keyPattern = text.size() < 2 ? QStringLiteral("-%") : Prefix(text);
    QString rest = text;
    const QString first = NextCsvField(rest, QLatin1Char(' '));
    auto search = m_statements->Prepare(ordertables::SearchJobCustomers());
    search->BindValue(0, sql::Value(JobId()));
    const QString patterns[] = {keyPattern, Prefix(first), Prefix(rest), Prefix(first), Prefix(rest)};
    for (int i = 0; i < 5; ++i)
        search->BindValue(i + 1, sql::Value::FromText(patterns[i]));
    return ReadIds(*search->Execute());
}

QString OrderStore::AddCustomer(const CustomerRecord& customer, bool bindToJob) {
    // The key is unique: a customer stored before (one who ordered in another
    // job, a ticket holder who orders) keeps its row. The record's texts
    // replace the stored ones, an empty text keeps what is stored, binding
    // moves the row to the open job, and LAST_INSERT_ID(CustomerID) makes its
    // id the one answered here and read by a ticket's insert.
    auto insert = m_statements->Prepare(ordertables::StoreCustomer());
    insert->BindValue(0, TextOrNull(customer.CustomerKey));
    insert->BindValue(1, bindToJob && JobId() != 0 ? sql::Value(JobId()) : sql::Value());
    insert->BindValue(2, TextOrNull(customer.Username));
    insert->BindValue(3, TextOrNull(customer.Lastname));
    insert->BindValue(4, TextOrNull(customer.Firstname));
    insert->BindValue(5, PasswordValue(customer.Password));
    int index = 6;
    for (const QString* text : TextsAfterPassword(customer))
        insert->BindValue(index++, TextOrNull(*text));
    insert->Execute();
    const QString id = m_statements->GetLastInsertIdText();
    m_orders.customerIds[customer.CustomerKey] = id;
    ForgetCustomerRecord(id); // a stored row may have changed
    return id;
}

void OrderStore::ForgetCustomerRecord(const QString& customerId) {
    m_orders.customers.erase(customerId);
    for (auto it = m_orders.ticketRecords.begin(); it != m_orders.ticketRecords.end();) {
        if (it->second.Customer.CustomerID == customerId)
            it = m_orders.ticketRecords.erase(it);
        else
            ++it;
    }
}

CustomerRecord& OrderStore::LoadCustomer(const QString& customerId) {
    auto cached = m_orders.customers.find(customerId);
    if (cached != m_orders.customers.end())
        return cached->second;
    // The password stays in the database: no record carries it.
    auto load = m_statements->Prepare(ordertables::CustomerRow());
    load->BindValue(0, IdOrNull(customerId));
    auto result = load->Execute();
    CustomerRecord customer;
    if (result->Next()) {
        customer.CustomerID = customerId;
        QString* fields[] = {&customer.CustomerKey, &customer.Username,    &customer.Lastname, &customer.Firstname,
                             &customer.Address,     &customer.City,        &customer.State,    &customer.Postal,
                             &customer.Country,     &customer.CountryCode, &customer.Email,    &customer.Phone,
                             &customer.Notes};
        sql::Value value;
        for (unsigned i = 0; i < 13; ++i)
            *fields[i] = result->Get(i, &value) ? value.ToQString() : QString();
    }
    return m_orders.customers.emplace(customerId, customer).first->second;
}

CustomerRecord OrderStore::GetCustomer(const QString& customerId) {
    return LoadCustomer(customerId);
}

void OrderStore::UpdateCustomer(const QString& customerId, const CustomerRecord& customer) {
    const QString oldKey = LoadCustomer(customerId).CustomerKey;
    // An empty password keeps the stored one.
    auto update = m_statements->Prepare(ordertables::UpdateCustomer());
    update->BindValue(0, TextOrNull(customer.CustomerKey));
    update->BindValue(1, TextOrNull(customer.Username));
    update->BindValue(2, TextOrNull(customer.Lastname));
    update->BindValue(3, TextOrNull(customer.Firstname));
    update->BindValue(4, PasswordValue(customer.Password));
    int index = 5;
    for (const QString* text : TextsAfterPassword(customer))
        update->BindValue(index++, TextOrNull(*text));
    update->BindValue(index, IdOrNull(customerId));
    update->Execute();

    CustomerRecord& cached = LoadCustomer(customerId);
    cached = customer;
    cached.Password.clear();
    // The earlier key no longer finds the customer.
    if (!oldKey.isEmpty() && oldKey.compare(customer.CustomerKey, Qt::CaseInsensitive) != 0)
        m_orders.customerIds.erase(oldKey);
    m_orders.customerIds[customer.CustomerKey] = customerId;

    CustomerChangeEvent changed(customerId, customer.CustomerKey);
    FireEvent(changed);
    const IdList pages = m_context.Queues().GetCustomerQueuePages(customerId);
    for (const QString& page : pages)
        m_context.Queues().AssignDigitalPageCustomer(page);
}

void OrderStore::RemoveCustomer(const QString& customerId) {
    const QString key = LoadCustomer(customerId).CustomerKey;
    auto remove = m_statements->Prepare(ordertables::DeleteCustomer());
    remove->BindValue(0, IdOrNull(customerId));
    remove->Execute();
    m_orders.customerIds.erase(key);
    m_orders.customers.erase(customerId);
}

IdList OrderStore::GetCustomers() {
    auto list = m_statements->Prepare(ordertables::JobCustomers());
    list->BindValue(0, sql::Value(JobId()));
    return ReadIds(*list->Execute());
}
