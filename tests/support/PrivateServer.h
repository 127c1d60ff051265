#pragma once
// A MariaDB server of one test alone, for faults the shared test server must
// not suffer (a server that stops under a running program): started by
// scripts/test-mariadb.sh in a temporary folder, with the tests' account
// over TCP, and stopped at the latest when the object goes.
#include <QString>
#include <QTemporaryDir>

namespace testdb {

class PrivateServer {
public:
    PrivateServer() = default;
    ~PrivateServer();
    PrivateServer(const PrivateServer&) = delete;
    PrivateServer& operator=(const PrivateServer&) = delete;

    // False when the server did not start or left no port. With a disk size
    // (such as "192m") the data lives on a private disk of that size.
    bool Start(const QString& diskSize = QString());
    void Stop();
    // Stops the server and runs it again on the same data and port, as a
    // server restarted under its running clients; false when it did not come
    // back.
    bool Restart();
    // "127.0.0.1:port", as the connect dialog takes it.
    QString Host() const;
    unsigned Port() const { return m_port; }
    // The folder of the server's data as this process reaches it (through
    // the server's own view of the files, where a private disk is mounted).
    QString DataFolder() const;

private:
    int Script(const char* command, const QString& diskSize = QString());

    QTemporaryDir m_dir;
    unsigned m_port = 0;
};

} // namespace testdb
