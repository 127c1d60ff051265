#include "bench/BenchServer.h"

#include "base/sql/MySql.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <QFile>
#include <QProcess>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

BenchServer::~BenchServer() {
    if (!m_shared)
        Script("stop");
}

bool BenchServer::Start() {
    // CI runs every benchmark program once, one after the other, on one server
    // that scripts/test.sh starts and names here: that saves each program a
    // server start. Every program makes its databases afresh, so they share it.
    m_port = static_cast<unsigned>(std::max(0, qEnvironmentVariableIntValue("QUENVAR_BENCH_MARIADB_PORT")));
    m_shared = m_port != 0;
    if (!m_shared && m_dir.isValid() && Script("start") == 0) {
        QFile portFile(m_dir.path() + "/port");
        if (portFile.open(QIODevice::ReadOnly))
            m_port = portFile.readAll().trimmed().toUInt();
    }
    if (m_port == 0)
        std::fprintf(stderr, "The private MariaDB server did not start\n");
    return m_port != 0;
}

int BenchServer::Script(const char* command) {
    // A figure run times writes that reach the disk, as on the workstation.
    qputenv("QUENVAR_TEST_DB_DURABLE", "1");
    return QProcess::execute("bash", {QStringLiteral(QUENVAR_SOURCE_DIR "/scripts/test-mariadb.sh"),
                                      QString::fromLatin1(command), m_dir.path()});
}

std::shared_ptr<sql::MySql> ConnectToBenchServer(unsigned port, const QString& database) {
    auto connection = std::make_shared<sql::MySql>();
    if (!connection->Connect(QStringLiteral("127.0.0.1"), port, QString::fromLatin1(BenchServer::kUser),
                             QString::fromLatin1(BenchServer::kPassword), database))
        throw std::runtime_error("cannot connect to the private server");
    return connection;
}

int RunOnBenchServer(int argc, char** argv, const std::function<void(unsigned port)>& body,
                     const std::function<void()>& cleanup) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    BenchServer server;
    if (!server.Start())
        return 1;
    int rc = 0;
    try {
        sql::InitLibrary();
        body(server.Port());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        rc = 1;
    }
    cleanup();
    sql::EndLibrary();
    return rc;
}
