/*
 * Builds order pages from a named design in one catalog of the template designs. COrderDesignPage
 * does the common work: it finds the design, reports its size and cut marks, and fills and caches
 * its image per kind. The derived pages choose the catalog and the hash prefix and own an info
 * source that answers the design's fields. That source gets the page as its picture loader. A
 * design that is not in the catalog yields no image, while a missing catalog makes the caption and
 * type text throw.
 */
#include "pages/OrderPages.h"

#include "base/errors/Exception.h"
#include "base/PathUtils.h"
#include "document/TheDocument.h"
#include "document/fields/OrderInfoSource.h"
#include "document/fields/OrderItemInfoSource.h"
#include "imaging/design/Composite.h"
#include "pages/ContentKeys.h"
#include "render/PageItems.h"
#include "templates/Designs.h"

namespace {

// Where GetImage reports a kind it does not know.
constexpr int kUnknownKindLine = 103;

// The value in single precision, as template sizes are reported.
double InSinglePrecision(double value) {
    // The volatile store forces the rounding to float, which could otherwise be skipped where
    // expressions are evaluated in higher precision.
    const volatile float single = static_cast<float>(value);
    return single;
}

// Designs passed in by the creator win over the document's; the result is null when there are
// neither designs nor a document.
CDesigns* DesignsOf(CTheDocument* document, CDesigns* designs) {
    return designs ? designs : (document ? document->GetDesigns() : nullptr);
}

} // namespace

COrderDesignPage::COrderDesignPage(CTheDocument* document, const QString& objectId, const QString& designName,
                                   CDesigns* designs, int catalogIndex, const char* hashPrefix, const char* sourceName)
    : CPage(document), m_document(document), m_designs(DesignsOf(document, designs)), m_designName(designName),
      m_objectId(objectId), m_catalogIndex(catalogIndex), m_hashPrefix(hashPrefix), m_sourceName(sourceName) {
    // These pages draw every part as sRGB, job pictures included.
    m_colourSpacesFromDocument = false;
}

COrderDesignPage::~COrderDesignPage() = default;

// Looked up afresh at each call, and null when the designs are not template designs. Callers check
// for null or go through HasDesign first.
CDesignCatalog* COrderDesignPage::Catalog() {
    CTemplateDesigns* catalogue = CTemplateDesigns::Of(m_designs);
    return catalogue ? &catalogue->Catalog(m_catalogIndex) : nullptr;
}

bool COrderDesignPage::HasDesign() {
    CDesignCatalog* catalog = Catalog();
    return catalog && catalog->Contains(m_designName);
}

// Digests the prefix, the object id, a comma and the design name. The comma keeps the parts apart:
// without it, id 1 with design 2A would hash like id 12 with design A. The prefix separates page
// types that share an id and a design name.
QByteArray COrderDesignPage::GetHash() {
    Md5Context context;
    Md5Prefix(context, m_hashPrefix);
    Md5Text(context, m_objectId);
    const char comma = ',';
    context.Update(&comma, 1);
    Md5Text(context, m_designName);
    return Md5Finish(context);
}

QString COrderDesignPage::GetCaption() {
    CDesignCatalog* catalog = Catalog();
    if (!catalog)
        THROW_HR(E_INVALIDARG);
    return catalog->GetDisplayName(m_designName);
}

QString COrderDesignPage::GetTypeText() {
    CDesignCatalog* catalog = Catalog();
    if (!catalog)
        THROW_HR(E_INVALIDARG);
    return GetFileBaseName(catalog->GetSourceText(m_designName));
}

// Reported in inches. A design of 254 mm gives 10; millimetres are rounded to single precision
// both before and after the division, so comparisons with these sizes must use the same rounding.
// For units other than inches and millimetres, width and height keep their initial values.
pmvImage::MeasuredSize COrderDesignPage::GetPageSize() {
    pmvImage::MeasuredSize size;
    size.units = pmvImage::UnitsInch;
    if (!HasDesign())
        return size;
    const DesignImage image = Catalog()->GetImage(m_designName, false);
    if (!image)
        THROW_HR(E_POINTER);
    const pmvImage::MeasuredSize design = image->size();
    if (design.units == pmvImage::UnitsInch) {
        size.width = InSinglePrecision(design.width);
        size.height = InSinglePrecision(design.height);
    } else if (design.units == pmvImage::UnitsMillimetre) {
        size.width = InSinglePrecision(InSinglePrecision(design.width) / 25.4);
        size.height = InSinglePrecision(InSinglePrecision(design.height) / 25.4);
    }
    return size;
}

