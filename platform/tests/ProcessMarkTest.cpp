// Whether the process a mark names still runs, read back from /proc: this
// process and a running child run; a child that ended, a zombie, an id now
// used by a later process and an earlier boot have ended; another host (by
// name, or by machine id under this host's name, or a clone of this host's
// disk with its machine id) and a mark that cannot be read are unknown.
// A mark kept as text reads back whole, and a text missing a part is none.
#include "platform/ProcessMark.h"

#include <QSysInfo>

#include <gtest/gtest.h>

#include <optional>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using processes::ProcessMark;
using processes::ProcessState;

// A child that runs until the test kills it.
pid_t RunningChild() {
    const pid_t child = ::fork();
    if (child == 0) {
        ::pause();
        ::_exit(0);
    }
    return child;
}

TEST(ProcessMarkTest, OnlyAProcessOfThisHostThatEndedHasEnded) {
    const ProcessMark& self = processes::ThisProcess();
    ASSERT_EQ(self.pid, qint64(::getpid()));
    ASSERT_EQ(self.machine, QSysInfo::machineUniqueId());
    ASSERT_EQ(self.boot, QSysInfo::bootUniqueId());
    ASSERT_FALSE(self.start.isEmpty());
    ASSERT_FALSE(self.machine.isEmpty());

    const pid_t running = RunningChild();
    const pid_t zombie = ::fork();
    if (zombie == 0)
        ::_exit(0);
    const pid_t ended = ::fork();
    if (ended == 0)
        ::_exit(0);
    ::waitpid(ended, nullptr, 0);
    // The zombie is left unreaped until the end; it shows as one once it
    // exited, which waitid tells without reaping it.
    siginfo_t info{};
    ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(zombie), &info, WEXITED | WNOWAIT), 0);

    const auto with = [&self](auto change) {
        ProcessMark mark = self;
        change(mark);
        return mark;
    };
    const auto pidOnly = [](qint64 pid) {
        ProcessMark mark;
        mark.pid = pid;
        return mark;
    };
    const QByteArray otherBoot = "00000000-0000-0000-0000-000000000000";
    const struct {
        const char* mark;
        ProcessMark process;
        ProcessState state;
    } cases[] = {
            {"this process", self, ProcessState::Runs},
            {"its machine and boot ids' first characters", with([](ProcessMark& m) {
                 m.machine = m.machine.left(8);
                 m.boot = m.boot.left(8);
             }),
             ProcessState::Runs},
            {"a running child, by its id alone", pidOnly(running), ProcessState::Runs},
            {"this process, started at another time", with([](ProcessMark& m) { m.start += '1'; }),
             ProcessState::Ended},
            {"a child that ended", with([ended](ProcessMark& m) { m.pid = ended; }), ProcessState::Ended},
            {"a child that ended, by its id alone", pidOnly(ended), ProcessState::Ended},
            {"a zombie, by its id alone", pidOnly(zombie), ProcessState::Ended},
            {"this host's earlier boot", with([&otherBoot](ProcessMark& m) { m.boot = otherBoot; }),
             ProcessState::Ended},
            {"another host", with([ended](ProcessMark& m) {
                 m.host = QStringLiteral("another-host");
                 m.pid = ended;
             }),
             ProcessState::Unknown},
            {"another machine under this host's name", with([ended](ProcessMark& m) {
                 m.machine = "0123456789abcdef";
                 m.pid = ended;
             }),
             ProcessState::Unknown},
            {"a clone of this host's disk, booted there", with([&otherBoot](ProcessMark& m) {
                 m.host = QStringLiteral("a-clone");
                 m.boot = otherBoot;
             }),
             ProcessState::Unknown},
            {"a machine id too short to tell", with([ended](ProcessMark& m) {
                 m.machine = m.machine.left(4);
                 m.pid = ended;
             }),
             ProcessState::Unknown},
            {"a start time not of its form", with([](ProcessMark& m) { m.start = "x"; }), ProcessState::Unknown},
            {"no process id", pidOnly(0), ProcessState::Unknown},
            {"a process group's id", pidOnly(-1), ProcessState::Unknown},
    };
    for (const auto& c : cases)
        EXPECT_EQ(processes::StateOf(c.process), c.state) << c.mark;
    EXPECT_TRUE(processes::IsThisHost(pidOnly(ended)));

    ::kill(running, SIGKILL);
    ::waitpid(running, nullptr, 0);
    ::waitpid(zombie, nullptr, 0);
}

// A record keeps the whole mark or none: the text of this process reads back
// to it, a forked child's text names the child, and a text with a part
// missing or too many names nothing.
TEST(ProcessMarkTest, AMarkKeptAsTextReadsBackWhole) {
    const ProcessMark& self = processes::ThisProcess();
    const QString text = processes::MarkText(self);
    const std::optional<ProcessMark> read = processes::MarkOfText(text);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->host, self.host);
    EXPECT_EQ(read->machine, self.machine);
    EXPECT_EQ(read->boot, self.boot);
    EXPECT_EQ(read->pid, self.pid);
    EXPECT_EQ(read->start, self.start);
    EXPECT_EQ(processes::StateOf(*read), ProcessState::Runs);

    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        const QByteArray own = processes::MarkText(processes::ThisProcess()).toLatin1();
        const ssize_t written = ::write(pipe[1], own.constData(), static_cast<size_t>(own.size()));
        ::_exit(written == own.size() ? 0 : 1);
    }
    ::close(pipe[1]);
    char buffer[512] = {};
    const ssize_t size = ::read(pipe[0], buffer, sizeof buffer - 1);
    ::close(pipe[0]);
    ::waitpid(child, nullptr, 0);
    const std::optional<ProcessMark> childMark = processes::MarkOfText(QString::fromLatin1(buffer, int(size)));
    ASSERT_TRUE(childMark) << buffer;
    EXPECT_EQ(childMark->pid, qint64(child));
    EXPECT_EQ(processes::StateOf(*childMark), ProcessState::Ended);

    ProcessMark noStart = self;
    noStart.start.clear();
    EXPECT_TRUE(processes::MarkText(noStart).isEmpty());
    for (const QString& other : {QString(), text + QStringLiteral("/1"), text.section(QLatin1Char('/'), 0, 3),
                                 QStringLiteral("host//boot/1/2"), QStringLiteral("host/machine/boot/x/2")})
        EXPECT_FALSE(processes::MarkOfText(other)) << other.toStdString();
}

} // namespace
