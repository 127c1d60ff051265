#pragma once
// CTheDocument: the open job as the rest of the program sees it: a field
// source for page texts, the job's event source, and the forwarder of every
// entity operation to its back-end (CTheDocumentImpl).
#include "base/CommandTable.h"
#include "base/Event.h"
#include "document/fields/InfoSource.h"
#include "document/ObjectRef.h"
#include "document/subjects/SubjectSort.h"
#include "document/TheDocumentImpl.h"
#include "document/images/OnError.h"

#include <QObject>

#include <QImage>
#include <QList>
#include <QPair>

#include <functional>
#include <memory>
#include <set>
#include <vector>

// The document's Qt signals and event source, relaying its back-end's
// signals.
class TheDocumentSignals : public QObject, public EventSource {
    Q_OBJECT

public:
    TheDocumentSignals();
    ~TheDocumentSignals() override;

    // Installs a back-end: its signals are connected to this object's signals
    // of the same signature first; only then is the old back-end released. A
    // failure leaves the old back-end installed and returns false.
    bool SetBackend(std::shared_ptr<CTheDocumentImpl> backend);
    const std::shared_ptr<CTheDocumentImpl>& GetBackend() const { return m_backend; }

    void FireEvent(Event* event) { Fire(event); }

signals:
    void fileClosing();
    void fileClosed();
    void icmChanged();

private:
    std::shared_ptr<CTheDocumentImpl> m_backend;
};

class CTheDocument : public TheDocumentSignals, public CInfoSource {
public:
    // Makes the back-end of a kind for a document; null when it cannot be made
    // (for the SQL kind: the thread's connection is not up). May throw.
    using BackendFactory = std::function<std::shared_ptr<CTheDocumentImpl>(CTheDocument* owner)>;
    // The SQL back-end registers its factory under kind 1.
    static void SetBackendFactory(int kind, BackendFactory factory);

    explicit CTheDocument(std::shared_ptr<CTheDocumentImpl> backend);
    explicit CTheDocument(int kind);
    ~CTheDocument() override;

    // Back-end management.
    bool SwitchBackendKind(int kind);
    int GetBackendKind() const; // 1 for the SQL back-end, else 0
    int GetDocumentKind() const { return m_documentKind; }
    CTheDocumentImpl& Backend() const { return *GetBackend(); }

    // Field source.
    bool GetValue(const QString* object, const QString& field, int flags, VARIANT& result, int kind) override;
    bool GetFieldValue(const DetailsRecord& record, const QString& field, int flags, VARIANT& result, int kind);

    QString GetObjectText(const ObjectRef& object);
    int HeightToCentimetres(const QString& text);
    void FirePostPrint();

    // Commands of the document (menu ids) and their update rules.
    CommandTable& Commands() { return m_commands; }
    void OnUpdateNeedsJob(CommandTable::State& state);

    // Job lifecycle.
    bool CreateJob(const QString& reference, int unused, const JobProperties& properties, bool reloadTemplates) {
        return Backend().Jobs().CreateJob(reference, unused, properties, reloadTemplates);
    }
    bool OpenJobReference(const QString& reference, int bits);
    bool CloseJob();
    bool IsJobOpen() const { return GetBackend() && GetBackend()->Jobs().IsJobOpen(); }
    bool IsBusy() const { return Backend().Jobs().IsBusy(); }
    QString GetJobKey() { return Backend().Jobs().GetJobKey(); }
    QString GetJobName() { return Backend().Jobs().GetJobName(); }
    QString GetJobTitle() { return Backend().Jobs().GetJobTitle(); }
    bool UsesOrders() { return Backend().Jobs().UsesOrders(); }
    CDesigns* GetDesigns() { return Backend().PackSets().GetDesigns(); }
    CPacks* GetPacks() { return Backend().PackSets().GetPacks(); }
    bool HasPack(const QString& name) { return Backend().PackSets().HasPack(name); }
    bool HasPlateLayout(const QString& name) { return Backend().PackSets().HasPlateLayout(name); }

