/*
 * Blocks the calling thread in a local event loop until the reply finishes, while timers in that
 * loop can abort it: one polls the cancel flag, the other fires once at the deadline. Of these two
 * aborts only the flag's makes the result false.
 */
#include "base/net/ReplyWait.h"

#include <QEventLoop>
#include <QNetworkReply>
#include <QTimer>

bool WaitForReply(QNetworkReply& reply, const NetworkCancelFlag* cancel, int deadlineMs) {
    const auto cancelled = [cancel] { return cancel && cancel->load(); };
    if (reply.isFinished())
        return !cancelled();
    if (cancelled()) {
        reply.abort();
        return false;
    }
    QEventLoop loop;
    QObject::connect(&reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer poll;
    bool aborted = false;
    if (cancel) {
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (!cancelled() || aborted)
                return;
            aborted = true;
            reply.abort(); // emits finished, which ends the loop
        });
        poll.start(kCancelPollMs);
    }
    QTimer deadline;
    if (deadlineMs > 0) {
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
            if (!reply.isFinished())
                reply.abort();
        });
        deadline.start(deadlineMs);
    }
    // A finished signal emitted before exec would not end the loop, so the state is checked first.
    if (!reply.isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return !aborted;
}
