// Digital pages: the e-mail address a page is delivered to and the customer
// of the order behind it, and the hand-off of the page's order to digital
// delivery.
//
// A placeholder customer stands for a subject or family that pre-orders
// were taken for: its user name is "Subject#" or "Family#" and the entity's
// key. Placeholders belong to one job: they are found and made within the
// open job only.
#include "base/EmailAddress.h"
#include "base/sql/DeadlockRetry.h"
#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Server.h"
#include "base/sql/Value.h"
#include "document/details/DetailFields.h"
#include "document/details/DetailOps.h"
#include "document/families/FamilyOps.h"
#include "document/orders/OrderOps.h"
#include "document/queues/QueueEvents.h"
#include "document/queues/QueueStore.h"
#include "document/sql/StatementCache.h"
#include "document/sql/StoreSql.h"
#include "document/subjects/SubjectOps.h"
#include "document/orders/OrderTables.h"
#include "document/orders/OrderTablesCustomers.h"
#include "document/orders/OrderTablesReads.h"

using storesql::BindAll;
using storesql::IdOrNull;
using storesql::TextOrNull;

namespace {

// What a digital page's e-mail address is decided from; texts are empty
// for NULL.
struct DigitalPageCustomerRow {
    QString digitalPageId;
    QString email;
    QString preOrderId;
    QString subjectId;
    QString familyId;
    QString orderId;
    QString customerId;
    QString username;
    QString customerEmail;
    bool hasCustomerEmail = false; // the customer's Email is not NULL
};

bool ReadDigitalPageCustomer(StatementCache& statements, const QString& pageId, DigitalPageCustomerRow& row) {
    auto read = statements.Prepare(ordertables::DigitalPageCustomer());
    read->BindValue(0, IdOrNull(pageId));
    auto result = read->Execute();
    if (!result->Next())
        return false;
    // The order component (column 6) plays no part here.
    QString* const columns[] = {&row.digitalPageId, &row.email, &row.preOrderId, &row.subjectId, &row.familyId,
                                &row.orderId,       nullptr,    &row.customerId, &row.username};
    sql::Value value;
    for (unsigned i = 0; i < sizeof columns / sizeof *columns; ++i) {
        if (columns[i] && result->Get(i, &value))
            *columns[i] = value.ToQString();
    }
    row.hasCustomerEmail = result->Get(9, &value);
    if (row.hasCustomerEmail)
        row.customerEmail = value.ToQString();
    return true;
}

// A placeholder customer's user name, its e-mail address and names.
struct Placeholder {
    QString username;
    QString email;
    QString lastName;
    QString firstName;
    bool hasFirstName;
};

// Makes the placeholder the customer of the order (and of its pre-order):
// the job's customer of that user name is made, or its address and names
// brought up to date.
void WritePlaceholderCustomer(StatementCache& statements, int jobId, const Placeholder& p, const QString& preOrderId,
                              const QString& orderId) {
    const sql::Value job(jobId);
    const sql::Value username = sql::Value::FromText(p.username);
    const sql::Value email = sql::Value::FromText(p.email);
    auto insert = statements.Prepare(ordertables::InsertJobCustomerUnlessStored(p.hasFirstName));
    int index = 0;
    for (const sql::Value& value : {job, username, email, TextOrNull(p.lastName)})
        insert->BindValue(index++, value);
    if (p.hasFirstName)
        insert->BindValue(index++, TextOrNull(p.firstName));
    insert->BindValue(index++, job);
    insert->BindValue(index, username);
    if (insert->Execute()->RowsAffected() == 0) {
        auto update = statements.Prepare(ordertables::UpdateJobCustomer(p.hasFirstName));
        index = 0;
        for (const sql::Value& value : {email, TextOrNull(p.lastName)})
            update->BindValue(index++, value);
        if (p.hasFirstName)
            update->BindValue(index++, TextOrNull(p.firstName));
        update->BindValue(index++, job);
        update->BindValue(index, username);
        update->Execute();
    }
    if (!preOrderId.isEmpty()) {
        auto preOrder = statements.Prepare(ordertables::SetPreOrderCustomerOfUsername());
        BindAll(*preOrder, {job, username, IdOrNull(preOrderId)});
        preOrder->Execute();
    }
    auto order = statements.Prepare(ordertables::SetOrderCustomer(p.hasFirstName));
    index = 0;
    for (const sql::Value& value : {job, username, email, TextOrNull(p.lastName)})
        order->BindValue(index++, value);
    if (p.hasFirstName)
        order->BindValue(index++, TextOrNull(p.firstName));
    order->BindValue(index, IdOrNull(orderId));
    order->Execute();
}

} // namespace

