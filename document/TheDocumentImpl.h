#pragma once
// CTheDocumentImpl: the job back-end interface. It hands out one interface
// per family (Folders(), Subjects(), Images(), Orders(), ...), each
// implemented by exactly one class of the back-end, and answers what belongs
// to the back-end as a whole: text fields, freezing, cache maintenance.
// CTheDocument forwards to it; CTheDocumentSQL implements it on the job
// database. A back-end raises its events through its owning document; one
// without a document raises none.
#include "document/composites/CompositeOps.h"
#include "document/details/DetailOps.h"
#include "document/families/FamilyOps.h"
#include "document/folders/FolderOps.h"
#include "document/composites/GroupPageOps.h"
#include "document/images/ImageOps.h"
#include "document/images/resources/ImageResourceOps.h"
#include "document/job/JobOps.h"
#include "document/orders/OrderOps.h"
#include "document/queues/QueueOps.h"
#include "document/subjects/SubjectOps.h"

#include <QObject>

class CTheDocument;
class Event;

class CTheDocumentImpl : public QObject {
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

    // ---- The families, one interface each ----------------------------------
    virtual JobOps& Jobs() = 0;
    virtual JobReferenceOps& JobReferences() = 0;
    virtual PackSetOps& PackSets() = 0;
    virtual AspectRatioOps& AspectRatios() = 0;
    virtual DetailOps& Details() = 0;
    virtual FolderOps& Folders() = 0;
    virtual SubjectOps& Subjects() = 0;
    virtual FamilyOps& Families() = 0;
    virtual ImageOps& Images() = 0;
    virtual ImageResourceOps& ImageResources() = 0;
    virtual OrderOps& Orders() = 0;
    virtual QueueOps& Queues() = 0;
    virtual CompositeOps& Composites() = 0;
    virtual GroupPageOps& GroupPages() = 0;

    // ---- Text fields of the job -------------------------------------------
    // "date(N)", "time(N)", the job file fields, the job's detail fields and,
    // for template holders, the job's graphics. The field value of a page
    // text or template holder (kind 0 text, kind 1 holder content; flags
    // 0x10 when printing); object may be null.
    virtual bool GetFieldValue(const QString* object, const QString& field, int flags, VARIANT& result, int kind);
    virtual bool GetDateTimeField(const QString& field, VARIANT& result, int kind);
    virtual bool GetFileField(const QString& field, VARIANT& result, int kind);

    // ---- Cache maintenance (none without caches) -----------------------------
    virtual void ReleaseProcessedImages() {}
    virtual void PurgeObjectCaches() {}

    // Nested freeze: FileFreezeEvent when the depth leaves 0, FileUnfreezeEvent
    // (and true) when it returns to 0. Listeners may defer their reaction
    // until unfrozen.
    virtual void Freeze(int mode);
    virtual bool Unfreeze(int mode);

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
