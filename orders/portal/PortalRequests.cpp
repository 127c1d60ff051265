#include "orders/portal/PortalRequests.h"

#include "base/TextUtils.h"
#include "base/net/HttpClient.h"
#include "base/net/HttpErrors.h"

#include <QCoreApplication>

namespace {

constexpr int kHttpOk = 200;
const QString kEveryQuenvarer = QStringLiteral("**");

QString RequestsTr(const char* text) {
    return QCoreApplication::translate("PortalRequests", text);
}

// Sends the request and hands back the reply of status 200; any other
// reply and any failed transfer become the portal's exception with message.
template <class Send>
HttpResponse Checked(const QString& message, Send&& send) {
    HttpResponse reply;
    try {
        reply = send();
    } catch (const HttpTransferError& failure) {
        throw CQuenvarRefreshHttpException(message, failure);
    }
    if (reply.statusCode != kHttpOk)
        throw CQuenvarRefreshHttpException(message, reply);
    return reply;
}

// A key as one segment of a path. "." and ".." stay as they are in a URL
// (as do their escapes, which name the same), and a server takes them as
// steps within the path: such a key is refused, and nothing is sent.
QString PathSegment(const QString& key) {
    const QString segment = HttpClient::PercentEncode(key.toUtf8());
    if (segment == QLatin1String(".") || segment == QLatin1String(".."))
        throw HttpTransferError(
                RequestsTr("The key \"%1\" cannot be sent: it would change the request's path.").arg(key));
    return segment;
}

} // namespace

QString OnlineOrderListPath(const QString& quenvarer) {
    QString path = QStringLiteral("yxo/orders?processing=2&paid=0,1,3");
    path += quenvarer == kEveryQuenvarer ? QStringLiteral("&downloaded=0") : QStringLiteral("&processed=0,2");
    if (!quenvarer.isEmpty())
        path += QStringLiteral("&quenvarer=") + HttpClient::PercentEncode(quenvarer.toUtf8());
    return path;
}

QString OnlineBackgroundPath(const QString& offerKey, const QString& backgroundKey) {
    // Both keys are encoded: neither may change the path's shape.
    return QStringLiteral("yxo/offers/%1/backgrounds/%2").arg(PathSegment(offerKey), PathSegment(backgroundKey));
}

QString OnlineOrderStatusPath(bool downloaded) {
    return downloaded ? QStringLiteral("yxo/orders?setDownloaded") : QStringLiteral("yxo/orders?setProcessed");
}

QByteArray OnlineOrderStatusBody(const QStringList& orderKeys) {
    QByteArray body = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?><YXOOrders>";
    for (const QString& key : orderKeys)
        body += "<Order key=\"" + XmlEscapeToUtf8(key) + "\"/>";
    body += "</YXOOrders>";
    return body;
}

QByteArray GetOnlineOrderList(const HttpClient& client, const QString& quenvarer) {
    const QString message = RequestsTr("Unable to get orders from %1.").arg(client.BaseUrl());
    return Checked(message, [&] { return client.Get(OnlineOrderListPath(quenvarer)); }).body;
}

QByteArray GetOnlineBackground(const HttpClient& client, const QString& offerKey, const QString& backgroundKey) {
    const QString message = RequestsTr("Unable to get background [%1] from %2.").arg(backgroundKey, client.BaseUrl());
    return Checked(message, [&] { return client.Get(OnlineBackgroundPath(offerKey, backgroundKey)); }).body;
}

void SetOnlineOrderStatus(const HttpClient& client, const QStringList& orderKeys, bool downloaded) {
    if (orderKeys.isEmpty())
        return;
    const QString message = RequestsTr("Unable to update order status on %1.").arg(client.BaseUrl());
    const HttpRequestBody body{"text/xml", OnlineOrderStatusBody(orderKeys)};
    Checked(message, [&] { return client.Post(OnlineOrderStatusPath(downloaded), body); });
}
