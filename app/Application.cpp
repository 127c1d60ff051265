/*
 * Wraps Qt's event delivery and reads the command line. Each event passes through notify(), which
 * lets the splash window take it first, notes whether an idle pass is due, and turns an escaping
 * exception into an error report. The passes themselves run from RunIdlePasses, called when the
 * event loop is about to block or when the idle timer fires; two flags keep them from running
 * needlessly or inside one another.
 */
#include "app/Application.h"

#include "app/ui/SplashWindow.h"
#include "base/errors/CurrentException.h"
#include "base/errors/ErrorReport.h"
#include "base/ProgramEvents.h"

#include <QAbstractEventDispatcher>
#include <QTimer>

#include <new>

namespace {

// A lone "/" or "-" is an ordinary argument, since a flag needs at least one character after its
// prefix.
bool IsFlag(const QString& argument) {
    return argument.size() > 1 && (argument.startsWith(QLatin1Char('/')) || argument.startsWith(QLatin1Char('-')));
}

// Events after which an idle pass is due (input, commands), not the loop's
// own traffic (timers, painting).
bool TriggersIdle(const QEvent* event) {
    switch (event->type()) {
    case QEvent::Timer:
    case QEvent::Paint:
    case QEvent::UpdateRequest:
    case QEvent::UpdateLater:
    case QEvent::MetaCall:
    case QEvent::DeferredDelete:
    case QEvent::LayoutRequest:
    case QEvent::SockAct:
        return false;
    default:
        return true;
    }
}

void ReportEscaped(const QString& text) {
    ErrorReport report;
    report.text = text;
    ErrorReporter::Report(report);
}

} // namespace

QuenvarApplication::QuenvarApplication(int& argc, char** argv) : QApplication(argc, argv) {
    // Made here, after the flags' initialisers: adding the timer as a child
    // already sends an event through notify(), which reads them.
    m_idleTimer = new QTimer(this);
    connect(m_idleTimer, &QTimer::timeout, this, [this] {
        m_idleNeeded = true;
        RunIdlePasses();
    });
    // Runs before each wait of the loop, but returns at once unless an event has asked for a pass
    // since the last one.
    connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
            [this] { RunIdlePasses(); });
    m_idleTimer->start(kIdleIntervalMs);
}

QuenvarApplication::~QuenvarApplication() = default;

bool QuenvarApplication::notify(QObject* receiver, QEvent* event) {
    if (SplashPreTranslate(receiver, event))
        return true;
    // Events sent by the idle passes themselves do not count; otherwise each pass could ask for
    // the next.
    if (!m_inIdle && TriggersIdle(event))
        m_idleNeeded = true;
    // Qt does not support exceptions thrown through its event loop, so they have to end here; the
    // event then counts as not handled.
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::bad_alloc&) {
        ReportEscaped(tr("Out of memory."));
    } catch (...) {
        ReportEscaped(CurrentException().ToQString());
    }
    return false;
}

void QuenvarApplication::RunIdlePasses() {
    if (m_inIdle || !m_idleNeeded)
        return;
    // Cleared before the passes, so that a request made afterwards is kept.
    m_idleNeeded = false;
    m_inIdle = true;
    int count = 0;
    // Stops as soon as events are waiting, even if a sink wants more; the next pass then comes
    // with a triggering event or the timer.
    while (OnIdle(count++) && !QAbstractEventDispatcher::instance()->hasPendingEvents()) {
    }
    m_inIdle = false;
}

bool QuenvarApplication::OnIdle(int) {
    IdleTimeEvent idle;
    ProgramEventSource().Fire(idle);
    // Restarting makes the interval count from the latest pass, so the timer fires only after a
    // stretch without one.
    m_idleTimer->start(kIdleIntervalMs);
    return idle.moreIdleWanted;
}

bool QuenvarApplication::CanExit() {
    ExitingEvent exiting;
    ProgramEventSource().Fire(exiting);
    return !exiting.veto;
}

CommandLine ParseCommandLine(const QStringList& arguments) {
    CommandLine line;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (IsFlag(argument)) {
            // Only one prefix character is dropped, so "--help" is compared as "-help". For
            // "/embedding SQL:job:7 -x" the result is no splash, the file "SQL:job:7" and the
            // unknown flag "-x".
            const QString flag = argument.mid(1);
            const auto is = [&flag](const char* name) {
                return flag.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
            };
            if (is("Embedding") || is("Automation"))
                line.showSplash = false;
            else if (is("-help") || is("h") || is("?") || is("help"))
                line.help = true;
            else if (line.unknownFlag.isEmpty())
                line.unknownFlag = argument;
        } else if (line.file.isEmpty()) {
            line.file = argument;
        }
    }
    return line;
}

QString CommandLineUsage() {
    return QStringLiteral("Usage: quenvar [/Embedding | /Automation] [SQL:name:KEY]\n"
                          "Starts the Quenvar workstation and opens the job that the reference names\n"
                          "(SQL:, the job's name, :, its key).\n"
                          "\n"
                          "  /Embedding, /Automation  start without the splash window\n"
                          "  -h, --help, /?           show this text and end\n");
}

void AnnounceCommandLineFlags(const QStringList& arguments) {
    for (int i = 1; i < arguments.size(); ++i) {
        if (!IsFlag(arguments.at(i)))
            continue;
        QCoreApplication::processEvents();
        CmdLineParamEvent event(arguments.at(i).mid(1));
        ProgramEventSource().Fire(event);
    }
}