    // Detail fields and job details.
    const DetailsFields& GetFileDetailFields() { return GetDetailFieldSets().File; }
    const DetailsFields& GetFolderDetailFields() { return GetDetailFieldSets().Folders; }
    const DetailsFields& GetItemDetailFields() { return GetDetailFieldSets().Items; }
    const DetailsFields& GetFamilyDetailFields() { return GetDetailFieldSets().Families; }
    const DetailsFields& GetImageDetailFields() { return GetDetailFieldSets().Images; }
    DetailsValues GetJobDetails() { return Backend().Details().GetJobDetails(); }

    // Images.
    bool IsImage(const QString& id) { return !id.isEmpty() && Backend().Images().Records().IsImage(id); }
    // The back-end answers the image's and its mask's name; the document
    // the image's.
    QString GetImageFileName(const QString& id, bool withExtension) {
        return Backend().Images().Records().GetImageFileName(id, withExtension).Image;
    }
    int GetImageNumber(const QString& id) { return Backend().Images().Records().GetImageNumber(id); }
    int GetImageType(const QString& id) { return Backend().Images().Records().GetImageType(id); }
    int GetImageCount(int imageType) { return Backend().Images().Records().GetImageCount(imageType); }
    QString FindImageKey(const QString& key) { return Backend().Images().Records().FindImageKey(key); }
    QString GetImagePathFileName(const QString& id) { return Backend().Images().Records().GetImagePathFileName(id); }
    QString ResolveImageFile(const QString& id) { return Backend().Images().Records().ResolveImageFile(id); }
    ImageAdjustments GetImageAdjustments(const QString& id) {
        return Backend().Images().Records().GetImageAdjustments(id);
    }
    ImageColorCorrection GetImageColorCorrection(const QString& id) {
        return Backend().Images().Records().GetImageColorCorrection(id);
    }
    ImageCacheParams GetImageChromaKey(const QString& id) { return Backend().Images().Records().GetImageChromaKey(id); }
    int GetImageRotation(const QString& id) { return Backend().Images().Records().GetImageRotation(id); }
    DetailsValues GetImageDetails(const QString& id) { return Backend().Images().Records().GetImageDetails(id); }
    DetailsValues GetImageExtras(const QString& id) { return Backend().Images().Records().GetImageExtras(id); }
    QString GetImageBackground(const QString& id) { return Backend().Images().Records().GetImageBackground(id); }
    BitmapPtr GetImageBitmap(const QString& id, int form) {
        return Backend().Images().Records().GetImageBitmap(id, form);
    }
    BitmapPtr RenderImage(const QString& id) { return Backend().Images().Records().RenderImage(id); }
    BitmapPtr RenderImageCovering(const QString& id, const std::function<QSize(QSize)>& neededFor) {
        return Backend().Images().Records().RenderImageCovering(id, neededFor);
    }
    QSize GetImageSize(const QString& id, bool rendered) {
        return Backend().Images().Records().GetImageSize(id, rendered);
    }
    QSize PeekRenderedImageSize(const QString& id) { return Backend().Images().Records().PeekRenderedSize(id); }
    int GetColorSpace(int imageType) { return Backend().ImageResources().GetColorSpace(imageType); }
    bool HasImageFile(const QString& id) { return Backend().Images().HasImageFile(id); }
    bool HasImageRetouches(const QString& id) { return Backend().Images().HasImageRetouches(id); }

