#pragma once
// CPrintTo: the output back-end of one print command. The driver makes one
// through CreatePrintTo (PrintToFactory.h), starts a job (once for the run,
// or once per order), hands it the orders, items and pages, ends the job and
// shows its first error once. The concrete back-ends (printers, print-job
// file, bitmap files, printer plug-ins, PDF) derive from it.
#include "document/fields/InfoSource.h"
#include "platform/Hresult.h"
#include "print/PaperFitWarning.h"
#include "print/PrintablePage.h"
#include "platform/WholeFile.h"
#include "print/backends/FileNumbers.h"
#include "print/backends/PageFileLedger.h"

#include <QHash>
#include <QString>

#include <functional>
#include <optional>

class CTheDocument;
class PrintProgress;

// Codes the back-ends record.
constexpr HRESULT STG_E_PATHNOTFOUND = static_cast<HRESULT>(0x80030003u);
constexpr HRESULT CO_E_NOTINITIALIZED = static_cast<HRESULT>(0x800401F0u);

class CPrintTo {
public:
    // The off-screen drawing context of the file outputs (PrintBitmapDC.h).
    class CBitmapDC;

    explicit CPrintTo(CTheDocument* document);
    virtual ~CPrintTo();
    CPrintTo(const CPrintTo&) = delete;
    CPrintTo& operator=(const CPrintTo&) = delete;

    // ---- The steps a back-end implements (the base answers true) ----------
    virtual bool BeginOrder(CInfoSource* order);
    virtual bool BeginItem(CInfoSource* item);
    virtual bool BeginJob(const QString& name, CInfoSource* jobSource);
    virtual bool BeginJob(const QString& name);
    virtual bool OpenDocument(PrintProgress* context);
    virtual bool BeginPage(PrintProgress* context, PrintablePage* page, int copies, int position);
    // The full form; the program always passes no counter and false.
    virtual bool OutputPage(PrintProgress* context, PrintablePage* page, int* pieceCounter, bool countOnly, int copies,
                            int position) = 0;
    // The short form: the full one with no counter and false.
    virtual bool OutputPage(PrintProgress* context, PrintablePage* page, int copies, int position);
    virtual bool EndPage(PrintProgress* context, bool ok);
    virtual bool CloseDocument(PrintProgress* context, bool ok);
    virtual bool EndJob(bool ok);
    // The paper width handed to the cutter for its batch header page.
    virtual double GetHeaderWidth();

    // ---- Before the job ----------------------------------------------------
    // Whether pages go onto paper of the output's own (a printer's), which
    // may be smaller than a page; the base answers false.
    virtual bool PrintsOnPaper() const { return false; }
    // The first sheet of the page (the page, or a piece of it) that would be
    // larger than the paper this output prints it on; none when every sheet
    // fits or the paper is not known. Asked before the job begins; the base
    // answers none.
    virtual std::optional<SheetOnPaper> FindPaperMisfit(PrintablePage* page);

    // ---- The job ---------------------------------------------------------
    // Begins the job and opens its document; with the cutter on, outputs the
    // cutter's batch header page (position -1, not counted in the progress).
    bool Start(const QString& jobName, PrintProgress* context, CInfoSource* jobSource, int pagesExpected);
    // Start under the document's job name with a source that answers nothing.
    bool StartForDocument(PrintProgress* context, int pagesExpected);
    // One page: begin, output, progress (unless aborted), end.
    bool PrintPage(PrintablePage* page, int copies, int position);
    // Closes the document and ends the job when one is open.
    bool End(bool ok);
    bool IsJobOpen() const { return m_jobOpen; }
    const QString& GetJobName() const { return m_jobName; }
    int PagesDone() const { return m_pagesDone; }