void QueueStore::NoteOrderCustomerRewritten(const QString& pageId) {
    m_context.Orders().NoteOrderCustomerRewritten();
    // Every page of the order shows the new customer, also those read ahead
    // of their request.
    const QString orderKey = CachedQueuePage(pageId)->OrderKey; // a copy: the page goes too
    ForgetOrderQueuePages(orderKey);
}

bool QueueStore::AssignDigitalPageCustomer(const QString& pageId) {
    DigitalPageCustomerRow row;
    if (!ReadDigitalPageCustomer(*m_statements, pageId, row))
        return false;

    const DetailFieldSets& fields = m_context.Details().GetDetailFieldSets();
    DetailsValues subjectDetails;
    QString subjectUsername, subjectEmail, familyUsername, familyEmail;
    if (!row.subjectId.isEmpty()) {
        subjectUsername = QStringLiteral("Subject#") + m_context.Subjects().GetSubjectKey(row.subjectId);
        subjectDetails = m_context.Subjects().GetSubjectDetails(row.subjectId);
        subjectEmail = GetEmailValue(fields.Items, subjectDetails);
    }
    if (!row.familyId.isEmpty()) {
        familyUsername = QStringLiteral("Family#") + m_context.Families().GetFamilyKey(row.familyId);
        familyEmail = GetEmailValue(fields.Families, m_context.Families().GetFamilyDetails(row.familyId));
    }

    QString address;
    if (!row.customerId.isEmpty() &&
        m_context.Orders().GetCustomer(row.customerId).GetUserNameKind(false) == ObjectKindNone) {
        // An ordinary customer: the customer's address, else the subject's or
        // the family's.
        if (row.hasCustomerEmail)
            address = row.customerEmail;
        else if (!subjectEmail.isEmpty())
            address = subjectEmail;
        else
            address = familyEmail;
        if (!ValidateEmailAddresses(address))
            return false;
    } else if (!subjectUsername.isEmpty() && row.username == subjectUsername) {
        if (!ValidateEmailAddresses(subjectEmail))
            return false;
        address = subjectEmail;
        WritePlaceholderCustomer(*m_statements, JobId(),
                                 {subjectUsername, subjectEmail, GetLastNameValue(fields.Items, subjectDetails),
                                  GetFirstNameValue(fields.Items, subjectDetails), true},
                                 row.preOrderId, row.orderId);
        NoteOrderCustomerRewritten(pageId);
    } else if (!familyUsername.isEmpty() && row.username == familyUsername) {
        if (!ValidateEmailAddresses(familyEmail))
            return false;
        address = familyEmail;
        WritePlaceholderCustomer(
                *m_statements, JobId(),
                {familyUsername, familyEmail, m_context.Families().GetFamilyName(row.familyId), QString(), false},
                row.preOrderId, row.orderId);
        NoteOrderCustomerRewritten(pageId);
    } else {
        // No customer to take an address from (none on the order, or a
        // placeholder of something else): the page keeps the one it has.
        return false;
    }

    if (address != row.email) {
        auto update = m_statements->Prepare("UPDATE DigitalPages SET Email=? WHERE DigitalPageID=?");
        BindAll(*update, {sql::Value::FromText(address), IdOrNull(row.digitalPageId)});
        update->Execute();
        const QString queueId = CachedQueuePage(pageId)->QueueId;
        m_queues.pages.erase(ObjectIdKey(pageId));
        QueueChangeEvent changed(queueId, pageId);
        FireEvent(changed);
    }
    return true;
}

bool QueueStore::QueueDigitalDelivery(const QString& pageId) {
    auto read = m_statements->Prepare(ordertables::DigitalPageOrder());
    read->BindValue(0, IdOrNull(pageId));
    QString orderId, componentId;
    {
        auto result = read->Execute();
        if (!result->Next())
            return false;
        sql::Value value;
        if (result->Get(0, &value))
            orderId = value.ToQString();
        if (result->Get(1, &value))
            componentId = value.ToQString();
    }
    if (orderId.isEmpty())
        return false; // a page made from no order has nothing to deliver

    // The component is delivered anew.
    auto forget = m_statements->Prepare(ordertables::ForgetDeliveredComponent());
    forget->BindValue(0, IdOrNull(componentId));
    forget->Execute();
    // An order already queued keeps its row and place.
    auto queue = m_statements->Prepare(ordertables::QueueOrderForDelivery());
    queue->BindValue(0, IdOrNull(orderId));
    // Two workstations queueing at once can deadlock on the queue's locks;
    // run on its own (not inside a caller's transaction, which went with
    // it), the statement is simply run again.
    sql::RunRetriedOnDeadlock(m_statements->Connection(), [&] { queue->Execute(); });
    return true;
}
