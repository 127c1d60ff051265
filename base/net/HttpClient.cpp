/*
 * Turns a path into a finished reply by running one hop after another. Get and Post hand their
 * verb to Send, which builds the URL and loops over RunHttpHop until an answer is no redirect to
 * follow or a rule throws. The loop's changing state (the hop, the deadline, the redirect count)
 * is local to Send, and the members are just read there, so settings have to be made before the
 * call. ErrorText and PercentEncode are helpers for callers and take no part in the loop.
 */
#include "base/net/HttpClient.h"

#include "base/errors/Exception.h"
#include "base/net/HttpErrors.h"
#include "base/net/HttpHop.h"

#include <QDeadlineTimer>

namespace {

// As many as Qt itself follows.
constexpr int kMaxRedirects = 50;

bool IsRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool IsHttpScheme(const QString& scheme) {
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

// Scheme, host and port (the scheme's own when none is given) are the same.
bool IsSameOrigin(const QUrl& a, const QUrl& b) {
    const auto port = [](const QUrl& url) {
        return url.port(url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80);
    };
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && port(a) == port(b);
}

// A request other than a GET, or one with a body.
bool SendsData(const HttpHop& hop) {
    return hop.verb != HttpVerb::Get || !hop.body.data.isEmpty();
}

// The text up to its first zero byte.
QByteArray UpToZero(const QByteArray& bytes) {
    const int zero = bytes.indexOf('\0');
    return zero < 0 ? bytes : bytes.left(zero);
}

} // namespace

HttpClient::HttpClient(int authentication, QString baseUrl, QString user, QString password)
    : m_authentication(authentication), m_baseUrl(std::move(baseUrl)), m_user(std::move(user)),
      m_password(std::move(password)) {}

HttpResponse HttpClient::Get(const QString& path, const HttpRequestBody& body) const {
    return Send(HttpVerb::Get, path, body);
}

HttpResponse HttpClient::Post(const QString& path, const HttpRequestBody& body) const {
    return Send(HttpVerb::Post, path, body);
}

bool HttpClient::IsSecure(const QString& scheme, const QString& host) {
    if (scheme.compare(QLatin1String("https"), Qt::CaseInsensitive) == 0)
        return true;
    return host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 || host == QLatin1String("127.0.0.1");
}

HttpResponse HttpClient::Send(HttpVerb verb, const QString& path, const HttpRequestBody& body) const {
    QUrl url(m_baseUrl + QLatin1Char('/') + path);
    if (!url.isValid() || url.host().isEmpty())
        throw CMyException(E_FAIL, QStringLiteral("Invalid URL"));
    if (!IsHttpScheme(url.scheme()))
        throw CMyException(E_FAIL, QStringLiteral("Only HTTP or HTTPS URLs supported"));

    // Kept apart from hop.url, which moves with each redirect: the origin check must compare with
    // the place first asked, not with the previous step.
    const QUrl portal = url;
    HttpHop hop{verb, url, body, QByteArray()};
    // One deadline for the request, its redirects included.
    const QDeadlineTimer deadline(m_deadlineMs);
    // No end condition: the loop is left by returning a reply or by throwing.
    for (int redirects = 0;; ++redirects) {
        // Credentials go to a secure connection of the portal's own origin.
        const bool credentials = m_authentication == kBasicAuthentication &&
                                 IsSecure(hop.url.scheme(), hop.url.host()) && IsSameOrigin(hop.url, portal);
        // Set anew on each pass, to an empty value where credentials are not allowed, so that a
        // header made for an earlier step cannot travel on to another origin.
        hop.authorization =
                credentials ? "Basic " + (m_user + QLatin1Char(':') + m_password).toUtf8().toBase64() : QByteArray();
        // Each hop gets what the earlier ones left: of 300000 ms, a first hop of 120000 ms leaves
        // 180000 for the next. A spent deadline throws here, before another connection is opened.
        const int remainingMs = int(deadline.remainingTime());
        if (remainingMs <= 0)
            throw HttpTransferError(HttpClientTr("The server did not answer in time."));
        const HttpHopReply reply = RunHttpHop(hop, m_trust, {m_maxBodyBytes, m_timeoutMs, remainingMs, m_cancel});
        const int status = reply.response.statusCode;
        // A redirect status without a Location has nowhere to go and is returned like any other
        // reply, as is a 304.
        if (!IsRedirect(status) || reply.location.isEmpty())
            return reply.response;
        const auto failure = [status](const QString& text) { return HttpTransferError(text, QByteArray(), status); };
        const QUrl next = hop.url.resolved(QUrl::fromEncoded(reply.location));
        // What a request sends goes where it was made for, or nowhere: sent
        // on, or turned into a GET without it, it would be taken for done
        // by an answer that never saw it.
        if (SendsData(hop))
            throw failure(HttpClientTr("The server redirected the request (HTTP %1) to %2; a request that sends data "
                                       "is not sent on.")
                                  .arg(status)
                                  .arg(next.toDisplayString(QUrl::RemoveUserInfo)));
        // The count is of redirects already followed: it is 0 at the first one, so 50 are followed
        // and the 51st throws.
        if (redirects == kMaxRedirects)
            throw failure(HttpClientTr("The server redirected the request too many times."));
        if (!next.isValid() || !IsHttpScheme(next.scheme()))
            throw failure(HttpClientTr("The server redirected the request to an address that is not HTTP or HTTPS."));
        if (hop.url.scheme() == QLatin1String("https") && next.scheme() == QLatin1String("http"))
            throw failure(HttpClientTr("The server redirected the request from HTTPS to plain HTTP."));
        // Verb and body stay as they are: past the SendsData check the hop can only be a GET
        // without a body.
        hop.url = next;
    }
}

QString HttpClient::ErrorText(const HttpResponse& reply) {
    QString text =
            QStringLiteral("HTTP %1 - %2").arg(reply.statusCode).arg(QString::fromUtf8(UpToZero(reply.statusText)));
    // A type with parameters, such as "text/plain; charset=utf-8", does not match, and its body is
    // left out.
    if (reply.contentType == "text/plain" && !reply.body.isEmpty())
        text += QStringLiteral("\n\n") + QString::fromUtf8(reply.body);
    return text;
}

QString HttpClient::PercentEncode(const QByteArray& bytes) {
    static const char kHex[] = "0123456789abcdef";
    QString encoded;
    for (const char byte : UpToZero(bytes)) {
        // Plain char may be signed; without the cast a byte such as 0xC3 would be negative and
        // index outside kHex.
        const auto value = static_cast<unsigned char>(byte);
        if ((value >= 'A' && value <= 'Z') || (value >= 'a' && value <= 'z') || (value >= '0' && value <= '9') ||
            value == '-' || value == '.' || value == '_' || value == '~') {
            encoded += QLatin1Char(byte);
        } else {
            encoded += QLatin1Char('%');
            // The high four bits come first: 0xC3 gives 12 and 3, hence "%c3", and a space (0x20)
            // gives "%20".
            encoded += QLatin1Char(kHex[value >> 4]);
            encoded += QLatin1Char(kHex[value & 0xF]);
        }
    }
    return encoded;
}
