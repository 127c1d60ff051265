/*
 * Picks the concrete page for a queue page record or a target object and hands it to the
 * forwarding base. Both public constructors first delegate to the pageless one and then install
 * their page with SetWrapped. The queue path reads the record, notes whether it is a download,
 * lets MakeQueuePage build by page type and only then adds the download marker. The target path
 * switches on the object's kind and skips both the record and the marker.
 */
#include "pages/pack/PackPageFacade.h"

#include "base/options/Options.h"
#include "document/TheDocument.h"
#include "pages/EmbeddedPages.h"
#include "pages/GroupPage.h"
#include "pages/ImagePage.h"
#include "pages/MarkerPages.h"
#include "pages/pack/CollagePage.h"
#include "pages/pack/PackPageFamily.h"
#include "pages/pack/PackPageFolder.h"
#include "pages/pack/PackPageImage.h"
#include "pages/pack/PackPageItem.h"

#include <QCoreApplication>

#include <algorithm>
#include <stdexcept>

namespace {

constexpr char kFacadeInvalidObjectType[] = "Invalid object type in CPackPage::CPackPage()";
constexpr char kInvalidPackType[] = "Invalid pack type in CPackPage::CPackPage()";
constexpr char kInvalidPage[] = "CPackPage is invalid";
constexpr char kNoCompositePages[] = "CPackPage::CPackPage(): composite pages are not available";

// Sizes of a digital output taken from the image itself.
constexpr int kSizeOfImage = -1;

} // namespace

// The last test does not look at Kind, so an output by DPI whose DPI is 0 still counts when both
// sizes are positive. Sizes of -1 x -1 count only for an output by size, and 20 x 0 does not
// count.
bool IsDigitalDownload(const DigitalOutput& digital) {
    if (digital.Kind == DigitalOutputByDpi && digital.DPI != 0)
        return true;
    if (digital.Kind == DigitalOutputBySize && digital.Size1 == kSizeOfImage && digital.Size2 == kSizeOfImage)
        return true;
    return digital.Size1 > 0 && digital.Size2 > 0;
}

// The bare word needs both sizes at -1. Sizes 20 and 30 give "Image 20:30", and -1 with 30 gives
// "Image -1:30".
QString ImagePageCaption(const DigitalOutput& digital) {
    const QString image = QCoreApplication::translate("CPackPage", "Image");
    if (digital.Size1 == kSizeOfImage && digital.Size2 == kSizeOfImage)
        return image;
    return QStringLiteral("%1 %2:%3").arg(image).arg(digital.Size1).arg(digital.Size2);
}

CPackPage::CPackPage(CTheDocument* document) : CForwardingPage(document, nullptr, kInvalidPage) {}

CPackPage::CPackPage(CTheDocument* document, const QString& queuePageId, int purpose) : CPackPage(document) {
    std::shared_ptr<const QueuePageRecord> record = document->GetSharedQueuePage(queuePageId);
    // Read before the record is moved into MakeQueuePage, because the moved-from pointer is null
    // afterwards.
    const bool download = IsDigitalDownload(record->Digital);
    PagePtr page = MakeQueuePage(document, std::move(record), purpose);
    // The null test keeps the marker from being put around no page.
    if (page && download)
        page = std::make_shared<CDownloadPage>(document, std::move(page));
    SetWrapped(std::move(page));
}

CPackPage::CPackPage(CTheDocument* document, const ObjectRef& target, const ObjectRef& owner, const PackPose& pose,
                     const QString& backgroundKey, const CPacks::PackRecord& pack,
                     const CPacks::PlateLayoutRecord& plate, int purpose)
    : CPackPage(document) {
    // A target object brings no order item texts, so the page kinds that take them get an empty
    // set. The image page takes neither texts nor the background key.
    const OrderItemTexts pageTexts;
    switch (target.kind) {
    case ObjectKindImage:
        SetWrapped(std::make_shared<CPackPageImage>(document, target.key, owner, pose, pack, plate, purpose));
        break;
    case ObjectKindSubject:
        SetWrapped(std::make_shared<CPackPageItem>(document, target.key, owner, pose, backgroundKey, pack, plate,
                                                   pageTexts, purpose));
        break;
    case ObjectKindFamily:
        SetWrapped(std::make_shared<CPackPageFamily>(document, target.key, owner, pose, backgroundKey, pack, plate,
                                                     pageTexts, purpose));
        break;
    case ObjectKindFolder:
        SetWrapped(std::make_shared<CPackPageFolder>(document, target.key, owner, pose, backgroundKey, pack, plate,
                                                     pageTexts, purpose));
        break;
    default:
        // Throwing here means a target of another kind fails at construction instead of leaving a
        // facade without a page.
        throw std::invalid_argument(kFacadeInvalidObjectType);
    }
}

