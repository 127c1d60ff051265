// Tickets: the job's tickets with their customers and the subjects each is
// interested in, with their caches (negative answers included).
#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Server.h"
#include "base/sql/Transaction.h"
#include "base/sql/Value.h"
#include "document/orders/OrderStore.h"
#include "document/sql/StatementCache.h"
#include "document/sql/StoreSql.h"
#include "document/orders/OrderTablesCustomers.h"

#include <stdexcept>

using storesql::IdOrNull;
using storesql::ReadFirstText;
using storesql::ReadIds;
using storesql::ToIdList;

namespace {

// Keeps the job's tickets, their customers and their interests in the database and mirrors them in
// the caches of m_orders. Single tickets are read through LoadTicket, which fills ticketRecords on
// first use; FindTicket does the same for keys and GetTickets for the whole list. Writers run
// their statements first and adjust the caches afterwards. Interests are cached in two directions,
// ticketInterests by ticket and subjectTickets by subject, and a change must reach both. Methods
// that take a subject reference call this check first, so a wrong kind throws before any statement
// runs.
void RequireSubject(const ObjectRef& object, const char* message) {
    if (object.kind != ObjectKindSubject)
        throw std::invalid_argument(message);
}

} // namespace

// Asks the database each time and leaves the ticketIds cache alone, unlike FindTicket. Only
// tickets of the current job count.
bool OrderStore::TicketKeyExists(const QString& ticketKey) {
    auto count = m_statements->Prepare("SELECT COUNT(*) FROM Tickets WHERE JobID=? AND TicketKey=?");
    count->BindValue(0, sql::Value(JobId()));
    count->BindValue(1, sql::Value::FromText(ticketKey));
    return count->Execute()->GetScalar(false).ToInt() != 0;
}

// The answer is cached even if no ticket has the key, so a repeated lookup costs no query. Whoever
// gives a ticket this key must therefore overwrite the entry, as AddTicket and SetTicket do.
QString OrderStore::FindTicket(const QString& ticketKey) {
    auto cached = m_orders.ticketIds.find(ticketKey);
    if (cached != m_orders.ticketIds.end())
        return cached->second;
    auto find = m_statements->Prepare(ordertables::TicketOfKey());
    find->BindValue(0, sql::Value(JobId()));
    find->BindValue(1, sql::Value::FromText(ticketKey));
    const QString id = ReadFirstText(*find->Execute());
    m_orders.ticketIds[ticketKey] = id;
    return id;
}

QString OrderStore::AddTicket(const TicketRecord& ticket) {
    sql::Server& connection = m_statements->Connection();
    try {
        sql::Transaction transaction(connection);
        // The ticket's CustomerID is the id this insert generates: nothing
        // else may insert a row with a generated id in between.
        AddCustomer(ticket.Customer, true);
        // The three bound values fill JobID, TicketKey and Name; CustomerID comes from the
        // connection. If AddCustomer generated 41, the new ticket gets CustomerID 41.
        auto insert = m_statements->Prepare(
                "INSERT INTO Tickets (JobID,TicketKey,Name,CustomerID) VALUES(?:3,LAST_INSERT_ID())");
        insert->BindValue(0, sql::Value(JobId()));
        insert->BindValue(1, sql::Value::FromText(ticket.TicketKey));
        insert->BindValue(2, sql::Value::FromTextOrNull(ticket.Name));
        insert->Execute();
        transaction.Commit();
    } catch (...) {
        m_orders.customerIds.erase(ticket.Customer.CustomerKey); // the customer was rolled back
        // Rethrowing skips the cache updates below, so a ticket that was not stored never gets
        // into the list or the key cache.
        throw;
    }
    // By now LAST_INSERT_ID() gives the ticket's own id, since the ticket's insert has replaced
    // the customer's. It must be read on the same connection and before any other insert that
    // generates an id.
    const QString id = connection.Execute("SELECT LAST_INSERT_ID()")->GetScalar(false).ToString();
    // A stale list needs no entry, because GetTickets clears it and reads all ids again, the new
    // one included.
    if (!m_orders.ticketsStale)
        m_orders.tickets.Append(id);
    // Replaces an empty answer that FindTicket may have kept for this key before the ticket
    // existed.
    m_orders.ticketIds[ticket.TicketKey] = id;
    return id;
}

