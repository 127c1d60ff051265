/*
 * Carries one HTTP request over a socket and presents the answer as a QNetworkReply, driven by
 * signals. The constructor queues Start, which opens the socket; once connected, or encrypted,
 * SendRequest writes the head and WriteBody feeds the body in pieces. Arriving bytes go through
 * Pump into the answer reader, which puts body bytes into m_body until readData hands them out
 * and, if the socket was held back, queues another Pump. Success, failure, time-out and abort all
 * end in Finish, which sets m_done; Pump checks that flag again after emitting signals, since a
 * slot may abort the reply midway.
 */
#include "base/net/SocketReply.h"

#include "base/net/HttpAnswer.h"
#include "base/net/SocketRoute_p.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>

namespace {

// How much of a request's body waits in the socket at a time.
constexpr qint64 kUploadPieceBytes = 64 * 1024;

// Qt's own texts, in Qt's own translation contexts.
QString QtHttpText(const char* text) {
    return QCoreApplication::translate("QHttp", text);
}

// The comparison is case-sensitive: "get" is a custom operation, and the constructor then records
// the verb as an attribute.
QNetworkAccessManager::Operation OperationOf(const QByteArray& verb) {
    if (verb == "HEAD")
        return QNetworkAccessManager::HeadOperation;
    if (verb == "GET")
        return QNetworkAccessManager::GetOperation;
    if (verb == "PUT")
        return QNetworkAccessManager::PutOperation;
    if (verb == "POST")
        return QNetworkAccessManager::PostOperation;
    if (verb == "DELETE")
        return QNetworkAccessManager::DeleteOperation;
    return QNetworkAccessManager::CustomOperation;
}

// The error Qt's own HTTP access gives an answer of that status (400 or more).
QNetworkReply::NetworkError StatusError(int status) {
    switch (status) {
    case 400:
    case 418:
        return QNetworkReply::ProtocolInvalidOperationError;
    case 401:
        return QNetworkReply::AuthenticationRequiredError;
    case 403:
        return QNetworkReply::ContentAccessDenied;
    case 404:
        return QNetworkReply::ContentNotFoundError;
    case 405:
        return QNetworkReply::ContentOperationNotPermittedError;
    case 407:
        return QNetworkReply::ProxyAuthenticationRequiredError;
    case 409:
        return QNetworkReply::ContentConflictError;
    case 410:
        return QNetworkReply::ContentGoneError;
    case 500:
        return QNetworkReply::InternalServerError;
    case 501:
        return QNetworkReply::OperationNotImplementedError;
    case 503:
        return QNetworkReply::ServiceUnavailableError;
    default:
        // Statuses without a case of their own fall into two groups: 502 gives UnknownServerError,
        // 422 gives UnknownContentError.
        return status > 500 ? QNetworkReply::UnknownServerError : QNetworkReply::UnknownContentError;
    }
}

class SocketReply final : public QNetworkReply {
public:
    SocketReply(const QNetworkAccessManager* proxies, const QByteArray& verb, const QNetworkRequest& request,
                const QByteArray& body);

    void abort() override;
    void ignoreSslErrors() override;
    // The base class adds what QIODevice itself holds back, so both parts count as readable.
    qint64 bytesAvailable() const override { return m_body.size() + QNetworkReply::bytesAvailable(); }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    void ignoreSslErrorsImplementation(const QList<QSslError>& errors) override;
    void sslConfigurationImplementation(QSslConfiguration& configuration) const override;
    void setSslConfigurationImplementation(const QSslConfiguration& configuration) override;

private:
    void Start();
    void SendRequest();
    void WriteBody();
    void Written(qint64 bytes);
    void Pump();
    bool PumpOnce();
    void TakeHead();
    void SocketFailed(QAbstractSocket::SocketError error);
    void PeerGone();
    void Progressed();
    void Finish(NetworkError error = NoError, QString text = QString());