    // Image methods with logic of their own and the image commands
    // (ImageMethods.cpp).
    QString GetImageFolder(const QString& id) { return Backend().Images().Edits().GetImageFolder(id); }
    QString GetFolderOwnImage(const QString& folderId) {
        return Backend().Images().Edits().GetFolderOwnImage(folderId);
    }
    bool IsFolderOwnImage(const QString& id) { return Backend().Images().Edits().IsFolderOwnImage(id); }
    // The job's image-name format expanded for the image, else its detail
    // values under "@<>[, ]".
    QString GetImageDisplayName(const QString& id);
    // The same for no image: what an image without naming information shows.
    QString GetEmptyImageDisplayName();
    bool IsImageLandscape(const QString& id);
    // None unless the image's background is on and names a background.
    BitmapPtr GetImageBackgroundBitmap(const QString& id);
    BitmapPtr GetImageBackgroundImage(const QString& id, OnError& policy);
    // The image's crop scaled so that its subject stands at its height among
    // the given subjects: upper and lower are the holder's head and feet
    // lines; subjects are (subject id, image id) pairs.
    ImageCropScale GetImageCropScaleForHeights(const QString& id, double upper, double lower,
                                               const QList<QPair<QString, QString>>& subjects);
    // A height text in inches: a letter code of the job's height indicators,
    // else feet and inches ("5'6\""), else a plain number of inches.
    double HeightToInches(const QString& text);
    // Edits the images in the external editor; each edited picture replaces
    // the image's and is logged as a retouch.
    void EditImagesExternally(const IdList& ids);
    // Windows path forms as stored by older workstations: "//", "\\" or
    // "X:\" (and "/" on this system) begin an absolute path.
    static bool IsAbsolutePath(const QString& path);
    // "\\server" without a share (or with an empty one).
    static bool IsIncompleteUncPath(const QString& path);
    // The image types that carry a default colour space.
    static std::set<int> GetColorManagedImageTypes();
    // Throws CMyException E_UNEXPECTED.
    [[noreturn]] static int RaiseUnexpectedError();
    void OnLookupImage();

    // Backgrounds, masks and colour profiles.
    QString GetBackgroundCode(const QString& id) { return Backend().ImageResources().GetBackgroundCode(id); }
    QString FindBackgroundKey(const QString& key) { return Backend().ImageResources().FindBackgroundKey(key); }
    BitmapPtr GetBackgroundBitmap(const QString& id, int form) {
        return Backend().ImageResources().GetBackgroundBitmap(id, form);
    }
    // The full picture; a file that cannot be found or read goes to the
    // policy, which may try again (images/BackgroundImageRetry.cpp). None when
    // it gives up.
    BitmapPtr GetBackgroundImage(const QString& id, OnError& policy);
    BitmapPtr GetImageMaskBitmap(const QString& id, bool full) {
        return Backend().ImageResources().GetImageMaskBitmap(id, full);
    }
    bool WriteColorProfile(ColorProfile::ProfileStream& writer, int imageType) {
        return Backend().ImageResources().WriteColorProfile(writer, imageType);
    }
    // Images of objects and objects of images (matches, views, poses).
    // The image to print for a folder, subject, family or image (kind 6: the
    // key itself); std::invalid_argument for any other kind.
    QString GetImageForObject(const ObjectRef& object, const QString& pose);
    // The object an image of the match sequence is matched to (kind 0 for an
    // image outside it).
    ObjectRef GetImageMatchObject(const QString& imageId);
    // The object any image is matched to; kind 3 with no key for a free text.
    ObjectRef GetMatchObject(const QString& imageId);
    ImageViewSetMap GetImageViewSets() { return Backend().Images().Edits().GetImageViewSets(); }
    ImageCropScale GetImageCropScale(const QString& id, const QString& viewKey) {
        return Backend().Images().Edits().GetImageCropScale(id, viewKey);
    }
    PoseSet GetImagePoses(const QString& id) { return Backend().Images().Edits().GetImagePoses(id); }

    // Customers.
    CustomerRecord GetCustomer(const QString& id) { return Backend().Orders().GetCustomer(id); }
    bool CustomerKeyExists(const QString& key) { return Backend().Orders().CustomerKeyExists(key); }
    QString FindCustomer(const QString& key) { return Backend().Orders().FindCustomer(key); }

