#include "tests/support/PrivateServer.h"

#include <QFile>
#include <QProcess>

namespace testdb {

PrivateServer::~PrivateServer() {
    Stop();
}

bool PrivateServer::Start() {
    if (m_dir.isValid() && Script("start") == 0) {
        QFile portFile(m_dir.path() + QStringLiteral("/port"));
        if (portFile.open(QIODevice::ReadOnly))
            m_port = portFile.readAll().trimmed().toUInt();
    }
    return m_port != 0;
}

void PrivateServer::Stop() {
    if (m_port != 0)
        Script("stop");
}

QString PrivateServer::Host() const {
    return QStringLiteral("127.0.0.1:%1").arg(m_port);
}

int PrivateServer::Script(const char* command) {
    return QProcess::execute(QStringLiteral("bash"), {QStringLiteral(QUENVAR_SOURCE_DIR "/scripts/test-mariadb.sh"),
                                                      QString::fromLatin1(command), m_dir.path()});
}

} // namespace testdb
