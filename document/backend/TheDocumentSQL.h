#pragma once
// CTheDocumentSQL: the job back-end on the job database. One object per
// thread that works on a job (the document's, each production engine's, each
// delivery task's), each on its own connection. It owns the stores of the
// families as members, one store per interface, and hands each out; this
// header holds the core besides them: construction, the connection, the
// deferred-write set and the order the stores' deferred writers and state
// resets run in, barcode input wiring, cache maintenance and the binding of
// the open job's auxiliary bitmap store (backend/AuxiliaryBinding.cpp).
#include "document/TheDocumentImpl.h"
#include "document/composites/CompositeStore.h"
#include "document/composites/GroupPageStore.h"
#include "document/details/DetailStore.h"
#include "document/families/FamilyStore.h"
#include "document/folders/FolderStore.h"
#include "document/images/auxiliary/AuxiliaryState.h"
#include "document/images/auxiliary/AuxiliaryStore.h"
#include "document/images/resources/ImageResourceStore.h"
#include "document/images/ImageStore.h"
#include "document/images/ImageStoreHost.h"
#include "document/job/aspect/AspectRatioStore.h"
#include "document/job/JobCoreHost.h"
#include "document/job/references/JobReferenceStore.h"
#include "document/job/JobStore.h"
#include "document/job/packs/PackSetStore.h"
#include "document/orders/OrderStore.h"
#include "document/queues/QueueStore.h"
#include "document/sql/StoreContext.h"
#include "document/subjects/SubjectStore.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class StatementCache;

namespace sql {
class Server;
}

// JobCoreHost is what the job store asks of the core, ImageStoreHost what
// the image stores ask of it.
class CTheDocumentSQL : public CTheDocumentImpl, protected JobCoreHost, protected ImageStoreHost {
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
    StatementCache& Statements() { return m_storeContext.Statements(); }
    StoreContext& Context() { return m_storeContext; }

    // ---- The families: each interface's one store ---------------------------
    JobStore& Jobs() override { return m_jobs; }
    JobReferenceStore& JobReferences() override { return m_jobReferences; }
    PackSetStore& PackSets() override { return m_packSets; }
    AspectRatioStore& AspectRatios() override { return m_aspectRatios; }
    DetailStore& Details() override { return m_details; }
    FolderStore& Folders() override { return m_folders; }
    SubjectStore& Subjects() override { return m_subjects; }
    FamilyStore& Families() override { return m_families; }
    ImageStore& Images() override { return m_images; }
    ImageResourceStore& ImageResources() override { return m_imageResources; }
    OrderStore& Orders() override { return m_orders; }
    QueueStore& Queues() override { return m_queues; }
    CompositeStore& Composites() override { return m_composites; }
    GroupPageStore& GroupPages() override { return m_groupPages; }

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
    void FlushDeferredWrites() override;
    // Leaves the deferred-write set without writing.
    void CancelDeferredWrites() override;
    bool HasDeferredWrites() const;
    // Back-ends in the deferred-write set (for diagnostics and tests).
    static int DeferredWriteCount();

    // One unit: the writers in order until one has written something that
    // leaves more queued; true when more remains.
    bool WriteDeferredUnit();
    // Every writer until nothing remains.
    void WriteAllDeferred();
    // Empties every store's caches of the open job (the job stays open), in
    // the order of the reset list.
    void ResetStores() override;
    // The names of the deferred writers and of the state resets, in the
    // order they run.
    QStringList DeferredWriterNames() const;
    QStringList StateResetNames() const;

    // Raises the freeze, then writes the queued changes. Freeze and Unfreeze
    // are also what the job store freezes through JobCoreHost.
    void Freeze(int mode) override;
    bool Unfreeze(int mode) override { return CTheDocumentImpl::Unfreeze(mode); }

