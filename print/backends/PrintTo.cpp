/*
 * Carries a print job through virtual steps, nearly all of which answer true by default, so that a
 * back-end overrides what it needs. Start opens the job, PrintPage takes each page through begin,
 * output and end, and End closes what Start opened and settles the page files. Finished files wait
 * under passing names until a rename gives them their own, with the listeners told first so that a
 * record can exist before the file does. A failing step answers false, while the first error stays
 * in the object until ReportError shows it.
 */
#include "print/backends/PrintTo.h"

#include "base/errors/CurrentException.h"
#include "base/errors/ErrorReport.h"
#include "base/errors/SystemMessages.h"
#include "document/TheDocument.h"
#include "print/PrintAbort.h"
#include "print/PrintProgress.h"
#include "print/PrintSettings.h"
#include "platform/Leftovers.h"
#include "platform/WholeFile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

namespace {

const QString kPrintError = QStringLiteral("Print Error");
constexpr int kInterfaceFacility = 4;
constexpr unsigned kFirstInterfaceCode = 0x200;

// The code whose system text explains the error; none when it has none.
bool SystemTextCode(HRESULT code, std::uint32_t& number) {
    const auto value = static_cast<std::uint32_t>(code);
    if (value == 0)
        return false; // success has no text worth showing beside an error
    if (code == STG_E_PATHNOTFOUND) {
        number = 3; // ERROR_PATH_NOT_FOUND
        return true;
    }
    // The facility sits in bits 16 to 28. 0x80070005 has facility 7 and passes on whole;
    // 0x800401F0 has facility 4 but a low part under 0x200, so it passes too, while 0x80040200 is
    // held back.
    const unsigned facility = (value >> 16) & 0x1FFF;
    if (facility == kInterfaceFacility && (value & 0xFFFF) >= kFirstInterfaceCode)
        return false; // the interface's own codes mean nothing to the system
    number = value;
    return true;
}

// The Win32 code of an errno value the file back-ends meet.
std::int32_t Win32Code(int error) {
    switch (error) {
    case ENOENT:
        return 2; // ERROR_FILE_NOT_FOUND
    case ENOTDIR:
        return 3; // ERROR_PATH_NOT_FOUND
    case EACCES:
    case EPERM:
        return 5; // ERROR_ACCESS_DENIED
    case ENOMEM:
        return 14; // ERROR_OUTOFMEMORY
    case ENOSPC:
        return 112; // ERROR_DISK_FULL
    // Every other value, 0 included, becomes a general failure, so SetLastError never records a
    // success code.
    default:
        return 31; // ERROR_GEN_FAILURE
    }
}

} // namespace

CPrintTo::CPrintTo(CTheDocument* document) : m_document(document) {
    // The ledger is given the address of a member declared before it, which is therefore destroyed
    // after it; keep that order.
    m_pageFiles.SetNumbers(&m_numbers);
}

CPrintTo::~CPrintTo() = default;

bool CPrintTo::BeginOrder(CInfoSource*) {
    return true;
}
bool CPrintTo::BeginItem(CInfoSource*) {
    return true;
}
// Start calls this form, which falls through to the one with the name alone, so a back-end may
// override either.
bool CPrintTo::BeginJob(const QString& name, CInfoSource*) {
    return BeginJob(name);
}
bool CPrintTo::BeginJob(const QString&) {
    return true;
}
bool CPrintTo::OpenDocument(PrintProgress*) {
    return true;
}
bool CPrintTo::BeginPage(PrintProgress*, PrintablePage*, int, int) {
    return true;
}

bool CPrintTo::OutputPage(PrintProgress* context, PrintablePage* page, int copies, int position) {
    return OutputPage(context, page, nullptr, false, copies, position);
}

bool CPrintTo::EndPage(PrintProgress*, bool) {
    return true;
}
bool CPrintTo::CloseDocument(PrintProgress*, bool) {
    return true;
}
bool CPrintTo::EndJob(bool) {
    return true;
}
double CPrintTo::GetHeaderWidth() {
    return 0.0;
}

std::optional<SheetOnPaper> CPrintTo::FindPaperMisfit(PrintablePage*) {
    return std::nullopt;
}

