// The SQL back-end's core: construction and teardown, the job file fields,
// cache maintenance, deferred writes, barcode input wiring and what the job
// store asks of the core.
#include "document/sql/TheDocumentSQL.h"

#include "base/CurrentException.h"
#include "base/ErrorReport.h"
#include "base/Exception.h"
#include "document/schema/JobDatabase.h"
#include "base/sql/MySql.h"
#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Value.h"
#include "document/job/BarcodeEvents.h"
#include "document/sql/StatementCache.h"
#include "document/TheDocument.h"
#include "base/Options.h"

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
            m_backend->OnBarcodeKey(key->payload);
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
      StoreContextHolder(
              std::move(connection), *this, [this](Event& event) { FireEvent(event); }, [this] { ScheduleFlush(); }),
      DetailStore(m_storeContext), FolderStore(m_storeContext), FamilyStore(m_storeContext),
      SubjectStore(m_storeContext), JobStore(m_storeContext, *this), JobReferenceStore(m_storeContext),
      PackSetStore(m_storeContext), AspectRatioStore(m_storeContext), CompositeStore(m_storeContext),
      GroupPageStore(m_storeContext), ImageStore(m_storeContext), ImageResourceStore(m_storeContext),
      OrderStore(m_storeContext), QueueStore(m_storeContext), m_statements(&m_storeContext.Statements()),
      m_jobId(m_storeContext.Scope().JobID), m_accountId(m_storeContext.Scope().AccountID),
      m_workspaceId(m_storeContext.Scope().WorkspaceID), m_seasonId(m_storeContext.Scope().SeasonID),
      m_offerId(m_storeContext.Scope().OfferID) {
    if (!m_statements->SharedConnection())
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

void CTheDocumentSQL::ThrowNotAvailable(const char* operation) {
    throw CMyException(E_NOTIMPL, QStringLiteral("%1 is not available yet").arg(QLatin1String(operation)));
}

// ---------------------------------------------------------------------------
// Job file fields

bool CTheDocumentSQL::GetFileField(const QString& field, VARIANT& result, int kind) {
    if (kind != 0)
        return false;
    if (GetCodeDescriptionField(field, result))
        return true;
    return CTheDocumentImpl::GetFileField(field, result, kind);
}

// ---------------------------------------------------------------------------
// Cache maintenance

void CTheDocumentSQL::ReleaseProcessedImages() {
    ReleaseWorkingBitmaps();
}

void CTheDocumentSQL::PurgeObjectCaches() {
    PurgeFullPictures();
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
            if (!backend->m_storeContext.WriteDeferredUnit())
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

void CTheDocumentSQL::FlushDeferredWrites() {
    m_storeContext.WriteAllDeferred();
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
        MarkOrdersStale();
}

// ---------------------------------------------------------------------------
// What the job store asks of the core

void CTheDocumentSQL::ResetCoreJobState() {
    ResetAuxiliaryState();
}

void CTheDocumentSQL::KeepAuxiliaryName(const QString& name) {
    m_auxiliaryName = name;
}

void CTheDocumentSQL::MoveAuxiliaryBinding(const QString& name, const QString& path) {
    m_auxiliaryName = name;
    m_auxiliaryPath = path;
    m_hasAuxiliary = true;
}
