#include "base/net/HttpHop.h"

#include "base/net/HttpErrors.h"
#include "base/net/NetworkRequest.h"
#include "base/net/ReplyBody.h"
#include "base/net/SocketReply.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QFileInfo>
#include <QMutex>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QSslConfiguration>
#include <QSslError>

#include <memory>
#include <mutex>

namespace {

// Qt's own codes below this are failures of the network or a proxy; the
// others come with an HTTP status and make a reply.
constexpr int kFirstStatusError = QNetworkReply::ContentAccessDenied;

void UseSystemProxyOnce() {
    static std::once_flag once;
    std::call_once(once, [] { QNetworkProxyFactory::setUseSystemConfiguration(true); });
}

// The default TLS settings with the authorities of the CA file (none: the
// system's alone). A file is read again only once it changed: parsing it
// at every request would cost a good part of a short one.
QSslConfiguration TlsTrusting(const QString& caFile) {
    if (caFile.isEmpty())
        return QSslConfiguration::defaultConfiguration();
    struct Made {
        QString path;
        QDateTime modified;
        qint64 size = -1;
        QSslConfiguration tls;
    };
    static QMutex mutex;
    static Made made;
    const QFileInfo file(caFile);
    const QMutexLocker lock(&mutex);
    if (made.path != caFile || made.modified != file.lastModified() || made.size != file.size()) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        if (!tls.addCaCertificates(caFile))
            throw HttpTransferError(
                    HttpClientTr("The certificate authority file %1 holds no certificate.").arg(caFile));
        made = {caFile, file.lastModified(), file.size(), tls};
    }
    return made.tls;
}

QNetworkRequest MakeRequest(const HttpHop& hop, const HttpTlsTrust& trust, int timeoutMs) {
    QNetworkRequest request = MakeNetworkRequest(hop.url, QNetworkRequest::ManualRedirectPolicy, timeoutMs);
    // The body as sent: its length is checked against Content-Length.
    request.setRawHeader("Accept-Encoding", "identity");
    if (!QCoreApplication::applicationName().isEmpty())
        request.setHeader(QNetworkRequest::UserAgentHeader, QCoreApplication::applicationName());
    if (!hop.body.contentType.isEmpty())
        request.setRawHeader("Content-Type", hop.body.contentType);
    if (!hop.authorization.isEmpty())
        request.setRawHeader("Authorization", hop.authorization);
    if (hop.url.scheme() == QLatin1String("https")) {
        QSslConfiguration tls = TlsTrusting(trust.caFile);
        tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
        request.setSslConfiguration(tls);
    }
    return request;
}

// The peer's certificate is the one trusted by digest for this host.
bool IsTrustedByDigest(const QList<QSslError>& errors, const QUrl& url, const HttpTlsTrust& trust) {
    if (trust.trustedSha256.isEmpty() || errors.isEmpty() ||
        url.host().compare(trust.trustedHost, Qt::CaseInsensitive) != 0)
        return false;
    for (const QSslError& error : errors) {
        if (error.certificate().isNull() ||
            error.certificate().digest(QCryptographicHash::Sha256) != trust.trustedSha256)
            return false;
    }
    return true;
}

QString FailureText(const QNetworkReply& reply, const QStringList& tlsErrors) {
    switch (reply.error()) {
    case QNetworkReply::OperationCanceledError:
        return HttpClientTr("The server did not answer in time.");
    case QNetworkReply::RemoteHostClosedError:
        return HttpClientTr("The connection closed before the whole reply arrived.");
    case QNetworkReply::SslHandshakeFailedError:
        return tlsErrors.isEmpty() ? reply.errorString()
                                   : HttpClientTr("The server's certificate is not trusted: %1")
                                             .arg(tlsErrors.join(QLatin1String("; ")));
    default:
        return reply.errorString();
    }
}

} // namespace

HttpHopReply RunHttpHop(const HttpHop& hop, const HttpTlsTrust& trust, const HttpHopLimits& limits) {
    UseSystemProxyOnce();
    const QNetworkRequest request = MakeRequest(hop, trust, limits.timeoutMs);
    const std::unique_ptr<QNetworkReply> reply(
            SendOverSocket(nullptr, hop.verb == HttpVerb::Post ? "POST" : "GET", request, hop.body.data));

    QStringList tlsErrors;
    QByteArray untrustedSha256; // the digest of the peer's certificate that was refused
    QObject::connect(reply.get(), &QNetworkReply::sslErrors, [&](const QList<QSslError>& errors) {
        if (IsTrustedByDigest(errors, hop.url, trust)) {
            reply->ignoreSslErrors(errors);
            return;
        }
        for (const QSslError& error : errors) {
            tlsErrors << error.errorString();
            if (untrustedSha256.isEmpty() && !error.certificate().isNull())
                untrustedSha256 = error.certificate().digest(QCryptographicHash::Sha256);
        }
        if (untrustedSha256.isEmpty() && !reply->sslConfiguration().peerCertificate().isNull())
            untrustedSha256 = reply->sslConfiguration().peerCertificate().digest(QCryptographicHash::Sha256);
    });
    BoundedReplyBody body(*reply, limits.maxBodyBytes);
    const bool finished = WaitForReply(*reply, limits.cancel, limits.deadlineMs);
    // The status of a head that came goes with every failure after it: what
    // it said holds whatever became of the body.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const auto failure = [&status](const QString& text, QByteArray untrusted = QByteArray()) {
        return HttpTransferError(text, std::move(untrusted), status.isValid() ? status.toInt() : 0);
    };
    if (!finished)
        throw failure(HttpClientTr("The request was cancelled."));
    body.TakeRest();
    if (body.IsOverLimit())
        throw failure(HttpClientTr("The reply is larger than the limit of %1 bytes.").arg(limits.maxBodyBytes));

    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    // Only the time-out and the deadline cancel a transfer that is not over
    // the limit: their text, not what the body lacks when the client stopped
    // waiting.
    if (reply->error() == QNetworkReply::OperationCanceledError)
        throw failure(FailureText(*reply, tlsErrors));
    if (status.isValid() && length.isValid() && body.Bytes().size() < length.toLongLong())
        throw failure(HttpClientTr("The reply ended after %1 of its %2 bytes.")
                              .arg(body.Bytes().size())
                              .arg(length.toLongLong()));
    if (reply->error() != QNetworkReply::NoError && (!status.isValid() || reply->error() < kFirstStatusError))
        throw failure(FailureText(*reply, tlsErrors),
                      reply->error() == QNetworkReply::SslHandshakeFailedError ? untrustedSha256 : QByteArray());

    HttpHopReply result;
    result.response.statusCode = status.toInt();
    result.response.statusText = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString().toLatin1();
    result.response.contentType = reply->rawHeader("Content-Type");
    result.response.body = body.Bytes();
    result.location = reply->rawHeader("Location");
    return result;
}