    // ---- Output written as files of each page ------------------------------
    // Whether every page becomes files of its own (bitmap files, one print
    // file per page) rather than a part of one job (a PDF file, a printer
    // job). Such a back-end writes each file under a hidden passing name
    // beside its own and names the page's files together once they are all
    // written: it tells the placing listener before and the whole listener
    // after, and a job that fails removes the files of the pages it did not
    // finish and never recorded (PageFileLedger.h). Numbered, the page
    // takes a number no file of the folder carries.
    virtual bool WritesPageFiles() const { return false; }
    void SetPageFilesListener(PageFileLedger::WholeListener listener) { m_pageFiles.SetListener(std::move(listener)); }
    // Asked whether a file under a name of a page's is that page's own
    // earlier print (PageFileLedger.h).
    void SetPageFilesOwnerListener(PageFileLedger::OwnerListener listener) {
        m_pageFiles.SetOwnerListener(std::move(listener));
    }
    // Whether a job that ends without success leaves nothing of its pages:
    // its one file is written whole at the job's end and deleted otherwise
    // (a PDF file, a print-job file, a printer's job printed to one file).
    // The pages of such a job never left the program, so an aborted job has
    // none to offer as printed; the base answers false (a printer's job may
    // have sent its pages before the abort).
    virtual bool DiscardsUnfinishedJob() const { return false; }
    // Told of the files of a page right before they take their names, by
    // the page's position: those of a page of page files together, and each
    // file a back-end places as it is written (a printer plug-in's); answers
    // whether it recorded them (PageFileLedger.h).
    void SetPageFilesPlacingListener(PageFileLedger::PlacingListener listener) {
        m_pageFiles.SetPlacingListener(std::move(listener));
    }
    // Told of the file of a whole job (a PDF file, a print-job file, a
    // printer's job printed to a file) right before it takes its name;
    // answers whether it recorded it. It may throw: the job then fails with
    // what it threw, and the file stays under its passing name for the
    // record that may have been made.
    using JobFileListener = std::function<bool(const FilePlacing& file)>;
    void SetJobFileListener(JobFileListener listener) { m_jobFileListener = std::move(listener); }
    // Another name for a whole job's file whose name a file took between
    // its choice and its rename (another workstation's): the next one its
    // back-end would choose, empty when there is none. It may throw.
    using JobFileName = std::function<QString()>;
    // Told of a recorded file, a page's or a whole job's, that takes another
    // name than its record's (another workstation took that one meanwhile),
    // before the rename (PageFileLedger.h); it may throw: the page or the
    // job then fails, the file kept under its passing name for its record.
    void SetFileRetargetListener(PageFileLedger::RetargetListener listener) {
        m_pageFiles.SetRetargetListener(std::move(listener));
    }

    // ---- Errors: the first one is kept and shown once ------------------------
    // Records the error unless one is recorded already; returns false.
    bool SetError(HRESULT code, const QString& text, bool shown);
    bool SetError(HRESULT code, bool shown) { return SetError(code, QString(), shown); }
    // The error of the last failed system call (errno), not shown, with the
    // text given.
    bool SetLastError(const QString& text = QString());
    // Inside a catch block: the error of what it caught, not shown.
    bool SetCaughtError();
    // Shows the recorded error unless it was shown already.
    void ReportError();
    // The same with a note on a line of its own after the error's text.
    void ReportError(const QString& note);
    bool HasError() const { return m_errorSet; }
    bool IsErrorShown() const { return m_errorShown; }
    HRESULT GetErrorCode() const { return m_errorCode; }
    const QString& GetErrorText() const { return m_errorText; }
    // The text ReportError shows for the recorded error.
    QString GetErrorMessage() const;
    // A warning about output that went out but is not done yet (a job that
    // waits in a stopped printer queue): the first one is kept and shown
    // once, after the run, whatever its outcome.
    void SetWarning(const QString& text);
    void ReportWarning();
    const QString& GetWarning() const { return m_warning; }

