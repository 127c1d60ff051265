#include "tests/support/portal/ChildProcess.h"

#include <QProcess>

namespace portaltest {

namespace {

// A tool (openssl, a python3 helper, the demo's lab maker with its forty
// portraits) can take minutes on a loaded two-core machine; one that hangs
// is given up after five.
constexpr int kToolTimeoutMs = 300000;
constexpr int kStopTimeoutMs = 5000;

} // namespace

bool RunTool(const QString& program, const QStringList& arguments, QByteArray* output, const QByteArray& input) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted(kToolTimeoutMs))
        return false;
    if (!input.isEmpty())
        process.write(input);
    process.closeWriteChannel();
    const bool finished = process.waitForFinished(kToolTimeoutMs);
    if (output)
        *output = process.readAll();
    return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

void StopChild(QProcess& process) {
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(kStopTimeoutMs)) {
        process.kill();
        process.waitForFinished(kStopTimeoutMs);
    }
}

} // namespace portaltest
