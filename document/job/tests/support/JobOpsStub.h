/*
 * Gives each job interface its own concrete class, so a test can construct one alone or combine
 * several. The classes share no state and do not call each other, and what is passed to a setter
 * is dropped. Nearly everything returns false, an empty text or null; the aspect ratio getter
 * throws instead.
 */
#pragma once
// Test doubles for the job family's interfaces, one each: every operation
// answers a default value. Joined with the other family doubles in
// document/tests/TestBackend.h; override what a test reads.
#include "document/job/JobOps.h"

#include <stdexcept>

class JobOpsStub : public JobOps {
public:
    bool CreateJob(const QString&, int, const JobProperties&, bool) override { return {}; }
    bool OpenJobReference(const QString&, int) override { return {}; }
    bool ReopenJob(int) override { return {}; }
    bool SaveJob() override { return {}; }
    bool SaveJobAs(const QString&) override { return false; }
    bool CloseJob() override { return {}; }
    bool CompactJob() override { return {}; }
    bool DeleteJob() override { return {}; }
    bool SetJobActive(bool) override { return {}; }
    void RefreshJob() override {}
    bool CanChangeJob() override { return {}; }
    bool IsJobOpen() override { return {}; }
    bool IsJobReadOnly() override { return {}; }
    bool IsBusy() override { return {}; }
    QString NewJobKey() override { return {}; }
    QString GetJobKey() override { return {}; }
    QByteArray GetJobGID() override { return {}; }
    bool IsPrimaryImageFirst() override { return {}; }
    QString GetJobPathName() override { return {}; }
    QString GetJobName() override { return {}; }
    QString GetJobTitle() override { return {}; }
    bool UsesOrders() override { return {}; }
    bool EditJobProperties(QWidget*) override { return {}; }
    void ClearImagePaths() override {}
};

class JobReferenceOpsStub : public JobReferenceOps {
public:
    bool FindImage() override { return {}; }
    bool FindSubject() override { return {}; }
    bool CanChooseDraftSize() override { return {}; }
    bool ChooseDraftSize(int) override { return {}; }
};

// SetTemplateFolder keeps nothing, so GetTemplateFolder stays empty after it. GetPacks and
// GetDesigns give null, which a test must replace before running code that follows these pointers.
class PackSetOpsStub : public PackSetOps {
public:
    void SetTemplateFolder(const QString&) override {}
    QString GetTemplateFolder() override { return {}; }
    CPacks* GetPacks() override { return {}; }
    bool HasPack(const QString&) override { return {}; }
    QString GetPackDisplayName(const QString&) override { return {}; }
    bool HasPlateLayout(const QString&) override { return {}; }
    CDesigns* GetDesigns() override { return {}; }
};

class AspectRatioOpsStub : public AspectRatioOps {
public:
    // The result is a reference, which needs an object that outlives the call. The double holds
    // none, so it throws, and a test that reaches this call must override it with settings of its
    // own.
    const AspectRatioSettings& GetAspectRatioSettings(int) override { throw std::logic_error("not in tests"); }
    void SetAspectRatioSettings(int, const AspectRatioSettings&) override {}
};