// The ticket id stays empty in the record because the insert generates it; the caller gets it as
// the return value.
QString OrderStore::AddTicket(const QString& ticketKey, const QString& name, const CustomerRecord& customer) {
    return AddTicket(TicketRecord{QString(), ticketKey, name, customer});
}

// Returns a reference into the cache, so writing through it changes what later calls see, and it
// must not be used after the entry is erased. An unknown id gives an empty record, which is cached
// too.
TicketRecord& OrderStore::LoadTicket(const QString& ticketId) {
    auto cached = m_orders.ticketRecords.find(ticketId);
    if (cached != m_orders.ticketRecords.end())
        return cached->second;
    auto load = m_statements->Prepare("SELECT TicketKey,Name,CustomerID FROM Tickets WHERE TicketID=?");
    load->BindValue(0, IdOrNull(ticketId));
    auto result = load->Execute();
    TicketRecord ticket;
    if (result->Next()) {
        sql::Value value;
        // Set only when a row was found, so an empty TicketID in the returned record shows that
        // the ticket does not exist.
        ticket.TicketID = ticketId;
        ticket.TicketKey = result->Get(0, &value) ? value.ToQString() : QString();
        ticket.Name = result->Get(1, &value) ? value.ToQString() : QString();
        const QString customerId = result->Get(2, &value) ? value.ToString() : QString();
        // Ends this result before GetCustomer, which may need the connection for a statement of
        // its own. The values were copied out above, so nothing is read from the result
        // afterwards.
        result.reset();
        ticket.Customer = GetCustomer(customerId);
    }
    return m_orders.ticketRecords.emplace(ticketId, ticket).first->second;
}

void OrderStore::RemoveTicket(const QString& ticketId) {
    // A copy taken before the delete: the customer's id and the ticket's key are still needed
    // after the row and the cached record are gone.
    const TicketRecord ticket = LoadTicket(ticketId);
    auto remove = m_statements->Prepare("DELETE FROM Tickets WHERE TicketID=?");
    remove->BindValue(0, IdOrNull(ticketId));
    remove->Execute(); // its interests go with it (cascade)
    // Runs after the ticket's row is deleted, when that row's CustomerID no longer refers to the
    // customer.
    auto customer = m_statements->Prepare(ordertables::DeleteCustomerIfUnused());
    customer->BindValue(0, IdOrNull(ticket.Customer.CustomerID));
    customer->Execute();

    // Takes the id out by rebuilding the list from a copy made before Clear. Ids are compared by
    // order, and one that is neither less nor greater than ticketId is the removed one: from 3, 5
    // and 8 with ticketId 5, only 3 and 8 are appended again.
    if (!m_orders.ticketsStale) {
        IdList remaining = m_orders.tickets.Sorted();
        m_orders.tickets.Clear();
        for (const QString& id : remaining) {
            if (ObjectIdLess(id, ticketId) || ObjectIdLess(ticketId, id))
                m_orders.tickets.Append(id);
        }
    }
    m_orders.ticketIds.erase(ticket.TicketKey);
    m_orders.ticketRecords.erase(ticketId);
    // The ticket is the first side of ticketInterests and the second side of subjectTickets, hence
    // the two different calls.
    m_orders.ticketInterests.EraseFirst(ticketId);
    m_orders.subjectTickets.EraseSecond(ticketId);
    // The cached customer is dropped whether or not the statement above deleted its row.
    if (!ticket.Customer.CustomerID.isEmpty()) {
        m_orders.customers.erase(ticket.Customer.CustomerID);
        m_orders.customerIds.erase(ticket.Customer.CustomerKey);
    }
}

TicketRecord OrderStore::GetTicket(const QString& ticketId) {
    return LoadTicket(ticketId);
}

