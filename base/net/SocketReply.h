#pragma once
// The program's own HTTP traffic: one request over a connection of its own
// (QTcpSocket, or QSslSocket for https), whose answer is read no further
// than the reply's reader takes it. The socket holds at most
// kSocketReadBufferBytes unread and the reply at most its read buffer size
// of body (QNetworkReply::setReadBufferSize; 0: no limit); while both are
// full nothing more is read from the connection, so the peer waits,
// whatever its pace. (Qt's own HTTP access reads a chunked body in a thread
// of its own as fast as the peer sends it, ahead of any limit its reply is
// given.)
//
// One HTTP/1.1 request with "Connection: close", its answer parsed by
// HttpAnswerReader. No redirect is followed (a 3xx is an answer like any
// other); no cookie, cache or authentication of its own. The request's
// headers are sent as they are, with Host, Content-Length when there is a
// body or the verb is PUT or POST, and "Accept-Encoding: identity" unless
// the request names an encoding (a body is never decoded). A header whose
// name or value holds a line break or a zero byte fails the request before
// anything is sent. The proxies are those the manager names for the URL
// (without one, the application's), used as Qt's own HTTP access uses
// them: a plain http request goes to an HTTP proxy as an absolute URL
// (with the proxy's user as Basic credentials), an https request through
// its tunnel; a SOCKS5 proxy carries both.
//
// Where callers look, the reply behaves as Qt's own: the status and reason
// phrase as attributes and the head's fields as raw headers (repeated ones
// joined with ", "); a status of 400 or more as Qt's error for it ("Error
// transferring <url> - server replied: <reason>") once the body is read;
// Qt's texts for a failed connection ("Connection refused", "Host <host>
// not found", "Connection closed" for an answer cut short); the request's
// transfer time-out (a transfer without progress that long is aborted:
// progress is the connection made, the request's bytes sent, the end of the
// answer's head and each byte of its body, never a byte of the head, so a
// head sent a byte at a time ends at the time-out); abort() ending it at
// once with OperationCanceledError; sslErrors() with ignoreSslErrors() from
// its slot; the request's TLS configuration (the connection's once it is
// made). Signals come from the calling thread's event loop, the first after
// this function returns.
#include <QByteArray>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

constexpr qint64 kSocketReadBufferBytes = 64 * 1024;

// Sends the request with the verb ("HEAD", "GET", "PUT", "POST" or another)
// and the body (may be empty); proxies may be null. The caller owns the
// reply.
QNetworkReply* SendOverSocket(const QNetworkAccessManager* proxies, const QByteArray& verb,
                              const QNetworkRequest& request, const QByteArray& body = QByteArray());