    // Orders and their identification.
    QStringList GetOrderKeys() { return Backend().Orders().GetOrderKeys(); }
    QStringList GetAllOrderKeys() { return Backend().Orders().GetAllOrderKeys(); }
    OrderRecord GetOrder(const QString& orderKey) { return Backend().Orders().GetOrder(orderKey); }
    QString GetOrderId(const QString& orderKey) { return Backend().Orders().GetOrderId(orderKey); }
    QString GetOrderItemId(const QString& orderItemKey) { return Backend().Orders().GetOrderItemId(orderItemKey); }
    void IdentifyOrderItem(const QString& orderItemKey, int status, const ObjectRef& target) {
        Backend().Orders().IdentifyOrderItem(orderItemKey, status, target);
    }
    std::unique_ptr<COrderItemIdentifyIterator> FindIdentifyCandidates(const COrderItemIdentifiyObject& identify) {
        return Backend().Orders().FindIdentifyCandidates(identify);
    }
    QString GetOrderKey(const QString& orderId) { return Backend().Orders().GetOrderKey(orderId); }
    QString GetPackageText(const QString& packageKey) { return Backend().Orders().GetPackageText(packageKey); }
    QString GetObjectOrdersText(const ObjectRef& object, const QString& setFilter) {
        return Backend().Orders().GetObjectOrdersText(object, setFilter);
    }
    QString GetOrderItemsText(const QString& orderKey) { return Backend().Orders().GetOrderItemsText(orderKey); }
    IdList GetPreOrderSets() { return Backend().Orders().GetPreOrderSets(); }
    // What was pre-ordered for the entity; setFilter: a set id, "" for
    // pre-orders of no set, "*" for all (each set after its name).
    QString GetPreOrdersText(const ObjectRef& object, const QString& setFilter);
    QString GetPreOrderSetName(const QString& setId) { return Backend().Orders().GetPreOrderSetName(setId); }
    // Whether the subject, family or folder awaits retouching.
    bool IsRetouchPending(const ObjectRef& object) { return Backend().Orders().IsRetouchPending(object); }

    // Production queues.
    std::shared_ptr<const QueuePageRecord> GetSharedQueuePage(const QString& pageId) {
        return Backend().Queues().GetSharedQueuePage(pageId);
    }
    // Opens the queue statistics of the selected queue (command 33116).
    void ShowQueueStatistics();
    // Passes a character typed where no control takes it to the queue views
    // (QueueKeyEvent).
    void SendQueueKey(int character, bool shift, int count);

    // Folders.
    QString AddFolder(const QString& parentId, const QString& name, const DetailsValues& details) {
        return Backend().Folders().AddFolder(parentId, name, details);
    }
    IdList GetFolders() { return Backend().Folders().GetFolders(); }
    bool IsFolder(const QString& id) { return Backend().Folders().IsFolder(id); }
    FolderInfo GetFolderInfo(const QString& id) { return Backend().Folders().GetFolderInfo(id); }
    QString GetFolderParent(const QString& id) { return Backend().Folders().GetFolderParent(id); }
    QString GetFolderKey(const QString& id) { return Backend().Folders().GetFolderKey(id); }
    QString FindFolderByKey(const QString& key) { return Backend().Folders().FindFolderByKey(key); }
    QString GetFolderName(const QString& id) { return Backend().Folders().GetFolderName(id); }
    DetailsValues GetFolderDetails(const QString& id) { return Backend().Folders().GetFolderDetails(id); }
    QString GetFolderPrimaryImage(const QString& id) { return Backend().Folders().GetFolderPrimaryImage(id); }
    PoseSet GetFolderPoses(const QString& id) { return Backend().Folders().GetFolderPoses(id); }
    QString GetFolderImageForPose(const QString& id, const QString& pose) {
        return Backend().Folders().GetFolderImageForPose(id, pose);
    }
    QString GetFolderDisplayName(const QString& id);
    QString GetFolderUniqueId(const QString& id);
    // The folder's sort value (or, without one, its display name) as a
    // numeric sort key; withKey: the sort value, display name and key.
    QString GetFolderSortText(const QString& id, bool withKey);

