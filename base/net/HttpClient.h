#pragma once
// HttpClient: the program's client of the ordering portal. One synchronous
// HTTP or HTTPS request at a time, each over a connection of its own
// (SendOverSocket): the calling thread waits in a local event loop that
// leaves the operator's input alone, with the system's proxy settings, a
// transfer time-out (a transfer without progress for 60000 ms, or the time
// set, is given up; the bytes of an answer's head are no progress, its end
// and each byte of its body are) and a deadline (a request still running
// after 300000 ms, or the time set, its redirects included, is given up,
// however the peer paces its bytes). No cookie, cached answer or credential
// outlives a request.
//
// Credentials (Basic, the UTF-8 bytes of "user:password") go only to a
// secure connection: https, or plain http to "localhost" (any case) or
// "127.0.0.1". Any other connection gets none: no header, no answer to a
// challenge, and none after a redirect. Redirects (301, 302, 303, 307, 308
// with a Location) are followed for a GET without a body, never from https
// to http; each step decides again whether it may carry the credentials,
// and a step to another origin than the base URL's (another scheme, host or
// port) never does. A request that sends data (a POST, or a body) goes only
// where it was made for: a redirect of it throws HttpTransferError naming
// the status and the place (without its user info), and nothing is sent
// there, neither the data nor a GET in its place.
//
// TLS peers are always verified against the system's authorities (plus an
// optional CA file). The one exception is a certificate trusted by its
// SHA-256 digest for one named host.
//
// The body is read as it arrives, and never more of it than the size limit
// allows: a longer one fails as soon as it passes the limit ("The reply is
// larger than the limit of <n> bytes."), whether its length was announced or
// not, chunked or not, however fast the peer sends; the connection is read
// no further than the client takes, so a reply costs at most the limit and
// small buffers.
//
// A cancel flag (SetCancelFlag), set from another thread, ends the request
// within a twentieth of a second: it throws HttpTransferError.
//
// An HTTP status other than success is a reply like any other; a transfer
// that brings no whole reply throws HttpTransferError (one given up at the
// time-out or the deadline with the time-out's text, whatever part of the
// reply had come), which carries the reply's status when its head had come
// (HttpTransferError::Status): a caller may hold to what the status said. A
// URL that cannot be parsed, or whose scheme is neither http nor https,
// throws CMyException E_FAIL before anything is sent.
#include "base/net/HttpMessages.h"
#include "base/net/ReplyWait.h"

#include <QString>

// How far a client trusts TLS peers beyond the system's authorities.
struct HttpTlsTrust {
    QString caFile;           // PEM certificates of further authorities; empty for none
    QString trustedHost;      // the host whose own certificate is trusted by digest
    QByteArray trustedSha256; // that certificate's SHA-256 digest (32 bytes)
};

class HttpClient {
public:
    static constexpr int kBasicAuthentication = 1;
    static constexpr int kTransferTimeoutMs = 60000;
    static constexpr int kDeadlineMs = 300000;
    static constexpr qint64 kDefaultMaxBodyBytes = 32 * 1024 * 1024;

    // baseUrl: scheme, host, optional port and optional path, without a
    // trailing slash. Authentication mode 1 is Basic as described above;
    // any other sends no credentials.
    HttpClient(int authentication, QString baseUrl, QString user, QString password);

    void SetTlsTrust(HttpTlsTrust trust) { m_trust = std::move(trust); }
    // A body longer than this fails the request.
    void SetMaxBodyBytes(qint64 bytes) { m_maxBodyBytes = bytes; }
    // How long a transfer may go without progress.
    void SetTransferTimeout(int milliseconds) { m_timeoutMs = milliseconds; }
    // How long a request may take in all, its redirects included; 0 or less
    // keeps kDeadlineMs.
    void SetDeadline(int milliseconds) { m_deadlineMs = milliseconds > 0 ? milliseconds : kDeadlineMs; }
    // The flag that cancels the client's requests; it must outlive them.
    void SetCancelFlag(const NetworkCancelFlag* cancel) { m_cancel = cancel; }

    const QString& BaseUrl() const { return m_baseUrl; }

    // A request for the base URL, "/" and path (which may carry a query).
    // The body's data is sent when it is not empty.
    HttpResponse Get(const QString& path, const HttpRequestBody& body = HttpRequestBody()) const;
    HttpResponse Post(const QString& path, const HttpRequestBody& body) const;
    HttpResponse Send(HttpVerb verb, const QString& path, const HttpRequestBody& body) const;

    // The details of a failed reply: "HTTP <status> - <reason>", and for a
    // reply of content type exactly "text/plain" with a body, an empty line
    // and the body.
    static QString ErrorText(const HttpResponse& reply);
    // The bytes up to the first zero byte for a URL's path or query: the
    // unreserved characters of RFC 3986 as they are, every other byte as
    // "%" and two lower-case hexadecimal digits.
    static QString PercentEncode(const QByteArray& bytes);

    // Whether a connection to the scheme and host may carry credentials.
    static bool IsSecure(const QString& scheme, const QString& host);

private:
    int m_authentication;
    QString m_baseUrl;
    QString m_user;
    QString m_password;
    HttpTlsTrust m_trust;
    qint64 m_maxBodyBytes = kDefaultMaxBodyBytes;
    int m_timeoutMs = kTransferTimeoutMs;
    int m_deadlineMs = kDeadlineMs;
    const NetworkCancelFlag* m_cancel = nullptr;
};
