#include "print/PrintDriver.h"

#include "base/errors/CurrentException.h"
#include "base/errors/ErrorReport.h"
#include "base/errors/Exception.h"
#include "base/errors/OperatorQuestion.h"
#include "document/DocumentEvents.h"
#include "document/TheDocument.h"
#include "document/fields/OrderInfoSource.h"
#include "document/fields/OrderItemInfoSource.h"
#include "print/PaperFitWarning.h"
#include "print/PrintAbort.h"
#include "print/PrintEngine.h"
#include "print/PrintSettings.h"
#include "print/backends/PrintToFactory.h"
#include "print/PrintWindow.h"
#include "print/PumpMessages.h"

#include <QElapsedTimer>
#include <QSet>

#include <functional>
#include <map>

namespace {

constexpr int kBusyPrinting = 2;
constexpr int kBusyAttempts = 120;
constexpr int kBusyRetryMs = 1000;
const QString kNotStarted = QStringLiteral("Printing was not started");
const QString kMarkQuestion = QStringLiteral("Mark the succesfully processed pages as printed?");
const QString kNotMarked = QStringLiteral("These pages could not be marked as printed: %1");
const QString kNothingToPrint = QStringLiteral("There is nothing to print.");
const QString kNoOutputPath = QStringLiteral("No folder is set for the output files: choose one in the Path box of the "
                                             "Print dialog (Browse), then print again. Nothing was printed.");
const QString kAbortedFileDeleted = QStringLiteral("Printing was aborted and the file it was writing deleted.");
const QString kFailure = QStringLiteral("failure");
const QString kAbort = QStringLiteral("abort");
const QString kNonePrintedBefore = QStringLiteral("No page was printed before the %1.");
const QString kOnePrintedBefore =
        QStringLiteral("1 page was printed and marked as printed before the %1; printing again prints the rest.");
const QString kPrintedBefore =
        QStringLiteral("%1 pages were printed and marked as printed before the %2; printing again prints the rest.");
// After a run of pages printed or not (all of them, or a selection), which
// printing again would print whole once more.
const QString kOneReprintedBefore = QStringLiteral(
        "1 page was printed and marked as printed before the %1: %2. Printing \"All\" with \"Unprinted only\" "
        "leaves it out.");
const QString kReprintedBefore = QStringLiteral(
        "%1 pages were printed and marked as printed before the %2: %3. Printing \"All\" with \"Unprinted only\" "
        "leaves them out.");
// After a run of ticked pages, which are not marked.
const QString kOneTickedBefore = QStringLiteral("1 page was printed before the %1: %2.");
const QString kTickedBefore = QStringLiteral("%1 pages were printed before the %2: %3.");
constexpr qint64 kPreviewIntervalMs = 500; // the least time between two previews

// How a run's walks ended.
enum class RunOutcome { Printed, NothingToPrint, Failed, Declined };

// Marks the run's pages printed and shows the ones whose status stayed.
void MarkPrintedReported(PrintEngine& engine) {
    const QStringList failed = engine.MarkPrinted(true);
    if (!failed.isEmpty())
        ShowMessage(kNotMarked.arg(failed.join(QStringLiteral(", "))));
}

// What a run that failed or was aborted (the end named) left printed, for
// its message: the pages that came out whole, and what printing again does
// with them. A run of unprinted pages is done by printing again; after
// any other the operator learns which pages came out.
QString PrintedBefore(const QStringList& pages, const QString& end, int what, bool unprintedOnly) {
    const int count = pages.size();
    if (count == 0)
        return kNonePrintedBefore.arg(end);
    if (what == kPrintAll && unprintedOnly)
        return count == 1 ? kOnePrintedBefore.arg(end) : kPrintedBefore.arg(count).arg(end);
    const QString names = CutShort(pages).join(QStringLiteral(", "));
    if (what == kPrintSpecificPages)
        return count == 1 ? kOneTickedBefore.arg(end, names) : kTickedBefore.arg(count).arg(end, names);
    return count == 1 ? kOneReprintedBefore.arg(end, names) : kReprintedBefore.arg(count).arg(end, names);
}

// The pages background printing's operator declined to print on a paper
// too small for them: asked once while the program runs, they wait.
DeclinedMisfits& BackgroundDeclinedMisfits() {
    static DeclinedMisfits declined;
    return declined;
}

// The state of one print run.
class QuenvarPrint {
public:
    // The background timer's runs leave the pages declined in its earlier
    // runs waiting.
    QuenvarPrint(CTheDocument& document, PrintEngine& engine, CPrintTo& backEnd, PrintProgress& progress,
                 const SelectedPages& selected, bool background)
        : m_document(document), m_engine(engine), m_backEnd(backEnd), m_progress(progress), m_selected(selected),
          m_settings(CPrint::Instance()), m_options(engine.GetPrintOptions()),
          m_paperFit(m_settings.GetPrinter().GetName(), background ? &BackgroundDeclinedMisfits() : nullptr) {
        m_orderHeaders = m_options.OrderHeaderInclude && !m_options.OrderHeader.isEmpty() &&
                         m_engine.HasOrderHeaderTemplate(m_options.OrderHeader) && m_settings.Headers != kNoHeaders;
        m_itemStrips = m_options.ItemStripInclude && !m_options.ItemStrip.isEmpty() &&
                       m_engine.HasItemStripTemplate(m_options.ItemStrip) && m_settings.Headers == kWithHeaders;
        m_componentPages = m_settings.Headers != kHeadersOnly;
        const bool reprint = !m_settings.UnprintedOnly || m_settings.What != kPrintAll;
        m_walkOptions = reprint ? kWalkReprint : 0;
        WatchPageFiles();
    }
    ~QuenvarPrint() {
        m_backEnd.SetPageFilesListener(nullptr);
        m_backEnd.SetPageFilesPlacingListener(nullptr);
        m_backEnd.SetPageFilesOwnerListener(nullptr);
        m_backEnd.SetFileRetargetListener(nullptr);
        m_backEnd.SetJobFileListener(nullptr);
    }
    QuenvarPrint(const QuenvarPrint&) = delete;
    QuenvarPrint& operator=(const QuenvarPrint&) = delete;

