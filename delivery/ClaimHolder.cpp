#include "delivery/ClaimHolder.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <QSysInfo>

#include <cerrno>
#include <signal.h>

namespace delivery {

namespace {

enum class ProcessRun { Running, Ended, Unknown };

struct ProcessState {
    ProcessRun run = ProcessRun::Unknown;
    QByteArray startTicks; // empty when unknown
};

// The process's state. Whether the id is in use the system says (a process
// of another account answers too); its state and start time come from
// /proc/<pid>/stat, where the fields after the command name (which may hold
// blanks and parentheses) begin with the state (the third field) and hold
// the start time as the 22nd.
ProcessState ReadProcessState(qint64 pid) {
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
        return {ProcessRun::Ended, {}};
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = stat.readAll();
    const int nameEnd = text.lastIndexOf(')');
    if (nameEnd < 0)
        return {};
    const QList<QByteArray> fields = text.mid(nameEnd + 1).simplified().split(' ');
    constexpr int kState = 0;       // field 3
    constexpr int kStartTicks = 19; // field 22
    if (fields.size() <= kStartTicks)
        return {};
    // A zombie has ended; only its parent has not collected it yet.
    const QByteArray& state = fields.at(kState);
    const bool ended = state == "Z" || state == "X" || state == "x";
    return {ended ? ProcessRun::Ended : ProcessRun::Running, fields.at(kStartTicks)};
}

QString MakeThisProcessHolder() {
    const QByteArray machine = QSysInfo::machineUniqueId();
    const QByteArray boot = QSysInfo::bootUniqueId();
    const qint64 pid = QCoreApplication::applicationPid();
    const ProcessState self = ReadProcessState(pid);
    if (machine.isEmpty() || boot.isEmpty() || self.run != ProcessRun::Running)
        return QString();
    return QString::fromLatin1(machine + '/' + boot + '/' + QByteArray::number(pid) + '/' + self.startTicks);
}

} // namespace

QString ThisProcessClaimHolder() {
    static const QString holder = MakeThisProcessHolder();
    return holder;
}

bool ClaimHolderEnded(const QString& holder) {
    // Without this process's own holder, /proc cannot be read: nothing is
    // known of the others.
    if (ThisProcessClaimHolder().isEmpty())
        return false;
    const QStringList parts = holder.split(QLatin1Char('/'));
    bool pidRead = false;
    const qint64 pid = parts.size() == 4 ? parts.at(2).toLongLong(&pidRead) : 0;
    if (!pidRead || pid <= 0 || parts.at(0).isEmpty() || parts.at(1).isEmpty() || parts.at(3).isEmpty())
        return false;
    if (parts.at(0).toLatin1() != QSysInfo::machineUniqueId())
        return false;
    if (parts.at(1).toLatin1() != QSysInfo::bootUniqueId())
        return true;
    const ProcessState process = ReadProcessState(pid);
    switch (process.run) {
    case ProcessRun::Ended:
        return true;
    case ProcessRun::Running:
        return process.startTicks != parts.at(3).toLatin1();
    case ProcessRun::Unknown:
        break;
    }
    return false;
}

} // namespace delivery
