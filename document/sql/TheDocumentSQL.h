#pragma once
// CTheDocumentSQL: the job back-end on the job database. One object per
// thread that works on a job (the document's, each production engine's, each
// delivery task's), each on its own connection. This header holds the core:
// construction, the connection, the deferred-write set, barcode input wiring
// and cache maintenance. The operations of each family are its store class
// (<family>/<Family>Store.h), joined here as a base; the image and order
// operations still answered here move into their stores when those come.
#include "document/composites/CompositeStore.h"
#include "document/composites/GroupPageStore.h"
#include "document/images/AuxiliaryState.h"
#include "document/images/AuxiliaryStore.h"
#include "document/details/DetailStore.h"
#include "document/details/DetailsValueSplit.h"
#include "document/families/FamilyStore.h"
#include "document/folders/FolderStore.h"
#include "document/images/ImageStore.h"
#include "document/images/ImageResourceStore.h"
#include "document/job/AspectRatioStore.h"
#include "document/job/JobCoreHost.h"
#include "document/job/JobReferenceStore.h"
#include "document/job/JobStore.h"
#include "document/job/PackSetStore.h"
#include "document/orders/OrderStore.h"
#include "document/queues/QueueStore.h"
#include "document/images/ImageCache.h"
#include "document/images/ObjectCaches.h"
#include "document/subjects/SubjectStore.h"
#include "document/TheDocumentImpl.h"
#include "document/sql/StoreContext.h"
#include "document/sql/TheDocumentSQLHelpers.h"

#include <QString>

#include <memory>

class StatementCache;

namespace sql {
class Server;
}

// Holds the stores' shared context, so that it is made before the stores
// and torn down after them.
struct StoreContextHolder {
    template <typename... Args>
    explicit StoreContextHolder(Args&&... args) : m_storeContext(std::forward<Args>(args)...) {}
    StoreContext m_storeContext;
};