    // Subjects.
    QString AddSubjectWithDetails(const QString& folderId, const QString& label, const DetailsValues& details) {
        return Backend().Subjects().AddSubjectWithDetails(folderId, label, details);
    }
    IdList GetFolderSubjects(const QString& folderId) { return Backend().Subjects().GetFolderSubjects(folderId); }
    IdList GetFolderHomeSubjects(const QString& folderId) {
        return Backend().Subjects().GetFolderHomeSubjects(folderId);
    }
    bool IsSubject(const QString& id) { return Backend().Subjects().IsSubject(id); }
    SubjectInfo GetSubjectInfo(const QString& id) { return Backend().Subjects().GetSubjectInfo(id); }
    QString GetSubjectKey(const QString& id) { return Backend().Subjects().GetSubjectKey(id); }
    QString FindSubjectByKey(const QString& key) { return Backend().Subjects().FindSubjectByKey(key); }
    IdList FindSubjectsByRelationship(const QString& folderId, const QString& relationship) {
        return Backend().Subjects().FindSubjectsByRelationship(folderId, relationship);
    }
    IdList FindSubjectsByLabel(const QString& label) { return Backend().Subjects().FindSubjectsByLabel(label); }
    DetailsValues GetSubjectDetails(const QString& id) { return Backend().Subjects().GetSubjectDetails(id); }
    QString GetSubjectSortKey(const QString& id) { return Backend().Subjects().GetSubjectSortKey(id); }
    IdList GetSubjectFolders(const QString& id) { return Backend().Subjects().GetSubjectFolders(id); }
    QString GetSubjectHomeFolder(const QString& id) { return Backend().Subjects().GetSubjectHomeFolder(id); }
    bool HasSubjectHomeFolder(const QString& id) { return Backend().Subjects().HasSubjectHomeFolder(id); }
    QString GetSubjectPrimaryImage(const QString& id) { return Backend().Subjects().GetSubjectPrimaryImage(id); }
    PoseSet GetSubjectPoses(const QString& id) { return Backend().Subjects().GetSubjectPoses(id); }
    QString GetSubjectImageForPose(const QString& id, const QString& pose) {
        return Backend().Subjects().GetSubjectImageForPose(id, pose);
    }
    QString GetSubjectHeight(const QString& id) { return Backend().Subjects().GetSubjectHeight(id); }
    QString GetSubjectDisplayName(const QString& id);
    QString GetSubjectFirstName(const QString& id);
    QString GetSubjectLastName(const QString& id);
    QString GetSubjectIdValue(const QString& id); // empty when the job has no ID field
    // Given every subject's detail values at once (the subject store's
    // GetJobSubjectDetails), for walks over many subjects: the two below give
    // what GetSubjectIdValue and GetSubjectDisplayName give, without a record
    // read per subject.
    QString GetSubjectIdValueOf(const DetailsValues& details);
    QString GetSubjectDisplayNameOf(const QString& id, const DetailsValues& details);
    // Every subject of the job, in no set order, with what GetSubjectIdValue
    // and GetSubjectDisplayName give, its values read with all the others'.
    void ForEachJobSubjectIdAndName(
            const std::function<void(const QString& id, const QString& idValue, const QString& displayName)>& each);
    // Subject captions and order (SubjectSort.cpp). flags: 0 the sort text,
    // 256 with display name and key, any other the sort text or else the
    // display name; each as a numeric sort key.
    QString FormatSubjectCaption(const QString& id, int flags);
    ResolvedSubjectSort ResolveSubjectSort(const CItemsSort& sort);
    // Negative when a comes first. comparer may be null.
    int CompareSubjects(const QString& a, const QString& b, const CItemsSort& sort, SubjectSortComparer* comparer,
                        bool noTieBreak, const ResolvedSubjectSort& resolved);
    IdList SortSubjectKeys(const IdList& subjectIds, const CItemsSort& sort, SubjectSortComparer* comparer);

