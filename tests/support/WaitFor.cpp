#include "tests/support/WaitFor.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>

namespace testsupport {

bool WaitFor(const std::function<bool()>& condition, int timeoutMs, int stepMs) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        // The event loop runs while the step passes, so events the condition
        // waits on (a reply, a timer, a queued signal) are taken as they come.
        QEventLoop step;
        QTimer::singleShot(static_cast<int>(std::min<qint64>(stepMs, deadline.remainingTime())), &step,
                           &QEventLoop::quit);
        step.exec();
    }
    return true;
}

} // namespace testsupport
