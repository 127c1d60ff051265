#include "tests/support/PrivateServer.h"

#include <QFile>
#include <QProcess>

namespace testdb {

PrivateServer::~PrivateServer() {
    Stop();
}

bool PrivateServer::Start(const QString& diskSize) {
    if (m_dir.isValid() && Script("start", diskSize) == 0) {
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

bool PrivateServer::Restart() {
    return m_port != 0 && Script("restart") == 0;
}

QString PrivateServer::Host() const {
    return QStringLiteral("127.0.0.1:%1").arg(m_port);
}

QString PrivateServer::DataFolder() const {
    QFile pidFile(m_dir.path() + (QFile::exists(m_dir.path() + QStringLiteral("/disk.pid"))
                                          ? QStringLiteral("/disk.pid")
                                          : QStringLiteral("/mysqld.pid")));
    if (!pidFile.open(QIODevice::ReadOnly))
        return QString();
    const QString pid = QString::fromLatin1(pidFile.readAll().trimmed());
    return QStringLiteral("/proc/%1/root%2/data").arg(pid, m_dir.path());
}

int PrivateServer::Script(const char* command, const QString& diskSize) {
    QStringList arguments{QStringLiteral(QUENVAR_SOURCE_DIR "/scripts/test-mariadb.sh"), QString::fromLatin1(command),
                          m_dir.path()};
    if (!diskSize.isEmpty())
        arguments << diskSize;
    return QProcess::execute(QStringLiteral("bash"), arguments);
}

} // namespace testdb