CCutMarks COrderDesignPage::GetCutMarks() {
    if (!HasDesign())
        return CPage::GetCutMarks();
    return Catalog()->GetCutMarks(m_designName);
}

std::shared_ptr<pmvImage::IImage> COrderDesignPage::GetImage(int kind) {
    if (kind < PageImagePreview || kind > PageImageFinal)
        throw CMyException(E_UNEXPECTED, "E_UNEXPECTED", m_sourceName, kUnknownKindLine);
    std::shared_ptr<pmvImage::IImage>& entry = m_images[static_cast<std::size_t>(kind)];
    // The entry is set only after RenderPageItems returns, so an exception there leaves nothing
    // half filled in the cache. Without a design it stays null and the catalog is asked again next
    // time.
    if (!entry && HasDesign()) {
        const bool final = kind == PageImageFinal;
        // The final image fills the editable default version.
        const DesignImage image = Catalog()->GetImage(m_designName, final);
        RenderPageItems(image, *this, final, 0);
        entry = image;
    }
    return entry;
}

std::shared_ptr<pmvImage::IImage> COrderDesignPage::LoadFinalPicture(const QString& imageId,
                                                                     const QString& backgroundId) {
    return LoadHolderImage(imageId, QString(), backgroundId, PageImageFinal);
}

// Names CPage::GetValue explicitly to get past the derived overrides. A virtual call would lead
// COrderItemStripPage::GetValue back into itself without end.
bool COrderDesignPage::AskAttached(const QString* object, const QString& field, int flags, VARIANT& result, int kind) {
    return CPage::GetValue(object, field, flags, result, kind);
}

COrderHeaderPage::COrderHeaderPage(CTheDocument* document, const QString& orderId, const QString& designName,
                                   CDesigns* designs)
    : COrderDesignPage(document, orderId, designName, designs, CatalogOrderHeaders, "orderheader/", "orderheaderpage"),
      m_source(std::make_unique<COrderInfoSource>(document, orderId)) {
    // The source keeps working with this page as its loader, so it must not be used after the page
    // has gone.
    m_source->SetPictureLoader(this);
}

COrderHeaderPage::~COrderHeaderPage() = default;

// Goes straight to the order's source; sources attached to the page are asked only in
// GetHolderValue.
bool COrderHeaderPage::GetValue(const QString* object, const QString& field, int flags, VARIANT& result, int kind) {
    return m_source->GetValue(object, field, flags, result, kind);
}

// Attached sources come first, and the order's own source is asked only if they have no answer.
bool COrderHeaderPage::GetHolderValue(const HolderProperties& properties, const QString* object, const QString& field,
                                      int flags, VARIANT& result, int kind) {
    return AskAttached(object, field, flags, result, kind) ||
           m_source->GetHolderValue(properties, object, field, flags, result, kind);
}

// This and the three methods below hand the iteration to m_source, which holds the current
// position; the page keeps none itself. Field answers come from that same source.
bool COrderHeaderPage::IsMultiple() {
    return m_source->IsMultiple();
}

void COrderHeaderPage::ResetIteration() {
    m_source->ResetIteration();
}

bool COrderHeaderPage::NextItem() {
    return m_source->NextItem();
}

void COrderHeaderPage::EndIteration() {
    m_source->EndIteration();
}

COrderItemStripPage::COrderItemStripPage(CTheDocument* document, const QString& orderItemId, const QString& designName,
                                         CDesigns* designs)
    : COrderDesignPage(document, orderItemId, designName, designs, CatalogOrderItemStrips, "itemstrip/",
                       "orderitemstrippage"),
      m_source(std::make_unique<COrderItemInfoSource>(document, orderItemId, QString())) {
    m_source->SetPictureLoader(this);
}

COrderItemStripPage::~COrderItemStripPage() = default;

// Unlike the header page, plain fields also go to the attached sources first, so an attached
// answer hides the order item's own.
bool COrderItemStripPage::GetValue(const QString* object, const QString& field, int flags, VARIANT& result, int kind) {
    return AskAttached(object, field, flags, result, kind) || m_source->GetValue(object, field, flags, result, kind);
}
