#pragma once
// JobCoreHost: what the job store asks of the back-end core it is joined
// into. The core owns the back-end's freeze and signals, the deferred-write
// set, its own per-job caches and the binding of the auxiliary bitmap store;
// the job's lifecycle drives them through this interface only, which names
// no type of another family (the auxiliary store's files and rows stay the
// core's).
#include "platform/Variant.h"

#include <QString>

class JobCoreHost {
public:
    // The back-end's nested freeze (FileFreezeEvent, FileUnfreezeEvent);
    // FreezeGuard holds it for a scope.
    virtual void Freeze(int mode) = 0;
    virtual bool Unfreeze(int mode) = 0;
    // The back-end's fileClosing() and fileClosed() signals.
    virtual void EmitFileClosing() = 0;
    virtual void EmitFileClosed() = 0;
    // Whether the back-end serves the program's document (a worker's has
    // none, and keeps its job's folders to itself).
    virtual bool ServesDocument() const = 0;
    // The back-end's text field of that name for the open job (as a page
    // text asks it: date, time, job file and job detail fields); false when
    // it has none.
    virtual bool JobFieldValue(const QString& field, VARIANT& result) = 0;

    // The deferred-write set: write everything queued now, or drop out of it.
    virtual void FlushDeferredWrites() = 0;
    virtual void CancelDeferredWrites() = 0;
    // The job-state reset: the auxiliary binding and every store's caches,
    // in the core's order.
    virtual void ResetStores() = 0;
    // The open job's "MonitorMismatched" setting, as read or made with it.
    virtual void AdoptMonitorMismatched(bool flag) = 0;

    // The auxiliary bitmap store of the open job.
    virtual bool HasAuxiliary() const = 0;
    virtual const QString& GetAuxiliaryName() const = 0;
    virtual const QString& GetAuxiliaryPath() const = 0;
    // The file name of the private store called name (its extension added).
    virtual QString AuxiliaryFileName(const QString& name) const = 0;
    virtual bool CreateAuxiliary(const QString& name, const QString& path, unsigned subSampleId,
                                 bool replaceExisting = false) = 0;
    virtual QString FindAuxiliaryFile(const QString& fileName) = 0;
    virtual bool AttachAuxiliary(const QString& name, const QString& path) = 0;
    // Replaces the image sizes of one type by those of the sub-sample (0: the
    // type's default), in the bound store and in memory; false, and nothing
    // changed, without a binding or when the store cannot be opened for
    // writing.
    virtual bool SetBoundImageSizes(int type, unsigned subSampleId) = 0;
    // The job keeps its store's name even when its file was not found.
    virtual void KeepAuxiliaryName(const QString& name) = 0;
    // The private file was moved (and maybe renamed): the binding follows it.
    virtual void MoveAuxiliaryBinding(const QString& name, const QString& path) = 0;
    // Deletes the job's rows in the shared auxiliary database, inside the
    // caller's transaction on the back-end's connection.
    virtual void DeleteJobAuxiliaryRows(int jobId) = 0;

protected:
    ~JobCoreHost() = default;
};
