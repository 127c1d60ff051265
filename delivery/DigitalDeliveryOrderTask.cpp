#include "delivery/DigitalDeliveryOrderTask.h"

#include "base/options/Options.h"
#include "base/net/HttpErrors.h"
#include "base/net/PortalClient.h"
#include "delivery/EmailRequest.h"
#include "delivery/QuenvarDigitalDeliveryException.h"
#include "document/orders/OrderTables.h"
#include "orders/portal/DeliveryRequests.h"

CDigitalDeliveryOrderTask::CDigitalDeliveryOrderTask(QString processId, int orderId)
    : CDigitalDeliveryTask(std::move(processId), orderId, 0),
      m_portal(MakePortalClient(GetOptions())), m_optionSender{GetOptions().EmailFromName,
                                                               GetOptions().EmailFromAddress,
                                                               GetOptions().EmailBccAddress} {}

void CDigitalDeliveryOrderTask::Process() {
    if (IsCancelled())
        return;
    if (!ClaimOrder()) {
        GiveWay();
        return;
    }
    if (IsCancelled())
        return;
    SetProgress(TaskEmailing, -1.0f);
    QString email;
    if (EmailPending()) {
        // Posted by an earlier task of this process whose record failed
        // (the server away): the portal has sent it, it is only recorded,
        // unless that record reached the server after all.
        if (HasOrderDelivery(Connection(), OrderId())) {
            SetEmailPending(false);
            SetProgress(TaskFinished, -1.0f);
            return;
        }
        email = GetOrderCustomer(Connection(), OrderId()).email;
    } else if (!PostEmail(&email)) {
        return;
    }
    ordertables::SaveOrderDelivered(Connection(), static_cast<quint32>(OrderId()), email, ProcessId());
    SetEmailPending(false);
    SetProgress(TaskFinished, -1.0f);
}

bool CDigitalDeliveryOrderTask::PostEmail(QString* email) {
    EmailRequest request;
    QString jobKey;
    GetOrderKeys(request.orderKey, jobKey);
    if (IsCancelled())
        return false;

    HttpClient portal = m_portal;
    portal.SetCancelFlag(CancelFlag());
    const EmailSender sender = GetSender(portal, jobKey);
    request.providerName = sender.providerName;
    request.replyTo = sender.replyTo;
    request.adviceTo = sender.adviceTo;
    if (IsCancelled())
        return false;
    const OrderCustomer customer = GetOrderCustomer(Connection(), OrderId());
    request.language = customer.language;
    request.fullName = customer.fullName;
    request.email = customer.email;
    if (IsCancelled())
        return false;
    request.components = LoadDeliveredComponents(SharedConnection(), OrderId());
    if (IsCancelled())
        return false;
    const QByteArray body = BuildEmailRequest(request);

    // The claim renewed: the e-mail is requested only while this
    // workstation holds the order, and only once.
    if (!ClaimOrder()) {
        GiveWay();
        return false;
    }
    if (HasOrderDelivery(Connection(), OrderId())) {
        SetProgress(TaskFinished, -1.0f);
        return false;
    }
    HttpResponse reply;
    try {
        reply = PostDeliveryEmail(portal, body);
    } catch (const HttpTransferError& failure) {
        // The status line said the portal took the e-mail: a body cut short,
        // held past the time-out or cancelled after it changes nothing.
        if (!IsSuccessStatus(failure.Status()))
            throw;
        reply.statusCode = failure.Status();
    }
    if (!IsSuccessStatus(reply.statusCode))
        throw QuenvarDigitalDeliveryException(QStringLiteral("Unable to post content."), reply);
    // The portal sends the e-mail now: it is recorded whatever the cancel
    // flag says, and, should the record fail, recorded without a second
    // post by the next task of this process.
    SetEmailPending(true);
    // Held as the e-mail's until the record: after a kill no other
    // workstation of this host takes the order at once.
    ClaimOrder();
    *email = request.email;
    return true;
}

EmailSender CDigitalDeliveryOrderTask::GetSender(const HttpClient& portal, const QString& jobKey) {
    const HttpResponse reply = GetPortalJobSettings(portal, jobKey);
    if (reply.statusCode == 200 && reply.contentType == "text/xml")
        return ParseJobSettings(reply.body);
    if (reply.statusCode == 404)
        return LocalEmailSender(SharedConnection(), OrderId(), m_optionSender);
    throw QuenvarDigitalDeliveryException(QStringLiteral("Unable to get YXO job settings"), reply);
}

void CDigitalDeliveryOrderTask::OnError(const QString& text) {
    SetProgress(TaskError, -1.0f, text);
}