    QByteArray m_verb;
    QByteArray m_requestBody;
    // Empty when no proxy of the list can carry the URL; Start reports that, because nobody is
    // connected to the signals during construction.
    std::optional<SocketRoute> m_route;
    // A child of the reply, so it is deleted with it. Null until Start has passed its checks,
    // hence the null tests in Finish and the TLS overrides.
    QAbstractSocket* m_socket = nullptr;
    QSslSocket* m_tls = nullptr; // m_socket for https
    QByteArray m_head;           // the request's head as written
    qint64 m_handedOver = 0;     // of the request body, to the socket
    qint64 m_written = 0;        // of head and body, by the socket
    HttpAnswerReader m_answer;
    QByteArray m_body; // body bytes the reader has not read yet
    QTimer m_transferTimer;
    bool m_headSent = false;
    bool m_waitsForRoom = false; // the socket holds bytes the reader has no room for
    bool m_pumpQueued = false;
    // Set once the connection has ended. It does not finish the reply by itself: Pump judges the
    // answer only when the socket is empty too.
    bool m_peerGone = false;
    bool m_done = false;
};

// The route is chosen here, so the manager is not kept and need not outlive this call.
SocketReply::SocketReply(const QNetworkAccessManager* proxies, const QByteArray& verb, const QNetworkRequest& request,
                         const QByteArray& body)
    : m_verb(verb), m_requestBody(body), m_route(ChooseSocketRoute(proxies, request.url())), m_answer(verb == "HEAD") {
    setRequest(request);
    setUrl(request.url());
    setOperation(OperationOf(verb));
    if (operation() == QNetworkAccessManager::CustomOperation)
        setAttribute(QNetworkRequest::CustomVerbAttribute, verb);
    // Unbuffered, so that QIODevice does not move bytes into a buffer of its own: unread body
    // stays in m_body, where PumpOnce counts it against the read buffer size.
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    m_transferTimer.setSingleShot(true);
    QObject::connect(&m_transferTimer, &QTimer::timeout, this, [this] { abort(); });
    // From the event loop, as Qt's replies start: the caller connects first.
    QMetaObject::invokeMethod(
            this, [this] { Start(); }, Qt::QueuedConnection);
}

void SocketReply::Start() {
    // The caller may have aborted the reply between its construction and this queued call.
    if (m_done)
        return;
    const QUrl address = url();
    const bool https = address.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    if (!https && address.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) != 0) {
        Finish(ProtocolUnknownError, QtHttpText("Unknown protocol specified"));
        return;
    }
    if (!m_route) {
        Finish(ProxyNotFoundError, QCoreApplication::translate("QNetworkReplyHttpImpl", "No suitable proxy found"));
        return;
    }
    m_head = SocketRequestHead(m_verb, request(), m_requestBody.size(), *m_route);
    if (m_head.isEmpty()) {
        Finish(ProtocolInvalidOperationError,
               QCoreApplication::translate("SocketReply",
                                           "A header of the request holds a line break or a zero byte."));
        return;
    }
    if (https) {
        m_tls = new QSslSocket(this);
        m_tls->setSslConfiguration(request().sslConfiguration());
        // The signal is passed on synchronously, so a slot that calls ignoreSslErrors reaches the
        // socket before it decides whether to go on with the handshake.
        QObject::connect(m_tls, QOverload<const QList<QSslError>&>::of(&QSslSocket::sslErrors), this,
                         [this](const QList<QSslError>& errors) { emit sslErrors(errors); });
        QObject::connect(m_tls, &QSslSocket::encrypted, this, [this] { SendRequest(); });
        // WriteBody counts encrypted bytes as waiting too, so it must be called again when those
        // drain and not only when plain bytes do.
        QObject::connect(m_tls, &QSslSocket::encryptedBytesWritten, this, [this] { WriteBody(); });
        m_socket = m_tls;
    } else {
        m_socket = new QTcpSocket(this);
        QObject::connect(m_socket, &QAbstractSocket::connected, this, [this] { SendRequest(); });
    }
    // Never more than this waits unread in the socket: it reads no further
    // from the connection while full.
    m_socket->setReadBufferSize(kSocketReadBufferBytes);
    // For a ProxyRequest the proxy is the host connected to, so the socket itself gets no proxy;
    // otherwise it would try to tunnel through the proxy to the proxy.
    m_socket->setProxy(m_route->kind == SocketRoute::Kind::Tunnel ? m_route->proxy
                                                                  : QNetworkProxy(QNetworkProxy::NoProxy));
    QObject::connect(m_socket, &QAbstractSocket::readyRead, this, [this] { Pump(); });
    QObject::connect(m_socket, &QAbstractSocket::bytesWritten, this, [this](qint64 bytes) { Written(bytes); });
    QObject::connect(m_socket, &QAbstractSocket::errorOccurred, this,
                     [this](QAbstractSocket::SocketError error) { SocketFailed(error); });
    QObject::connect(m_socket, &QAbstractSocket::disconnected, this, [this] { PeerGone(); });

