#include "platform/ProcessMark.h"

#include <QFile>
#include <QList>
#include <QStringList>
#include <QSysInfo>

#include <cerrno>
#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace processes {

namespace {

// Fewer characters of a machine or boot id tell nothing.
constexpr int kShortestId = 8;

struct ProcFacts {
    bool read = false;
    bool ended = false;    // a zombie: ended, only not collected yet
    QByteArray startTicks; // empty when unknown
};

// The process's state and start time from /proc/<pid>/stat, where the
// fields after the command name (which may hold blanks and parentheses)
// begin with the state (the third field) and hold the start time as the
// 22nd.
ProcFacts ReadProcFacts(qint64 pid) {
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
    const QByteArray& state = fields.at(kState);
    return {true, state == "Z" || state == "X" || state == "x", fields.at(kStartTicks)};
}

bool IsDecimal(const QByteArray& text) {
    if (text.isEmpty())
        return false;
    for (const char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// Whether the recorded id (whole, or its first characters) is this one.
bool SameId(const QByteArray& recorded, const QByteArray& own) {
    return recorded.size() >= kShortestId && own.startsWith(recorded);
}

bool IsProcessId(qint64 pid) {
    // 0 and -1 would name process groups.
    return pid > 0 && pid == static_cast<qint64>(static_cast<pid_t>(pid));
}

ProcessMark MakeThisProcess() {
    ProcessMark self;
    self.host = ThisHostName();
    self.machine = QSysInfo::machineUniqueId();
    self.boot = QSysInfo::bootUniqueId();
    self.pid = ::getpid();
    const ProcFacts facts = ReadProcFacts(self.pid);
    if (facts.read && IsDecimal(facts.startTicks))
        self.start = facts.startTicks;
    return self;
}

} // namespace

const QString& ThisHostName() {
    static const QString name = [] {
        QString host = QSysInfo::machineHostName();
        for (QChar& c : host)
            if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('.') && c != QLatin1Char('-'))
                c = QLatin1Char('_');
        return host.isEmpty() ? QStringLiteral("localhost") : host;
    }();
    return name;
}

const ProcessMark& ThisProcess() {
    // A forked child starts with its parent's one thread alone, so only the
    // child itself can see the mark being made again; in every other
    // process the mark is only read.
    static ProcessMark self = MakeThisProcess();
    if (self.pid != ::getpid())
        self = MakeThisProcess();
    return self;
}

namespace {
constexpr QChar kMarkSeparator = QLatin1Char('/');
enum MarkPart { kHost, kMachine, kBoot, kPid, kStart, kMarkParts };
} // namespace

QString MarkText(const ProcessMark& mark) {
    if (mark.host.isEmpty() || mark.machine.isEmpty() || mark.boot.isEmpty() || !IsProcessId(mark.pid) ||
        mark.start.isEmpty())
        return QString();
    return QStringList{mark.host, QString::fromLatin1(mark.machine), QString::fromLatin1(mark.boot),
                       QString::number(mark.pid), QString::fromLatin1(mark.start)}
            .join(kMarkSeparator);
}

std::optional<ProcessMark> MarkOfText(const QString& text) {
    const QStringList parts = text.split(kMarkSeparator);
    if (parts.size() != kMarkParts)
        return std::nullopt;
    ProcessMark mark;
    mark.host = parts.at(kHost);
    mark.machine = parts.at(kMachine).toLatin1();
    mark.boot = parts.at(kBoot).toLatin1();
    bool pidRead = false;
    mark.pid = parts.at(kPid).toLongLong(&pidRead);
    mark.start = parts.at(kStart).toLatin1();
    // Each part must be there: an empty one would leave the question to what
    // the others say alone.
    if (mark.host.isEmpty() || mark.machine.isEmpty() || mark.boot.isEmpty() || !pidRead || mark.start.isEmpty())
        return std::nullopt;
    return mark;
}

bool IsThisHost(const ProcessMark& mark) {
    if (mark.host.isNull())
        return true;
    if (mark.host != ThisHostName())
        return false;
    // The host's name alone: the marks of earlier releases.
    return mark.machine.isEmpty() || SameId(mark.machine, ThisProcess().machine);
}

ProcessState StateOf(const ProcessMark& mark) {
    if (!IsProcessId(mark.pid) || !IsThisHost(mark))
        return ProcessState::Unknown;
    const ProcessMark& self = ThisProcess();
    if (!mark.boot.isEmpty()) {
        if (mark.boot.size() < kShortestId || self.boot.isEmpty())
            return ProcessState::Unknown;
        if (!SameId(mark.boot, self.boot))
            return ProcessState::Ended;
    }
    if (!mark.start.isEmpty() && (!IsDecimal(mark.start) || self.start.isEmpty()))
        return ProcessState::Unknown;
    // EPERM: the process runs under another user.
    if (::kill(static_cast<pid_t>(mark.pid), 0) != 0 && errno != EPERM)
        return errno == ESRCH ? ProcessState::Ended : ProcessState::Unknown;
    const ProcFacts facts = ReadProcFacts(mark.pid);
    if (!facts.read)
        return mark.start.isEmpty() ? ProcessState::Runs : ProcessState::Unknown;
    if (facts.ended)
        return ProcessState::Ended;
    if (mark.start.isEmpty())
        return ProcessState::Runs;
    return facts.startTicks == mark.start ? ProcessState::Runs : ProcessState::Ended;
}

} // namespace processes