    // ---- Texts and names -----------------------------------------------------
    // The caption, with the owner's text when the page has versions and none
    // is chosen. Texts of objects come from the page's own job.
    QString GetPageDescription(PrintablePage* page);
    // The description, and " ^n" for a section n >= 0.
    QString GetPageCaption(PrintablePage* page, int copies, int position, int section);
    // The output file's name (no folder) by the print settings.
    QString MakeFileName(PrintablePage* page, int copies, int position, int section);
    // The output folder of the current output type followed by the name.
    QString MakeFilePath(PrintablePage* page, int copies, int position, int section);
    // The name of the numbered copy (from 1) of the file at path:
    // "<name>[copy].<ext>" beside it.
    static QString NumberedCopyPath(const QString& path, int copy);
    // The hidden name a file is written under beside its own until it takes
    // its name: the program's temporary pattern, so that a killed run's
    // leftover is swept.
    static QString PassingName(const QString& path);
    // The settings' backprint text with its fields filled from the page.
    QString GetBackprintText(PrintablePage* page);

protected:
    CTheDocument* Document() const { return m_document; }
    PrintProgress* Context() const { return m_context; }
    // The document whose names and object texts the page shows: its own job,
    // else the command's.
    CTheDocument* DocumentOf(PrintablePage* page) const;
    // The page being output, whose files a back-end of page files places.
    int CurrentPageTicket() const { return m_pageTicket; }
    // Whether a page's copies become numbered files of their own
    // (NumberedCopyPath); the base answers no.
    virtual bool NumbersCopies(int /*copies*/) const { return false; }
    // A file of the page is written whole under passing, to take path's
    // name with the page's others; a numbered name is never taken from a
    // file that has it.
    void PageFileWritten(int ticket, const QString& passing, const QString& path);
    // Every file of the page is written: they take their names, the folder
    // is made durable with them, and the page is told whole; what fails or
    // a listener throws is thrown.
    void PageFilesWhole(int ticket) { m_pageFiles.PlacePage(ticket); }
    // Puts the finished file of a whole job, written at written, under path,
    // which no file may have unless placing replaces it: moved beside it
    // under a passing name (unless it is there already), told to the
    // job-file listener, renamed, and the folder made durable. With
    // nextName, a name taken at the rename moves the file to the next name
    // it gives, the record told first (the retarget listener), a bounded
    // number of times; path then names where the file went. False when it
    // cannot be put there, failure and errno telling why: written is still
    // there when the first step failed; a file the listener recorded stays
    // under its passing name for its record, any other goes. What the
    // listeners or nextName throw is passed on, the same way.
    bool PlaceJobFile(const QString& written, QString& path, QString* failure,
                      WholeFile::Placing placing = WholeFile::Placing::KeepExisting,
                      const JobFileName& nextName = nullptr);
    // Puts a file of the current page, written whole at passing (a passing
    // name beside path), under path, replacing a file of that name: told to
    // the placing listener, renamed, and the folder made durable. False
    // when it cannot be renamed, failure and errno telling why (the file
    // kept for its record when it was recorded, else removed); what the
    // listener throws is passed on, the file kept.
    bool PlaceFile(const QString& passing, const QString& path, QString* failure);
    // How many files the page being output is placed as by PlaceFile, told
    // with each, so that a page a kill cut short is known for one.
    void ExpectPageFiles(int count) { m_expectedPageFiles = count; }

private:
    // A new page of the ledger when the back-end writes page files.
    void BeginPageFiles(int position);
    // The number the current page's files are named by: chosen at its first
    // name, the first from the settings' next number on none of whose names
    // is in the output folder.
    int PageNumber(PrintablePage* page, int copies);
    // Whether a file the page would write under the number is in the folder
    // (with its trailing separator).
    bool NumberTaken(const QString& folder, PrintablePage* page, int copies, int number);
    // How many pieces the page is written as; 0 for the whole page.
    static int PageSections(PrintablePage* page);

    CTheDocument* m_document;
    QString m_jobName;
    PrintProgress* m_context = nullptr;
    bool m_jobOpen = false;
    bool m_errorSet = false;
    bool m_errorShown = false;
    HRESULT m_errorCode = S_OK;
    QString m_errorText;
    QString m_warning;
    bool m_warningShown = false;
    int m_pagesExpected = 0;
    int m_pagesDone = 0;
    QHash<QString, int> m_fileNameUses;
    FileNumbers m_numbers; // those of the output folder and those the run gave
    PageFileLedger m_pageFiles;
    int m_pagePosition = -1;     // of the page being output
    int m_expectedPageFiles = 0; // its files, as PlaceFile places them
    int m_pageTicket = -1;
    int m_numberedTicket = -1; // the page whose number m_pageNumber is
    int m_pageNumber = 0;
    JobFileListener m_jobFileListener;
};

// The job source of a job printed under the document's name: it answers no
// field.
class CBlankInfoSource : public CInfoSource {
public:
    bool GetValue(const QString*, const QString&, int, VARIANT&, int) override { return false; }
};
