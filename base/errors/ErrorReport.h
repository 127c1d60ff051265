#pragma once
// The one way the program shows an error or notice box. Every box goes
// through ErrorReporter, whose handler can be replaced (tests record the
// reports instead of showing them). Reports made on a worker thread are
// handed to the GUI thread and never block the worker.
#include "platform/Hresult.h"

#include <QList>
#include <QString>

#include <exception>
#include <functional>
#include <mutex>
#include <utility>

class ComError;

enum class ReportIcon { None, Information, Warning, Error };

struct ErrorReport {
    QString caption;
    QString text;
    ReportIcon icon = ReportIcon::Error;
};

class ErrorReporter {
public:
    using Handler = std::function<void(const ErrorReport&)>;

    // On the GUI thread the handler runs at once (the default one returns when
    // the box is closed); on any other thread the report is queued to the GUI
    // thread and Report returns at once.
    static void Report(const ErrorReport& report);

    // Replaces the handler and returns the previous one; an empty handler
    // restores the default.
    static Handler SetHandler(Handler handler);

    // The default: the one installed with SetDefaultHandler (the program's
    // message box, base/ui), else the fallback.
    static void DefaultHandler(const ErrorReport& report);
    // Installs the default and returns the previous one; an empty one puts
    // the fallback back.
    static Handler SetDefaultHandler(Handler handler);
    // The fallback: a line on stderr, so that nothing can wait on a box
    // nobody sees.
    static void FallbackHandler(const ErrorReport& report);

    // The application title, the caption of the program's error boxes.
    static QString ApplicationTitle();
};

// Records every report made while it lives instead of showing it, and puts
// the previous handler back when it ends. Meant for tests.
class ScopedReportCapture {
public:
    ScopedReportCapture();
    ~ScopedReportCapture();
    ScopedReportCapture(const ScopedReportCapture&) = delete;
    ScopedReportCapture& operator=(const ScopedReportCapture&) = delete;

    QList<ErrorReport> Reports() const;
    int Count() const;
    void Clear();
    // Runs the GUI thread's events until at least count reports arrived
    // (reports from worker threads are queued); false on timeout.
    bool WaitFor(int count, int timeoutMs = 5000);

private:
    mutable std::mutex m_mutex;
    QList<ErrorReport> m_reports;
    ErrorReporter::Handler m_previous;
};

// A box with the application title as caption (an MB_OK box when icon is None).
void ShowMessage(const QString& text, ReportIcon icon = ReportIcon::None);

// The error boxes of the user-interface handlers.
void ShowException(const std::exception& e);
void ShowComError(const ComError& e);
void ShowUnexpectedError();

// "An unexpected error occurred", or the system's text for it.
QString GetUnexpectedErrorText();

// Caption and text of a COM error box; the caption is empty when the error
// names no source.
std::pair<QString, QString> GetComErrorText(const ComError& e);

// The whole ladder for use inside catch (...): CMyException and other
// std::exception with ShowException, ComError with ShowComError, anything
// else with ShowUnexpectedError.
void ShowCurrentException();

// Runs body and reports whatever it throws (ShowCurrentException); false
// then. The guard of every command handler (CommandTable runs each through
// it): nothing that a handler throws may leave a Qt slot.
bool RunReported(const std::function<void()>& body);