    // Families.
    QString AddFamily(const QString& setId, const QString& homeFolderId, const QString& name,
                      const DetailsValues& details) {
        return Backend().Families().AddFamily(setId, homeFolderId, name, details);
    }
    IdList FindFamiliesByLabelInFolder(const QString& folderId, const QString& label) {
        return Backend().Families().FindFamiliesByLabelInFolder(folderId, label);
    }
    IdList FindFamiliesByLabel(const QString& label) { return Backend().Families().FindFamiliesByLabel(label); }
    FamilyInfo GetFamilyInfo(const QString& id) { return Backend().Families().GetFamilyInfo(id); }
    QString GetFamilyHomeFolder(const QString& id) { return Backend().Families().GetFamilyHomeFolder(id); }
    QString GetFamilyPrimaryImage(const QString& id) { return Backend().Families().GetFamilyPrimaryImage(id); }
    FamilyMember GetFamilyMember(const QString& familyId, const QString& subjectId) {
        return Backend().Families().GetFamilyMember(familyId, subjectId);
    }
    IdList GetFamilyMembers(const QString& id) { return Backend().Families().GetFamilyMembers(id); }
    QString GetFamilyKey(const QString& id) { return Backend().Families().GetFamilyKey(id); }
    QString GetFamilyName(const QString& id) { return Backend().Families().GetFamilyName(id); }
    QString GetFamilyImageForPose(const QString& id, const QString& pose) {
        return Backend().Families().GetFamilyImageForPose(id, pose);
    }
    PoseSet GetFamilyPoses(const QString& id) { return Backend().Families().GetFamilyPoses(id); }
    QString GetFamilySetName(const QString& setId) { return Backend().Families().GetFamilySetName(setId); }
    DetailsValues GetFamilyDetails(const QString& id) { return Backend().Families().GetFamilyDetails(id); }
    QString FindFamilyByKey(const QString& key) { return Backend().Families().FindFamilyByKey(key); }
    IdList GetFamiliesOfFolder(const QString& folderId) { return Backend().Families().GetFamiliesOfFolder(folderId); }
    IdList GetSubjectFamilies(const QString& subjectId) { return Backend().Families().GetSubjectFamilies(subjectId); }
    QString GetSubjectFamilyWithoutSet(const QString& subjectId) {
        return Backend().Families().GetSubjectFamilyWithoutSet(subjectId);
    }
    QString GetFamilySet(const QString& id) { return Backend().Families().GetFamilySet(id); }
    bool IsFamily(const QString& id) { return Backend().Families().IsFamily(id); }
    QString GetFamilyDisplayName(const QString& id);
    QString GetFamilyUniqueId(const QString& id);

    // Composite pages.
    CompositeDescription GetCompositeDescription(const QString& pageId) {
        return Backend().Composites().GetCompositeDescription(pageId);
    }
    QString FindCompositePage(const QString& key) { return Backend().Composites().FindCompositePage(key); }
    CompositeObjects GetCompositeObjects(const QString& pageId) {
        return Backend().Composites().GetCompositeObjects(pageId);
    }
    CompositeVersions GetCompositeVersions(const QString& pageId) {
        return Backend().Composites().GetCompositeVersions(pageId);
    }
    CompositeSubjects GetCompositeSubjects(const QString& pageId) {
        return Backend().Composites().GetCompositeSubjects(pageId);
    }
    IdList GetCompositePagesFor(const QString& subjectId, const QString& subType) {
        return Backend().Composites().GetCompositePagesFor(subjectId, subType);
    }
    void GetCompositeVersionTweaks(const QString& pageId, const QString& versionKey,
                                   const CompositeItemGroup& staticTarget, const CompositeItemGroup& rotatedTarget) {
        Backend().Composites().GetCompositeVersionTweaks(pageId, versionKey, staticTarget, rotatedTarget);
    }
    QString LoadCompositeArrangement(const QString& key) {
        return Backend().Composites().LoadCompositeArrangement(key);
    }
    void StoreCompositeArrangement(const QString& key, const QString& text) {
        Backend().Composites().StoreCompositeArrangement(key, text);
    }

