/*
 * Stands in for a real job back-end behind CTheDocument. A test fills the public members, then
 * calls the document, which asks for a family such as Folders() and gets this same object back, so
 * the call lands on an override that reads those members. Operations without an override here fall
 * through to the stub of their family. The members are read at the time of the call, so a test can
 * change them between two calls on the same document. Signals and events go the other way, from
 * the Emit methods and Fire to the document and its listeners.
 */
#pragma once
// A job back-end for tests: it joins the family test doubles (one per
// interface, each answering default values) and hands itself out as each
// family; the few operations that the document and its text fields read
// serve the public members below.
#include "document/TheDocumentImpl.h"
#include "document/composites/tests/support/CompositeOpsStub.h"
#include "document/composites/tests/support/GroupPageOpsStub.h"
#include "document/details/tests/support/DetailOpsStub.h"
#include "document/families/tests/support/FamilyOpsStub.h"
#include "document/folders/tests/support/FolderOpsStub.h"
#include "document/images/tests/support/ImageOpsStub.h"
#include "document/images/resources/tests/support/ImageResourceOpsStub.h"
#include "document/job/tests/support/JobOpsStub.h"
#include "document/orders/tests/support/OrderOpsStub.h"
#include "document/queues/tests/support/QueueOpsStub.h"
#include "document/subjects/tests/support/SubjectOpsStub.h"

#include <QMap>

class TestBackend : public CTheDocumentImpl,
                    public JobOpsStub,
                    public JobReferenceOpsStub,
                    public PackSetOpsStub,
                    public AspectRatioOpsStub,
                    public DetailOpsStub,
                    public FolderOpsStub,
                    public SubjectOpsStub,
                    public FamilyOpsStub,
                    public ImageOpsStub,
                    public ImageResourceOpsStub,
                    public OrderOpsStub,
                    public QueueOpsStub,
                    public CompositeOpsStub,
                    public GroupPageOpsStub {
public:
    // With a null owner the back-end raises no events, so a test that watches events has to pass
    // the document. In kind(kind) the outer name is the member and the inner one the parameter.
    explicit TestBackend(CTheDocument* owner = nullptr, int kind = 0) : CTheDocumentImpl(owner), kind(kind) {}

    // Converts to the JobOps base of this object, as the accessors below do for their own
    // families. The reference is valid only as long as the back-end lives.
    JobOps& Jobs() override { return *this; }
    JobReferenceOps& JobReferences() override { return *this; }
    PackSetOps& PackSets() override { return *this; }
    AspectRatioOps& AspectRatios() override { return *this; }
    DetailOps& Details() override { return *this; }
    FolderOps& Folders() override { return *this; }
    SubjectOps& Subjects() override { return *this; }
    FamilyOps& Families() override { return *this; }
    ImageOps& Images() override { return *this; }
    ImageResourceOps& ImageResources() override { return *this; }
    OrderOps& Orders() override { return *this; }
    QueueOps& Queues() override { return *this; }
    CompositeOps& Composites() override { return *this; }
    GroupPageOps& GroupPages() override { return *this; }

    int kind;
    bool jobOpen = true;
    int closeCalls = 0;
    QString jobPathName = QStringLiteral("SQL:Spring:ABCD2345");
    DetailFieldSets sets;
    DetailsValues jobDetails;
    HeightIndicators heights;
    QMap<QString, GraphicInfo> graphics;
    QMap<QString, FolderInfo> folders;
    QMap<QString, SubjectInfo> subjects;

    void EmitFileClosing() { emit fileClosing(); }
    void EmitIcmChanged() { emit icmChanged(); }
    // Gives tests access to FireEvent; the event stays owned by the caller.
    void Fire(Event& event) { FireEvent(event); }

    int GetBackendKind() const override { return kind; }
    bool IsJobOpen() override { return jobOpen; }
    // Counts each call, even when the job is already closed, so a test can check how often the
    // document asks for it.
    bool CloseJob() override {
        ++closeCalls;
        jobOpen = false;
        return true;
    }
    // Accepts any reference and ignores the number. It does not close the previous job, so
    // closeCalls shows just the closes that came from outside.
    bool OpenJobReference(const QString& reference, int) override {
        jobPathName = reference;
        jobOpen = true;
        return true;
    }
    QString GetJobPathName() override { return jobPathName; }
    // Fixed, so it stays the same after OpenJobReference has changed jobPathName.
    QString GetJobName() override { return QStringLiteral("Spring"); }
    const DetailFieldSets& GetDetailFieldSets() override { return sets; }
    DetailsValues GetJobDetails() override { return jobDetails; }
    HeightIndicators GetHeightIndicators() override { return heights; }
    GraphicInfo GetGraphic(const QString& name, bool) override { return graphics.value(name); }
    bool IsFolder(const QString& id) override { return folders.contains(id); }
    // QMap::value gives a default FolderInfo for an unknown id and adds no entry, so IsFolder
    // still answers false afterwards.
    QString GetFolderName(const QString& id) override { return folders.value(id).Name; }
    QString GetFolderKey(const QString& id) override { return folders.value(id).FolderKey; }
    DetailsValues GetFolderDetails(const QString& id) override { return folders.value(id).Details; }
    bool IsSubject(const QString& id) override { return subjects.contains(id); }
    QString GetSubjectKey(const QString& id) override { return subjects.value(id).SubjectKey; }
    DetailsValues GetSubjectDetails(const QString& id) override { return subjects.value(id).Details; }
};
