// The SQL back-end's core: construction and teardown, the job file fields,
// cache maintenance, deferred writes, barcode input wiring and what the job
// store asks of the core.
#include "document/backend/TheDocumentSQL.h"

#include "base/errors/CurrentException.h"
#include "base/errors/ErrorReport.h"
#include "base/errors/Exception.h"
#include "document/schema/JobDatabase.h"
#include "base/sql/MySql.h"
#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Value.h"
#include "document/job/shell/BarcodeEvents.h"
#include "document/sql/StatementCache.h"
#include "document/TheDocument.h"
#include "base/options/Options.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <set>
#include <vector>

// ---------------------------------------------------------------------------
// Barcode sink

class CTheDocumentSQL::MyEventSink : public EventSink {
public:
    explicit MyEventSink(CTheDocumentSQL* backend) : m_backend(backend) { ProgramEventSource().Advise(this); }
    ~MyEventSink() override { ProgramEventSource().Unadvise(this); }

    long OnEvent(EventSource*, Event* event) override {
        if (auto* key = EventAs<BCKeyEvent>(event))
            m_backend->JobReferences().OnBarcodeKey(key->payload);
        return 0;
    }

private:
    CTheDocumentSQL* m_backend;
};

// ---------------------------------------------------------------------------
// Deferred-write set: the back-ends with queued writes, in address order,
// and the one timer that serves them all on the main thread.

namespace {

constexpr int kFirstFlushDelayMs = 100;
constexpr int kNextFlushDelayMs = 10;

std::set<CTheDocumentSQL*>& DeferredWriters() {
    static std::set<CTheDocumentSQL*> writers;
    return writers;
}

QPointer<QTimer>& DeferredWriteTimerSlot() {
    static QPointer<QTimer> timer;
    return timer;
}

} // namespace

// ---------------------------------------------------------------------------
// Construction and teardown

CTheDocumentSQL::CTheDocumentSQL(std::shared_ptr<sql::Server> connection, CTheDocument* owner)
    : CTheDocumentImpl(owner),
      m_storeContext(
              std::move(connection), *this, [this](Event& event) { FireEvent(event); }, [this] { ScheduleFlush(); }),
      m_details(m_storeContext), m_folders(m_storeContext), m_families(m_storeContext), m_subjects(m_storeContext),
      m_jobs(m_storeContext, *this), m_jobReferences(m_storeContext), m_packSets(m_storeContext),
      m_aspectRatios(m_storeContext), m_composites(m_storeContext), m_groupPages(m_storeContext),
      m_images(m_storeContext, *this), m_imageResources(m_storeContext, *this), m_orders(m_storeContext),
      m_queues(m_storeContext) {
    // The deferred writers, in the order they write: match changes before
    // image edits. Both lists reach the stores through their accessors.
    m_deferredWriters = {
            {"match changes", [this] { return Images().Matching().FlushMatchChanges(); },
             [this] { Images().Matching().WriteAllMatchChanges(); }},
            {"image edits", [this] { return Images().Edits().FlushDeferredImageEdits(); },
             [this] { Images().Edits().WriteAllImageEdits(); }},
    };
    // The job-state reset, in the order it runs: the auxiliary binding, then
    // each store's caches.
    m_stateResets = {
            {"auxiliary binding", [this] { ResetAuxiliaryState(); }},
            {"details", [this] { Details().ResetState(); }},
            {"folders", [this] { Folders().ResetState(); }},
            {"families", [this] { Families().ResetState(); }},
            {"subjects", [this] { Subjects().ResetState(); }},
            {"job", [this] { Jobs().ResetState(); }},
            {"aspect ratios", [this] { AspectRatios().ResetState(); }},
            {"composites", [this] { Composites().ResetState(); }},
            {"group pages", [this] { GroupPages().ResetState(); }},
            {"images", [this] { Images().ResetState(); }},
            {"image resources", [this] { ImageResources().ResetState(); }},
            {"orders", [this] { Orders().ResetState(); }},
            {"queues", [this] { Queues().ResetState(); }},
    };
    if (!Statements().SharedConnection())
        throw CMyException(E_POINTER, QStringLiteral("The job back-end needs a database connection"));
    // Only the document's back-end answers scanned keys: a back-end of a
    // worker must never select objects on the main thread with its own
    // connection.
    if (owner)
        m_barcodeSink = std::make_unique<MyEventSink>(this);
}

CTheDocumentSQL::~CTheDocumentSQL() {
    m_barcodeSink.reset();
    if (HasDeferredWrites()) {
        try {
            FlushDeferredWrites();
        } catch (...) {
            ErrorReporter::Report(
                    {ErrorReporter::ApplicationTitle(),
                     QCoreApplication::translate("CTheDocumentSQL", "Image changes could not be saved: %1")
                             .arg(CurrentException().ToQString()),
                     ReportIcon::Error});
        }
        // Never leave a dangling pointer for the timer.
        DeferredWriters().erase(this);
    }
}

