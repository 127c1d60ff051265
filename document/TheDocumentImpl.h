#pragma once
// CTheDocumentImpl: the job back-end interface, the union of the per-family
// operation interfaces. They are virtual bases, so that a back-end can join a
// store class that implements one of them (and derives from it virtually)
// without forwarding each operation. CTheDocument forwards to it; CTheDocumentSQL
// implements it on the job database. A back-end raises its events through
// its owning document; one without a document raises none.
#include "document/composites/CompositeOps.h"
#include "document/details/DetailOps.h"
#include "document/families/FamilyOps.h"
#include "document/folders/FolderOps.h"
#include "document/composites/GroupPageOps.h"
#include "document/images/ImageOps.h"
#include "document/images/ImageResourceOps.h"
#include "document/job/JobCoreOps.h"
#include "document/orders/OrderOps.h"
#include "document/queues/QueueOps.h"
#include "document/subjects/SubjectOps.h"

#include <QObject>

class CTheDocument;
class Event;

class CTheDocumentImpl : public QObject,
                         public virtual JobCoreOps,
                         public virtual DetailOps,
                         public virtual ImageOps,
                         public virtual ImageResourceOps,
                         public virtual FolderOps,
                         public virtual SubjectOps,
                         public virtual FamilyOps,
                         public virtual OrderOps,
                         public virtual QueueOps,
                         public virtual GroupPageOps,
                         public virtual CompositeOps {
    Q_OBJECT

public:
    explicit CTheDocumentImpl(CTheDocument* owner = nullptr);
    ~CTheDocumentImpl() override;

    CTheDocument* GetOwner() const { return m_owner; }
    // Records the document whose events the back-end raises (none: null). A
    // back-end made without a document never answers scanned keys, also
    // after one is recorded.
    void SetOwner(CTheDocument* owner) { m_owner = owner; }
    // 1 for the SQL back-end, 0 for any other.
    virtual int GetBackendKind() const { return 0; }
    int GetFreezeDepth() const { return m_freezeDepth; }

    // Text fields: date and time, the job file fields, the job's detail fields
    // and, for template holders, the job's graphics.
    bool GetFieldValue(const QString* object, const QString& field, int flags, VARIANT& result, int kind) override;
    bool GetDateTimeField(const QString& field, VARIANT& result, int kind) override;
    bool GetFileField(const QString& field, VARIANT& result, int kind) override;

    // Default bodies (the job operations' defaults are the job stores' or,
    // in tests, JobCoreOpsStub's).
    bool SaveJobAs(const QString&) override { return false; }
    // Graphics straight from files (images/GraphicFiles.cpp): a full path
    // only, as this back-end has no graphic folders.
    GraphicInfo GetGraphic(const QString& name, bool full) override;
    QString FindGraphicFile(const QString& name) override;

    // Nested freeze: FileFreezeEvent when the depth leaves 0, FileUnfreezeEvent
    // (and true) when it returns to 0.
    void Freeze(int mode) override;
    bool Unfreeze(int mode) override;

signals:
    void fileClosing();
    void fileClosed();
    void icmChanged();

protected:
    // Fires the event on the owning document, if any.
    void FireEvent(Event& event);
    // Fires a new event of each class, in order: the general events that
    // follow a specific one ("an item changed", "the folders changed").
    template <typename... Events>
    void FireEvents() {
        (FireNewEvent<Events>(), ...);
    }

private:
    template <typename E>
    void FireNewEvent() {
        E event;
        FireEvent(event);
    }

protected:
private:
    CTheDocument* m_owner;
    int m_freezeDepth = 0;
};

// The value of a detail field of a record: kind 0 its display text, kind 1
// the graphic that its value names (the holder content of a template).
bool GetDetailFieldValue(CTheDocumentImpl& backend, const DetailsRecord& record, const QString& field, int flags,
                         VARIANT& result, int kind);

// OLE date arithmetic: days added across the 30 December 1899 boundary where
// the time of day stays a positive fraction below a negative day count.
DATE AddDaysToOleDate(DATE date, double days);
// The local time now (whole seconds) as an OLE date.
DATE GetCurrentVariantTime();
