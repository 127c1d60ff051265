#pragma once
// JobCoreHost: what the job store asks of the back-end core it is joined
// into. The core owns the document the back-end serves, the deferred-write
// set, its own per-job caches and the binding of the auxiliary bitmap store;
// the job's lifecycle drives them through this interface only.
#include "document/images/auxiliary/AuxiliaryStore.h"

#include <QString>

#include <memory>

class CTheDocumentImpl;

class JobCoreHost {
public:
    // The back-end itself: the freeze, its signals and its document.
    virtual CTheDocumentImpl& Backend() = 0;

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
    virtual std::unique_ptr<AuxiliaryStore> OpenAuxiliary(bool writable, bool create) = 0;
    virtual bool CreateAuxiliary(const QString& name, const QString& path, unsigned subSampleId,
                                 bool replaceExisting = false) = 0;
    virtual QString FindAuxiliaryFile(const QString& fileName) = 0;
    virtual bool AttachAuxiliary(const QString& name, const QString& path) = 0;
    virtual void SetImageSizes(AuxiliaryStore& store, int type, unsigned subSampleId) = 0;
    // The job keeps its store's name even when its file was not found.
    virtual void KeepAuxiliaryName(const QString& name) = 0;
    // The private file was moved (and maybe renamed): the binding follows it.
    virtual void MoveAuxiliaryBinding(const QString& name, const QString& path) = 0;

protected:
    ~JobCoreHost() = default;
};