    // The pages of the whole command (one job).
    RunOutcome RunSingleJob();
    // One job per order.
    RunOutcome RunPerOrder();
    // Whether components are marked printed as their page's files become
    // whole, rather than at the run's end.
    bool MarksAtOnce() const { return m_marksAtOnce || m_marksEachJob; }
    // The descriptions of the component pages that came out whole and were
    // marked so (or, ticked pages, came out whole), in their order.
    const QStringList& PagesOut() const { return m_pagesOut; }
    // The components whose files were recorded, and of those the ones whose
    // pages were not finished.
    QStringList RecordedComponents() const { return m_recordedComponents.values(); }
    QStringList UnfinishedRecordedComponents() const { return (m_recordedComponents - m_addedComponents).values(); }

private:
    class ItemStream : public PrintItemStream {
    public:
        explicit ItemStream(QuenvarPrint& run) : m_run(run) {}
        bool Item(const QString& itemKey) override;

    private:
        QuenvarPrint& m_run;
        QString m_lastOrder;
    };

    class PackageStream : public PrintPackageStream {
    public:
        explicit PackageStream(QuenvarPrint& run) : m_run(run) {}
        bool Component(int productType, const QString& componentKey, int copies, bool digital, int status) override;

    private:
        QuenvarPrint& m_run;
    };

    // Stops at an item's first component that does not wait for a paper
    // that holds it.
    class WaitingStream : public PrintPackageStream {
    public:
        explicit WaitingStream(QuenvarPrint& run) : m_run(run) {}
        bool Component(int, const QString& componentKey, int, bool, int) override {
            allWait = m_run.ComponentWaits(componentKey);
            return allWait;
        }
        bool allWait = true;

    private:
        QuenvarPrint& m_run;
    };

