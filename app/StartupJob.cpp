#include "app/StartupJob.h"

#include "base/errors/ErrorReport.h"
#include "document/job/references/JobReference.h"
#include "document/TheDocument.h"

#include <QCoreApplication>

namespace {

QString StartupTr(const char* text) {
    return QCoreApplication::translate("StartupJob", text);
}

// Counts the reports made while it lives and passes them on.
class ReportCounter {
public:
    ReportCounter() {
        m_previous = ErrorReporter::SetHandler([this](const ErrorReport& report) {
            ++m_count;
            m_previous ? m_previous(report) : ErrorReporter::DefaultHandler(report);
        });
    }
    ~ReportCounter() { ErrorReporter::SetHandler(std::move(m_previous)); }
    int Count() const { return m_count; }

private:
    ErrorReporter::Handler m_previous;
    int m_count = 0;
};

} // namespace

bool OpenStartupJob(CTheDocument& document, const QString& argument) {
    if (!IsJobReference(argument)) {
        ShowMessage(StartupTr("\"%1\" is not a job reference. Name a job as SQL:name:KEY.").arg(argument),
                    ReportIcon::Warning);
        return false;
    }
    ReportCounter reports;
    if (document.OpenDocumentFile(argument))
        return true;
    // A failure on the way has been shown already; a reference that names no
    // job is not.
    if (reports.Count() == 0)
        ShowMessage(StartupTr("No job matches \"%1\".").arg(argument), ReportIcon::Warning);
    return false;
}