    // Group pages.
    QString GetGroupPageFolder(const QString& pageId) { return Backend().GroupPages().GetGroupPageFolder(pageId); }
    QString FindGroupPage(const QString& key) { return Backend().GroupPages().FindGroupPage(key); }
    GroupPageImages GetGroupPageImages(const QString& pageId) {
        return Backend().GroupPages().GetGroupPageImages(pageId);
    }
    CGroupNames GetGroupPageNames(const QString& pageId) { return Backend().GroupPages().GetGroupPageNames(pageId); }
    GroupPageVersions GetGroupPageVersions(const QString& pageId) {
        return Backend().GroupPages().GetGroupPageVersions(pageId);
    }
    QString GetGroupPageTitle(const QString& pageId) { return Backend().GroupPages().GetGroupPageTitle(pageId); }
    IdList GetGroupPagesFor(const QString& subjectId, const QString& subType) {
        return Backend().GroupPages().GetGroupPagesFor(subjectId, subType);
    }
    // The names of the page's folder and its ancestors, root first, joined
    // by ", ".
    QString GetGroupPageFolderPath(const QString& pageId);

    // File commands (FileCommands.cpp).
    void OnFileNew();
    void OnFileOpen();
    void OnFileClose();
    void OnFileSave();
    void OnFileSaveAs();
    void OnFileCloseCompact();
    void OnNewSqlJob();
    void OnOpenSqlJob();
    // Deletes the open job after the operator confirmed it.
    void OnFileDelete();
    // Looks a subject up through the find dialog and selects it.
    void OnLookupSubject();
    // Opens the job of a reference from the recent-file list or the command
    // line; the document, or null when nothing was opened.
    CTheDocument* OpenDocumentFile(const QString& path);
    // Titles the main window after the open job.
    void Retitle();

private:
    // Forwarders only the document's own code uses.
    QString GetJobPathName() { return Backend().Jobs().GetJobPathName(); }
    const DetailFieldSets& GetDetailFieldSets() { return Backend().Details().GetDetailFieldSets(); }
    ImageMarks GetImageMarks(const QString& id) { return Backend().Images().Records().GetImageMarks(id); }
    VARIANT GetFolderDetail(const QString& id, const QString& key) {
        return Backend().Folders().GetFolderDetail(id, key);
    }
    VARIANT GetSubjectDetail(const QString& id, const QString& key) {
        return Backend().Subjects().GetSubjectDetail(id, key);
    }
    HeightIndicators GetHeightIndicators() { return Backend().Subjects().GetHeightIndicators(); }

    void RegisterCommands();
    void RegisterFileCommands();
    void RegisterImageCommands();
    // Stores an edited picture as the image's and logs the retouch.
    void StoreEditedPicture(const QString& id, const BitmapPtr& bitmap);
    bool MayChangeJob();

    int m_documentKind = 1;
    CommandTable m_commands;
};

// Reads a height as centimetres: feet and inches ("5'6\"", "5-6") or a plain
// number; 0 when it has none.
int ParseHeight(const QString& text);

// A frame, view or dialog that listens to the document's events.
class CTheDocumentUser : public EventSink {
public:
    explicit CTheDocumentUser(CTheDocument* document);
    ~CTheDocumentUser() override;
    virtual CTheDocument* GetDocument() const { return m_document; }

private:
    CTheDocument* m_document;
};