bool CPrintTo::Start(const QString& jobName, PrintProgress* context, CInfoSource* jobSource, int pagesExpected) {
    m_jobName = jobName;
    m_context = context;
    m_pagesExpected = pagesExpected;
    m_pagesDone = 0;
    if (!BeginJob(jobName, jobSource))
        return false;
    if (!OpenDocument(context)) {
        // The job is ended here because m_jobOpen is not set yet, and End would do nothing.
        EndJob(false);
        return false;
    }
    // Set before the header page: if that page fails, Start answers false with the job still open,
    // and End must be called to close it.
    m_jobOpen = true;

    CPrint& settings = CPrint::Instance();
    if (!settings.PrintCutter)
        return true;
    CCutter* cutter = settings.GetCutter();
    // No cutter, or a cutter that makes no header, is no error: the job goes on without one.
    const PrintablePagePtr header = cutter ? cutter->MakeBatchHeaderPage(GetHeaderWidth()) : nullptr;
    if (!header)
        return true;
    BeginPageFiles(-1);
    m_pagePosition = -1;
    return BeginPage(context, header.get(), 1, -1) && OutputPage(context, header.get(), 1, -1) &&
           EndPage(context, true);
}

bool CPrintTo::StartForDocument(PrintProgress* context, int pagesExpected) {
    // Lives only until Start returns, so a back-end must not keep the pointer to it.
    CBlankInfoSource blank;
    return Start(m_document ? m_document->GetJobName() : QString(), context, &blank, pagesExpected);
}

void CPrintTo::BeginPageFiles(int position) {
    // The new ticket also makes PageNumber choose afresh instead of reusing the last page's
    // number.
    if (WritesPageFiles())
        m_pageTicket = m_pageFiles.BeginPage(position);
}

void CPrintTo::PageFileWritten(int ticket, const QString& passing, const QString& path) {
    // A number is the page's only while no file has it; a name by the
    // page's own texts replaces only the page's own earlier print.
    m_pageFiles.Written(ticket, passing, path, CPrint::Instance().FilenameUse == kNameBySequence);
}

bool CPrintTo::PlaceJobFile(const QString& written, QString& path, QString* failure, WholeFile::Placing placing,
                            const JobFileName& nextName) {
    QString passing = written;
    // A file already under a passing name in the target folder is used as it is. Any other is
    // first moved there, so the final step is a rename within one folder.
    if (!leftovers::IsPassingName(written) || QFileInfo(written).absolutePath() != QFileInfo(path).absolutePath()) {
        passing = PassingName(path);
        if (!WholeFile::Move(written, passing, failure, WholeFile::Placing::KeepExisting))
            return false;
    }
    // A throw may come after the record was made: the file stays for it.
    bool recorded = false;
    if (m_jobFileListener)
        recorded = m_jobFileListener(DescribePlacing(passing, path, true));
    // Answers false when there is no further name, which ends the tries. The record is told of the
    // new path before the next rename, while the passing name stays the same.
    const auto moveAside = [&] {
        const QString next = nextName ? nextName() : QString();
        if (next.isEmpty())
            return false;
        path = next;
        const PageFileLedger::RetargetListener& retarget = m_pageFiles.GetRetargetListener();
        if (recorded && retarget)
            retarget({passing, path, QString(), true});
        return true;
    };
    int error = 0;
    try {
        error = RenameMovingAside(passing, path, placing, moveAside);
    } catch (...) {
        if (!recorded)
            QFile::remove(passing);
        throw;
    }
    if (error != 0) {
        if (!recorded)
            QFile::remove(passing);
        if (failure)
            *failure = QStringLiteral("Cannot move %1 to %2: %3")
                               .arg(written, path, QString::fromLocal8Bit(std::strerror(error)));
        // Set last, since removing the file and building the text may change errno, which
        // SetLastError reads.
        errno = error;
        return false;
    }
    WholeFile::SyncFolder(QFileInfo(path).absolutePath());
    return true;
}

