#pragma once
// CTheDocumentSQL: the job back-end on the job database. One object per
// thread that works on a job (the document's, each production engine's, each
// delivery task's), each on its own connection. This header holds the core:
// what the back-end owns, the open job's identity and info fields, deferred
// writes and barcode input. The operations of each entity family live in
// the store files of each family folder (<family>/<Family>Store.cpp).
#include "document/images/AuxiliaryState.h"
#include "document/images/AuxiliaryStore.h"
#include "document/details/DetailStoreState.h"
#include "document/details/DetailsValueSplit.h"
#include "document/families/FamilyStoreState.h"
#include "document/folders/FolderStore.h"
#include "document/images/ImageStore.h"
#include "document/job/AspectRatioSettings.h"
#include "document/images/ImageCache.h"
#include "document/job/JobLifecycleState.h"
#include "document/job/JobPaths.h"
#include "document/images/ObjectCaches.h"
#include "document/subjects/SubjectStoreState.h"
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

// The stores of the families are joined as bases: each is the back-end's
// implementation of its family's interface.
class CTheDocumentSQL : public CTheDocumentImpl, protected StoreContextHolder, public FolderStore, public ImageStore {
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

    // Flushes deferred writes before the freeze takes hold.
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

    // ---- Aspect ratios, trims, head guides (job/AspectRatioStore.cpp)
    const AspectRatioSettings& GetAspectRatioSettings(int imageType) override;
    void SetAspectRatioSettings(int imageType, const AspectRatioSettings& settings) override;
    void LoadAspectRatioSettings(int imageType, AspectRatioSettings& settings, int seasonId, int workspaceId,
                                 int accountId, int jobId);
    void SaveAspectRatioSettings(int imageType, const AspectRatioSettings& settings, int seasonId, int workspaceId,
                                 int accountId, int jobId);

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
    virtual bool IsImageMatched(const QString& imageId);
    virtual QString GetImageMatch(const QString& imageId);
    virtual bool IsSubjectMatch(const QString& matchKey);
    virtual QString GetMatchSubjectKey(const QString& matchKey);

    // ---- Pack sets and job properties (job/PackSetStore.cpp) --------
    // Replaces the collection's pack sets by the laboratory-wide ones.
    void LoadPackSets(CPacks& packs);

