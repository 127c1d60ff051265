#include "platform/Leftovers.h"
#include "platform/ProcessMark.h"
#include "platform/WholeFile.h"
#include "tests/support/KilledWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <ctime>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The id of a process that ran and has ended (and was reaped).
pid_t EndedProcessId() {
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

// A process that runs as long as the test: the system's first.
constexpr pid_t kRunningProcess = 1;

// A temporary's name as earlier releases wrote it: the process by its id,
// the host by its name.
QString OwnTemporaryName(const QString& name, qint64 pid, const QString& host, const char* random = "AbC123") {
    return QStringLiteral(".%1.quenvar-%2@%3.%4").arg(name).arg(pid).arg(host, QLatin1String(random));
}

// A temporary's name as this release writes it: the process's start time and
// the machine's id too.
QString MarkedTemporaryName(const QString& name, qint64 pid, const QByteArray& start, const QByteArray& machine) {
    return QStringLiteral(".%1.quenvar-%2-%3-%4@%5.AbC123")
            .arg(name)
            .arg(pid)
            .arg(QString::fromLatin1(start), QString::fromLatin1(machine.left(8)), leftovers::HostTag());
}

void TouchAged(const QString& path, std::time_t age = 0) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    if (age) {
        const timeval times[2] = {{std::time(nullptr) - age, 0}, {std::time(nullptr) - age, 0}};
        ASSERT_EQ(::utimes(QFile::encodeName(path).constData(), times), 0);
    }
}

QStringList LeftoverEntries(const QString& folder) {
    QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    entries.sort();
    return entries;
}

} // namespace

TEST(LeftoversTest, ATemporaryNameIsHiddenOursAndWithinTheSystemsLimit) {
    QTemporaryDir dir;
    for (const int length : {1, 40, 255}) {
        SCOPED_TRACE(length);
        const QString target = dir.filePath(QString(length, QChar(0x00E9))); // two bytes each in UTF-8
        const QString name = leftovers::TemporaryNameBeside(target);
        EXPECT_EQ(QFileInfo(name).path(), dir.path());
        const QString file = QFileInfo(name).fileName();
        EXPECT_LE(QFile::encodeName(file).size(), 255) << file.toStdString();
        const QRegularExpressionMatch match = leftovers::TemporaryFilePattern().name.match(file);
        ASSERT_TRUE(match.hasMatch()) << file.toStdString();
        EXPECT_EQ(match.captured(QStringLiteral("pid")).toLongLong(), qint64(::getpid()));
        EXPECT_EQ(match.captured(QStringLiteral("start")).toLatin1(), processes::ThisProcess().start);
        EXPECT_EQ(match.captured(QStringLiteral("machine")).toLatin1(), processes::ThisProcess().machine.left(8));
        EXPECT_EQ(match.captured(QStringLiteral("host")), leftovers::HostTag());
        EXPECT_NE(name, leftovers::TemporaryNameBeside(target));
    }
    // A passing name is of its own pattern, which the sweep of temporaries
    // never takes for one of its own, and the other way round.
    const QString passing =
            QFileInfo(leftovers::PassingNameBeside(dir.filePath(QStringLiteral("13(1).jpg")))).fileName();
    const QString temporary =
            QFileInfo(leftovers::TemporaryNameBeside(dir.filePath(QStringLiteral("13(1).jpg")))).fileName();
    EXPECT_TRUE(leftovers::PassingFilePattern().name.match(passing).hasMatch()) << passing.toStdString();
    EXPECT_FALSE(leftovers::TemporaryFilePattern().name.match(passing).hasMatch()) << passing.toStdString();
    EXPECT_FALSE(leftovers::PassingFilePattern().name.match(temporary).hasMatch()) << temporary.toStdString();
    EXPECT_TRUE(leftovers::IsPassingName(dir.filePath(passing)));
    EXPECT_FALSE(leftovers::IsPassingName(dir.filePath(temporary)));
    EXPECT_TRUE(leftovers::ProcessRuns(::getpid()));
    EXPECT_TRUE(leftovers::ProcessRuns(kRunningProcess));
    EXPECT_FALSE(leftovers::ProcessRuns(EndedProcessId()));
    EXPECT_FALSE(leftovers::ProcessRuns(0));
    EXPECT_FALSE(leftovers::ProcessRuns(-1));
}