    // Starts the transfer timer before connecting, so a connection that is never made also runs
    // into the time-out.
    Progressed();
    const quint16 port = quint16(address.port(https ? 443 : 80));
    // ChooseSocketRoute gives this kind to plain http only, so no TLS socket is ever connected
    // here.
    if (m_route->kind == SocketRoute::Kind::ProxyRequest)
        m_socket->connectToHost(m_route->proxy.hostName(), m_route->proxy.port());
    else if (https)
        m_tls->connectToHostEncrypted(address.host(), port);
    else
        m_socket->connectToHost(address.host(), port);
}

void SocketReply::SendRequest() {
    if (m_done)
        return;
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_socket->write(m_head);
    // Must be set before WriteBody is called, which otherwise returns without writing anything.
    m_headSent = true;
    WriteBody();
    Progressed();
}

// Keeps the socket's queue short instead of handing over the whole body at once; the sockets'
// written signals call it again. With a 300-byte head still waiting, 300 is below 65536, so a full
// piece of 65536 is added; 65836 now wait and the loop stops until some have gone. The queue can
// thus pass kUploadPieceBytes, but by less than one more piece.
void SocketReply::WriteBody() {
    // The handshake writes too: the body waits for the head.
    if (m_done || !m_headSent)
        return;
    const auto waiting = [this] { return m_socket->bytesToWrite() + (m_tls ? m_tls->encryptedBytesToWrite() : 0); };
    while (m_handedOver < m_requestBody.size() && waiting() < kUploadPieceBytes) {
        const qint64 piece = qMin(kUploadPieceBytes, m_requestBody.size() - m_handedOver);
        const qint64 taken = m_socket->write(m_requestBody.constData() + m_handedOver, piece);
        if (taken <= 0)
            return; // the socket failed: its error comes as a signal
        m_handedOver += taken;
    }
}

void SocketReply::Written(qint64 bytes) {
    m_written += bytes;
    Progressed();
    if (!m_requestBody.isEmpty()) {
        // The count includes the head, which is no part of the upload. With a head of 200 bytes
        // and a body of 1000, 150 written bytes give -50, reported as 0, and 700 give 500.
        const qint64 sent = qBound<qint64>(0, m_written - m_head.size(), m_requestBody.size());
        emit uploadProgress(sent, m_requestBody.size());
    }
    WriteBody();
}

// Reads as long as body bytes come, then decides whether the reply is over. It runs on new data,
// on the end of the connection and after the reader has made room; a call that finds nothing new
// is harmless.
void SocketReply::Pump() {
    if (m_done || !m_socket)
        return;
    // Each round takes no more than the socket holds, and the socket reads
    // nothing more while this runs: the loop ends.
    while (PumpOnce()) {
    }
    if (m_done)
        return;
    // The reply may finish while m_body still holds bytes: Finish leaves them there, and readData
    // hands them out afterwards.
    if (m_answer.IsComplete()) {
        Finish();
    } else if (m_answer.GetState() == HttpAnswerReader::State::Failed) {
        Finish(ProtocolFailure, QtHttpText("Data corrupted"));
    } else if (m_peerGone && m_socket->bytesAvailable() == 0) {
        // The end of the connection completes a body that has no announced length. One that was to
        // have 9 bytes and got 5 stays incomplete and becomes an error.
        m_answer.ConnectionEnded();
        if (m_answer.IsComplete())
            Finish();
        else
            Finish(RemoteHostClosedError, QtHttpText("Connection closed"));
    }
}

