#pragma once
// SocketReply's way to its peer and what it writes first: the proxy it goes
// through, as Qt's own HTTP access chooses it, and the request's head.
#include <QByteArray>
#include <QNetworkProxy>

#include <optional>

class QNetworkAccessManager;
class QNetworkRequest;
class QUrl;

struct SocketRoute {
    enum class Kind {
        Tunnel,      // to the origin, through the proxy's tunnel (none for NoProxy)
        ProxyRequest // to an HTTP proxy, the request naming the absolute URL
    };
    Kind kind = Kind::Tunnel;
    QNetworkProxy proxy{QNetworkProxy::NoProxy};
};

// The first proxy of the manager's (or the application's) list for the URL
// that can carry it; none when no proxy of the list can.
std::optional<SocketRoute> ChooseSocketRoute(const QNetworkAccessManager* manager, const QUrl& url);

// The head of the request: request line, Host, the request's own headers,
// the framing ones, and the empty line. Empty when a header holds a line
// break or a zero byte.
QByteArray SocketRequestHead(const QByteArray& verb, const QNetworkRequest& request, qint64 bodySize,
                             const SocketRoute& route);
