#pragma once
// CTheDocumentSQL: the job back-end on the job database. One object per
// thread that works on a job (the document's, each production engine's, each
// delivery task's), each on its own connection. This header holds the core:
// what the back-end owns, the open job's identity, lifecycle and info
// fields, references and selection, paths, pack sets, deferred writes and
// barcode input. The operations of each entity family are its store class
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
#include "document/job/AspectRatioStore.h"
#include "document/images/ImageCache.h"
#include "document/job/JobLifecycleState.h"
#include "document/job/JobPaths.h"
#include "document/images/ObjectCaches.h"
#include "document/subjects/SubjectStore.h"
#include "document/TheDocumentImpl.h"
#include "document/sql/StoreContext.h"
#include "document/sql/TheDocumentSQLHelpers.h"

#include <QString>

#include <memory>

class CDesigns;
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
// the one StoreContext.
class CTheDocumentSQL : public CTheDocumentImpl,
                        protected StoreContextHolder,
                        public DetailStore,
                        public FolderStore,
                        public FamilyStore,
                        public SubjectStore,
                        public AspectRatioStore,
                        public CompositeStore,
                        public GroupPageStore,
                        public ImageStore {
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

    // ---- Core: identity and info fields -----------------------------------
    bool GetFileField(const QString& field, VARIANT& result, int kind) override;
    bool IsPrimaryImageFirst() override { return m_isPrimaryImageFirst; }
    QString GetJobPathName() override;
    QString GetJobName() override;
    QString GetJobTitle() override { return GetJobName(); }
    bool UsesOrders() override { return true; }

    // which: 0 the code, 1 the description; read once per job.
    QString GetSeasonText(int which);
    QString GetWorkspaceText(int which);
    QString GetAccountText(int which);
    QString GetOfferText(int which);

    // The job name made a valid file name.
    QString GetJobFileName() const;
    // A folder path pattern of the job ("@+", "@<field>") expanded.
    ExpandedPath ExpandPathPattern(const QString& pattern);

    void SetTemplateFolder(const QString& folder) override { m_templateFolder = folder; }
    QString GetTemplateFolder() override { return m_templateFolder; }
    const QString& TemplateFolder() const { return m_templateFolder; }

    // The template catalogue, made on first use and kept until destruction.
    CDesigns* GetDesigns() override;
    CPacks* GetPacks() override;
    bool HasPack(const QString& name) override;
    bool HasPlateLayout(const QString& name) override;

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

    // ---- Job lifecycle and keys (job/JobStore.cpp) --------------------
    bool CreateJob(const QString& reference, int unused, const JobProperties& properties,
                   bool reloadTemplates) override;
    bool OpenJobReference(const QString& reference, int bits) override;
    bool ReopenJob(int bits) override;
    bool SaveJob() override { return true; }
    bool CloseJob() override;
    bool CompactJob() override { return true; }
    bool CanChangeJob() override { return true; }
    bool IsJobOpen() override { return m_isOpen; }
    bool IsJobReadOnly() override { return m_isReadOnly; }
    bool IsBusy() override { return false; }
    QString NewJobKey() override;
    QString GetJobKey() override { return m_jobKey; }
    QByteArray GetJobGID() override;
    bool EditJobProperties(QWidget* parent) override;
    void ClearImagePaths() override;
    // Opens the job of the id (closing the open one first); false, with no
    // job open, when no job has it. bits: OpenJobBits.
    bool OpenJob(int jobId, int bits);
    bool DeleteJob() override;
    bool SetJobActive(bool active) override;
    void RefreshJob() override;
    // Empties every cache of the open job, which stays open; queued writes are
    // written first. Each store empties its own state from here.
    void ResetJobState();
    // Sets the colour space of image types -2 and -1 to 1: with force always,
    // else where none is set; a failure turns colour management off for the
    // job's unset types and warns.
    void CheckColorSpaces(bool force);
    // The same, answering the warning to show instead of showing it (empty
    // when all went well), so that no box waits inside a transaction.
    QString CheckColorSpacesQuietly(bool force);

    // ---- Job references and selection (job/JobReferenceStore.cpp) -----
    struct JobByKey {
        QString Reference; // empty when no job has the key
        int JobID = 0;
    };
    JobByKey FindJobByKey(const QString& key);
    QString GetJobReference(int jobId); // empty when there is no such job
    // Makes the job of the id the open job (an open job of that id stays open)
    // and retitles the main window; false for id 0 or when it cannot be opened.
    bool SwitchToJob(int jobId);
    // Selection of objects of any job (barcode input, find dialogs): the
    // object's job becomes the open job, then the selection is announced.
    virtual QString FindSubjectIdAnyJob(const QString& key);
    QString FindImageKeyInAnyJob(const QString& key) override;
    virtual bool OrderExists(const QString& key);
    virtual bool SelectSubject(const QString& subjectId);
    virtual bool SelectImage(const QString& imageId);
    virtual bool SelectOrder(const QString& orderKey);
    bool FindImage() override;
    bool FindSubject() override;
    // The image previews dialog for the type; stores the chosen draft size.
    bool CanChooseDraftSize() override { return true; }
    bool ChooseDraftSize(int imageType) override;
    // What the selection needs of the image and order stores; the order
    // store's answers "none" while its tables are not in the database.
    int GetImageJobId(const QString& imageId) override;
    virtual int GetOrderJobId(const QString& orderKey);

    // ---- Pack sets and job properties (job/PackSetStore.cpp) --------
    // Replaces the collection's pack sets by the laboratory-wide ones.
    void LoadPackSets(CPacks& packs);

    // ---- Job paths (job/JobPathStore.cpp) -------------------------------
    // The job's folders from the Paths rows in scope; a back-end with a
    // document also makes them the job entry of the program-wide search lists
    // (templates only with reloadTemplates).
    void LoadJobPaths(bool reloadTemplates);
    // Empties the job's folder lists (and, with a document, the job entry of
    // the program-wide search lists): the job closed.
    void ClearJobPaths();
    const JobFolderLists& GetJobFolders() const { return m_jobFolders; }

    // ---- Images (images/ImageStore.cpp) --------------------------------
    int GetDefaultImageType() override { return -1; }
    // The rest of the image operations are ImageStore's (images/ImageStore.h).
    ImageSizes GetImageSizes(int imageType) override;

protected:
    std::unique_ptr<AuxiliaryStore> OpenImageAuxiliary(bool writable) override;
    QStringList ImageSearchFolders() override { return m_jobFolders.Images; }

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

    // ---- Orders, customers and queues (orders/OrderStore.cpp) ----------
    CustomerRecord GetCustomer(const QString& customerId) override;
    IdList FindObjectQueuePages(const ObjectRef& object, const QString& queueFilter) override;
    void AssignDigitalPageCustomer(const QString& pageId) override;

protected:
    // Events fire on the document (the stores' own names for it are theirs).
    using CTheDocumentImpl::FireEvent;
    using CTheDocumentImpl::FireEvents;

    // The open job's identity, as opening or creating a job sets it.
    struct JobIdentity {
        int JobID = 0;
        int AccountID = 0;
        int WorkspaceID = 0;
        int SeasonID = 0;
        int OfferID = 0;
        QString Name;
        QString Key;
    };
    void SetOpenJob(const JobIdentity& job);
    // The code/description texts are read again on their next use.
    void MarkCodeDescriptionsStale();

    // A scanned key: the subject, image or order of any job that has it is
    // selected (which switches the document to its job).
    void OnBarcodeKey(const QString& key);

private:
    class MyEventSink;
    struct CodeDescription {
        QString Code;
        QString Description;
        bool Stale = true;
    };

    // The steps of CreateJob (job/JobStore.cpp), inside its transaction.
    struct NewJobValues;
    // Inserts the Jobs row and makes it the open job's identity.
    void InsertJobRow(const NewJobValues& job);
    // Copies the template trims, head guides and tag codes in the job's scope.
    void CopyScopedImageSettings(const NewJobValues& job);
    // The job's auxiliary store; the path of its new file (empty for the
    // shared store).
    QString CreateJobAuxiliaryStore(const NewJobValues& job);
    // Loads the new job's paths and settings and opens it; the colour-space
    // warning to show once the job is stored (empty when none).
    QString LoadNewJob(bool reloadTemplates);
    QString LookupCodeDescription(const char* table, int id, CodeDescription& cache, int which);
    static void OnDeferredWriteTimer();
    [[noreturn]] static void ThrowNotAvailable(const char* operation);

    // Members in the order they are built; torn down in reverse.
    bool m_packSetsStale = true;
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

    bool m_isPrePaid = true;
    bool m_isPrimaryImageFirst;

    CodeDescription m_account;
    CodeDescription m_workspace;
    CodeDescription m_season;
    CodeDescription m_offer;

    JobFolderLists m_jobFolders;

    QString m_templateFolder;
    QString m_jobName;
    QString m_jobKey;
    bool m_isOpen = false;
    bool m_isReadOnly = false;
    JobLifecycleState m_lifecycle;

    DocumentCache m_graphics;      // graphic look-ups for the screen
    DocumentCache m_printGraphics; // graphic look-ups with the print flag
    ObjectCache m_masks;           // masks of the job database
    ObjectCache m_auxiliaryMasks;  // masks of the auxiliary store
    ImageCache m_backgroundBitmaps;
    ImageCache m_backgroundImages;

    std::unique_ptr<CDesigns> m_designs;

    std::unique_ptr<MyEventSink> m_barcodeSink; // made last, destroyed first
};
