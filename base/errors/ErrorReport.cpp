/*
 * Turns errors into a caption, a text and an icon, and delivers them to one replaceable handler on
 * the GUI thread. The Show functions build the report from an exception, and ErrorReporter::Report
 * carries it over from a worker thread if needed. Delivery tries the set handler, then the default
 * handler, then standard error. ScopedReportCapture temporarily takes the handler's place and
 * collects the reports instead. The functions that work on the current exception rethrow it to
 * find its type, so they belong inside a catch block.
 */
#include "base/errors/ErrorReport.h"

#include "base/errors/CurrentException.h"
#include "base/errors/Exception.h"
#include "base/errors/OperatorExplainedError.h"
#include "base/errors/SystemMessages.h"
#include "platform/ComError.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QThread>

#include <cstdio>
#include <exception>
#include <new>

namespace {

// Guards both handlers below. It is held only while they are copied or swapped, not while one
// runs, so a handler may itself call SetHandler without deadlock.
std::mutex g_handlerMutex;
ErrorReporter::Handler g_handler;        // empty: the default handler
ErrorReporter::Handler g_defaultHandler; // empty: the fallback

ErrorReporter::Handler CurrentHandler() {
    std::lock_guard<std::mutex> lock(g_handlerMutex);
    return g_handler ? g_handler : ErrorReporter::Handler(&ErrorReporter::DefaultHandler);
}

// Without an application object there is no event loop to queue to, so every thread then counts as
// the GUI thread and reports directly.
bool OnGuiThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

constexpr HRESULT kStgUnknown = static_cast<HRESULT>(0x800300FDu);

// The technical side of errors the operator was told about in plain words.
Q_LOGGING_CATEGORY(lcErrors, "quenvar.errors")

} // namespace

void ErrorReporter::Report(const ErrorReport& report) {
    if (OnGuiThread()) {
        CurrentHandler()(report);
        return;
    }
    // Hand the report to the GUI thread; the worker goes on at once.
    QMetaObject::invokeMethod(
            QCoreApplication::instance(), [report] { Report(report); }, Qt::QueuedConnection);
}

// Returns the handler that was set, empty if none was; passing that back restores the earlier
// state.
ErrorReporter::Handler ErrorReporter::SetHandler(Handler handler) {
    std::lock_guard<std::mutex> lock(g_handlerMutex);
    Handler previous = std::move(g_handler);
    g_handler = std::move(handler);
    return previous;
}

void ErrorReporter::DefaultHandler(const ErrorReport& report) {
    Handler handler;
    {
        std::lock_guard<std::mutex> lock(g_handlerMutex);
        handler = g_defaultHandler;
    }
    handler ? handler(report) : FallbackHandler(report);
}

ErrorReporter::Handler ErrorReporter::SetDefaultHandler(Handler handler) {
    std::lock_guard<std::mutex> lock(g_handlerMutex);
    Handler previous = std::move(g_defaultHandler);
    g_defaultHandler = std::move(handler);
    return previous;
}

void ErrorReporter::FallbackHandler(const ErrorReport& report) {
    std::fprintf(stderr, "%s: %s\n", report.caption.toLocal8Bit().constData(), report.text.toLocal8Bit().constData());
}

QString ErrorReporter::ApplicationTitle() {
    return QStringLiteral("Quenvar");
}

// The handler holds this object's address, so the capture must stay in place while installed.
// Nested captures must end in reverse order, because each puts back the handler it found.
ScopedReportCapture::ScopedReportCapture() {
    m_previous = ErrorReporter::SetHandler([this](const ErrorReport& report) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_reports.append(report);
    });
}

ScopedReportCapture::~ScopedReportCapture() {
    ErrorReporter::SetHandler(std::move(m_previous));
}

// Returns a copy taken under the lock, so the caller can walk it while further reports arrive.
QList<ErrorReport> ScopedReportCapture::Reports() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_reports;
}

int ScopedReportCapture::Count() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_reports.size();
}

void ScopedReportCapture::Clear() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_reports.clear();
}

// Must run on the GUI thread to see reports from workers: those wait in its event queue until
// processEvents delivers them. A count of 0 succeeds at once, and a timeout returns false with the
// reports so far kept.
bool ScopedReportCapture::WaitFor(int count, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (Count() < count) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QThread::msleep(2);
    }
    return true;
}

void ShowMessage(const QString& text, ReportIcon icon) {
    ErrorReporter::Report({ErrorReporter::ApplicationTitle(), text, icon});
}