// One round of reading; whether it took body bytes and the reply goes on.
bool SocketReply::PumpOnce() {
    const qint64 limit = readBufferSize();
    // What the reader can still take: with a limit of 262144 and 200000 bytes unread in m_body,
    // room is 62144. A limit of 0 means none.
    const qint64 room = limit > 0 ? limit - m_body.size() : std::numeric_limits<qint64>::max();
    const qint64 before = m_answer.BodyBytes();
    // Read returns true when the head has just been completed. TakeHead then emits
    // metaDataChanged, whose slot may abort, hence the check of m_done that follows.
    if (m_answer.Read(*m_socket, m_body, room))
        TakeHead();
    if (m_done)
        return false;
    const qint64 taken = m_answer.BodyBytes() - before;
    // Remembers that bytes were left behind for lack of room. The socket need not announce them
    // again with readyRead, so readData has to restart the reading, and it does so only when this
    // is set.
    m_waitsForRoom = m_socket->bytesAvailable() > 0 && m_answer.GetState() == HttpAnswerReader::State::Body &&
                     limit > 0 && m_body.size() >= limit;
    // No body bytes came, so looping again would gain nothing; Pump still looks at the state,
    // since an answer without a body may be complete now.
    if (taken == 0)
        return false;
    Progressed();
    emit downloadProgress(m_answer.BodyBytes(), m_answer.BodyLength());
    if (!m_done)
        emit readyRead(); // the reader may abort here
    return !m_done && m_answer.GetState() == HttpAnswerReader::State::Body;
}

void SocketReply::TakeHead() {
    // The head's bytes are no progress, its end is: a head sent a byte at a
    // time ends at the time-out.
    Progressed();
    setAttribute(QNetworkRequest::HttpStatusCodeAttribute, m_answer.Status());
    setAttribute(QNetworkRequest::HttpReasonPhraseAttribute, QString::fromLatin1(m_answer.Reason()));
    // Repeated fields as one, as Qt's own HTTP access joins them.
    QList<HttpAnswerReader::Field> joined;
    for (const HttpAnswerReader::Field& field : m_answer.Fields()) {
        auto same = std::find_if(joined.begin(), joined.end(), [&](const HttpAnswerReader::Field& seen) {
            return seen.first.compare(field.first, Qt::CaseInsensitive) == 0;
        });
        if (same == joined.end())
            joined.append(field);
        else
            same->second += (field.first.compare("Set-Cookie", Qt::CaseInsensitive) == 0 ? "\n" : ", ") + field.second;
    }
    // Qt also derives its known headers from the raw ones here; BoundedReplyBody reads the
    // announced length that way. All of it must be set before metaDataChanged.
    for (const HttpAnswerReader::Field& field : joined)
        setRawHeader(field.first, field.second);
    emit metaDataChanged();
}

void SocketReply::SocketFailed(QAbstractSocket::SocketError error) {
    if (m_done)
        return;
    // A close by the peer is not yet a failure: the socket may still hold the rest of the answer.
    // The disconnected signal may call PeerGone again, which changes nothing.
    if (error == QAbstractSocket::RemoteHostClosedError) {
        PeerGone();
        return;
    }
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        Finish(ConnectionRefusedError, QtHttpText("Connection refused"));
        break;
    case QAbstractSocket::HostNotFoundError:
        Finish(HostNotFoundError, QtHttpText("Host %1 not found").arg(url().host()));
        break;
    case QAbstractSocket::SocketTimeoutError:
        Finish(TimeoutError, m_socket->errorString());
        break;
    case QAbstractSocket::SslHandshakeFailedError:
        Finish(SslHandshakeFailedError,
               QtHttpText("SSL handshake failed") + QStringLiteral(": ") + m_socket->errorString());
        break;
    case QAbstractSocket::ProxyConnectionRefusedError:
        Finish(ProxyConnectionRefusedError, m_socket->errorString());
        break;
    case QAbstractSocket::ProxyConnectionClosedError:
        Finish(ProxyConnectionClosedError, m_socket->errorString());
        break;
    case QAbstractSocket::ProxyNotFoundError:
        Finish(ProxyNotFoundError, m_socket->errorString());
        break;
    case QAbstractSocket::ProxyConnectionTimeoutError:
        Finish(ProxyTimeoutError, m_socket->errorString());
        break;
    case QAbstractSocket::ProxyAuthenticationRequiredError:
        Finish(ProxyAuthenticationRequiredError, QtHttpText("Proxy requires authentication"));
        break;
    default:
        Finish(UnknownNetworkError, m_socket->errorString());
        break;
    }
}