    bool Run(int what, const QString& orderKey);
    bool PrintOrders(bool selected);
    bool WalkOrder(const QString& orderKey);
    bool PendingOrderStep(const QString& orderKey);
    bool PrintItem(const QString& itemKey);
    // The same, the item's answer whether it has printable components given.
    bool PrintItem(const QString& itemKey, bool hasComponents);
    bool OutputComponent(int kind, const QString& componentKey, int copies, const PrintablePagePtr& page);
    bool PrintItemStrip(const QString& itemKey);
    bool PrintOrderHeader(const QString& orderKey);
    // Shows the page in the progress and lets the interface run.
    void ShowPage(PrintablePage& page);
    bool OutputHeaderPage(const PrintablePagePtr& page, int imageMode);
    // A strip or header page: measured for the paper question, counted, or
    // drawn; makePage may be called once for the measure and once to draw.
    bool PrintHeaderPage(const QString& pageKey, const std::function<PrintablePagePtr()>& makePage, int imageMode);
    // Pages larger than their paper are printed only when the operator
    // agrees, asked before any job of the run starts; a run of one job per
    // order measures every order's pages first. The background timer asks
    // about a page once while the program runs: declined, it waits.
    bool PaperAccepted() { return m_paperFit.Confirm(); }
    bool PaperAcceptedForOrders(const QStringList& orderKeys);
    // Marks the components of the order whose file has just been closed
    // whole, where each order is a file of its own; false, with the back-end's
    // error set, when they cannot be marked.
    bool MarkFinishedJob();
    bool MeasuresHeaders() const { return m_paperFit.IsMeasuring() && m_backEnd.PrintsOnPaper(); }
    // Items without printable components are walked only for their strip;
    // so are items whose printable components all wait, lest their strip
    // and their order's header print alone on every run of the timer.
    bool HasComponents(const QString& itemKey) {
        return m_engine.ItemHasPrintableComponents(itemKey, kWalkPrint, m_walkOptions) && !AllComponentsWait(itemKey);
    }
    bool AllComponentsWait(const QString& itemKey);
    // Whether the component's page waits: declined before and, measured
    // while the run measures, still larger than its paper.
    bool ComponentWaits(const QString& componentKey);
    bool StripDue(bool hasComponents) const { return m_itemStrips && (hasComponents || m_options.ItemStripAll); }
    // The run's document on the job, opened on first use; null when it
    // cannot be opened.
    std::shared_ptr<CTheDocument> RunJob(int jobId);
    // Output of page files marks each component as soon as its files are
    // whole, in a short write of its own: a run that fails or is killed
    // later leaves no page on disk that the job database calls unprinted.
    void WatchPageFiles();
    // The back-end's word that the page at the position is whole; throws
    // when its component cannot be marked, which fails the page.
    void MarkWholePage(int position);
    // Records the files of the page at the position, or of the job's file,
    // with the components they print before they take their names (so that
    // a run killed before the mark leaves the record, PrintEngine.h);
    // answers whether they were recorded (an order header's or item strip's
    // are not); throws when they cannot be, which fails the page or the job.
    bool RecordPageFiles(int position, const std::vector<FilePlacing>& files);
    bool RecordJobFile(const FilePlacing& file);
    // Whether the file at path is the own earlier print of the component the
    // page at the position prints (an order header or item strip has none).
    bool IsEarlierPrint(int position, const QString& path);
    // Prints the component's page, awaiting its files when they mark it.
    bool PrintComponentPage(PrintablePage& page, const QString& componentKey, int copies);