void CTheDocumentSQL::RegisterBackendFactory() {
    CTheDocument::SetBackendFactory(1, [](CTheDocument* owner) -> std::shared_ptr<CTheDocumentImpl> {
        const std::shared_ptr<sql::Server>& connection = sql::GetConnection();
        auto* mysql = dynamic_cast<sql::MySql*>(connection.get());
        if (!mysql || !mysql->IsOpen())
            return nullptr;
        return std::make_shared<CTheDocumentSQL>(connection, owner);
    });
}

// ---------------------------------------------------------------------------
// Job file fields

bool CTheDocumentSQL::GetFileField(const QString& field, VARIANT& result, int kind) {
    if (kind != 0)
        return false;
    if (Jobs().GetCodeDescriptionField(field, result))
        return true;
    return CTheDocumentImpl::GetFileField(field, result, kind);
}

// ---------------------------------------------------------------------------
// Cache maintenance

void CTheDocumentSQL::ReleaseProcessedImages() {
    Images().Records().ReleaseWorkingBitmaps();
}

void CTheDocumentSQL::PurgeObjectCaches() {
    ImageResources().PurgeFullPictures();
}

// ---------------------------------------------------------------------------
// Deferred writes

bool CTheDocumentSQL::HasDeferredWrites() const {
    return DeferredWriters().count(const_cast<CTheDocumentSQL*>(this)) != 0;
}

int CTheDocumentSQL::DeferredWriteCount() {
    return static_cast<int>(DeferredWriters().size());
}

void CTheDocumentSQL::ScheduleFlush() {
    QPointer<QTimer>& timer = DeferredWriteTimerSlot();
    if (!timer) {
        // Lives on the thread that schedules first (the main thread) and goes
        // with the application.
        timer = new QTimer(QCoreApplication::instance());
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, &CTheDocumentSQL::OnDeferredWriteTimer);
    }
    if (timer->thread() != QThread::currentThread()) {
        // Only the main thread has the timer; anywhere else write at once.
        FlushDeferredWrites();
        return;
    }
    DeferredWriters().insert(this);
    timer->start(kFirstFlushDelayMs);
}

void CTheDocumentSQL::OnDeferredWriteTimer() {
    std::set<CTheDocumentSQL*>& writers = DeferredWriters();
    const std::vector<CTheDocumentSQL*> snapshot(writers.begin(), writers.end());
    for (CTheDocumentSQL* backend : snapshot) {
        // A write may have closed or destroyed another back-end meanwhile.
        if (!writers.count(backend))
            continue;
        try {
            if (!backend->WriteDeferredUnit())
                writers.erase(backend);
        } catch (...) {
            // Stop retrying every tick; the queue stays and the next change
            // schedules it again.
            writers.erase(backend);
            ShowCurrentException();
        }
    }
    QPointer<QTimer>& timer = DeferredWriteTimerSlot();
    if (!writers.empty() && timer)
        timer->start(kNextFlushDelayMs);
}

bool CTheDocumentSQL::WriteDeferredUnit() {
    for (const DeferredWriter& writer : m_deferredWriters)
        if (writer.writeUnit())
            return true;
    return false;
}

void CTheDocumentSQL::WriteAllDeferred() {
    for (const DeferredWriter& writer : m_deferredWriters) {
        if (writer.writeAll)
            writer.writeAll();
        else
            while (writer.writeUnit()) {
            }
    }
}

void CTheDocumentSQL::ResetStores() {
    for (const StateReset& step : m_stateResets)
        step.reset();
}

QStringList CTheDocumentSQL::DeferredWriterNames() const {
    QStringList names;
    for (const DeferredWriter& writer : m_deferredWriters)
        names.append(QString::fromLatin1(writer.name));
    return names;
}

QStringList CTheDocumentSQL::StateResetNames() const {
    QStringList names;
    for (const StateReset& step : m_stateResets)
        names.append(QString::fromLatin1(step.name));
    return names;
}

void CTheDocumentSQL::FlushDeferredWrites() {
    WriteAllDeferred();
    DeferredWriters().erase(this);
}

void CTheDocumentSQL::CancelDeferredWrites() {
    DeferredWriters().erase(this);
}

void CTheDocumentSQL::Freeze(int mode) {
    // FileFreezeEvent comes first: no sink of it reads what the queued writes
    // change, so they are written after it.
    CTheDocumentImpl::Freeze(mode);
    FlushDeferredWrites();
    // A freeze for a refresh: other workstations may have changed the orders.
    constexpr int kFreezeForRefresh = 1;
    if (mode == kFreezeForRefresh)
        Orders().MarkOrdersStale();
}

// ---------------------------------------------------------------------------
// What the job store asks of the core

void CTheDocumentSQL::KeepAuxiliaryName(const QString& name) {
    m_auxiliaryName = name;
}

void CTheDocumentSQL::MoveAuxiliaryBinding(const QString& name, const QString& path) {
    m_auxiliaryName = name;
    m_auxiliaryPath = path;
    m_hasAuxiliary = true;
}
