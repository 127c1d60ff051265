#include "delivery/DigitalDeliveryOrderTask.h"

#include "base/options/Options.h"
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
    RequestEmail();
}

void CDigitalDeliveryOrderTask::RequestEmail() {
    if (IsCancelled())
        return;
    if (!ClaimOrder()) {
        GiveWay();
        return;
    }
    if (IsCancelled())
        return;
    SetProgress(TaskEmailing, -1.0f);
    EmailRequest request;
    QString jobKey;
    GetOrderKeys(request.orderKey, jobKey);
    if (IsCancelled())
        return;

    HttpClient portal = m_portal;
    portal.SetCancelFlag(CancelFlag());
    const EmailSender sender = GetSender(portal, jobKey);
    request.providerName = sender.providerName;
    request.replyTo = sender.replyTo;
    request.adviceTo = sender.adviceTo;
    if (IsCancelled())
        return;
    const OrderCustomer customer = GetOrderCustomer(Connection(), OrderId());
    request.language = customer.language;
    request.fullName = customer.fullName;
    request.email = customer.email;
    if (IsCancelled())
        return;
    request.components = LoadDeliveredComponents(SharedConnection(), OrderId());
    if (IsCancelled())
        return;
    const QByteArray body = BuildEmailRequest(request);

    // The claim renewed: the e-mail is requested only while this
    // workstation holds the order, and only once.
    if (!ClaimOrder()) {
        GiveWay();
        return;
    }
    if (HasOrderDelivery(Connection(), OrderId())) {
        SetProgress(TaskFinished, -1.0f);
        return;
    }
    const HttpResponse reply = PostDeliveryEmail(portal, body);
    if (reply.statusCode != 200)
        throw QuenvarDigitalDeliveryException(QStringLiteral("Unable to post content."), reply);

    // The portal sends the e-mail now: record it whatever the cancel flag
    // says, or it would be sent again.
    ordertables::SaveOrderDelivered(Connection(), static_cast<quint32>(OrderId()), request.email, ProcessId());
    SetProgress(TaskFinished, -1.0f);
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