bool CPrintTo::PlaceFile(const QString& passing, const QString& path, QString* failure) {
    const PageFileLedger::PlacingListener& listener = m_pageFiles.GetPlacingListener();
    FilePlacing placing = DescribePlacing(passing, path, bool(listener));
    placing.pageFiles = m_expectedPageFiles;
    // The record is asked for before the rename; its answer decides whether a file that cannot be
    // renamed is kept or removed.
    const bool recorded = listener && listener(m_pagePosition, {placing});
    const int error = WholeFile::Rename(passing, path, WholeFile::Placing::Replace);
    if (error != 0) {
        if (!recorded)
            QFile::remove(passing);
        if (failure)
            *failure = QStringLiteral("Cannot write %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(error)));
        errno = error;
        return false;
    }
    WholeFile::SyncFolder(QFileInfo(path).absolutePath());
    return true;
}

bool CPrintTo::PrintPage(PrintablePage* page, int copies, int position) {
    // The ticket must exist before BeginPage, where a back-end may already name its files.
    BeginPageFiles(position);
    m_pagePosition = position;
    // Cleared so that the last page's count is not told with this page's files.
    m_expectedPageFiles = 0;
    // A page that fails to begin or to output gets no EndPage; what it leaves is for End to
    // settle.
    if (!BeginPage(m_context, page, copies, position))
        return false;
    if (!OutputPage(m_context, page, nullptr, false, copies, position))
        return false;
    // Read once, so that the progress and EndPage agree even if the abort comes in between.
    const bool aborted = IsPrintAborted();
    if (!aborted) {
        ++m_pagesDone;
        // A failed count (-1) or none divides nothing.
        if (m_context && m_pagesExpected > 0)
            m_context->SetProgress(m_pagesDone * 100 / m_pagesExpected);
    }
    return EndPage(m_context, !aborted);
}

bool CPrintTo::End(bool ok) {
    if (!m_jobOpen)
        return true;
    // Cleared first, so a repeated End, or one after a step that threw, does not close the job
    // twice.
    m_jobOpen = false;
    const bool closed = CloseDocument(m_context, ok);
    // EndJob runs even when closing failed, and is then told false.
    const bool ended = EndJob(ok && closed);
    // Whole pages were told as they became whole; what a failed job leaves
    // of the others would be printed a second time by the next run.
    if (ok && closed && ended)
        m_pageFiles.Clear();
    else
        m_pageFiles.RemoveOpenPages();
    return closed && ended;
}

// The constant false lets a failing step return this call directly. Later errors are dropped
// whole, their shown flag included.
bool CPrintTo::SetError(HRESULT code, const QString& text, bool shown) {
    if (m_errorSet)
        return false;
    m_errorSet = true;
    m_errorCode = code;
    m_errorText = text;
    m_errorShown = shown;
    return false;
}

// Must follow the failed call at once, before anything else can change errno.
bool CPrintTo::SetLastError(const QString& text) {
    return SetError(HRESULT_FROM_WIN32(Win32Code(errno)), text, false);
}

bool CPrintTo::SetCaughtError() {
    QString text;
    const HRESULT code = CurrentException().GetMessage(text);
    return SetError(code, text, false);
}

// A recorded text wins over the system's text for the code; with neither, the bare title remains.
QString CPrintTo::GetErrorMessage() const {
    if (!m_errorText.isEmpty())
        return m_errorText;
    std::uint32_t number = 0;
    QString systemText;
    if (SystemTextCode(m_errorCode, number) && FormatSystemMessageW(systemText, number) && !systemText.isEmpty())
        return kPrintError + QStringLiteral(": ") + systemText;
    return kPrintError;
}

void CPrintTo::ReportError() {
    ReportError(QString());
}

void CPrintTo::ReportError(const QString& note) {
    // The shown flag may already be set by a back-end that reported the error itself.
    if (!m_errorSet || m_errorShown)
        return;
    QString text = GetErrorMessage();
    if (!note.isEmpty())
        text += QLatin1Char('\n') + note;
    ErrorReporter::Report({ErrorReporter::ApplicationTitle(), text, ReportIcon::Error});
    m_errorShown = true;
}

void CPrintTo::SetWarning(const QString& text) {
    // An empty text counts as no warning, so it does not keep a later one out.
    if (m_warning.isEmpty())
        m_warning = text;
}

void CPrintTo::ReportWarning() {
    if (m_warning.isEmpty() || m_warningShown)
        return;
    ErrorReporter::Report({ErrorReporter::ApplicationTitle(), m_warning, ReportIcon::Warning});
    m_warningShown = true;
}

// May answer null, when neither the page nor the command has a document; callers must check.
CTheDocument* CPrintTo::DocumentOf(PrintablePage* page) const {
    CTheDocument* own = page ? page->GetDocument() : nullptr;
    return own ? own : m_document;
}
