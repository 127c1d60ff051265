#include "tests/support/KilledWriter.h"

#include "platform/WholeFile.h"

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

bool KillWriterBeforeCommit(const QString& path) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return false;
    const pid_t writer = ::fork();
    if (writer == 0) {
        WholeFile file(path);
        const char done = file.open(QIODevice::WriteOnly) && file.write("half a page") > 0 ? 'w' : 'f';
        if (::write(pipeFds[1], &done, 1) != 1)
            ::_exit(1);
        ::pause(); // killed here, before the commit
        ::_exit(0);
    }
    char done = 0;
    const bool told = writer > 0 && ::read(pipeFds[0], &done, 1) == 1;
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    if (writer > 0) {
        ::kill(writer, SIGKILL);
        ::waitpid(writer, nullptr, 0);
    }
    return told && done == 'w';
}

} // namespace testsupport