CPackPage::~CPackPage() = default;

PagePtr CPackPage::MakeQueuePage(CTheDocument* document, QueuePageRecord record, int purpose) {
    // The argument is now a shared pointer, so this call picks the other overload and does not
    // recurse.
    return MakeQueuePage(document, std::make_shared<const QueuePageRecord>(std::move(record)), purpose);
}

PagePtr CPackPage::MakeQueuePage(CTheDocument* document, std::shared_ptr<const QueuePageRecord> shared, int purpose) {
    // The reference is valid only while something holds the record. The pack cases move the
    // pointer into the new page, so nothing may read the record after that move; the other cases
    // leave the pointer here until they return.
    const QueuePageRecord& record = *shared;
    switch (record.PageType) {
    case QueuePagePack:
        switch (record.Object.kind) {
        case ObjectKindFolder:
            return std::make_shared<CPackPageFolder>(document, std::move(shared), purpose);
        case ObjectKindSubject:
            return std::make_shared<CPackPageItem>(document, std::move(shared), purpose);
        case ObjectKindFamily:
            return std::make_shared<CPackPageFamily>(document, std::move(shared), purpose);
        case ObjectKindImage:
            return std::make_shared<CPackPageImage>(document, std::move(shared), purpose);
        default:
            throw std::invalid_argument(kFacadeInvalidObjectType);
        }
    case QueuePageCollage:
        return std::make_shared<CPacksPageCollage>(document, record);
    case QueuePageGroup: {
        // An empty version code means version 0 without a lookup; any other code is looked up
        // among the versions of this group page.
        const int version = record.Version.isEmpty()
                                    ? 0
                                    : document->GetGroupPageVersions(record.GroupPageId).FindByCode(record.Version);
        PagePtr page = std::make_shared<CGroupPage>(document, record.Owner, GroupPageRef{record.GroupPageId, version},
                                                    record.Specialize);
        page->SelectVersionFor(record.Object);
        return page;
    }
    case QueuePageComposite: {
        // The composite builder registers itself as the embedded pages'
        // maker; without it no maker, or one that makes no composites.
        const std::shared_ptr<CEmbeddedPageFactory> maker = GetEmbeddedPageFactory();
        if (!maker)
            throw std::runtime_error(kNoCompositePages);
        // The record stores a version code but the maker takes a key, so the code is translated
        // first. An empty code passes on an empty key.
        const QString versionKey =
                record.Version.isEmpty()
                        ? QString()
                        : document->GetCompositeVersions(record.CompositePageId).FindKeyByCode(record.Version);
        PagePtr page = maker->MakeCompositePage(document, record.CompositePageId, versionKey);
        if (!page)
            throw std::runtime_error(kNoCompositePages);
        // A record without an owner leaves the page with the owner its maker gave it. The owner is
        // set before the version is selected.
        if (record.Owner.kind != ObjectKindNone)
            page->SetOwner(record.Owner);
        page->SelectVersionFor(record.Object);
        return page;
    }
    case QueuePageImage: {
        const QString imageKey = document->GetImageForObject(record.Object, QString());
        const COptions& options = GetOptions();
        // Half the shorter side of the configured view: 800 by 600 gives 300.
        const double side = std::min(options.ViewSizeWidth, options.ViewSizeHeight) / 2;
        return std::make_shared<CImagePage>(document, imageKey, record.BackgroundId, record.Owner,
                                            ImagePageCaption(record.Digital), side);
    }
    // With this throw, every path through the function either returns a page or raises an error.
    default:
        throw std::invalid_argument(kInvalidPackType);
    }
}
