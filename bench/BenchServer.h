#pragma once
// The private MariaDB server of one benchmark run: started by
// scripts/test-mariadb.sh in a temporary folder, stopped when the object goes.
#include <QTemporaryDir>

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
};