// The ticket's row is found by ticketId, while the customer's is found by the CustomerID inside
// the record. The statement here writes only the key and the name; the customer's values go
// through SetTicketCustomer.
void OrderStore::SetTicket(const QString& ticketId, const TicketRecord& ticket) {
    // The ticket's row and its customer's change together or not at all; what
    // the customer's update cached before a failure is read again.
    try {
        sql::Transaction transaction(m_statements->Connection());
        auto update = m_statements->Prepare("UPDATE Tickets SET TicketKey=?,Name=? WHERE TicketID=?");
        update->BindValue(0, sql::Value::FromTextOrNull(ticket.TicketKey));
        update->BindValue(1, sql::Value::FromTextOrNull(ticket.Name));
        update->BindValue(2, IdOrNull(ticketId));
        update->Execute();
        SetTicketCustomer(ticketId, ticket.Customer);
        transaction.Commit();
    } catch (...) {
        m_orders.customerIds.erase(ticket.Customer.CustomerKey);
        ForgetCustomerRecord(ticket.Customer.CustomerID);
        // SetTicketCustomer may already have put the new customer into the cached record, so the
        // whole record is dropped.
        m_orders.ticketRecords.erase(ticketId);
        throw;
    }

    // A reference, so the assignments below change the cached record itself. They come after the
    // commit, when the new values are certain to be stored.
    TicketRecord& cached = LoadTicket(ticketId);
    const QString oldKey = cached.TicketKey;
    cached.TicketID = ticket.TicketID;
    cached.TicketKey = ticket.TicketKey;
    cached.Name = ticket.Name;
    cached.Customer = ticket.Customer;
    // The password passed in for the update does not stay in the cached ticket.
    cached.Customer.Password.clear();
    // The earlier key no longer finds the ticket.
    if (!oldKey.isEmpty() && oldKey.compare(ticket.TicketKey, Qt::CaseInsensitive) != 0)
        m_orders.ticketIds.erase(oldKey);
    // Also replaces an empty answer kept for the new key by an earlier FindTicket. A change from
    // t1 to T1 counts as the same key in the comparison above, so nothing was erased and the entry
    // is just written again.
    m_orders.ticketIds[ticket.TicketKey] = ticketId;
}

void OrderStore::SetTicketName(const QString& ticketId, const QString& name) {
    TicketRecord ticket = LoadTicket(ticketId);
    ticket.Name = name;
    auto update = m_statements->Prepare("UPDATE Tickets SET Name=? WHERE TicketID=?");
    update->BindValue(0, sql::Value::FromText(name));
    update->BindValue(1, IdOrNull(ticketId));
    update->Execute();
    // The changed copy reaches the cache only after the update has run; if that throws, the cached
    // record keeps the old name.
    m_orders.ticketRecords[ticketId] = ticket;
}

QString OrderStore::GetTicketName(const QString& ticketId) {
    return LoadTicket(ticketId).Name;
}

// Reads the customer back through GetCustomer and does not store the record passed in. It opens no
// transaction of its own; SetTicket calls it inside one.
void OrderStore::SetTicketCustomer(const QString& ticketId, const CustomerRecord& customer) {
    UpdateCustomer(customer.CustomerID, customer);
    LoadTicket(ticketId).Customer = GetCustomer(customer.CustomerID);
}

CustomerRecord OrderStore::GetTicketCustomer(const QString& ticketId) {
    return LoadTicket(ticketId).Customer;
}

// INSERT IGNORE lets a pair that is already stored pass without an error, so adding the same
// interest twice is harmless to the caller.
void OrderStore::AddTicketInterest(const QString& ticketId, const ObjectRef& subject) {
    RequireSubject(subject, "Invalid object type in AddTicketInterest()");
    auto insert = m_statements->Prepare("INSERT IGNORE INTO TicketInterests (TicketID,SubjectID) VALUES (?,?)");
    insert->BindValue(0, IdOrNull(ticketId));
    insert->BindValue(1, IdOrNull(subject.key));
    insert->Execute();
    // Only complete entries follow; others are read whole when asked.
    if (m_orders.ticketInterests.Has(ticketId))
        m_orders.ticketInterests.Link(ticketId, subject.key);
    // Each direction is tested on its own: with ticket 4 loaded and subject 9 not, only
    // ticketInterests gets the link. A lone link for an unloaded subject could pass for its full
    // list in GetTicketsInterest.
    if (m_orders.subjectTickets.Has(subject.key))
        m_orders.subjectTickets.Link(subject.key, ticketId);
}

