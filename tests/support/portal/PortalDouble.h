#pragma once
// The ordering portal's stand-in for the tests: portal_double.py (python3's
// http.server, over TLS with the test certificates unless plain HTTP is
// asked for) run as a child process on an address of 127.0.0.x and a port
// the system picks. Routes say how it answers (see portal_double.py); every
// request it received can be read back. The process ends with the object.
#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace portaltest {

struct RecordedRequest {
    QString server; // the address that took it
    QString method;
    QByteArray target;              // path and query as sent
    QMap<QString, QString> headers; // lower-case names
    QByteArray body;

    bool HasHeader(const QString& name) const { return headers.contains(name); }
};

class PortalDouble {
public:
    enum class Scheme { Https, Http };

    explicit PortalDouble(Scheme scheme = Scheme::Https, const QString& address = QStringLiteral("127.0.0.1"));
    ~PortalDouble();
    PortalDouble(const PortalDouble&) = delete;
    PortalDouble& operator=(const PortalDouble&) = delete;

    bool IsRunning() const { return m_port != 0; }
    // "https://127.0.0.1:<port>" (no trailing slash).
    QString BaseUrl() const;
    int Port() const { return m_port; }

    // Replaces the routes; the first one matching a request answers it.
    void SetRoutes(const QJsonArray& routes);
    // A file in the double's folder, for a route's "body_file".
    void WriteFile(const QString& name, const QByteArray& bytes);

    QList<RecordedRequest> Requests() const;
    void ClearRequests();

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    QString m_address;
    Scheme m_scheme;
    int m_port = 0;
};

// A route object: {"path": path, key: value, ...}.
QJsonObject Route(const QString& path, const QJsonObject& answer = QJsonObject());

} // namespace portaltest
