#pragma once
// The three requests of the order download to the ordering portal, each one
// call of the portal's HttpClient that must be answered with status 200.
// Any failure throws CQuenvarRefreshHttpException whose message names the
// request and the portal's address and whose details say what the server
// or the network said; an unusable address throws CMyException from the
// client unchanged. A failed request leaves no partial result.
#include <QByteArray>
#include <QString>
#include <QStringList>

class HttpClient;

// The body of the list of orders waiting for this laboratory (an empty
// quenvarer name) or for the named quenvarer; "**" asks for the orders
// already downloaded elsewhere.
QByteArray GetOnlineOrderList(const HttpClient& client, const QString& quenvarer);
// The bytes of one background image of an offer.
QByteArray GetOnlineBackground(const HttpClient& client, const QString& offerKey, const QString& backgroundKey);
// Reports the orders as downloaded (the download for "**") or processed;
// an empty list sends nothing.
void SetOnlineOrderStatus(const HttpClient& client, const QStringList& orderKeys, bool downloaded);

// The paths and the status report's body, as the requests send them. A key
// that would change the background's path ("." or "..") throws
// HttpTransferError: the request fails before anything is sent.
QString OnlineOrderListPath(const QString& quenvarer);
QString OnlineBackgroundPath(const QString& offerKey, const QString& backgroundKey);
QString OnlineOrderStatusPath(bool downloaded);
QByteArray OnlineOrderStatusBody(const QStringList& orderKeys);