// Removing a pair that is not stored deletes no row and is not an error. The caches follow as in
// AddTicketInterest, only where the entry is loaded.
void OrderStore::RemoveTicketInterest(const QString& ticketId, const ObjectRef& subject) {
    RequireSubject(subject, "Invalid object type in RemoveTicketInterest()");
    auto remove = m_statements->Prepare("DELETE FROM TicketInterests WHERE TicketID=? AND SubjectID=?");
    remove->BindValue(0, IdOrNull(ticketId));
    remove->BindValue(1, IdOrNull(subject.key));
    remove->Execute();
    if (m_orders.ticketInterests.Has(ticketId))
        m_orders.ticketInterests.Unlink(ticketId, subject.key);
    if (m_orders.subjectTickets.Has(subject.key))
        m_orders.subjectTickets.Unlink(subject.key, ticketId);
}

// Ends the interest of all tickets in the subject with one statement; the caches are cleared only
// once it has succeeded.
void OrderStore::RemoveTicketsInterest(const ObjectRef& subject) {
    RequireSubject(subject, "Invalid object type in RemoveTicketsInterest()");
    auto remove = m_statements->Prepare("DELETE FROM TicketInterests WHERE SubjectID=?");
    remove->BindValue(0, IdOrNull(subject.key));
    remove->Execute();
    ForgetSubjectInterests(subject.key);
}

// Touches the caches only, so the rows must be deleted by the caller or by the database. The
// subject is the second side of ticketInterests and the first side of subjectTickets.
void OrderStore::ForgetSubjectInterests(const QString& subjectId) {
    m_orders.ticketInterests.EraseSecond(subjectId);
    m_orders.subjectTickets.EraseFirst(subjectId);
}

QList<ObjectRef> OrderStore::GetTicketInterests(const QString& ticketId) {
    if (!m_orders.ticketInterests.Has(ticketId)) {
        auto select = m_statements->Prepare("SELECT SubjectID FROM TicketInterests WHERE TicketID=?");
        select->BindValue(0, IdOrNull(ticketId));
        const IdList subjects = ReadIds(*select->Execute());
        // Marked after the read has succeeded and before the links are added. A ticket without
        // interests thus still counts as loaded and is not queried again, while a failed read
        // leaves no entry behind.
        m_orders.ticketInterests.MarkLoadedEmpty(ticketId);
        for (const QString& subject : subjects)
            m_orders.ticketInterests.Link(ticketId, subject);
    }
    QList<ObjectRef> interests;
    for (const QString& subject : m_orders.ticketInterests.Get(ticketId))
        interests << ObjectRef(ObjectKindSubject, subject);
    return interests;
}

IdList OrderStore::GetTicketsInterest(const ObjectRef& subject) {
    RequireSubject(subject, "Invalid object type in GetTicketsInterest()");
    if (!m_orders.subjectTickets.Has(subject.key)) {
        auto select = m_statements->Prepare("SELECT TicketID FROM TicketInterests WHERE SubjectID=?");
        select->BindValue(0, IdOrNull(subject.key));
        const IdList tickets = ReadIds(*select->Execute());
        // As in GetTicketInterests, this records an empty answer for a subject that no ticket is
        // interested in.
        m_orders.subjectTickets.MarkLoadedEmpty(subject.key);
        for (const QString& ticket : tickets)
            m_orders.subjectTickets.Link(subject.key, ticket);
    }
    return ToIdList(m_orders.subjectTickets.Get(subject.key));
}

IdList OrderStore::GetTickets() {
    if (m_orders.ticketsStale) {
        m_orders.tickets.Clear();
        auto select = m_statements->Prepare("SELECT TicketID FROM Tickets WHERE JobID=?");
        select->BindValue(0, sql::Value(JobId()));
        for (const QString& id : ReadIds(*select->Execute()))
            m_orders.tickets.Append(id);
        // Cleared last: if the read throws, the list stays stale and the next call starts over
        // with an empty one.
        m_orders.ticketsStale = false;
    }
    return m_orders.tickets.Sorted();
}

// Looks the ticket up by id alone, without the job condition used in FindTicket, so it can also
// answer for a ticket of another job. Nothing is cached.
int OrderStore::GetTicketJobId(const QString& ticketId) {
    auto select = m_statements->Prepare("SELECT JobID FROM Tickets WHERE TicketID=?");
    select->BindValue(0, IdOrNull(ticketId));
    return select->Execute()->GetScalar(false).ToInt();
}
