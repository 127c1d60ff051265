#include "bench/BenchServer.h"

#include <QFile>
#include <QProcess>
#include <QString>

#include <cstdio>

BenchServer::~BenchServer() {
    Script("stop");
}

bool BenchServer::Start() {
    if (m_dir.isValid() && Script("start") == 0) {
        QFile portFile(m_dir.path() + "/port");
        if (portFile.open(QIODevice::ReadOnly))
            m_port = portFile.readAll().trimmed().toUInt();
    }
    if (m_port == 0)
        std::fprintf(stderr, "The private MariaDB server did not start\n");
    return m_port != 0;
}

int BenchServer::Script(const char* command) {
    return QProcess::execute("bash", {QStringLiteral(QUENVAR_SOURCE_DIR "/scripts/test-mariadb.sh"),
                                      QString::fromLatin1(command), m_dir.path()});
}
