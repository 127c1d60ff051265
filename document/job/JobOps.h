#pragma once
// The job family's interfaces, one per job store: the job itself
// (lifecycle, keys, identity, properties), references and the find dialogs,
// the template catalogue and packs, and the aspect ratios.
#include "document/job/aspect/AspectRatioSettings.h"
#include "platform/Variant.h"

#include <QByteArray>
#include <QMap>
#include <QString>

class CDesigns;
class CPacks;
class QWidget;

// Properties of a job to create: "FileKey", "GlobalID", "Season",
// "Workspace", "Account", "SubSample", "Offer", "AuxiliaryName",
// "AuxiliaryPath", "Active" (and "NoOffer", read by the job selection).
using JobProperties = QMap<QString, VARIANT>;

// Option bits of opening a job.
enum OpenJobBits {
    OpenJobNoColorSpaceCheck = 0x4,
    OpenJobReloadTemplates = 0x8,
    OpenJobNoAuxiliary = 0x10,
};

class JobOps {
public:
    virtual ~JobOps() = default;

    // Lifecycle and keys.
    virtual bool CreateJob(const QString& reference, int unused, const JobProperties& properties,
                           bool reloadTemplates) = 0;
    virtual bool OpenJobReference(const QString& reference, int bits) = 0;
    virtual bool ReopenJob(int bits) = 0;
    virtual bool SaveJob() = 0;
    virtual bool SaveJobAs(const QString& reference) = 0;
    virtual bool CloseJob() = 0;
    virtual bool CompactJob() = 0;
    virtual bool DeleteJob() = 0;
    virtual bool SetJobActive(bool active) = 0;
    virtual void RefreshJob() = 0;
    virtual bool CanChangeJob() = 0;
    virtual bool IsJobOpen() = 0;
    virtual bool IsJobReadOnly() = 0;
    virtual bool IsBusy() = 0;
    virtual QString NewJobKey() = 0;
    virtual QString GetJobKey() = 0;
    virtual QByteArray GetJobGID() = 0;

    // Identity.
    virtual bool IsPrimaryImageFirst() = 0;
    virtual QString GetJobPathName() = 0;
    virtual QString GetJobName() = 0;
    virtual QString GetJobTitle() = 0;
    virtual bool UsesOrders() = 0;

    // Job properties and image paths.
    virtual bool EditJobProperties(QWidget* parent) = 0;
    virtual void ClearImagePaths() = 0;
};

// Find and selection dialogs over every job.
class JobReferenceOps {
public:
    virtual ~JobReferenceOps() = default;

    virtual bool FindImage() = 0;
    virtual bool FindSubject() = 0;
    virtual bool CanChooseDraftSize() = 0; // enables the draft-size commands
    virtual bool ChooseDraftSize(int imageType) = 0;
};

// The template folder, the template catalogue and its packs.
class PackSetOps {
public:
    virtual ~PackSetOps() = default;

    virtual void SetTemplateFolder(const QString& folder) = 0;
    virtual QString GetTemplateFolder() = 0;
    virtual CPacks* GetPacks() = 0;
    virtual bool HasPack(const QString& name) = 0;
    // The display name of the pack of that name (ask HasPack first).
    virtual QString GetPackDisplayName(const QString& name) = 0;
    virtual bool HasPlateLayout(const QString& name) = 0;
    virtual CDesigns* GetDesigns() = 0;
};

// Aspect ratios, trims and head guides per image type.
class AspectRatioOps {
public:
    virtual ~AspectRatioOps() = default;

    virtual const AspectRatioSettings& GetAspectRatioSettings(int imageType) = 0;
    virtual void SetAspectRatioSettings(int imageType, const AspectRatioSettings& settings) = 0;
};