// The first file written into a folder removes the temporaries of writers
// that ended (an id now used by a process started later among them), and of
// other machines' writers that are an hour old; a live writer's temporary
// and everything that is not exactly ours stay. A machine of this host's
// name is another machine when the name carries its id.
TEST(LeftoversTest, TheFirstWriteIntoAFolderRemovesOnlyStaleTemporariesOfOurs) {
    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    const pid_t ended = EndedProcessId();
    const QString here = leftovers::HostTag();
    const processes::ProcessMark& self = processes::ThisProcess();
    const QByteArray otherMachine = "0123456789abcdef";
    const QString kept[] = {
            OwnTemporaryName(QStringLiteral("live.jpg"), kRunningProcess, here),
            MarkedTemporaryName(QStringLiteral("live-marked.jpg"), self.pid, self.start, self.machine),
            MarkedTemporaryName(QStringLiteral("twin-fresh.jpg"), ended, self.start, otherMachine),
            OwnTemporaryName(QStringLiteral("foreign-fresh.jpg"), ended, QStringLiteral("other-host")),
            QStringLiteral(".old-pattern.jpg.AbC123"),
            QStringLiteral("visible.jpg.quenvar-%1@%2.AbC123").arg(ended).arg(here),
            OwnTemporaryName(QStringLiteral("longer-random.jpg"), ended, here, "AbC1234"),
            OwnTemporaryName(QStringLiteral("a-folder"), ended, here),
            OwnTemporaryName(QStringLiteral("a-link.jpg"), ended, here),
            // A passing file waits for its record to be judged.
            QStringLiteral(".passing.jpg.quenvar-pass-%1@%2.AbC123").arg(ended).arg(here),
    };
    const QString removed[] = {
            OwnTemporaryName(QStringLiteral("ended.jpg"), ended, here),
            MarkedTemporaryName(QStringLiteral("ended-marked.jpg"), ended, self.start, self.machine),
            MarkedTemporaryName(QStringLiteral("id-used-again.jpg"), self.pid, self.start + '1', self.machine),
            MarkedTemporaryName(QStringLiteral("twin-old.jpg"), ended, self.start, otherMachine),
            OwnTemporaryName(QStringLiteral("foreign-old.jpg"), ended, QStringLiteral("other-host.lab")),
            OwnTemporaryName(QStringLiteral(".hidden.wqd.quenvar-1@x.Zz9Zz9"), ended, here),
    };
    for (const QString& name : kept) {
        if (name.contains(QStringLiteral("a-folder")))
            ASSERT_TRUE(QDir(dir.path()).mkdir(name));
        else if (name.contains(QStringLiteral("a-link")))
            ASSERT_TRUE(QFile::link(elsewhere.filePath(QStringLiteral("picture.jpg")), dir.filePath(name)));
        else
            TouchAged(dir.filePath(name), 2 * 60 * 60);
    }
    for (const int fresh : {2, 3}) // written just now on another machine
        TouchAged(dir.filePath(kept[fresh]));
    TouchAged(elsewhere.filePath(QStringLiteral("picture.jpg")));
    for (const QString& name : removed)
        TouchAged(dir.filePath(name), 2 * 60 * 60);

    ASSERT_TRUE(WholeFile::Write(dir.filePath(QStringLiteral("page.jpg")), "page"));

    QStringList expected(std::begin(kept), std::end(kept));
    expected << QStringLiteral("page.jpg");
    expected.sort();
    EXPECT_EQ(LeftoverEntries(dir.path()), expected);
    EXPECT_TRUE(QFile::exists(elsewhere.filePath(QStringLiteral("picture.jpg"))));
}

// A writer killed before its commit leaves its temporary; the next write
// into that folder, by another run, removes it.
TEST(LeftoversTest, AKilledWritersTemporaryGoesAtTheNextWriteThere) {
    QTemporaryDir dir;
    const QString page = dir.filePath(QStringLiteral("page.jpg"));
    ASSERT_TRUE(testsupport::KillWriterBeforeCommit(page));
    ASSERT_EQ(LeftoverEntries(dir.path()).size(), 1) << "the killed writer's temporary";

    ASSERT_TRUE(WholeFile::Write(page, "page"));
    EXPECT_EQ(LeftoverEntries(dir.path()), QStringList{QStringLiteral("page.jpg")});
}

// A folder named by its process's tag goes when that process ended, also
// when its id now runs a process started later; as earlier releases named
// it, by the id alone, when the id runs no more.
TEST(LeftoversTest, SocketsAndFoldersOfEndedProcessesGoOnlyWhenTheyAreOfTheirKind) {
    QTemporaryDir dir;
    const pid_t ended = EndedProcessId();
    const leftovers::Pattern folders{QRegularExpression(QStringLiteral("^quenvar-") +
                                                        QLatin1String(leftovers::kProcessTagPattern) +
                                                        QStringLiteral("\\.[A-Za-z0-9]{6}$")),
                                     leftovers::EntryKind::Folder};
    const QString stale = QStringLiteral("quenvar-%1.AbC123").arg(ended);
    const QString reused = QStringLiteral("quenvar-%1%2.AbC123").arg(leftovers::ProcessTag(), QLatin1String("1"));
    const QString live = QStringLiteral("quenvar-%1.AbC123").arg(leftovers::ProcessTag());
    const QString liveEarlier = QStringLiteral("quenvar-%1.XyZ789").arg(::getpid());
    const QString file = QStringLiteral("quenvar-%1.XyZ789").arg(ended);
    ASSERT_TRUE(QDir(dir.path()).mkpath(stale + QStringLiteral("/inner")));
    TouchAged(dir.filePath(stale + QStringLiteral("/inner/~qj1.tmp")));
    for (const QString& folder : {reused, live, liveEarlier})
        ASSERT_TRUE(QDir(dir.path()).mkdir(folder));
    TouchAged(dir.filePath(file));

    EXPECT_EQ(leftovers::RemoveLeftovers(dir.path(), folders), 2);
    QStringList expected{live, liveEarlier, file};
    expected.sort();
    EXPECT_EQ(LeftoverEntries(dir.path()), expected);
}
