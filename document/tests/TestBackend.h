#pragma once
// A job back-end for tests: the family test doubles stacked over
// CTheDocumentImpl answer default values, except the few operations that the
// document and its text fields read, which serve the public members below.
#include "document/TheDocumentImpl.h"
#include "document/composites/tests/support/CompositeOpsStub.h"
#include "document/composites/tests/support/GroupPageOpsStub.h"
#include "document/details/tests/support/DetailOpsStub.h"
#include "document/families/tests/support/FamilyOpsStub.h"
#include "document/folders/tests/support/FolderOpsStub.h"
#include "document/images/tests/support/ImageOpsStub.h"
#include "document/images/tests/support/ImageResourceOpsStub.h"
#include "document/job/tests/support/JobCoreOpsStub.h"
#include "document/orders/tests/support/OrderOpsStub.h"
#include "document/queues/tests/support/QueueOpsStub.h"
#include "document/subjects/tests/support/SubjectOpsStub.h"

#include <QMap>

#include <stdexcept>

using TestBackendStubs = JobCoreOpsStub<DetailOpsStub<ImageOpsStub<ImageResourceOpsStub<FolderOpsStub<SubjectOpsStub<
        FamilyOpsStub<OrderOpsStub<QueueOpsStub<CompositeOpsStub<GroupPageOpsStub<CTheDocumentImpl>>>>>>>>>>>;

class TestBackend : public TestBackendStubs {
public:
    explicit TestBackend(CTheDocument* owner = nullptr, int kind = 0) : TestBackendStubs(owner), kind(kind) {}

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
    void Fire(Event& event) { FireEvent(event); }

    int GetBackendKind() const override { return kind; }
    bool IsJobOpen() override { return jobOpen; }
    bool CloseJob() override {
        ++closeCalls;
        jobOpen = false;
        return true;
    }
    bool OpenJobReference(const QString& reference, int) override {
        jobPathName = reference;
        jobOpen = true;
        return true;
    }
    QString GetJobPathName() override { return jobPathName; }
    QString GetJobName() override { return QStringLiteral("Spring"); }
    const DetailFieldSets& GetDetailFieldSets() override { return sets; }
    DetailsValues GetJobDetails() override { return jobDetails; }
    HeightIndicators GetHeightIndicators() override { return heights; }
    GraphicInfo GetGraphic(const QString& name, bool) override { return graphics.value(name); }
    bool IsFolder(const QString& id) override { return folders.contains(id); }
    QString GetFolderName(const QString& id) override { return folders.value(id).Name; }
    QString GetFolderKey(const QString& id) override { return folders.value(id).FolderKey; }
    DetailsValues GetFolderDetails(const QString& id) override { return folders.value(id).Details; }
    bool IsSubject(const QString& id) override { return subjects.contains(id); }
    QString GetSubjectKey(const QString& id) override { return subjects.value(id).SubjectKey; }
    DetailsValues GetSubjectDetails(const QString& id) override { return subjects.value(id).Details; }
    const AspectRatioSettings& GetAspectRatioSettings(int) override { throw std::logic_error("not in tests"); }
};
