#pragma once
// What the order's e-mail request is made of, read on the order task's
// connection: the customer, the delivered components with the shoot each
// belongs to, and the sender from the portal's job settings or, for a job
// the portal does not know, from the options, where a text "@<field>" names
// a field of the order's job.
#include "delivery/EmailRequest.h"

#include <QByteArray>
#include <QString>
#include <QVector>

#include <memory>

namespace sql {
class Server;
}

struct OrderCustomer {
    QString language;
    QString fullName; // the customer's name, else the order's, else the address
    QString email;
};

struct EmailSender {
    QString providerName;
    QString replyTo;
    QString adviceTo;
};

// Nothing (all empty) when the order has no row.
OrderCustomer GetOrderCustomer(sql::Server& connection, int orderId);
// Every component of the order that has a delivery row, by component id.
QVector<DeliveredComponent> LoadDeliveredComponents(const std::shared_ptr<sql::Server>& connection, int orderId);
// Whether the order's e-mail has been recorded already.
bool HasOrderDelivery(sql::Server& connection, int orderId);

// The job settings the portal answers ("/Job/Settings/ProviderName",
// "EmailReplyTo", "EmailAdviceTo"); a text that is not XML gives none.
EmailSender ParseJobSettings(const QByteArray& body);
// The options' sender with "@<field>" texts taken from the order's job.
EmailSender LocalEmailSender(const std::shared_ptr<sql::Server>& connection, int orderId, const EmailSender& options);