    // ---- Detail field sets and job details (details/DetailStore.cpp) ----
    // Loaded when stale: the five sets with the scope ids of the open job.
    const DetailFieldSets& GetDetailFieldSets() override;
    void SetFileDetailFields(const DetailsFields& fields) override;
    void SetFolderDetailFields(const DetailsFields& fields) override;
    void SetItemDetailFields(const DetailsFields& fields) override;
    void SetFamilyDetailFields(const DetailsFields& fields) override;
    void SetImageDetailFields(const DetailsFields& fields) override;
    void SetFolderTagSettings(const AsTagsSettings& settings) override;
    void SetItemTagSettings(const AsTagsSettings& settings) override;
    void SetFamilyTagSettings(const AsTagsSettings& settings) override;
    void SetImageTagSettings(const AsTagsSettings& settings) override;
    DetailsValues GetJobDetails() override;
    void SetJobDetails(const DetailsValues& values) override;
    void SetJobDetail(const QString& key, const VARIANT& value) override;
    TagSet GetJobTags() override;
    void SetJobTags(const TagSet& tags) override;
    // A record's values split into details-table columns and extras rows over
    // the definitions of its set, for the entity stores' writers.
    DetailsValueSplit SplitFolderDetails(const DetailsValues& values, bool allFields);
    DetailsValueSplit SplitSubjectDetails(const DetailsValues& values, bool allFields);
    DetailsValueSplit SplitFamilyDetails(const DetailsValues& values, bool allFields);
    DetailsValueSplit SplitImageDetails(const DetailsValues& values, bool allFields);
    // Definitions of one set in scope of the ids (settings: its tag-code
    // settings too, or null); saving is at job level only.
    void LoadDetailFields(DetailsFields& fields, AsTagsSettings* settings, int fieldSet, int seasonId, int workspaceId,
                          int accountId, int jobId);
    void SaveDetailFields(const DetailsFields& fields, int fieldSet, int seasonId, int workspaceId, int accountId,
                          int jobId);
    void SaveTagSettings(const AsTagsSettings& settings, int fieldSet, int jobId);
    JobDetailsRecord& GetJobDetailsRecord();
    // Job-state reset: definitions, tag settings, job values and tags are
    // forgotten and read again on next use.
    void ResetDetailState();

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
    bool GetMonitorMismatched() override { return m_monitorMismatched; }
    int GetDefaultImageType() override { return -1; }
    void SetMonitorMismatched(bool flag) override;
    // The rest of the image operations are ImageStore's (images/ImageStore.h).
    ImageSizes GetImageSizes(int imageType) override;

protected:
    std::unique_ptr<AuxiliaryStore> OpenImageAuxiliary(bool writable) override;
    QStringList ImageSearchFolders() override { return m_jobFolders.Images; }

public:
    // ---- Subjects (subjects/SubjectStore.cpp) ----------------------------
    QString AddSubject(const QString& folderId, bool mark) override;
    QString AddSubjectWithId(const QString& folderId, const VARIANT& idValue, const QString& label) override;
    QString AddSubjectWithDetails(const QString& folderId, const QString& label, const DetailsValues& details) override;
    QString AddSubjectRecord(const SubjectInfo& info, const QString& folderId) override;
    void AddSubjectFolder(const QString& subjectId, const QString& folderId) override;
    bool IsSubjectInFolder(const QString& subjectId, const QString& folderId) override;
    void RemoveSubjectFolder(const QString& subjectId, const QString& folderId) override;
    IdList ListSubjectLinkedFolders(const QString& subjectId) override;
    void AddSubjectRelationship(const QString& subjectId, const QString& folderId) override;
    void SetSubjectRelationship(const QString& subjectId, const QString& folderId,
                                const QString& relationship) override;
    bool HasSubjectRelationship(const QString& subjectId, const QString& folderId) override;
    QString GetSubjectRelationship(const QString& subjectId, const QString& folderId) override;
    void RemoveSubjectRelationship(const QString& subjectId, const QString& folderId) override;
    void RemoveSubjectRelationships(const QString& subjectId) override;
    IdList ListSubjectRelationshipFolders(const QString& subjectId) override;
    void RemoveSubject(const QString& subjectId) override;
    IdList GetSubjects() override;
    IdList GetFolderSubjects(const QString& folderId) override;
    IdList GetFolderHomeSubjects(const QString& folderId) override;
    IdList GetFolderRelationshipSubjects(const QString& folderId) override;
    IdList GetSubjectsWithoutFolder() override;
    bool IsSubject(const QString& id) override;
    void NotifySubjectChanged(const QString& subjectId) override;
    void MarkSubjectChanged(const QString& subjectId) override;
    bool GetSubjectMark(const QString& subjectId) override;
    SubjectInfo GetSubjectInfo(const QString& subjectId) override;
    QByteArray GetSubjectGID(const QString& subjectId) override;
    QString FindSubjectByGID(const QByteArray& gid) override;
    QString RenewSubjectKey(const QString& subjectId) override;
    QString GetSubjectKey(const QString& subjectId) override;
    QString FindSubjectByKey(const QString& key) override;
    QString GetSubjectLabel(const QString& subjectId) override;
    IdList FindSubjectsByRelationship(const QString& folderId, const QString& relationship) override;
    IdList FindSubjectsByLabel(const QString& label) override;
    DetailsValues GetSubjectDetails(const QString& subjectId) override;
    VARIANT GetSubjectDetail(const QString& subjectId, const QString& fieldKey) override;
    void SetSubjectLabel(const QString& subjectId, const QString& label) override;
    void SetSubjectDetails(const QString& subjectId, const DetailsValues& values) override;
    void SetSubjectDetail(const QString& subjectId, const QString& fieldKey, const VARIANT& value) override;
    QString GetSubjectLastName(const QString& subjectId) override;
    QString GetSubjectFirstName(const QString& subjectId) override;
    QString GetSubjectMiddleName(const QString& subjectId) override;
    QString GetSubjectSortKey(const QString& subjectId) override;
    IdList GetSubjectFolders(const QString& subjectId) override;
    IdList GetSubjectRelationshipFolders(const QString& subjectId) override;
    void SetSubjectHomeFolder(const QString& subjectId, const QString& folderId) override;
    QString GetSubjectHomeFolder(const QString& subjectId) override;
    bool HasSubjectHomeFolder(const QString& subjectId) override;
    bool HasSubjectMatchedImage(const QString& subjectId) override;
    SubjectImageStatus GetSubjectImageStatus(const QString& subjectId) override;
    QString GetSubjectPrimaryImage(const QString& subjectId) override;
    IdList GetSubjectImages(const QString& subjectId) override;
    IdList FindSubjectsById(const QString& idValue) override;
    SubjectSelection ResolveSubjectSelection(const IdList& foldersIn, const IdList& foldersOut,
                                             const IdList& subjectsIn, const IdList& subjectsOut) override;
    PoseSet GetSubjectPoses(const QString& subjectId) override;
    QString GetSubjectImageForPose(const QString& subjectId, const QString& pose) override;
    HeightIndicators GetHeightIndicators() override;
    void SetHeightIndicators(const HeightIndicators& indicators) override;
    bool SetSubjectHeight(const QString& subjectId, const QString& height) override;
    QString GetSubjectHeight(const QString& subjectId) override;
    std::shared_ptr<LookupSubjectQuery> LookupSubjects(const QString& search) override;
    class LookupSubjectQueryImpl;
    void NoteSubjectsFolderAdded(const QString& folderId) override;
    void NoteSubjectsFolderRemoved(const QString& folderId) override;
    // The JobID of a subject's row, 0 when there is none (not cached).
    int GetSubjectJobId(const QString& subjectId);
    // Forgets the sort keys and the ID-value index (the tag settings changed).
    void ClearSubjectSortCache();
    // Empties every subject cache (job-state reset).
    void ResetSubjectState();

private:
    SubjectInfo& SubjectRecord(const QString& subjectId);
    void WriteSubjectExtra(const QString& subjectId, const DetailField& field, const VARIANT& value);
    void ReassignSubjectQueuePages(const QString& subjectId);
    void LoadSubjectList();
    void RemoveSubjectFromRelations(const QString& subjectId);

public:
    // ---- Family sets and families (families/FamilyStore.cpp) ------------
    IdList GetFamilySets() override;
    QString AddFamilySet(const QString& name) override;
    QString AddFamilySet(const FamilySetInfo& info) override;
    void RemoveFamilySet(const QString& setId) override;
    void RenameFamilySet(const QString& setId, const QString& name) override;
    QString GetFamilySetName(const QString& setId) override;
    FamilySetInfo GetFamilySetInfo(const QString& setId) override;
    QString NewFamilySetKey(const QString& setId) override;
    QString GetFamilySetKey(const QString& setId) override;
    void MoveFamilyToSet(const QString& familyId, const QString& setId) override;
    IdList GetFamiliesOfSet(const QString& setId) override;
    QString GetFamilySet(const QString& familyId) override;
    IdList GetSubjectFamiliesInSet(const QString& subjectId, const QString& setId) override;
    QString GetSubjectFamilyWithoutSet(const QString& subjectId) override;
    bool HasSubjectFamilyWithoutSet(const QString& subjectId) override;
    QString QueryFamilyByKey(const QString& key) override;
    QString AddFamily(const QString& setId, const QString& homeFolderId, const QString& name,
                      const DetailsValues& details) override;
    QString AddFamily(const FamilyInfo& info, const QString& setId, const QString& homeFolderId) override;
    void RemoveFamily(const QString& familyId) override;
    IdList GetFamilies() override;
    bool IsFamily(const QString& familyId) override;
    FamilyInfo GetFamilyInfo(const QString& familyId) override;
    QByteArray GetFamilyGID(const QString& familyId) override;
    QString FindFamilyByGID(const QByteArray& gid) override;
    QString QueryFamilyKey(const QString& familyId) override;
    QString NewFamilyKey(const QString& familyId) override;
    QString GetFamilyKey(const QString& familyId) override;
    QString FindFamilyByKey(const QString& key) override;
    QString GetFamilyLabel(const QString& familyId) override;
    IdList FindFamiliesByLabelInFolder(const QString& folderId, const QString& label) override;
    IdList FindFamiliesByLabel(const QString& label) override;
    QString GetFamilyName(const QString& familyId) override;
    DetailsValues GetFamilyDetails(const QString& familyId) override;
    VARIANT GetFamilyDetail(const QString& familyId, const QString& fieldKey) override;
    void RenameFamily(const QString& familyId, const QString& name) override;
    void NotifyFamilyChanged(const QString& familyId) override;
    void SetFamilyLabel(const QString& familyId, const QString& label) override;
    void SetFamilyDetails(const QString& familyId, const DetailsValues& values) override;
    void SetFamilyDetail(const QString& familyId, const QString& fieldKey, const VARIANT& value) override;
    TagSet GetFamilyTags(const QString& familyId) override;
    void SetFamilyTags(const QString& familyId, const TagSet& tags) override;
    IdList FindFamiliesByUniqueId(const QString& uniqueId) override;
    IdList GetFamilyMembers(const QString& familyId) override;
    void AddFamilyMember(const QString& familyId, const QString& subjectId) override;
    void RemoveFamilyMember(const QString& familyId, const QString& subjectId) override;
    FamilyMember GetFamilyMember(const QString& familyId, const QString& subjectId) override;
    void SetFamilyMember(const QString& familyId, const QString& subjectId, const FamilyMember& member) override;
    IdList GetSubjectFamilies(const QString& subjectId) override;
    void AddFamilyFolder(const QString& familyId, const QString& folderId) override;
    bool IsFamilyFolder(const QString& familyId, const QString& folderId) override;
    void RemoveFamilyFolder(const QString& familyId, const QString& folderId) override;
    IdList GetFamilyFolders(const QString& familyId) override;
    IdList GetFamiliesOfFolder(const QString& folderId) override;
    IdList GetFamiliesWithoutFolder() override;
    void SetFamilyHomeFolder(const QString& familyId, const QString& folderId) override;
    QString GetFamilyHomeFolder(const QString& familyId) override;
    bool HasFamilyHomeFolder(const QString& familyId) override;
    bool HasFamilyMatchedImage(const QString& familyId) override;
    FamilyImageStatus GetFamilyImageStatus(const QString& familyId) override;
    QString GetFamilyPrimaryImage(const QString& familyId) override;
    IdList GetFamilyImages(const QString& familyId) override;
    PoseSet GetFamilyPoses(const QString& familyId) override;
    QString GetFamilyImageForPose(const QString& familyId, const QString& pose) override;
    void NoteFamiliesFolderRemoved(const QString& folderId) override;
    // The JobID of a family's row, 0 when there is none (not cached).
    int GetFamilyJobId(const QString& familyId);
    // Empties every family and family-set cache (job-state reset).
    void ResetFamilyState();

private:
    FamilyInfo& FamilyRecord(const QString& familyId);
    void ReassignFamilyQueuePages(const QString& familyId);
    void ForgetFamily(const QString& familyId);
    void LoadFamilySets();
    void LoadFamilyMembers(const QString& familyId);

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