    CTheDocument& m_document;
    PrintEngine& m_engine;
    CPrintTo& m_backEnd;
    PrintProgress& m_progress;
    const SelectedPages& m_selected;
    CPrint& m_settings;
    const PrintEngineOptions m_options;
    bool m_orderHeaders = false;
    bool m_itemStrips = false;
    bool m_componentPages = true;
    int m_walkOptions = 0; // the walks' options
    bool m_specificPages = false;
    bool m_countOnly = false;
    int m_pageCount = 0;
    int m_pagePosition = 0;
    int m_componentPosition = 0;
    bool m_marksAtOnce = false;
    // One file a job (one PDF or print-job file an order): each order's
    // components are marked as soon as its file is whole.
    bool m_marksEachJob = false;
    int m_addedSinceMark = 0;    // components the job under way has printed
    QStringList m_jobComponents; // and their keys
    QStringList m_jobPages;      // and their pages' descriptions
    QStringList m_pagesOut;
    // A component page whose files are being written: its component (none
    // for a ticked page, which is not marked) and its description.
    struct PageUnderWay {
        QString componentKey;
        QString description;
    };
    std::map<int, PageUnderWay> m_awaitingFiles; // by page position
    std::map<int, QString> m_pageComponents;     // page position -> component key, recorded with its files
    QSet<QString> m_recordedComponents;          // those whose files were recorded
    QSet<QString> m_addedComponents;             // those remembered to be marked at the run's end
    QString m_pendingOrder;
    // The jobs' documents, kept for the run: the sources of every order and
    // item of a job read its orders once a run rather than once each.
    std::map<int, std::shared_ptr<CTheDocument>> m_jobs;
    QElapsedTimer m_previewShown; // since the last preview
    PaperFitWarning m_paperFit;
};

std::shared_ptr<CTheDocument> QuenvarPrint::RunJob(int jobId) {
    if (jobId == 0)
        return nullptr;
    auto found = m_jobs.find(jobId);
    if (found != m_jobs.end())
        return found->second;
    std::shared_ptr<CTheDocument> job = m_engine.OpenJob(jobId, kPrintJobOpenFlags);
    if (job)
        m_jobs.emplace(jobId, job);
    return job;
}

RunOutcome QuenvarPrint::RunSingleJob() {
    m_countOnly = true;
    m_pageCount = 0;
    m_pendingOrder.clear();
    const int total = Run(m_settings.What, QString()) ? m_pageCount : -1;
    if (total == 0)
        return RunOutcome::NothingToPrint; // no job starts
    if (!PaperAccepted())
        return RunOutcome::Declined;
    m_progress.Show();
    m_pendingOrder.clear();
    const bool started = m_backEnd.StartForDocument(&m_progress, total);
    bool walked = false;
    if (started) {
        m_countOnly = false;
        walked = Run(m_settings.What, QString());
    }
    bool failed = !started || !walked;
    if (!m_backEnd.End(!failed && !IsPrintAborted()))
        failed = true;
    return failed ? RunOutcome::Failed : RunOutcome::Printed;
}

RunOutcome QuenvarPrint::RunPerOrder() {
    m_marksEachJob = !m_marksAtOnce && m_settings.WritesIntoOutputPath();
    const QStringList keys =
            m_settings.What == kPrintSelectedOrders ? m_engine.GetSelectedOrderKeys() : m_engine.GetOrderKeys();
    if (!PaperAcceptedForOrders(keys))
        return RunOutcome::Declined;
    bool shown = false;
    for (const QString& key : keys) {
        m_countOnly = true;
        m_pageCount = 0;
        m_pendingOrder.clear();
        const int total = WalkOrder(key) ? m_pageCount : -1;
        if (total == 0)
            continue; // an order without pages starts no job
        if (!shown) {
            m_progress.Show();
            shown = true;
        }
        const std::unique_ptr<CInfoSource> jobSource = m_engine.MakeOrderDetailsSource(key);
        m_pendingOrder.clear();
        m_jobComponents.clear(); // the order's file records the order's components alone
        bool orderFailed = !m_backEnd.Start(key, &m_progress, jobSource.get(), total);
        if (!orderFailed) {
            m_countOnly = false;
            orderFailed = !WalkOrder(key);
        }
        const bool ended = m_backEnd.End(!orderFailed && !IsPrintAborted());
        if (!ended || orderFailed || !MarkFinishedJob())
            return RunOutcome::Failed;
    }
    return shown ? RunOutcome::Printed : RunOutcome::NothingToPrint;
}

bool QuenvarPrint::MarkFinishedJob() {
    if (!m_marksEachJob || m_addedSinceMark == 0 || IsPrintAborted())
        return true;
    const QStringList failed = m_engine.MarkPrinted(true);
    if (!failed.isEmpty())
        return m_backEnd.SetError(E_FAIL, kNotMarked.arg(failed.join(QStringLiteral(", "))), false);
    m_pagesOut << m_jobPages;
    m_addedSinceMark = 0;
    m_jobComponents.clear();
    m_jobPages.clear();
    return true;
}

bool QuenvarPrint::PaperAcceptedForOrders(const QStringList& orderKeys) {
    if (!m_backEnd.PrintsOnPaper())
        return true;
    m_countOnly = true;
    for (const QString& key : orderKeys) {
        m_pendingOrder.clear();
        if (!WalkOrder(key))
            break; // the order's own pass reports why
    }
    return PaperAccepted();
}

// An order's items, and the header still due after them: each order's
// header closes its own job.
bool QuenvarPrint::WalkOrder(const QString& orderKey) {
    if (orderKey.isEmpty())
        return PrintOrders(true) && PendingOrderStep(QString());
    ItemStream stream(*this);
    return m_engine.EnumItems(stream, orderKey) && PendingOrderStep(QString());
}

bool QuenvarPrint::Run(int what, const QString& orderKey) {
    if (!orderKey.isEmpty()) {
        ItemStream stream(*this);
        return m_engine.EnumItems(stream, orderKey);
    }
    switch (what) {
    case kPrintAll:
    case kPrintSelectedOrders:
        if (!PrintOrders(what == kPrintSelectedOrders))
            return false;
        break;
    case kPrintSelectedPackages:
        for (const QString& item : m_engine.GetSelectedItemKeys())
            if (!m_engine.IsIdentifyItem(item) && !PrintItem(item))
                return false;
        break;
    case kPrintSpecificPages: {
        QStringList items;
        for (const QString& item : m_engine.GetSelectedItemKeys())
            if (!m_engine.IsIdentifyItem(item))
                items << item;
        if (items.isEmpty())
            return false;
        m_specificPages = true;
        const bool printed = PrintItem(items.first());
        m_specificPages = false;
        if (!printed)
            return false;
        break;
    }
    default:
        return false;
    }
    return PendingOrderStep(QString());
}

bool QuenvarPrint::PrintOrders(bool selected) {
    const QStringList keys = selected ? m_engine.GetSelectedOrderKeys() : m_engine.GetOrderKeys();
    for (const QString& key : keys) {
        if (m_engine.OrderHasIdentifyItems(key))
            continue;
        ItemStream stream(*this);
        if (!m_engine.EnumItems(stream, key))
            return false;
    }
    return true;
}

bool QuenvarPrint::ItemStream::Item(const QString& itemKey) {
    // Skipped only when neither a component nor a strip is due.
    const bool hasComponents = m_run.HasComponents(itemKey);
    if (!hasComponents && !m_run.StripDue(hasComponents))
        return true;
    const QString orderKey = m_run.m_engine.GetItemOrderKey(itemKey);
    if (orderKey != m_lastOrder) {
        m_lastOrder = orderKey;
        if (!m_run.PendingOrderStep(orderKey))
            return false;
    }
    return m_run.PrintItem(itemKey, hasComponents);
}

bool QuenvarPrint::PendingOrderStep(const QString& orderKey) {
    if (!m_countOnly && !orderKey.isEmpty()) {
        const std::shared_ptr<CTheDocument> job = RunJob(m_engine.GetOrderJobId(orderKey));
        if (job) {
            COrderInfoSource order(job.get(), orderKey);
            m_backEnd.BeginOrder(&order);
        }
    }
    if (!m_orderHeaders)
        return true;
    if (m_options.OrderHeaderOrder) {
        if (!m_pendingOrder.isEmpty() && !PrintOrderHeader(m_pendingOrder))
            return false;
        m_pendingOrder = orderKey;
        return true;
    }
    return orderKey.isEmpty() || PrintOrderHeader(orderKey);
}

bool QuenvarPrint::PrintItem(const QString& itemKey) {
    return PrintItem(itemKey, HasComponents(itemKey));
}

bool QuenvarPrint::AllComponentsWait(const QString& itemKey) {
    if (!m_componentPages || !m_backEnd.PrintsOnPaper() || !m_paperFit.HasDeclined())
        return false;
    WaitingStream stream(*this);
    m_engine.EnumComponents(itemKey, stream, kWalkPrint, m_walkOptions);
    return stream.allWait;
}

bool QuenvarPrint::ComponentWaits(const QString& componentKey) {
    if (!m_paperFit.WasDeclined(componentKey))
        return false;
    if (m_paperFit.IsMeasuring() && !m_paperFit.Waits(componentKey)) {
        // Measured here first; a page that cannot be made is the
        // component walk's to report.
        QString error;
        const PrintablePagePtr page = m_engine.GetComponentPage(componentKey, &error);
        m_paperFit.Measure(m_backEnd, page.get(), componentKey);
    }
    return m_paperFit.Waits(componentKey);
}

bool QuenvarPrint::PrintItem(const QString& itemKey, bool hasComponents) {
    const bool strip = StripDue(hasComponents);
    // Held over the item's pages. The counting pass begins no item, so it
    // opens no job.
    std::shared_ptr<CTheDocument> job;
    if (!m_countOnly)
        job = RunJob(m_engine.GetItemJobId(itemKey));
    if (job) {
        COrderItemInfoSource item(job.get(), itemKey, QString());
        m_backEnd.BeginItem(&item);
    }
    if (strip && !m_options.ItemStripOrder && !PrintItemStrip(itemKey))
        return false;
    m_componentPosition = 0;
    bool result = true;
    if (hasComponents) {
        PackageStream stream(*this);
        result = m_engine.EnumComponents(itemKey, stream, kWalkPrint, m_walkOptions);
    }
    if (result && strip && m_options.ItemStripOrder)
        result = PrintItemStrip(itemKey);
    return result;
}

bool QuenvarPrint::PackageStream::Component(int productType, const QString& componentKey, int copies, bool,
                                            int status) {
    const CPrint& settings = m_run.m_settings;
    if (status == kStatusNotReported)
        return true;
    if (settings.UnprintedOnly && settings.What == kPrintAll && status == ComponentPrinted)
        return true;
    if (status == kStatusHeld && !settings.IncludeHeld)
        return true;
    QString error;
    const PrintablePagePtr page = m_run.m_engine.GetComponentPage(componentKey, &error);
    if (!error.isEmpty())
        return m_run.m_backEnd.SetError(E_FAIL, error, false);
    if (!page)
        return false;
    if (!m_run.OutputComponent(productType, componentKey, copies, page))
        return false;
    if (!m_run.m_countOnly && !m_run.m_specificPages && m_run.m_componentPages && !m_run.m_marksAtOnce &&
        !m_run.m_paperFit.Waits(componentKey)) {
        m_run.m_engine.AddPrintedComponent(componentKey);
        m_run.m_addedComponents.insert(componentKey);
        ++m_run.m_addedSinceMark;
        m_run.m_jobComponents << componentKey;
        if (m_run.m_marksEachJob)
            m_run.m_jobPages << m_run.m_backEnd.GetPageDescription(page.get());
    }
    return true;
}

bool QuenvarPrint::OutputComponent(int kind, const QString& componentKey, int copies, const PrintablePagePtr& page) {
    ++m_componentPosition;
    if (m_specificPages) {
        // Ticked pages are known by their component, not by their place in
        // the dialog's list.
        const auto ticked = m_selected.find(componentKey);
        if (ticked == m_selected.end() || ticked->second <= 0)
            return true;
        copies = ticked->second;
    }
    if (!m_componentPages)
        return true;
    if (m_countOnly)
        m_paperFit.Measure(m_backEnd, page.get(), componentKey);
    if (m_paperFit.Waits(componentKey))
        return true; // neither printed nor marked
    if (m_countOnly) {
        ++m_pageCount;
        return true;
    }
    try {
        page->PrepareAll();
        ShowPage(*page);
        const bool drafts = (kind == ProductTypeTemplatePackage && m_settings.UseDraftsPacks) ||
                            (kind == ProductTypeComposite && m_settings.UseDraftsComposites) ||
                            (kind == ProductTypeGroup && m_settings.UseDraftsGroups);
        const std::shared_ptr<void> scope = page->MakeFinalImageModeScope(drafts ? kDraftImages : kFinalImages);
        if (IsPrintAborted())
            return false;
        return PrintComponentPage(*page, componentKey, copies);
    } catch (...) {
        // A page that cannot be made or drawn (a full disk among them) ends
        // the run with its reason, unless the back-end recorded one.
        const CurrentException current;
        QString text;
        const HRESULT code = current.GetMessage(text);
        return m_backEnd.SetError(code, text, false);
    }
}

void QuenvarPrint::WatchPageFiles() {
    m_marksAtOnce = m_backEnd.WritesPageFiles();
    if (m_marksAtOnce)
        m_backEnd.SetPageFilesListener([this](int position) { MarkWholePage(position); });
    // Every file a back-end names as it is written (page files, a plug-in's
    // files) is recorded, whenever its component is marked.
    m_backEnd.SetPageFilesPlacingListener(
            [this](int position, const std::vector<FilePlacing>& files) { return RecordPageFiles(position, files); });
    m_backEnd.SetPageFilesOwnerListener(
            [this](int position, const QString& path) { return IsEarlierPrint(position, path); });
    m_backEnd.SetJobFileListener([this](const FilePlacing& file) { return RecordJobFile(file); });
    // A recorded file, a page's or a whole job's, that takes another name
    // than its record's: the record names where it goes.
    m_backEnd.SetFileRetargetListener([this](const FilePlacing& file) { m_engine.RetargetPrintFile(file); });
}

bool QuenvarPrint::RecordPageFiles(int position, const std::vector<FilePlacing>& files) {
    const auto component = m_pageComponents.find(position);
    if (component == m_pageComponents.end())
        return false;
    m_recordedComponents.insert(component->second); // a throw may come after the record
    return m_engine.RecordPrintFiles({component->second}, files);
}

bool QuenvarPrint::RecordJobFile(const FilePlacing& file) {
    // The components the job's file prints, marked once it has its name.
    if (m_jobComponents.isEmpty())
        return false;
    for (const QString& key : m_jobComponents)
        m_recordedComponents.insert(key);
    return m_engine.RecordPrintFiles(m_jobComponents, {file});
}

bool QuenvarPrint::IsEarlierPrint(int position, const QString& path) {
    const auto component = m_pageComponents.find(position);
    return component != m_pageComponents.end() && m_engine.IsEarlierPrintOf(component->second, path);
}

bool QuenvarPrint::PrintComponentPage(PrintablePage& page, const QString& componentKey, int copies) {
    const int position = m_pagePosition++;
    // Ticked pages of specific pages are printed again, neither recorded nor
    // marked.
    if (!m_specificPages)
        m_pageComponents[position] = componentKey;
    if (m_marksAtOnce)
        m_awaitingFiles[position] = {m_specificPages ? QString() : componentKey, m_backEnd.GetPageDescription(&page)};
    try {
        if (m_backEnd.PrintPage(&page, copies, position))
            return true;
    } catch (...) {
        m_awaitingFiles.erase(position);
        throw;
    }
    m_awaitingFiles.erase(position);
    return false;
}

void QuenvarPrint::MarkWholePage(int position) {
    const auto awaited = m_awaitingFiles.find(position);
    if (awaited == m_awaitingFiles.end())
        return; // an order header or item strip
    const PageUnderWay page = awaited->second;
    m_awaitingFiles.erase(awaited);
    if (!page.componentKey.isEmpty()) {
        m_engine.AddPrintedComponent(page.componentKey);
        const QStringList failed = m_engine.MarkPrinted(true);
        if (!failed.isEmpty())
            throw CMyException(E_FAIL, kNotMarked.arg(failed.join(QStringLiteral(", "))));
    }
    m_pagesOut << page.description;
}

void QuenvarPrint::ShowPage(PrintablePage& page) {
    m_progress.SetPageText(page.GetCaption());
    // Drawing the preview costs a good part of a page's own drawing; pages
    // that follow each other faster than the eye can take them in are not
    // all previewed.
    if (!m_previewShown.isValid() || m_previewShown.hasExpired(kPreviewIntervalMs)) {
        m_progress.ShowPreview(page, 1.0, 1.0);
        m_previewShown.start();
    }
    m_progress.Repaint();
    PumpMessages();
}

bool QuenvarPrint::OutputHeaderPage(const PrintablePagePtr& page, int imageMode) {
    if (!page)
        return m_backEnd.SetError(E_FAIL, false);
    ShowPage(*page);
    const std::shared_ptr<void> scope = page->MakeFinalImageModeScope(imageMode);
    if (IsPrintAborted())
        return false;
    const bool printed = m_backEnd.PrintPage(page.get(), 1, m_pagePosition);
    ++m_pagePosition;
    return printed;
}

bool QuenvarPrint::PrintHeaderPage(const QString& pageKey, const std::function<PrintablePagePtr()>& makePage,
                                   int imageMode) {
    if (m_countOnly && MeasuresHeaders())
        m_paperFit.Measure(m_backEnd, makePage().get(), pageKey);
    if (m_paperFit.Waits(pageKey))
        return true;
    if (m_countOnly) {
        ++m_pageCount;
        return true;
    }
    return OutputHeaderPage(makePage(), imageMode);
}

// RunJob keeps every job it opens until the run ends, so the job a page is
// made from outlives the page.
bool QuenvarPrint::PrintItemStrip(const QString& itemKey) {
    return PrintHeaderPage(
            QStringLiteral("strip ") + itemKey,
            [this, &itemKey] {
                return m_engine.MakeItemStripPage(RunJob(m_engine.GetItemJobId(itemKey)).get(), itemKey,
                                                  m_options.ItemStrip);
            },
            m_settings.UseDraftsPacks ? kDraftImages : kFinalImages);
}

bool QuenvarPrint::PrintOrderHeader(const QString& orderKey) {
    return PrintHeaderPage(
            QStringLiteral("header ") + orderKey,
            [this, &orderKey] {
                return m_engine.MakeOrderHeaderPage(RunJob(m_engine.GetOrderJobId(orderKey)).get(), orderKey,
                                                    m_options.OrderHeader);
            },
            kFinalImages);
}

// Undoes what a run changed in the window and the engine, however it ends.
class RunGuard {
public:
    RunGuard(PrintWindow& window, PrintEngine& engine) : m_window(window), m_engine(engine) {}
    ~RunGuard() {
        if (m_busy)
            m_engine.SetBusy(0);
        if (m_windowDisabled)
            m_window.EnableMainWindow(m_wasEnabled);
        progress.reset();
        backEnd.reset();
        m_window.RestoreQueueView();
    }
    RunGuard(const RunGuard&) = delete;
    RunGuard& operator=(const RunGuard&) = delete;

