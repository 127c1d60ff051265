#include "tests/support/portal/PortalDouble.h"

#include "tests/support/portal/ChildProcess.h"
#include "tests/support/portal/TestCertificates.h"

#include <QFile>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace portaltest {

namespace {

constexpr int kStartTimeoutMs = 20000;

// Debian's interpreter, whatever else the PATH offers.
QString Python() {
    return QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                             : QStringLiteral("python3");
}

} // namespace

PortalDouble::PortalDouble(Scheme scheme, const QString& address) : m_address(address), m_scheme(scheme) {
    QStringList arguments{QStringLiteral(QUENVAR_SOURCE_DIR "/tests/support/portal/portal_double.py"),
                          QStringLiteral("--dir"),
                          m_dir.path(),
                          QStringLiteral("--bind"),
                          address,
                          QStringLiteral("--exit-with-stdin")};
    if (scheme == Scheme::Https) {
        const TestCertificates& certificates = Certificates();
        arguments << QStringLiteral("--cert") << certificates.certificateFile << QStringLiteral("--key")
                  << certificates.keyFile;
    }
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(Python(), arguments);
    // The first line names the port.
    QByteArray line;
    while (!line.endsWith('\n') && m_process.waitForReadyRead(kStartTimeoutMs))
        line += m_process.readLine();
    if (line.startsWith("PORT "))
        m_port = line.mid(5).trimmed().toInt();
    if (m_port == 0)
        ADD_FAILURE() << "The portal double did not start on " << address.toStdString();
}

PortalDouble::~PortalDouble() {
    StopChild(m_process);
}

QString PortalDouble::BaseUrl() const {
    return QStringLiteral("%1://%2:%3")
            .arg(m_scheme == Scheme::Https ? QStringLiteral("https") : QStringLiteral("http"), m_address)
            .arg(m_port);
}

void PortalDouble::SetRoutes(const QJsonArray& routes) {
    WriteFile(QStringLiteral("routes.json"), QJsonDocument(routes).toJson());
}

void PortalDouble::WriteFile(const QString& name, const QByteArray& bytes) {
    QFile file(m_dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        ADD_FAILURE() << "Cannot write " << file.fileName().toStdString();
}

QList<RecordedRequest> PortalDouble::Requests() const {
    QList<RecordedRequest> requests;
    QFile file(m_dir.filePath(QStringLiteral("requests.jsonl")));
    if (!file.open(QIODevice::ReadOnly))
        return requests;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.trimmed().isEmpty())
            continue;
        const QJsonObject entry = QJsonDocument::fromJson(line).object();
        RecordedRequest request;
        request.server = entry.value(QStringLiteral("server")).toString();
        request.method = entry.value(QStringLiteral("method")).toString();
        request.target = entry.value(QStringLiteral("target")).toString().toUtf8();
        const QJsonObject headers = entry.value(QStringLiteral("headers")).toObject();
        for (auto header = headers.begin(); header != headers.end(); ++header)
            request.headers.insert(header.key(), header.value().toString());
        request.body = QByteArray::fromBase64(entry.value(QStringLiteral("body")).toString().toLatin1());
        requests << request;
    }
    return requests;
}

void PortalDouble::ClearRequests() {
    QFile::remove(m_dir.filePath(QStringLiteral("requests.jsonl")));
}

QJsonObject Route(const QString& path, const QJsonObject& answer) {
    QJsonObject route = answer;
    route.insert(QStringLiteral("path"), path);
    return route;
}

} // namespace portaltest