// The stores are joined as bases: each is the back-end's implementation of
// its family's interface (a virtual base of CTheDocumentImpl), and all share
// the one StoreContext. JobCoreHost is what the job store asks of the core.
class CTheDocumentSQL : public CTheDocumentImpl,
                        protected StoreContextHolder,
                        protected JobCoreHost,
                        public DetailStore,
                        public FolderStore,
                        public FamilyStore,
                        public SubjectStore,
                        public JobStore,
                        public JobReferenceStore,
                        public PackSetStore,
                        public AspectRatioStore,
                        public CompositeStore,
                        public GroupPageStore,
                        public ImageStore,
                        public ImageResourceStore,
                        public OrderStore,
                        public QueueStore {
    Q_OBJECT

public:
    // connection: the thread's own; owner: the document whose events the
    // back-end raises, null for a back-end of a worker or the production
    // engine (which then raises no events and ignores barcode input).
    CTheDocumentSQL(std::shared_ptr<sql::Server> connection, CTheDocument* owner);
    // Writes what is still queued (reporting what could not be written) and
    // leaves the deferred-write set first.
    ~CTheDocumentSQL() override;

    // Makes CTheDocument's back-end kind 1 a CTheDocumentSQL on the UI
    // thread's connection (none while that connection is closed).
    static void RegisterBackendFactory();

    int GetBackendKind() const override { return 1; }
    StatementCache& Statements() { return *m_statements; }
    StoreContext& Context() { return m_storeContext; }

    // ---- Core: info fields -----------------------------------------------
    // The job file fields: the scope's codes and descriptions, then the rest.
    bool GetFileField(const QString& field, VARIANT& result, int kind) override;

    // Cache maintenance.
    void ReleaseProcessedImages() override;
    void PurgeObjectCaches() override;

    // ---- Core: deferred writes (image edits and match changes) ------------
    // Writes after 100 ms of quiet, then one unit per back-end every 10 ms.
    void ScheduleFlush();
    // Writes everything queued now and leaves the deferred-write set.
    void FlushDeferredWrites();
    // Leaves the deferred-write set without writing.
    void CancelDeferredWrites();
    bool HasDeferredWrites() const;
    // Back-ends in the deferred-write set (for diagnostics and tests).
    static int DeferredWriteCount();

    // Raises the freeze, then writes the queued changes.
    void Freeze(int mode) override;

    // ---- Images (images/ImageStore.cpp) --------------------------------
    int GetDefaultImageType() override { return -1; }
    // The rest of the image operations are ImageStore's (images/ImageStore.h).
    ImageSizes GetImageSizes(int imageType) override;

    // ---- Backgrounds, masks, graphics, colour spaces (images/ImageResourceStore.h)
    // The store's graphics over the base's files.
    GraphicInfo GetGraphic(const QString& name, bool full) override {
        return ImageResourceStore::GetGraphic(name, full);
    }
    QString FindGraphicFile(const QString& name) override { return ImageResourceStore::FindGraphicFile(name); }

protected:
    std::unique_ptr<AuxiliaryStore> OpenImageAuxiliary(bool writable) override;
    QStringList ImageSearchFolders() override { return m_jobFolders.Images; }
    QStringList BackgroundSearchFolders() override { return m_jobFolders.Backgrounds; }
    QStringList GraphicSearchFolders() override { return m_jobFolders.Graphics; }
    void NotifyColorSettingsChanged() override { emit icmChanged(); }

public:
    // ---- Auxiliary bitmap store (images/AuxiliaryBitmapStore.cpp) -------------
    using Auxiliary = AuxiliaryStore;
    static QString GetAuxiliaryExtension() { return AuxiliaryFileExtension(); }
    bool HasAuxiliary() const { return m_hasAuxiliary; }
    const QString& GetAuxiliaryName() const { return m_auxiliaryName; }
    const QString& GetAuxiliaryPath() const { return m_auxiliaryPath; }
    // The bound store opened for one piece of work; none without a binding or
    // when the private file cannot be opened.
    std::unique_ptr<Auxiliary> OpenAuxiliary(bool writable, bool create);
    // Makes the store of a new job (empty name: the shared database, under the
    // open job's JobID; else the private file at path, see
    // CreateSqliteAuxiliaryFile for replaceExisting), writes its image sizes and
    // binds it. False when the file cannot be made; a name that is no plain
    // file name throws. On any failure nothing of the new store remains and
    // the previous binding holds.
    virtual bool CreateAuxiliary(const QString& name, const QString& path, unsigned subSampleId,
                                 bool replaceExisting = false);
    // The first existing file of that name in the job's auxiliary folders.
    QString FindAuxiliaryFile(const QString& fileName);
    // Binds the open job to its store and reads its image sizes.
    bool AttachAuxiliary(const QString& name, const QString& path);
    // Replaces the image sizes of one type, in the store and in memory, by
    // those of the sub-sample (0: the type's default sub-sample).
    void SetImageSizes(Auxiliary& store, int type, unsigned subSampleId);
    // Part of the job-state reset: no binding, no image sizes.
    void ResetAuxiliaryState();

protected:
    // Events fire on the document (the stores' own names for it are theirs).
    using CTheDocumentImpl::FireEvent;
    using CTheDocumentImpl::FireEvents;

    // ---- What the job store asks of the core (JobCoreHost) --------------
    // The deferred-write set and the auxiliary binding answer the rest of it
    // with their members above.
    CTheDocumentImpl& Backend() override { return *this; }
    void ResetCoreJobState() override;
    void AdoptMonitorMismatched(bool flag) override { m_monitorMismatched = flag; } // the image store's
    void KeepAuxiliaryName(const QString& name) override;
    void MoveAuxiliaryBinding(const QString& name, const QString& path) override;

private:
    class MyEventSink;

    static void OnDeferredWriteTimer();
    [[noreturn]] static void ThrowNotAvailable(const char* operation);

    // Members in the order they are built; torn down in reverse.
    // The context's statement cache and the open job's scope ids.
    StatementCache* const m_statements;
    int& m_jobId;
    int& m_accountId;
    int& m_workspaceId;
    int& m_seasonId;
    int& m_offerId;

    bool m_hasAuxiliary = false;
    QString m_auxiliaryName;
    QString m_auxiliaryPath;
    AuxiliaryStoreState m_auxiliary; // image sizes of the bound store

    std::unique_ptr<MyEventSink> m_barcodeSink; // made last, destroyed first
};
