#pragma once
// Capture devices hand their pictures to the main window through a local
// socket in the user's runtime folder (mode 0700). A connection is taken
// only when its peer runs as the same user; anything else is refused and
// logged without its data. A message is one line naming it ("TovanelBitmap"
// or "TovanelBitmapNo") followed by its data; it reaches every widget of the
// window as a CaptureDeviceEvent of the message's registered type
// (RegisteredMessage).
#include <QByteArray>
#include <QEvent>
#include <QObject>
#include <QString>

#include <functional>

class QLocalServer;
class QLocalSocket;
class QWidget;

class CaptureDeviceEvent : public QEvent {
public:
    CaptureDeviceEvent(const QString& message, QByteArray data);
    QString message;
    QByteArray data;
};

class CaptureChannel : public QObject {
    Q_OBJECT

public:
    // Listens on CaptureSocketPath() for the window.
    explicit CaptureChannel(QWidget* window);
    ~CaptureChannel() override;

    // The user's runtime folder, else the temporary folder; the sockets
    // there of copies that no longer run go when a channel is made.
    static QString CaptureSocketFolder();
    static QString CaptureSocketPath();
    bool IsListening() const;

    // The user id a peer must have; the process's own unless replaced.
    void SetExpectedUser(unsigned int uid) { m_expectedUid = uid; }

private:
    void OnConnection();
    void OnMessage(QLocalSocket* socket);

    QWidget* m_window;
    QLocalServer* m_server;
    unsigned int m_expectedUid;
};