    void DisableWindow() {
        m_wasEnabled = m_window.EnableMainWindow(false);
        m_windowDisabled = true;
    }
    void EnableWindow() {
        if (m_windowDisabled)
            m_window.EnableMainWindow(m_wasEnabled);
        m_windowDisabled = false;
    }
    void TookEngine() { m_busy = true; }
    void ReleaseEngine() {
        m_engine.SetBusy(0);
        m_busy = false;
    }

    std::unique_ptr<CPrintTo> backEnd;
    std::unique_ptr<PrintProgress> progress;

private:
    PrintWindow& m_window;
    PrintEngine& m_engine;
    bool m_busy = false;
    bool m_windowDisabled = false;
    bool m_wasEnabled = true;
};

bool TakeEngine(PrintEngine& engine, PrintWindow& window) {
    for (int attempt = 1; attempt <= kBusyAttempts; ++attempt) {
        if (engine.SetBusy(kBusyPrinting))
            return true;
        window.WaitBeforeRetry(kBusyRetryMs);
        PumpMessages();
    }
    return false;
}

} // namespace

bool CanPrint() {
    return CurrentPrintEngine() != nullptr;
}

bool PrintDocument(CTheDocument& document, bool showDialog) {
    const std::shared_ptr<PrintEngine> engine = CurrentPrintEngine();
    if (!engine)
        return false;
    const std::shared_ptr<PrintWindow> window = CurrentPrintWindow();

    PrePrintEvent prePrint;
    document.FireEvent(&prePrint);
    window->EnableQueueView(false);
    RunGuard guard(*window, *engine);

    SelectedPages selected;
    if (showDialog && !RunPrintDialog(document, PrintDialogMode::Print, selected, false))
        return false;
    // Files without a folder would land wherever the program was started.
    if (CPrint::Instance().WritesIntoOutputPath() && CPrint::Instance().GetOutputPath().trimmed().isEmpty()) {
        ShowMessage(kNoOutputPath);
        return false;
    }
    // The setup the operator has just confirmed outlives a program killed
    // during the run; the timer's runs print with the setup kept as
    // background printing started.
    if (showDialog)
        CPrint::Instance().KeepSetup();
    guard.backEnd = CreatePrintTo(&document);
    if (!guard.backEnd)
        return false;

    guard.DisableWindow();
    if (!TakeEngine(*engine, *window)) {
        ShowMessage(kNotStarted);
        guard.EnableWindow();
        return false;
    }
    guard.TookEngine();
    // What a run of this workstation killed before its marks left is
    // settled before anything is walked: its whole files mark their
    // components, so the run prints none of them again.
    engine->SettlePrintFiles();

    guard.progress = window->CreateProgress();
    SetPrintAborted(false); // a new progress starts without an abort
    const CPrint& settings = CPrint::Instance();
    RunOutcome outcome = RunOutcome::Failed;
    bool marksAtOnce = false;
    QStringList pagesOut;
    QStringList recorded;
    {
        QuenvarPrint run(document, *engine, *guard.backEnd, *guard.progress, selected, !showDialog);
        const bool perOrder =
                settings.BatchPrint != 0 && (settings.What == kPrintAll || settings.What == kPrintSelectedOrders);
        outcome = perOrder ? run.RunPerOrder() : run.RunSingleJob();
        marksAtOnce = run.MarksAtOnce();
        pagesOut = run.PagesOut();
        recorded = run.RecordedComponents();
        // A run that marks at its end prints a page cut short again, as
        // before records were kept: its records go, whatever is marked.
        if (!marksAtOnce)
            engine->ForgetPrintFiles(run.UnfinishedRecordedComponents());
    }
    guard.ReleaseEngine();
    const bool failed = outcome == RunOutcome::Failed;
    // What a failed run of page files, or of a file a job, left printed.
    const auto printedBefore = [&](const QString& end) {
        return PrintedBefore(pagesOut, end, settings.What, settings.UnprintedOnly);
    };
    const QString failureNote = marksAtOnce ? printedBefore(kFailure) : QString();

    // A run that marks at its end and does not decides that its components
    // are not printed: the records of their files go too. Those of pages
    // marked as their files became whole stay, for the settling to decide a
    // mark that failed.
    const auto unprinted = [&] {
        if (!marksAtOnce)
            engine->ForgetPrintFiles(recorded);
        engine->ClearPrintedComponents();
    };

    // A page whose file was still being written when the operator aborted
    // may have failed after it was counted: such a run is a failure, and
    // none of its pages is offered as printed. Output of page files has
    // marked its whole pages already and has none to offer; output of one
    // file a job deleted the file under way, and a run of a file an order
    // has marked the orders whose files it closed whole.
    if (IsPrintAborted() && !guard.backEnd->HasError()) {
        if (guard.backEnd->DiscardsUnfinishedJob()) {
            unprinted();
            ShowMessage(kAbortedFileDeleted + QLatin1Char('\n') + printedBefore(kAbort));
        } else if (engine->HasPrintedComponents() && AskOperator({nullptr, kMarkQuestion, false}))
            MarkPrintedReported(*engine);
        else
            unprinted();
    } else if (failed) {
        guard.backEnd->ReportError(failureNote);
        unprinted();
    } else if (outcome == RunOutcome::Declined) {
        // The operator chose not to print pages that would be cut off:
        // nothing went out, nothing is marked.
    } else if (outcome == RunOutcome::NothingToPrint) {
        // The operator who pressed Print learns why nothing came: an order
        // list that could not be read (the database server away) is the
        // reason, not an empty queue; where the refresh warning says it
        // already, that warning comes to the front instead of a second box.
        // The background timer, which finds nothing most minutes, stays
        // quiet.
        const QString unread = engine->OrderListFailure();
        if (showDialog && unread.isEmpty())
            ShowMessage(kNothingToPrint);
        else if (showDialog && !engine->RaiseOrderListWarning())
            ShowMessage(unread, ReportIcon::Error);
    } else {
        MarkPrintedReported(*engine);
    }
    // Output that went out but waits (a stopped printer queue) is told
    // whatever became of the rest of the run.
    guard.backEnd->ReportWarning();

    guard.EnableWindow();
    guard.progress.reset();
    document.FirePostPrint();
    return outcome == RunOutcome::Printed && !IsPrintAborted();
}

void OnPrintCommand(CTheDocument& document) {
    if (CurrentPrintWindow()->IsBackgroundPrinting())
        return;
    RunReported([&] { PrintDocument(document, true); });
}

void OnBackgroundPrintingCommand(CTheDocument& document) {
    const std::shared_ptr<PrintWindow> window = CurrentPrintWindow();
    const bool running = window->EnableBackgroundPrinting(false);
    SelectedPages pages;
    if (RunPrintDialog(document, PrintDialogMode::Background, pages, running)) {
        CPrint::Instance().KeepSetup();
        window->EnableBackgroundPrinting(true);
    }
}

void OnBackgroundPrintingTick(CTheDocument& document) {
    RunReported([&] { PrintDocument(document, false); });
}
