#pragma once
// The private MariaDB server of the "db" tests: connections to it and scratch
// databases that are dropped when the test ends. Tests run in parallel
// processes, so every scratch database gets a name of its own.
#include "base/sql/MySql.h"

#include <QString>
#include <memory>

namespace testdb {

// The server's socket and its TCP port on 127.0.0.1.
QString SocketPath();
unsigned Port();

// The account the tests use over TCP (made on first use through the socket,
// where root needs no password).
QString User();
QString Password();

// A connection over TCP to 127.0.0.1; the database may be empty. The client
// library is initialised on first use. Fails the calling test (ADD_FAILURE)
// and returns an unconnected object when the server cannot be reached.
std::unique_ptr<sql::MySql> Connect(const QString& database = QString());

// A database created for one test and dropped when this object ends.
class ScratchDatabase {
public:
    // The name starts with the prefix (any text: the name is quoted
    // wherever it is used) and holds the process id and a counter.
    explicit ScratchDatabase(const QString& prefix);
    ~ScratchDatabase();
    ScratchDatabase(const ScratchDatabase&) = delete;
    ScratchDatabase& operator=(const ScratchDatabase&) = delete;

    const QString& Name() const { return m_name; }
    // A connection to the scratch database, made with it.
    sql::MySql& Connection() { return *m_connection; }
    // A further connection to it.
    std::unique_ptr<sql::MySql> Connect() const { return testdb::Connect(m_name); }

private:
    QString m_name;
    std::unique_ptr<sql::MySql> m_connection;
};

} // namespace testdb
