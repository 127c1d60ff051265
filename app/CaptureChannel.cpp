/*
 * Receives messages from capture devices over a local socket and passes them to the window's
 * widgets. The constructor clears old sockets and listens; OnConnection checks who is calling and
 * leaves the bytes to gather in the socket; OnMessage runs on disconnection, splits name from data
 * and sends the events. Nothing is read before the sender closes, so the size limit can be checked
 * against all that has arrived so far.
 */
#include "app/CaptureChannel.h"

#include "base/Globals.h"
#include "platform/Leftovers.h"

#include <QApplication>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QPointer>
#include <QStandardPaths>
#include <QWidget>

#include <sys/socket.h>
#include <unistd.h>

namespace {

Q_LOGGING_CATEGORY(lcCapture, "quenvar.capture")

const QStringList kMessages = {TovanelBitmapMessage(), TovanelBitmapNoMessage()};
// A capture picture is large but bounded.
constexpr qint64 kMaxMessageBytes = 256 * 1024 * 1024;

// The peer's user id, or -1 when the system cannot tell.
long PeerUid(const QLocalSocket* socket) {
    // The kernel supplies these credentials for the connected socket; the peer does not send them
    // itself.
    ucred credentials{};
    socklen_t length = sizeof(credentials);
    if (getsockopt(static_cast<int>(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return -1;
    return static_cast<long>(credentials.uid);
}

} // namespace

// Inside the initialisers the names in parentheses are the parameters, not the members they hide.
CaptureDeviceEvent::CaptureDeviceEvent(const QString& message, QByteArray data)
    : QEvent(RegisteredMessage(message)), message(message), data(std::move(data)) {}

QString CaptureChannel::CaptureSocketFolder() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return folder.isEmpty() ? QDir::tempPath() : folder;
}

// The process id keeps running copies apart: process 4711 gets "quenvar-capture-4711". The pattern
// in the constructor has to match this name, or leftover sockets are no longer found.
QString CaptureChannel::CaptureSocketPath() {
    return QDir(CaptureSocketFolder())
            .filePath(QStringLiteral("quenvar-capture-%1").arg(QCoreApplication::applicationPid()));
}

CaptureChannel::CaptureChannel(QWidget* window)
    : QObject(window), m_window(window), m_server(new QLocalServer(this)), m_expectedUid(geteuid()) {
    // The sockets of copies that were killed stay behind them.
    static const leftovers::Pattern kSockets{QRegularExpression(QStringLiteral("^quenvar-capture-(?<pid>[0-9]+)$")),
                                             leftovers::EntryKind::Socket};
    leftovers::RemoveLeftovers(CaptureSocketFolder(), kSockets);
    // Takes effect only when set before listen().
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    const QString path = CaptureSocketPath();
    // A socket file left under this same process id would make listen() fail. A failure is only
    // logged; the program runs on without capture devices.
    QLocalServer::removeServer(path);
    if (!m_server->listen(path))
        qCWarning(lcCapture) << "capture devices cannot reach the program:" << m_server->errorString();
    connect(m_server, &QLocalServer::newConnection, this, &CaptureChannel::OnConnection);
}

CaptureChannel::~CaptureChannel() {
    m_server->close();
}

bool CaptureChannel::IsListening() const {
    return m_server->isListening();
}

void CaptureChannel::OnConnection() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        const long uid = PeerUid(socket);
        // The sign is tested before the cast, which would turn -1 into a large positive number.
        // Refused sockets are dropped before any signal is connected, so their data never reaches
        // OnMessage.
        if (uid < 0 || static_cast<unsigned long>(uid) != m_expectedUid) {
            qCWarning(lcCapture) << "refused a capture connection from user" << uid;
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] { OnMessage(socket); });
        connect(socket, &QLocalSocket::readyRead, this, [socket] {
            // Up to 268,435,456 bytes may gather; beyond that the connection is cut.
            if (socket->bytesAvailable() > kMaxMessageBytes)
                socket->abort();
        });
    }
}

// A message is complete when its sender closes the connection.
void CaptureChannel::OnMessage(QLocalSocket* socket) {
    // Deleted later, because this runs inside a signal of the socket.
    socket->deleteLater();
    const QByteArray bytes = socket->readAll();
    // Only the first line break separates; the data may hold more. In "TovanelBitmap" followed by
    // a break and the picture, the break is at 13 and the data starts at 14. Without a break the
    // whole message is the name and the data is empty.
    const int end = bytes.indexOf('\n');
    const QString name = QString::fromLatin1(end < 0 ? bytes : bytes.left(end));
    if (!kMessages.contains(name)) {
        qCWarning(lcCapture) << "refused a capture message that is none";
        return;
    }
    const QByteArray data = end < 0 ? QByteArray() : bytes.mid(end + 1);
    // A widget's handler may delete other widgets, so guarded pointers are collected first and
    // each is tested just before its turn.
    QList<QPointer<QWidget>> receivers;
    for (QWidget* widget : m_window->findChildren<QWidget*>())
        receivers << widget;
    for (const QPointer<QWidget>& widget : receivers)
        if (widget) {
            CaptureDeviceEvent event(name, data);
            QCoreApplication::sendEvent(widget, &event);
        }
}
