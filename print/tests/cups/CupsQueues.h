#pragma once
// The private CUPS server's test queues as the printing tests read and steer
// them through CUPS' own command-line tools (CUPS_SERVER points them at the
// private server): each queue's jobs, the wait for them to finish, the
// document a job kept in the spool, and the queue's state.
#include "imaging/tests/Fixtures.h"
#include "tests/support/WaitFor.h"

#include <QRegularExpression>
#include <QStringList>

namespace fixtures {

const QString kTestQueue = QStringLiteral("quenvar_test");
const QString kCutterTestQueue = QStringLiteral("quenvar_cut");

inline QString CupsDir() {
    return QStringLiteral(QUENVAR_TEST_CUPS_DIR);
}

// The ids of the queue's jobs: completed ones, or those still to finish.
inline QList<int> QueueJobs(bool completed, const QString& queue = kTestQueue) {
    const ToolResult listed =
            runTool(QStringLiteral("lpstat"),
                    {QStringLiteral("-W"), completed ? QStringLiteral("completed") : QStringLiteral("not-completed"),
                     QStringLiteral("-o"), queue});
    QList<int> ids;
    const QRegularExpression id(QStringLiteral("^") + queue + QStringLiteral("-(\\d+)\\s"));
    for (const QString& line : listed.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch match = id.match(line);
        if (match.hasMatch())
            ids.append(match.captured(1).toInt());
    }
    return ids;
}

// Waits until the queue holds `count` jobs still to finish (the server
// works a job off in its own time); those jobs, or the last ones read when
// the wait's bound passed first.
inline QList<int> WaitForWaitingJobs(int count, const QString& queue = kTestQueue) {
    QList<int> waiting;
    testsupport::WaitFor(
            [&] {
                waiting = QueueJobs(false, queue);
                return waiting.size() == count;
            },
            testsupport::kWaitMs, 100);
    return waiting;
}

// Waits until the queue has no job left to finish; false when the wait's
// bound passed first.
inline bool WaitForQueueJobs(const QString& queue = kTestQueue) {
    return WaitForWaitingJobs(0, queue).isEmpty();
}

// The document a job kept in the spool (the PDF Qt sent).
inline QString JobDocument(int id) {
    return QStringLiteral("%1/spool/d%2-001").arg(CupsDir()).arg(id, 5, 10, QLatin1Char('0'));
}

// Runs one of CUPS' administration tools (cupsreject, cupsdisable, ...);
// true when it succeeded.
inline bool RunCupsTool(const QString& tool, const QStringList& args) {
    return runTool(tool, args).exitCode == 0;
}

// Both test queues started and taking jobs again.
inline bool RestoreTestQueues() {
    bool restored = true;
    for (const QString& queue : {kTestQueue, kCutterTestQueue})
        restored = RunCupsTool(QStringLiteral("cupsenable"), {queue}) &&
                   RunCupsTool(QStringLiteral("cupsaccept"), {queue}) && restored;
    return restored;
}

} // namespace fixtures