    // ---- Auxiliary bitmap store (backend/AuxiliaryBinding.cpp) -------------------
    using Auxiliary = AuxiliaryStore;
    static QString GetAuxiliaryExtension() { return AuxiliaryFileExtension(); }
    bool HasAuxiliary() const override { return m_hasAuxiliary; }
    const QString& GetAuxiliaryName() const override { return m_auxiliaryName; }
    const QString& GetAuxiliaryPath() const override { return m_auxiliaryPath; }
    // The bound store opened for one piece of work; none without a binding or
    // when the private file cannot be opened.
    std::unique_ptr<Auxiliary> OpenAuxiliary(bool writable, bool create);
    // Makes the store of a new job (empty name: the shared database, under the
    // open job's JobID; else the private file at path, see
    // CreateSqliteAuxiliaryFile for replaceExisting), writes its image sizes and
    // binds it. False when the file cannot be made; a name that is no plain
    // file name throws. On any failure nothing of the new store remains and
    // the previous binding holds.
    bool CreateAuxiliary(const QString& name, const QString& path, unsigned subSampleId,
                         bool replaceExisting = false) override;
    // The first existing file of that name in the job's auxiliary folders.
    QString FindAuxiliaryFile(const QString& fileName) override;
    // Binds the open job to its store and reads its image sizes.
    bool AttachAuxiliary(const QString& name, const QString& path) override;
    // Replaces the image sizes of one type, in the store and in memory, by
    // those of the sub-sample (0: the type's default sub-sample).
    void SetImageSizes(Auxiliary& store, int type, unsigned subSampleId);
    // Part of the job-state reset: no binding, no image sizes.
    void ResetAuxiliaryState();

protected:
    // A deferred writer of a store: one unit (true while more remains) and,
    // when given, what writing everything runs instead of the unit until
    // nothing remains (a store that drops what cannot be written).
    struct DeferredWriter {
        const char* name;
        std::function<bool()> writeUnit;
        std::function<void()> writeAll;
    };
    struct StateReset {
        const char* name;
        std::function<void()> reset;
    };
    // Filled by the constructor (TheDocumentSQL.cpp), in the order they run.
    std::vector<DeferredWriter> m_deferredWriters;
    std::vector<StateReset> m_stateResets;

    // ---- What the job store asks of the core (JobCoreHost) --------------
    void EmitFileClosing() override { emit fileClosing(); }
    void EmitFileClosed() override { emit fileClosed(); }
    bool ServesDocument() const override { return GetOwner() != nullptr; }
    bool JobFieldValue(const QString& field, VARIANT& result) override {
        return GetFieldValue(nullptr, field, 0, result, 0);
    }
    void AdoptMonitorMismatched(bool flag) override { Images().Matching().AdoptMonitorMismatched(flag); }
    void KeepAuxiliaryName(const QString& name) override;
    void MoveAuxiliaryBinding(const QString& name, const QString& path) override;
    QString AuxiliaryFileName(const QString& name) const override { return name + GetAuxiliaryExtension(); }
    bool SetBoundImageSizes(int type, unsigned subSampleId) override;
    void DeleteJobAuxiliaryRows(int jobId) override;

    // ---- What the image stores ask of the core (ImageStoreHost) ----------
    std::unique_ptr<AuxiliaryStore> OpenImageAuxiliary(bool writable) override;
    ImageSizes BoundImageSizes(int imageType) override;
    QStringList ImageSearchFolders() override { return Jobs().GetJobFolders().Images; }
    QStringList BackgroundSearchFolders() override { return Jobs().GetJobFolders().Backgrounds; }
    QStringList GraphicSearchFolders() override { return Jobs().GetJobFolders().Graphics; }
    void NotifyColorSettingsChanged() override { emit icmChanged(); }

private:
    class MyEventSink;

    static void OnDeferredWriteTimer();

    // Members in the order they are built; torn down in reverse. The context
    // comes first: every store keeps a reference to it. Once built, the core
    // reaches the stores only through their accessors above.
    StoreContext m_storeContext;

    DetailStore m_details;
    FolderStore m_folders;
    FamilyStore m_families;
    SubjectStore m_subjects;
    JobStore m_jobs;
    JobReferenceStore m_jobReferences;
    PackSetStore m_packSets;
    AspectRatioStore m_aspectRatios;
    CompositeStore m_composites;
    GroupPageStore m_groupPages;
    ImageStore m_images;
    ImageResourceStore m_imageResources;
    OrderStore m_orders;
    QueueStore m_queues;

    bool m_hasAuxiliary = false;
    QString m_auxiliaryName;
    QString m_auxiliaryPath;
    AuxiliaryStoreState m_auxiliary; // image sizes of the bound store

    std::unique_ptr<MyEventSink> m_barcodeSink; // made last, destroyed first
};
