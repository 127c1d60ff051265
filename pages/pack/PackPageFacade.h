#pragma once
// CPackPage: the page of any package, for callers that do not know which
// page kind it needs. Built from a production-queue page (a pack page chosen
// by the object it shows, a collage, a group, a composite or an image page,
// wrapped with the download marker for digital products) or from a target
// object with its pack in hand, it keeps that page and forwards every page
// and field-source operation to it (CForwardingPage); without a page every
// operation raises "CPackPage is invalid". It keeps no cache of pages: each facade
// builds its own.
//
//     CPackPage page(&document, queuePageId, PurposeDefault);
//     if (page.IsValid()) sizes << page.GetSizeCode();
#include "pages/ForwardingPage.h"
#include "pages/pack/PackPage.h"

class CPackPage : public CForwardingPage {
public:
    // From a production-queue page; the purpose goes to the package pages.
    CPackPage(CTheDocument* document, const QString& queuePageId, int purpose);
    // From a target object (a folder, subject, family or image) with its pack
    // and plate layout; never wrapped.
    CPackPage(CTheDocument* document, const ObjectRef& target, const ObjectRef& owner, const PackPose& pose,
              const QString& backgroundKey, const CPacks::PackRecord& pack, const CPacks::PlateLayoutRecord& plate,
              int purpose);
    ~CPackPage() override;
    // WrappedPage() is the page the facade holds: null when none could be
    // built.

protected:
    // A facade that holds no page: every forwarded operation raises
    // "CPackPage is invalid".
    explicit CPackPage(CTheDocument* document);
    // The page of a queue page's record, before any download wrapping.
    static PagePtr MakeQueuePage(CTheDocument* document, QueuePageRecord record, int purpose);
    // The same with the record shared with the queue's page cache (no copy).
    static PagePtr MakeQueuePage(CTheDocument* document, std::shared_ptr<const QueuePageRecord> record, int purpose);
};

// Whether a queue page's output is a digital download: by resolution, by
// the image's own size (-1 x -1) or by a size.
bool IsDigitalDownload(const DigitalOutput& digital);
// "Image", or "Image w:h" for a page of a given size.
QString ImagePageCaption(const DigitalOutput& digital);
