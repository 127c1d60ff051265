#pragma once
// A real web server beside the portal double: nginx (package nginx-light)
// started by the test in a temporary folder with its own configuration,
// serving HTTPS on 127.0.0.1 with the test certificates. Every page needs
// Basic credentials (a password file made by "openssl passwd"); the order
// list "yxo/orders" is orders.xml of the folder, sent chunked (no
// Content-Length). It stops with the object.
#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace portaltest {

class NginxServer {
public:
    NginxServer(const QString& user, const QString& password);
    ~NginxServer();
    NginxServer(const NginxServer&) = delete;
    NginxServer& operator=(const NginxServer&) = delete;

    bool IsRunning() const { return m_port != 0; }
    QString BaseUrl() const;
    // The order list it serves.
    void SetOrderList(const QByteArray& xml);

private:
    bool Start(const QString& user, const QString& password);

    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
};

} // namespace portaltest
