#include "platform/Leftovers.h"

#include "platform/ProcessMark.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QRandomGenerator>
#include <QHash>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace leftovers {

namespace {

// Every pattern of the program holds this text; other names are passed by
// without a match, so a folder of many thousand pictures is swept quickly.
constexpr char kMarker[] = "quenvar-";
// The marker of passing names, which the sweep of temporaries passes by: a
// name of that pattern has "pass-" where the process's id would be.
constexpr char kPassingMarker[] = "quenvar-pass-";
// Another machine's entry untouched this long is taken for a leftover.
constexpr std::time_t kForeignAgeSeconds = 60 * 60;
// The system's limit on one name, in bytes.
constexpr int kNameMax = 255;
// Folders swept by RemoveLeftoverTemporariesBeforeWriting; forgotten past this many
// (a second sweep is harmless).
constexpr int kRememberedFolders = 4096;
// A program that runs for days sweeps a folder it writes into again after
// this long, for the leftovers of other copies killed meanwhile.
constexpr qint64 kSweepAgainSeconds = 60 * 60;

bool HasKind(const struct stat& info, EntryKind kind) {
    switch (kind) {
    case EntryKind::File:
        return S_ISREG(info.st_mode);
    case EntryKind::Socket:
        return S_ISSOCK(info.st_mode);
    case EntryKind::Folder:
        return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid();
    }
    return false;
}

// The first characters of this machine's id that the temporaries carry.
constexpr int kMachineInName = 8;

processes::ProcessMark MakerOf(const QRegularExpressionMatch& match) {
    processes::ProcessMark maker;
    maker.host = match.captured(QStringLiteral("host"));
    maker.machine = match.captured(QStringLiteral("machine")).toLatin1();
    maker.pid = match.captured(QStringLiteral("pid")).toLongLong();
    maker.start = match.captured(QStringLiteral("start")).toLatin1();
    return maker;
}

bool IsStale(const QRegularExpressionMatch& match, const struct stat& info) {
    const processes::ProcessMark maker = MakerOf(match);
    switch (processes::StateOf(maker)) {
    case processes::ProcessState::Ended:
        return true;
    case processes::ProcessState::Runs:
        return false;
    case processes::ProcessState::Unknown:
        break;
    }
    // A process of this host whose life cannot be told is left alone.
    return !processes::IsThisHost(maker) && info.st_mtime < std::time(nullptr) - kForeignAgeSeconds;
}

} // namespace

const char kProcessTagPattern[] = "(?<pid>[0-9]{1,10})(?:-(?<start>[0-9]{1,20}))?";

bool ProcessRuns(qint64 pid) {
    processes::ProcessMark process;
    process.pid = pid;
    return processes::StateOf(process) == processes::ProcessState::Runs;
}

const QString& HostTag() {
    return processes::ThisHostName();
}

QString ProcessTag() {
    const processes::ProcessMark& self = processes::ThisProcess();
    QString tag = QString::number(self.pid);
    if (!self.start.isEmpty())
        tag += QLatin1Char('-') + QString::fromLatin1(self.start);
    return tag;
}

namespace {

// A hidden name beside target with the marker and this process's tag.
QString NameBeside(const QString& target, const char* marker) {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const processes::ProcessMark& self = processes::ThisProcess();
    QString suffix = QLatin1Char('.') + QLatin1String(marker) + ProcessTag();
    // The machine only beside the start time, as the pattern reads it.
    const QString machine = QString::fromLatin1(self.machine.left(kMachineInName));
    if (!self.start.isEmpty() && machine.size() == kMachineInName &&
        std::all_of(machine.begin(), machine.end(), [](QChar c) { return c.isLetterOrNumber() && c.unicode() < 128; }))
        suffix += QLatin1Char('-') + machine;
    suffix += QLatin1Char('@') + HostTag() + QLatin1Char('.');
    for (int i = 0; i < 6; ++i)
        suffix += QLatin1Char(kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters) - 1)]);
    const QFileInfo info(target);
    QString name = info.fileName();
    const int room = kNameMax - 1 - QFile::encodeName(suffix).size();
    while (!name.isEmpty() && QFile::encodeName(name).size() > room)
        name.chop(name.size() > 1 && name.at(name.size() - 1).isLowSurrogate() ? 2 : 1);
    return info.path() + QLatin1String("/.") + name + suffix;
}

// The pattern of the names NameBeside makes with the marker.
Pattern NameBesidePattern(const char* marker) {
    return {QRegularExpression(QStringLiteral(R"(^\..*\.)") + QLatin1String(marker) +
                                       QLatin1String(kProcessTagPattern) +
                                       QStringLiteral(R"((?:-(?<machine>[0-9A-Za-z]{8}))?@(?<host>[A-Za-z0-9._-]+)\.)"
                                                      R"([A-Za-z0-9]{6}$)"),
                               QRegularExpression::DotMatchesEverythingOption),
            EntryKind::File};
}

} // namespace

QString TemporaryNameBeside(const QString& target) {
    return NameBeside(target, kMarker);
}

const Pattern& TemporaryFilePattern() {
    static const Pattern pattern = NameBesidePattern(kMarker);
    return pattern;
}

QString PassingNameBeside(const QString& target) {
    return NameBeside(target, kPassingMarker);
}

const Pattern& PassingFilePattern() {
    static const Pattern pattern = NameBesidePattern(kPassingMarker);
    return pattern;
}

bool IsPassingName(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    return name.contains(QLatin1String(kPassingMarker)) && PassingFilePattern().name.match(name).hasMatch();
}

QStringList FindLeftovers(const QString& folder, const Pattern& pattern) {
    QStringList found;
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return found;
    const int folderFd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        if (!std::strstr(entry->d_name, kMarker))
            continue;
        const QString name = QFile::decodeName(entry->d_name);
        const QRegularExpressionMatch match = pattern.name.match(name);
        struct stat info {};
        if (!match.hasMatch() || ::fstatat(folderFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (HasKind(info, pattern.kind) && IsStale(match, info))
            found << name;
    }
    ::closedir(dir);
    return found;
}

bool RemoveLeftover(const QString& folder, const QString& name, const Pattern& pattern) {
    const QString path = QDir(folder).filePath(name);
    if (pattern.kind == EntryKind::Folder) // links inside are removed, not followed
        return QDir(path).removeRecursively();
    return ::unlink(QFile::encodeName(path).constData()) == 0;
}

int RemoveLeftovers(const QString& folder, const Pattern& pattern) {
    int removed = 0;
    for (const QString& name : FindLeftovers(folder, pattern))
        if (RemoveLeftover(folder, name, pattern))
            ++removed;
    return removed;
}

bool SweepSchedule::Due(const QString& folder) {
    const qint64 now =
            std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now().time_since_epoch())
                    .count();
    QMutexLocker lock(&m_mutex);
    const auto found = m_swept.constFind(folder);
    if (found != m_swept.constEnd() && now - found.value() < kSweepAgainSeconds)
        return false;
    if (m_swept.size() >= kRememberedFolders)
        m_swept.clear();
    m_swept.insert(folder, now);
    return true;
}

void RemoveLeftoverTemporariesBeforeWriting(const QString& folder) {
    static SweepSchedule schedule;
    if (schedule.Due(folder))
        RemoveLeftovers(folder, TemporaryFilePattern());
}

} // namespace leftovers
