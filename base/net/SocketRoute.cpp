/*
 * Decides how a request reaches its host and builds the bytes that open it. ChooseSocketRoute
 * walks the proxies found for the URL and takes the first usable one, and SocketRequestHead writes
 * the head to match: a route of kind ProxyRequest gets the absolute URL and the proxy's
 * credentials, a Tunnel gets path and query only. Both keep no state.
 */
#include "base/net/SocketRoute_p.h"

#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkRequest>
#include <QUrl>

namespace {

bool IsHttps(const QUrl& url) {
    return url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
}

// The manager's factory comes before its own proxy, and that before the application's setting. An
// empty list means a direct connection.
QList<QNetworkProxy> ProxiesFor(const QNetworkAccessManager* manager, const QUrl& url) {
    const QNetworkProxyQuery query(url);
    QList<QNetworkProxy> proxies;
    if (manager && manager->proxyFactory())
        proxies = manager->proxyFactory()->queryProxy(query);
    else if (manager && manager->proxy().type() != QNetworkProxy::DefaultProxy)
        proxies << manager->proxy();
    else
        proxies = QNetworkProxyFactory::proxyForQuery(query);
    if (proxies.isEmpty())
        proxies << QNetworkProxy(QNetworkProxy::NoProxy);
    return proxies;
}

// The path and query as the request line names them (or, to a proxy, the
// whole URL), as Qt's own HTTP access writes them.
QByteArray RequestTarget(const QUrl& url, bool absolute) {
    QUrl::FormattingOptions format =
            QUrl::FormattingOptions(QUrl::FullyEncoded) | QUrl::RemoveFragment | QUrl::RemoveUserInfo;
    if (!absolute)
        format |= QUrl::RemoveScheme | QUrl::RemoveAuthority;
    QUrl copy = url;
    if (copy.path().isEmpty())
        copy.setPath(QStringLiteral("/"));
    else
        format |= QUrl::NormalizePathSegments;
    return copy.toEncoded(format);
}

QByteArray HostField(const QUrl& url) {
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    if (host.contains(':'))
        host = '[' + host + ']'; // an IPv6 address
    const int port = url.port();
    // The scheme's default port is left out: http on port 80 gives "host", on 8080 "host:8080",
    // and for IPv6 "[::1]:8080".
    if (port != -1 && port != (IsHttps(url) ? 443 : 80))
        host += ':' + QByteArray::number(port);
    return host;
}

bool IsOneLine(const QByteArray& text) {
    return !text.contains('\r') && !text.contains('\n') && !text.contains('\0');
}

} // namespace

std::optional<SocketRoute> ChooseSocketRoute(const QNetworkAccessManager* manager, const QUrl& url) {
    const bool https = IsHttps(url);
    for (const QNetworkProxy& proxy : ProxiesFor(manager, url)) {
        // Plain requests go to an HTTP proxy whole; everything else needs a tunnel.
        if (!https && (proxy.capabilities() & QNetworkProxy::CachingCapability) &&
            (proxy.type() == QNetworkProxy::HttpProxy || proxy.type() == QNetworkProxy::HttpCachingProxy))
            return SocketRoute{SocketRoute::Kind::ProxyRequest, proxy};
        // DefaultProxy is only a placeholder for the application's setting, so it is skipped
        // although it claims tunneling. NoProxy passes and gives the direct connection.
        if (proxy.type() != QNetworkProxy::DefaultProxy && (proxy.capabilities() & QNetworkProxy::TunnelingCapability))
            return SocketRoute{SocketRoute::Kind::Tunnel, proxy};
    }
    return std::nullopt;
}

QByteArray SocketRequestHead(const QByteArray& verb, const QNetworkRequest& request, qint64 bodySize,
                             const SocketRoute& route) {
    // A blank or line break in the verb would change the shape of the request line.
    if (verb.isEmpty() || verb.contains(' ') || !IsOneLine(verb))
        return QByteArray();
    const bool toProxy = route.kind == SocketRoute::Kind::ProxyRequest;
    QByteArray head = verb + ' ' + RequestTarget(request.url(), toProxy) + " HTTP/1.1\r\n";
    head += "Host: " + HostField(request.url()) + "\r\n";
    bool encodingNamed = false;
    for (const QByteArray& name : request.rawHeaderList()) {
        const QByteArray value = request.rawHeader(name);
        if (!IsOneLine(name) || !IsOneLine(value))
            return QByteArray();
        // The framing is this connection's own.
        const QByteArray lower = name.toLower();
        // Skipped because this function writes its own or does without: a second length could
        // contradict the real body size.
        if (lower == "host" || lower == "content-length" || lower == "connection" || lower == "transfer-encoding")
            continue;
        encodingNamed = encodingNamed || lower == "accept-encoding";
        head += name + ": " + value + "\r\n";
    }
    if (!encodingNamed)
        head += "Accept-Encoding: identity\r\n";
    // An empty PUT or POST states a length of 0, so the server does not wait for a body.
    if (bodySize > 0 || verb == "PUT" || verb == "POST")
        head += "Content-Length: " + QByteArray::number(bodySize) + "\r\n";
    // Written for a ProxyRequest only; in a tunnel the socket logs in to the proxy itself. User
    // "u" with password "p" gives "dTpw".
    if (toProxy && !route.proxy.user().isEmpty())
        head += "Proxy-Authorization: Basic " +
                (route.proxy.user() + QLatin1Char(':') + route.proxy.password()).toUtf8().toBase64() + "\r\n";
    head += "Connection: close\r\n\r\n";
    return head;
}