// The peer closed the connection: what the socket still holds is read
// first, as the reader makes room for it.
void SocketReply::PeerGone() {
    // If 262144 unread bytes fill m_body and 40000 wait in the socket, this Pump does not finish
    // the reply. The reader's next read queues another, which takes the rest.
    m_peerGone = true;
    Pump();
}

// Restarts the single-shot timer, so the time-out counts from the latest progress. Without a
// time-out on the request it never runs, and once m_done is set it is not started again.
void SocketReply::Progressed() {
    const int timeout = request().transferTimeout();
    if (timeout > 0 && !m_done)
        m_transferTimer.start(timeout);
}

qint64 SocketReply::readData(char* data, qint64 maxSize) {
    const qint64 count = qMin<qint64>(maxSize, m_body.size());
    // By the rules of QIODevice, -1 tells the reader that nothing more will come and 0 that there
    // is nothing just now.
    if (count <= 0)
        return m_done ? -1 : 0;
    std::memcpy(data, m_body.constData(), size_t(count));
    m_body.remove(0, int(count));
    // The reader made room: the socket's bytes can come now, from the event
    // loop (the reader may be inside readyRead).
    if (m_waitsForRoom && !m_pumpQueued && !m_done) {
        // Many small reads queue a single Pump. The flag is cleared before that Pump runs, so that
        // reads made in its signals can queue the next one.
        m_pumpQueued = true;
        QMetaObject::invokeMethod(
                this,
                [this] {
                    m_pumpQueued = false;
                    Pump();
                },
                Qt::QueuedConnection);
    }
    return count;
}

void SocketReply::abort() {
    if (m_done)
        return;
    // Closed and emptied before Finish, so slots of the final signals already see a closed device.
    // BoundedReplyBody tests isOpen for this reason.
    QNetworkReply::close();
    m_body.clear();
    Finish(OperationCanceledError, QCoreApplication::translate("QNetworkReplyHttpImpl", "Operation canceled"));
}

void SocketReply::Finish(NetworkError error, QString text) {
    if (m_done)
        return;
    // Set before any signal is emitted: an abort from a slot returns at once, and the final
    // signals go out only once.
    m_done = true;
    m_transferTimer.stop();
    if (m_socket) {
        // Disconnected first, because aborting the socket may emit disconnected, which would lead
        // back into PeerGone.
        QObject::disconnect(m_socket, nullptr, this, nullptr);
        m_socket->abort();
    }
    // A status becomes an error only if the transfer itself went well: a 404 whose body is aborted
    // stays OperationCanceledError.
    if (error == NoError && m_answer.HasHead() && m_answer.Status() >= 400) {
        error = StatusError(m_answer.Status());
        text = QCoreApplication::translate("QNetworkReply", "Error transferring %1 - server replied: %2")
                       .arg(url().toString(), QString::fromLatin1(m_answer.Reason()));
    }
    if (error != NoError) {
        setError(error, text);
        emit errorOccurred(error);
    }
    // Must precede the finished signal, since waiting code such as WaitForReply asks isFinished.
    setFinished(true);
    emit readChannelFinished();
    emit finished();
}

void SocketReply::ignoreSslErrors() {
    if (m_tls)
        m_tls->ignoreSslErrors();
}

void SocketReply::ignoreSslErrorsImplementation(const QList<QSslError>& errors) {
    if (m_tls)
        m_tls->ignoreSslErrors(errors);
}

void SocketReply::sslConfigurationImplementation(QSslConfiguration& configuration) const {
    configuration = m_tls ? m_tls->sslConfiguration() : request().sslConfiguration();
}

void SocketReply::setSslConfigurationImplementation(const QSslConfiguration& configuration) {
    if (m_tls)
        m_tls->setSslConfiguration(configuration);
}

} // namespace

QNetworkReply* SendOverSocket(const QNetworkAccessManager* proxies, const QByteArray& verb,
                              const QNetworkRequest& request, const QByteArray& body) {
    return new SocketReply(proxies, verb, request, body);
}
