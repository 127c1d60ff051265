#pragma once
// The private MariaDB server of one benchmark run: started by
// scripts/test-mariadb.sh in a temporary folder, stopped when the object goes;
// or, when QUENVAR_BENCH_MARIADB_PORT names a port, the server already
// listening there, left running.
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace sql {
class MySql;
}

class BenchServer {
public:
    // The account the script makes on the server, reached over TCP.
    static constexpr const char* kUser = "quenvar_test";
    static constexpr const char* kPassword = "quenvar_test";

    BenchServer() = default;
    BenchServer(const BenchServer&) = delete;
    BenchServer& operator=(const BenchServer&) = delete;
    ~BenchServer();

    // Starts the server; false, said on stderr, when it did not start or left
    // no port.
    bool Start();
    // The server's TCP port on 127.0.0.1; 0 before a successful Start.
    unsigned Port() const { return m_port; }

private:
    int Script(const char* command);

    QTemporaryDir m_dir;
    unsigned m_port = 0;
    bool m_shared = false;
};

// A connection to the private server on the port, to the database (none when
// empty); throws std::runtime_error when it cannot connect.
std::shared_ptr<sql::MySql> ConnectToBenchServer(unsigned port, const QString& database);

// The main of a benchmark program on a private server: starts the offscreen
// application, the benchmark library and the server, then runs body(port)
// between the database library's start and end; cleanup runs afterwards
// whether or not body threw. Answers the program's exit code.
int RunOnBenchServer(int argc, char** argv, const std::function<void(unsigned port)>& body,
                     const std::function<void()>& cleanup);