QString OperatorTextOf(const std::exception& e) {
    const auto* explained = dynamic_cast<const OperatorExplainedError*>(&e);
    if (!explained)
        return QString::fromUtf8(e.what());
    // The operator gets only the plain text, so the technical one goes to the log. Each call logs
    // again, so fetch the text once per failure.
    qCWarning(lcErrors).noquote() << QString::fromUtf8(e.what());
    return explained->OperatorText();
}

QString CurrentOperatorText() {
    if (std::current_exception()) {
        // Only explained errors are answered from this rethrow. For others the inner catch ends,
        // the outer exception is current again, and CurrentException below classifies it.
        try {
            throw;
        } catch (const std::exception& e) {
            if (dynamic_cast<const OperatorExplainedError*>(&e))
                return OperatorTextOf(e);
        } catch (...) {
        }
    }
    return CurrentException().ToQString();
}

void ShowException(const std::exception& e) {
    // A COM error caught as std::exception still gets its own box.
    if (const auto* com = dynamic_cast<const ComError*>(&e)) {
        ShowComError(*com);
        return;
    }
    // Explained errors show as a warning, other exceptions as an error.
    if (dynamic_cast<const OperatorExplainedError*>(&e)) {
        ErrorReporter::Report({ErrorReporter::ApplicationTitle(), OperatorTextOf(e), ReportIcon::Warning});
        return;
    }
    const char* what = e.what();
    QString text = what ? QString::fromUtf8(what) : QString();
    if (text.isEmpty())
        text = GetUnexpectedErrorText();
    ErrorReporter::Report({ErrorReporter::ApplicationTitle(), text, ReportIcon::Error});
}

void ShowComError(const ComError& e) {
    auto [caption, text] = GetComErrorText(e);
    // GetComErrorText leaves the caption empty when the error names no source.
    if (caption.isEmpty())
        caption = ErrorReporter::ApplicationTitle();
    ErrorReporter::Report({caption, text, ReportIcon::Error});
}

void ShowUnexpectedError() {
    ErrorReporter::Report({ErrorReporter::ApplicationTitle(), GetUnexpectedErrorText(), ReportIcon::Error});
}

QString GetUnexpectedErrorText() {
    QString system;
    FormatSystemMessageW(system, static_cast<std::uint32_t>(kStgUnknown));
    // The fixed text serves where the system has no message for the code.
    return system.isEmpty() ? QStringLiteral("An unexpected error occurred") : system;
}

std::pair<QString, QString> GetComErrorText(const ComError& e) {
    // Windows turned the source (a ProgID) into a friendly name through the
    // registry; there is no such table here, so the source is the caption.
    const QString caption = e.Source();
    QString text = e.Description();
    if (text.isEmpty()) {
        const HRESULT hr = e.Error();
        const auto code = static_cast<std::uint32_t>(hr);
        const QString hex = QStringLiteral("%1").arg(code, 8, 16, QLatin1Char('0')).toUpper();
        // Codes of FACILITY_ITF outside 0x80040000 to 0x800401FF have a meaning private to the
        // interface, so the text gives the GUID and the code instead of a system message.
        // 0x80040200 ends in "#80040200#", while 0x80040154 is looked up as a system message.
        if (HRESULT_FACILITY(hr) == FACILITY_ITF && (code < 0x80040000u || code > 0x800401FFu)) {
            text = QLatin1Char('#') + e.Guid().ToString() + QLatin1Char('#') + hex + QLatin1Char('#');
        } else {
            if (!FormatSystemMessageW(text, static_cast<std::uint32_t>(hr)) || text.isEmpty())
                text = QStringLiteral("Unknown error 0x") + QString::number(code, 16).toUpper();
        }
    }
    return {caption, text};
}

void ShowCurrentException() {
    if (!std::current_exception()) {
        ShowUnexpectedError();
        return;
    }
    // The order matters: ComError is also a std::exception, so its handler must come before the
    // general one.
    try {
        throw;
    } catch (const CMyException& e) {
        ShowException(e);
    } catch (const ComError& e) {
        ShowComError(e);
    } catch (const std::exception& e) {
        ShowException(e);
    } catch (...) {
        ShowUnexpectedError();
    }
}

// True when body ran to its end. An exception of whatever type is shown and becomes false, so the
// caller learns of the failure without having to catch it.
bool RunReported(const std::function<void()>& body) {
    try {
        body();
        return true;
    } catch (...) {
        ShowCurrentException();
        return false;
    }
}