    // One unit of deferred writing each; true while more remains queued.
    virtual bool FlushMatchChanges();
    virtual bool FlushDeferredImageEdits();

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

    void ReplaceDetailFields(const DetailsFields& fields, int fieldSet);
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
    bool m_monitorMismatched;

    CodeDescription m_account;
    CodeDescription m_workspace;
    CodeDescription m_season;
    CodeDescription m_offer;

    DetailFieldSets m_detailFieldSets;
    DetailStoreState m_detailState;
    JobFolderLists m_jobFolders;
    SubjectStoreState m_subjects;
    FamilyStoreState m_families;

    QString m_templateFolder;
    QString m_jobName;
    QString m_jobKey;
    bool m_isOpen = false;
    bool m_isReadOnly = false;
    JobLifecycleState m_lifecycle;
    AspectRatioStoreState m_aspectRatios;

    DocumentCache m_graphics;      // graphic look-ups for the screen
    DocumentCache m_printGraphics; // graphic look-ups with the print flag
    ObjectCache m_masks;           // masks of the job database
    ObjectCache m_auxiliaryMasks;  // masks of the auxiliary store
    ImageCache m_backgroundBitmaps;
    ImageCache m_backgroundImages;

    std::unique_ptr<CDesigns> m_designs;
    bool m_deferImageEdits = true;

    std::unique_ptr<MyEventSink> m_barcodeSink; // made last, destroyed first
};
