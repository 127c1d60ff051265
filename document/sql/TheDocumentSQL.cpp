// The SQL back-end's core: construction and teardown, the open job's identity
// and info fields, the template catalogue, cache maintenance, deferred writes
// and barcode input.
#include "document/sql/TheDocumentSQL.h"

#include "base/CurrentException.h"
#include "base/ErrorReport.h"
#include "base/Exception.h"
#include "base/Globals.h"
#include "document/schema/JobDatabase.h"
#include "base/sql/MySql.h"
#include "base/sql/PreparedStmt.h"
#include "base/sql/Result.h"
#include "base/sql/Value.h"
#include "document/job/BarcodeEvents.h"
#include "document/sql/StatementCache.h"
#include "document/TheDocument.h"
#include "document/job/WorkstationOptions.h"
#include "document/job/DesignCatalogue.h"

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
            m_backend->OnBarcodeKey(key->key);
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
      SubjectStore(m_storeContext), AspectRatioStore(m_storeContext), CompositeStore(m_storeContext),
      GroupPageStore(m_storeContext), ImageStore(m_storeContext), m_statements(&m_storeContext.Statements()),
      m_jobId(m_storeContext.Scope().JobID), m_accountId(m_storeContext.Scope().AccountID),
      m_workspaceId(m_storeContext.Scope().WorkspaceID), m_seasonId(m_storeContext.Scope().SeasonID),
      m_offerId(m_storeContext.Scope().OfferID), m_isPrimaryImageFirst(GetWorkstationOptions().PrimaryIsFirst),
      m_backgroundBitmaps(kBackgroundCacheEntries),
      m_backgroundImages(kBackgroundCacheEntries) {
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
// Identity and info fields

void CTheDocumentSQL::SetOpenJob(const JobIdentity& job) {
    m_jobId = job.JobID;
    m_accountId = job.AccountID;
    m_workspaceId = job.WorkspaceID;
    m_seasonId = job.SeasonID;
    m_offerId = job.OfferID;
    m_jobName = job.Name;
    m_jobKey = job.Key;
    m_isOpen = true;
    MarkCodeDescriptionsStale();
}

void CTheDocumentSQL::MarkCodeDescriptionsStale() {
    m_account.Stale = m_workspace.Stale = m_season.Stale = m_offer.Stale = true;
}

QString CTheDocumentSQL::GetJobName() {
    return m_isOpen ? m_jobName : QString();
}

QString CTheDocumentSQL::GetJobPathName() {
    if (!m_isOpen)
        return QString();
    return JobReferencePrefix() + m_jobName + QLatin1Char(':') + GetJobKey();
}

QString CTheDocumentSQL::GetJobFileName() const {
    return MakeJobFileName(m_jobName);
}

QString CTheDocumentSQL::LookupCodeDescription(const char* table, int id, CodeDescription& cache, int which) {
    if (cache.Stale) {
        cache.Code.clear();
        cache.Description.clear();
        // Row ids start at 1: no id, no row, and no need to ask.
        if (id != 0) {
            const QByteArray name(table);
            auto statement = m_statements->Prepare("SELECT Code,Description FROM " + name + "s WHERE " + name + "ID=?");
            statement->BindValue(0, sql::Value(static_cast<unsigned>(id)));
            auto result = statement->Execute();
            if (result->Next()) {
                sql::Value value;
                if (result->Get(0, &value))
                    cache.Code = value.ToQString();
                if (result->Get(1, &value))
                    cache.Description = value.ToQString();
            }
        }
        cache.Stale = false;
    }
    return which == 0 ? cache.Code : cache.Description;
}

QString CTheDocumentSQL::GetSeasonText(int which) {
    return LookupCodeDescription("Season", m_seasonId, m_season, which);
}

QString CTheDocumentSQL::GetWorkspaceText(int which) {
    return LookupCodeDescription("Workspace", m_workspaceId, m_workspace, which);
}

QString CTheDocumentSQL::GetAccountText(int which) {
    return LookupCodeDescription("Account", m_accountId, m_account, which);
}

QString CTheDocumentSQL::GetOfferText(int which) {
    return LookupCodeDescription("Offer", m_offerId, m_offer, which);
}

bool CTheDocumentSQL::GetFileField(const QString& field, VARIANT& result, int kind) {
    if (kind != 0)
        return false;
    struct Name {
        const char* name;
        QString (CTheDocumentSQL::*text)(int);
        int which;
    };
    static const Name names[] = {
            {"seasoncode", &CTheDocumentSQL::GetSeasonText, 0},
            {"season", &CTheDocumentSQL::GetSeasonText, 1},
            {"workspacecode", &CTheDocumentSQL::GetWorkspaceText, 0},
            {"workspace", &CTheDocumentSQL::GetWorkspaceText, 1},
            {"accountcode", &CTheDocumentSQL::GetAccountText, 0},
            {"account", &CTheDocumentSQL::GetAccountText, 1},
            {"offercode", &CTheDocumentSQL::GetOfferText, 0},
            {"offer", &CTheDocumentSQL::GetOfferText, 1},
    };
    for (const Name& n : names) {
        if (field.compare(QLatin1String(n.name), Qt::CaseInsensitive) == 0) {
            result = VARIANT::FromBstr((this->*n.text)(n.which));
            return true;
        }
    }
    return CTheDocumentImpl::GetFileField(field, result, kind);
}

ExpandedPath CTheDocumentSQL::ExpandPathPattern(const QString& pattern) {
    return ::ExpandPathPattern(pattern, GetJobFileName(), [this](const QString& field) {
        VARIANT value;
        if (!GetFieldValue(nullptr, field, 0, value, 0))
            return QString();
        if (value.vt == VT_BSTR)
            return value.bstrVal;
        return sql::Value::FromVariant(value).ToQString();
    });
}

// ---------------------------------------------------------------------------
// Template catalogue

CDesigns* CTheDocumentSQL::GetDesigns() {
    if (!m_designs) {
        m_designs = CDesigns::Create();
        m_packSetsStale = true; // a new catalogue has no pack sets yet
    }
    return m_designs.get();
}

CPacks* CTheDocumentSQL::GetPacks() {
    CPacks* packs = GetDesigns()->GetPacks();
    if (m_packSetsStale) {
        LoadPackSets(*packs);
        m_packSetsStale = false;
    }
    return packs;
}

bool CTheDocumentSQL::HasPack(const QString& name) {
    return GetPacks()->HasPack(PackRef{-1, name});
}

bool CTheDocumentSQL::HasPlateLayout(const QString& name) {
    return GetPacks()->HasPlateLayout(PackRef{-1, name});
}

// ---------------------------------------------------------------------------
// Cache maintenance

void CTheDocumentSQL::ReleaseProcessedImages() {
    ReleaseWorkingBitmaps();
}

void CTheDocumentSQL::PurgeObjectCaches() {
    m_printGraphics.Purge();
    m_auxiliaryMasks.Clear();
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
}

// ---------------------------------------------------------------------------
// Barcode input

void CTheDocumentSQL::OnBarcodeKey(const QString& key) {
    try {
        if (!sql::OpenDatabase(nullptr))
            return;
        const QString subjectId = FindSubjectIdAnyJob(key);
        if (!subjectId.isEmpty()) {
            SelectSubject(subjectId);
            return;
        }
        const QString imageId = FindImageKeyInAnyJob(key);
        if (!imageId.isEmpty()) {
            SelectImage(imageId);
            return;
        }
        if (OrderExists(key))
            SelectOrder(key);
    } catch (...) {
        ShowCurrentException();
    }
}
