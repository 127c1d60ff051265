#include "tests/support/portal/NginxServer.h"

#include "tests/support/portal/ChildProcess.h"
#include "tests/support/portal/TestCertificates.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <gtest/gtest.h>

#include <unistd.h>

namespace portaltest {

namespace {

constexpr int kNginxStartTimeoutMs = 20000;
constexpr int kPollMs = 50;

// The server's configuration; %1 the folder, %2 the port, %3 the worker's
// user line, %4 and %5 the certificate and its key.
constexpr const char* kConfig = R"(%3
worker_processes 1;
pid %1/nginx.pid;
error_log %1/error.log warn;
events { worker_connections 64; }
http {
    access_log off;
    client_body_temp_path %1/temp/body;
    proxy_temp_path %1/temp/proxy;
    fastcgi_temp_path %1/temp/fastcgi;
    uwsgi_temp_path %1/temp/uwsgi;
    scgi_temp_path %1/temp/scgi;
    default_type application/octet-stream;
    server {
        listen 127.0.0.1:%2 ssl;
        ssl_certificate %4;
        ssl_certificate_key %5;
        root %1/html;
        auth_basic "portal";
        auth_basic_user_file %1/htpasswd;
        location = /yxo/orders {
            default_type text/xml;
            # SSI drops the length, so the reply goes chunked.
            ssi on;
            ssi_types text/xml;
            try_files /orders.xml =404;
        }
    }
}
)";

bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// A port on 127.0.0.1 that nothing listens on just now.
int FreePort() {
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

bool Accepts(int port) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
    return socket.waitForConnected(kPollMs * 4);
}

} // namespace

NginxServer::NginxServer(const QString& user, const QString& password) {
    if (!Start(user, password))
        ADD_FAILURE() << "nginx did not start: " << m_process.readAll().constData();
}

bool NginxServer::Start(const QString& user, const QString& password) {
    QByteArray hash;
    if (!RunTool(QStringLiteral("openssl"),
                 {QStringLiteral("passwd"), QStringLiteral("-apr1"), QStringLiteral("-stdin")}, &hash,
                 password.toUtf8() + '\n'))
        return false;
    const QString folder = m_dir.path();
    QDir(folder).mkpath(QStringLiteral("html"));
    QDir(folder).mkpath(QStringLiteral("temp"));
    m_port = FreePort();
    const TestCertificates& certificates = Certificates();
    const QString workers = ::geteuid() == 0 ? QStringLiteral("user root;") : QString();
    const QString config = QString::fromLatin1(kConfig).arg(folder).arg(m_port).arg(
            workers, certificates.certificateFile, certificates.keyFile);
    if (m_port == 0 || !WriteFile(m_dir.filePath(QStringLiteral("nginx.conf")), config.toUtf8()) ||
        !WriteFile(m_dir.filePath(QStringLiteral("htpasswd")), user.toUtf8() + ':' + hash.trimmed() + '\n')) {
        m_port = 0;
        return false;
    }
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start(QStringLiteral("nginx"),
                    {QStringLiteral("-p"), folder, QStringLiteral("-c"), m_dir.filePath(QStringLiteral("nginx.conf")),
                     QStringLiteral("-e"), m_dir.filePath(QStringLiteral("error.log")), QStringLiteral("-g"),
                     QStringLiteral("daemon off;")});
    for (int waited = 0; waited < kNginxStartTimeoutMs && m_process.state() != QProcess::NotRunning;
         waited += kPollMs) {
        if (Accepts(m_port))
            return true;
        QThread::msleep(kPollMs);
    }
    m_port = 0;
    return false;
}

NginxServer::~NginxServer() {
    StopChild(m_process);
}

QString NginxServer::BaseUrl() const {
    return QStringLiteral("https://127.0.0.1:%1").arg(m_port);
}

void NginxServer::SetOrderList(const QByteArray& xml) {
    if (!WriteFile(m_dir.filePath(QStringLiteral("html/orders.xml")), xml))
        ADD_FAILURE() << "Cannot write the order list";
}

} // namespace portaltest
