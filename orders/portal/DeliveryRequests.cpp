/*
 * Maps each delivery request to a relative portal path and an HTTP verb.
 */
#include "orders/portal/DeliveryRequests.h"

#include "base/net/HttpClient.h"

HttpResponse GetDeliveryStorageParameters(const HttpClient& portal) {
    return portal.Get(QStringLiteral("yxo/DigitalDeliveryParameters"));
}

HttpResponse GetPortalJobSettings(const HttpClient& portal, const QString& jobKey) {
    // Percent escapes stand for bytes, hence UTF-8 first: "ü" becomes %C3%BC.
    return portal.Get(QStringLiteral("yxo/jobs/") + HttpClient::PercentEncode(jobKey.toUtf8()));
}

HttpResponse PostDeliveryEmail(const HttpClient& portal, const QByteArray& xmlBody) {
    return portal.Post(QStringLiteral("yxo/email"), HttpRequestBody{"text/xml", xmlBody});
}
