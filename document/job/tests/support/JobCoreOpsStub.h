/*
 * Overrides the job core's virtual functions on top of a class given as a template parameter, so
 * several such layers can be stacked into one back-end class without multiple inheritance. Nothing
 * is stored: setters drop their arguments, and a getter called afterwards still gives its default.
 */
#pragma once
// A test double for the operations on the job core (lifecycle, keys, catalogue, paths): each answers a default value.
// Stack the family stubs over CTheDocumentImpl (see document/tests/TestBackend.h)
// and override what a test reads.
#include "document/TheDocumentImpl.h"

// Base has to declare each function overridden here as virtual with the same signature; otherwise
// the override specifiers stop the build.
template <typename Base>
class JobCoreOpsStub : public Base {
public:
    using Base::Base;

    bool CreateJob(const QString&, int, const JobProperties&, bool) override { return {}; }
    bool SaveJob() override { return {}; }
    bool CloseJob() override { return {}; }
    bool CompactJob() override { return {}; }
    bool DeleteJob() override { return {}; }
    bool SetJobActive(bool) override { return {}; }
    void RefreshJob() override {}
    bool UsesOrders() override { return {}; }
    bool FindImage() override { return {}; }
    bool FindSubject() override { return {}; }
    bool CanChooseDraftSize() override { return {}; }
    bool ChooseDraftSize(int) override { return {}; }
    QString GetTemplateFolder() override { return {}; }
    bool ReopenJob(int) override { return {}; }
    // This and IsJobReadOnly both answer false, so a test that needs a changeable job must
    // override this one.
    bool CanChangeJob() override { return {}; }
    bool IsJobReadOnly() override { return {}; }
    bool IsBusy() override { return {}; }
    QString NewJobKey() override { return {}; }
    QString GetJobKey() override { return {}; }
    QByteArray GetJobGID() override { return {}; }
    bool IsPrimaryImageFirst() override { return {}; }
    QString GetJobTitle() override { return {}; }
    void SetTemplateFolder(const QString&) override {}
    bool EditJobProperties(QWidget*) override { return {}; }
    void ClearImagePaths() override {}
    // The default of a pointer is null, here and in GetDesigns, so a test whose code follows the
    // pointer must supply an object.
    CPacks* GetPacks() override { return {}; }
    bool HasPack(const QString&) override { return {}; }
    bool HasPlateLayout(const QString&) override { return {}; }
    CDesigns* GetDesigns() override { return {}; }
    void ReleaseProcessedImages() override {}
    void PurgeObjectCaches() override {}
    void SetAspectRatioSettings(int, const AspectRatioSettings&) override {}
};
