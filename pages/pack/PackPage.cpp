/*
 * Builds a pack page: a layout image whose holders are filled with the main picture, an optional
 * plate and page fields. The constructors fix the pack, plate and purpose; picture keys are found
 * later, by Resolve. GetImage keeps one build context per image kind, and Build makes the plate
 * first, picks the orientation from it, then renders the layout with the page itself answering for
 * the items. GetContents walks the same layouts only to list the pictures they use. The value
 * methods at the end answer text fields from the queue page record, the document and the owner.
 */
#include "pages/pack/PackPage.h"

#include "base/errors/Exception.h"
#include "base/options/Options.h"
#include "document/TheDocument.h"
#include "document/fields/FieldAnswers.h"
#include "document/fields/OrderInfoSource.h"
#include "document/fields/OrderItemInfoSource.h"
#include "pages/ContentKeys.h"
#include "platform/VariantChange.h"
#include "render/PageItems.h"
#include "templates/Designs.h"
#include "templates/PackImages.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <QtEndian>

#include <algorithm>

namespace {

// The value in single precision, as template sizes are reported.
double Single(double value) {
    // The volatile store forces real rounding to float, so no extra precision is carried into the
    // returned double.
    const volatile float single = static_cast<float>(value);
    return single;
}

// A square picture or a missing one counts as not wider, which means upright to the callers.
bool IsWider(const std::shared_ptr<pmvImage::IImage>& image) {
    if (!image)
        return false;
    const pmvImage::MeasuredSize size = image->size();
    return size.width > size.height;
}

// Gives -1 when there is no separator, so adding one to the result yields the start of the file
// name in either case.
int LastSeparator(const QString& path) {
    return std::max({path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')),
                     path.lastIndexOf(QLatin1Char(':'))});
}

// "prefix(" ... ")" with the prefix compared with case: the text between.
bool SetNameOf(const QString& field, QString& setName) {
    // "order(Spring)" gives "Spring" and "order()" gives an empty name. Without the closing
    // bracket setName is left untouched.
    if (!field.startsWith(QLatin1String("order"), Qt::CaseSensitive) || field.size() < 6 ||
        field.at(5) != QLatin1Char('('))
        return false;
    const int close = field.indexOf(QLatin1Char(')'), 6);
    if (close < 0)
        return false;
    setName = field.mid(6, close - 6);
    return true;
}

// "[code] name", either part left out when empty.
QString CodeAndName(const QString& code, const QString& name) {
    QString text;
    if (!code.isEmpty())
        text = QLatin1Char('[') + code + QLatin1Char(']');
    if (!name.isEmpty()) {
        if (!text.isEmpty())
            text += QLatin1Char(' ');
        text += name;
    }
    return text;
}

} // namespace

// Joins the folder of the pack file with a field such as ".\img\a.png". For the pack
// "D:\packs\x.dat" the result is "D:\packs/img\a.png". An empty result means the name was refused.
QString PackRelativeFileName(const QString& packPath, const QString& field) {
    // Drops the leading ".\" without checking it; GetRelativeValue has tested for it before the
    // call.
    const QString rest = field.mid(2);
    const bool absolute = rest.startsWith(QLatin1Char('/')) || rest.startsWith(QLatin1Char('\\')) ||
                          (rest.size() >= 2 && rest.at(1) == QLatin1Char(':'));
    // Two dots are refused anywhere in the rest, so a plain file name such as "a..b.png" is
    // refused too.
    if (rest.isEmpty() || absolute || rest.contains(QLatin1String("..")))
        return QString();
    QString folder = packPath.left(std::max(LastSeparator(packPath), 0));
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\')))
        folder += QLatin1Char('/');
    return folder + rest;
}

// Throws when the value cannot be converted, so a caller that gets a result can read the member
// for the requested type directly.
VARIANT HolderProperty(const HolderProperties& properties, const QString& name, VARTYPE type) {
    const VARIANT value = properties.value(name);
    VARIANT converted;
    const HRESULT hr = VariantChangeType(&converted, &value, 0, type);
    if (FAILED(hr))
        throw ComError(hr);
    return converted;
}

QString PackPageCaption(const QString& name, const CPacks::PackRecord& pack, const CPacks::PlateLayoutRecord& plate) {
    if (plate.Name.isEmpty())
        return QStringLiteral("%1 %2").arg(name, pack.DisplayName);
    return QStringLiteral("%1 %2 / %3").arg(name, pack.DisplayName, plate.DisplayName);
}

// Follows the byte order of a GUID: the first four, next two and next two bytes are read as
// little-endian numbers, the last eight in sequence. The bytes 00 01 02 up to 0F give
// "030201000504070608090A0B0C0D0E0F". A digest that is not 16 bytes long gives an empty text.
QString DigestAsGuidText(const QByteArray& digest) {
    if (digest.size() != 16)
        return QString();
    const auto* bytes = reinterpret_cast<const uchar*>(digest.constData());
    QString text = QStringLiteral("%1%2%3")
                           .arg(qFromLittleEndian<quint32>(bytes), 8, 16, QLatin1Char('0'))
                           .arg(qFromLittleEndian<quint16>(bytes + 4), 4, 16, QLatin1Char('0'))
                           .arg(qFromLittleEndian<quint16>(bytes + 6), 4, 16, QLatin1Char('0'));
    for (int i = 8; i < 16; ++i)
        text += QStringLiteral("%1").arg(bytes[i], 2, 16, QLatin1Char('0'));
    return text.toUpper();
}

// ---------------------------------------------------------------------------
// Construction

CPackPage_::CPackPage_(CTheDocument* document, const QString& queuePageId, int purpose)
    : CPackPage_(document, document->GetSharedQueuePage(queuePageId), purpose) {}

CPackPage_::CPackPage_(CTheDocument* document, std::shared_ptr<const QueuePageRecord> record, int purpose)
    : CPage(document), m_record(std::move(record)), m_purpose(purpose) {
    m_owner = m_record->Owner;
    m_packName = m_record->Layout;
    m_plateName = m_record->Item;
    // Each name is looked up once; the record is then taken by its place.
    const CPacks* packs = GetPacks();
    // An empty name skips the lookup and counts as not found. CheckLayouts reports a problem only
    // for a name that is not empty, so a page without a plate is accepted.
    const int pack = m_packName.isEmpty() ? -1 : packs->FindPack(PackRef{-1, m_packName});
    m_pack = packs->KeepPack(pack);
    const int plate = m_plateName.isEmpty() ? -1 : packs->FindPlateLayout(PackRef{-1, m_plateName});
    m_plate = packs->KeepPlateLayout(plate);
    CheckLayouts(pack != -1, plate != -1);
}

// The record of the pages made from explicit data, shared by all of them.
static const std::shared_ptr<const QueuePageRecord>& NoQueuePage() {
    // Pages made from explicit data thus have a record too, with default contents, and the field
    // methods can read m_record without a null test.
    static const auto none = std::make_shared<const QueuePageRecord>();
    return none;
}

CPackPage_::CPackPage_(CTheDocument* document, const ObjectRef& owner, const CPacks::PackRecord& pack,
                       const CPacks::PlateLayoutRecord& plate, int purpose)
    : CPage(document), m_packName(pack.Name), m_plateName(plate.Name), m_record(NoQueuePage()), m_purpose(purpose),
      m_owner(owner), m_pack(pack), m_plate(plate) {
    CTheDocument* known = GetDocument();
    CheckLayouts(!m_packName.isEmpty() && known->HasPack(m_packName),
                 !m_plateName.isEmpty() && known->HasPlateLayout(m_plateName));
}

CPackPage_::~CPackPage_() = default;

// Pose, view, background and texts are overwritten in any case, but a record without an image id
// does not touch the page's picture.
void CPackPage_::TakeRecordContents() {
    m_pose = m_record->Pose;
    m_view = m_record->View;
    m_backgroundKey = m_record->BackgroundId;
    m_pageTexts = m_record->Texts;
    if (!m_record->ImageId.isEmpty())
        GivePicture(m_record->ImageId);
}

// Finds the keys once, on first need. The flag is set only after FindKeys returns, so a lookup
// that throws is tried again next time. For the same reason FindKeys must not call a method that
// starts with Resolve, as that would enter it again.
void CPackPage_::Resolve() {
    if (m_keysFound)
        return;
    FindKeys();
    m_keysFound = true;
}

ImageKeySet CPackPage_::GetObjects() {
    Resolve();
    return CPage::GetObjects();
}

// Settles the purpose and then records what is wrong with the names. A page for customizing falls
// back to the customer version and, if the pack lacks that as well, to the default one. The
// remaining methods see only the settled purpose. A problem text does not throw here; it makes
// Build return no image.
void CPackPage_::CheckLayouts(bool packKnown, bool plateKnown) {
    CPackImages images(DesignSets());
    if (m_purpose == PurposeCustomize && !images.HasPackVersion(m_packName, PurposeCustomize))
        m_purpose = PurposeCustomer;
    if (!images.HasPackVersion(m_packName, m_purpose))
        m_purpose = PurposeDefault;
    const auto unknown = [] { return QCoreApplication::translate("CPackPage", "unknown layout"); };
    // An unknown pack is reported before an unknown plate, so with both unknown only the pack is
    // named.
    if (!m_packName.isEmpty() && !packKnown)
        m_problem = QStringLiteral("%1 page: %2").arg(unknown(), m_packName);
    else if (!m_plateName.isEmpty() && !plateKnown)
        m_problem = QStringLiteral("%1 item: %2").arg(unknown(), m_plateName);
}

CPacks* CPackPage_::GetPacks() {
    return GetDocument()->GetPacks();
}

// Throws when the document's designs are not template designs. CheckLayouts calls it, so both
// constructors throw in that case.
CDesignSets& CPackPage_::DesignSets() {
    CTemplateDesigns* designs = CTemplateDesigns::Of(GetDesigns());
    if (!designs)
        THROW_HR(E_INVALIDARG);
    return *designs;
}

// An unknown view name gives the same empty code as no name at all; ChooseView relies on this to
// move on to its next candidate.
QString CPackPage_::ViewCode(const QString& viewName) {
    if (viewName.isEmpty() || !GetDocument())
        return QString();
    const ImageViewSetMap views = GetDocument()->GetImageViewSets();
    const auto found = views.find(viewName);
    return found == views.end() ? QString() : found->second;
}

// ---------------------------------------------------------------------------
// Page operations

QString CPackPage_::GetImageNumber() {
    Resolve();
    return GetDocument() ? QString::number(GetDocument()->GetImageNumber(m_imageKey)) : QStringLiteral("0");
}

QString CPackPage_::GetImageTag() {
    Resolve();
    return GetDocument() ? GetDocument()->GetImageFileName(m_imageKey, false) : QString();
}

QString CPackPage_::GetCorrections() {
    Resolve();
    if (!GetDocument())
        return QString();
    const ImageColorCorrection c = GetDocument()->GetImageColorCorrection(m_imageKey);
    return CorrectionsText(c.Intensity, c.Contrast, c.Red, c.Green, c.Blue, c.Saturation);
}

// Each kind has its own context, made on the first call. Later calls for the same kind return the
// image already built, or nothing again if its layout could not be made.
std::shared_ptr<pmvImage::IImage> CPackPage_::GetImage(int kind) {
    Resolve();
    std::unique_ptr<BuildContext>& context = m_contexts[kind];
    if (!context) {
        context = std::make_unique<BuildContext>();
        context->kind = kind;
    }
    return Build(*context);
}

void CPackPage_::MakeBaseImage(BuildContext& context) {
    if (m_plate->Name.isEmpty())
        return;
    CPackImages images(DesignSets());
    bool horizontal = false;
    // Only a plate that comes in two orientations needs the main picture here; for other plates it
    // is not loaded.
    if (images.IsPlateOriented(m_plate->Name))
        horizontal = IsWider(GetViewImage(context, QString(), true));
    context.baseImage = images.MakePlateImage(m_plate->Name, horizontal, context.kind == PageImageFinal);
}

// Decides in a fixed order: a pack version with one orientation is never horizontal, then the
// plate's shape counts, and only without a plate that of the main picture. It may fill
// context.baseImage on the way, but does not render into it.
bool CPackPage_::IsHorizontal(BuildContext& context) {
    CPackImages images(DesignSets());
    if (!images.IsPackVersionOriented(m_pack->Name, m_purpose))
        return false;
    if (!context.baseImage)
        MakeBaseImage(context);
    if (context.baseImage)
        return IsWider(context.baseImage);
    return IsWider(GetViewImage(context, QString(), true));
}

CPackPage_::ImageRef CPackPage_::LayoutImage(bool horizontal, bool final) {
    CPackImages images(DesignSets());
    // CheckLayouts has already replaced a purpose that the pack has no version for, so no fallback
    // is needed here.
    switch (m_purpose) {
    case PurposePreview:
        return images.GetPackPreviewImage(m_pack->Name, horizontal, final);
    case PurposeCustomer:
        return images.GetPackCustomerImage(m_pack->Name, horizontal, final);
    case PurposeCustomize:
        return images.GetPackCustomizeImage(m_pack->Name, horizontal, final);
    default:
        return images.GetPackDefaultImage(m_pack->Name, horizontal, final);
    }
}

// Makes the finished page for one context. The plate is filled before the layout because the
// layout's holders may show it.
CPackPage_::ImageRef CPackPage_::Build(BuildContext& context) {
    // A layout that could not be made is remembered in the context and not asked for again.
    if (!m_problem.isEmpty() || context.failed)
        return nullptr;
    if (context.layoutImage)
        return context.layoutImage;
    MakeBaseImage(context);
    const bool horizontal = IsHorizontal(context);
    ImageRef layout;
    // The spare left by GetPageSize is moved out, not shared, because rendering draws into the
    // image itself. It was made as a non-final layout, so a final build has to make its own.
    if (context.kind != PageImageFinal && m_spareLayout && m_spareHorizontal == horizontal)
        layout = std::move(m_spareLayout);
    else
        layout = LayoutImage(horizontal, context.kind == PageImageFinal);
    if (!layout) {
        context.failed = true;
        return nullptr;
    }
    // GetImage holds its contexts through unique pointers, so this address stays good when
    // contexts for other kinds are added to the map.
    m_current = &context;
    // This is wider than the test used for the layout image: a normal build, neither preview nor
    // final, takes the non-final layout but renders its items as final.
    const bool final = context.kind != PageImagePreview;
    if (context.baseImage) {
        // Marks the time in which the plate itself is being filled. The guard clears the mark even
        // if rendering throws, otherwise the kept context would stay marked.
        context.rendering = true;
        auto clear = qScopeGuard([&] { context.rendering = false; });
        RenderPageItems(context.baseImage, *this, final, 0);
        // The page names its filled plate, which is otherwise digested,
        // pictures and all, whenever a holder showing it asks for its key.
        Md5Context digest;
        // The kind is part of the key, so the preview and final plates of the same page get
        // different keys.
        Md5Prefix(digest, "packbase/");
        Md5Int32(digest, context.kind);
        Md5Text(digest, QString::fromLatin1(GetHash().toHex()));
        context.baseImage->setKey(Md5Finish(digest));
    }
    RenderPageItems(layout, *this, final, PageItemsTurnToHole);
    layout->setKey(GetHash());
    // Stored only after rendering is complete. If an item throws, the context holds no half-filled
    // page, and the next call starts over with a new plate and layout.
    context.layoutImage = layout;
    context.layoutHorizontal = horizontal;
    return layout;
}

// Reports the layout's size in inches without building the page. It reuses a non-final layout of
// the same orientation if one exists, and otherwise makes one and keeps it as the spare.
pmvImage::MeasuredSize CPackPage_::GetPageSize() {
    Resolve();
    // A context of its own keeps the plate and views loaded just to find the orientation out of
    // the contexts that GetImage builds from.
    BuildContext context;
    const bool horizontal = IsHorizontal(context);
    pmvImage::MeasuredSize size;
    size.units = pmvImage::UnitsInch;
    ImageRef image;
    for (const auto& built : m_contexts)
        if (built.first != PageImageFinal && built.second->layoutImage && built.second->layoutHorizontal == horizontal)
            image = built.second->layoutImage;
    if (!image && m_spareLayout && m_spareHorizontal == horizontal)
        image = m_spareLayout;
    if (!image) {
        // The first preview or normal build in this orientation takes it
        // instead of making the layout again.
        image = LayoutImage(horizontal, false);
        // There is one spare only, so a layout in the other orientation replaces it.
        m_spareLayout = image;
        m_spareHorizontal = horizontal;
    }
    if (!image)
        return size;
    const pmvImage::MeasuredSize design = image->size();
    // A layout 254 mm wide gives 254 / 25.4 = 10 inches. Other units, like a layout that could not
    // be made, leave the width and height at their defaults.
    if (design.units == pmvImage::UnitsInch) {
        size.width = Single(design.width);
        size.height = Single(design.height);
    } else if (design.units == pmvImage::UnitsMillimetre) {
        size.width = Single(design.width / 25.4);
        size.height = Single(design.height / 25.4);
    }
    return size;
}

CCutMarks CPackPage_::GetCutMarks() {
    CCutMarks marks = CPackImages(DesignSets()).GetPackCutMarks(m_pack->Name);
    marks.marks += GetHolderCutMarks().marks;
    // Pack marks at 0 and 10 and a holder mark at 5 come out as 0, 5, 10. At equal offsets the
    // lower Hard value comes first, then the lower SecondFlag. The stable sort keeps pack marks
    // ahead of holder marks that tie in all three.
    std::stable_sort(marks.marks.begin(), marks.marks.end(), [](const CutMark& a, const CutMark& b) {
        if (a.Offset != b.Offset)
            return a.Offset < b.Offset;
        if (a.Hard != b.Hard)
            return a.Hard < b.Hard;
        return a.SecondFlag < b.SecondFlag;
    });
    return marks;
}

// ---------------------------------------------------------------------------
// Embedded pages

bool CPackPage_::NeedsPreparation() {
    for (const PagePtr& page : GetSubPages())
        if (page->NeedsPreparation())
            return true;
    return false;
}

// Embedded pages that need no preparation are skipped here and in the methods below, so they
// neither get started nor hold up the result.
void CPackPage_::StartPreparation() {
    for (const PagePtr& page : GetSubPages())
        if (page->NeedsPreparation())
            page->StartPreparation();
}

void CPackPage_::PrepareAll() {
    for (const PagePtr& page : GetSubPages())
        if (page->NeedsPreparation())
            page->PrepareAll();
}

// True only if every embedded page that needs preparation is pending. With no such page it is true
// as well, so ask NeedsPreparation first to tell the two cases apart.
bool CPackPage_::IsPreparationPending() {
    for (const PagePtr& page : GetSubPages())
        if (page->NeedsPreparation() && !page->IsPreparationPending())
            return false;
    return true;
}

bool CPackPage_::IsPrepared() {
    for (const PagePtr& page : GetSubPages())
        if (page->NeedsPreparation() && !page->IsPrepared())
            return false;
    return true;
}

// Does at most one step of one embedded page per call, so a caller repeats it until it returns
// false. The cursor survives between calls and only moves forward, which requires GetSubPages to
// give the same pages in the same order each time.
bool CPackPage_::PrepareStep(int& step) {
    const std::vector<PagePtr> pages = GetSubPages();
    const int count = static_cast<int>(pages.size());
    while (m_prepareCursor < count && !pages[static_cast<std::size_t>(m_prepareCursor)]->NeedsPreparation())
        ++m_prepareCursor;
    if (m_prepareCursor >= count)
        return false;
    // When a page reports that it has no more steps the cursor moves on, but the call still
    // returns true. With two pages the next call then goes on with the second, and false comes
    // only once the cursor has passed the last.
    if (!pages[static_cast<std::size_t>(m_prepareCursor)]->PrepareStep(step))
        ++m_prepareCursor;
    return true;
}

// ---------------------------------------------------------------------------
// Contents

ImageKeySet CPackPage_::GetContents(PageContentsContext& contents) {
    Resolve();
    const QString name = DigestAsGuidText(GetHash());
    const auto known = contents.find(name);
    if (known != contents.end())
        return known->second;
    ImageKeySet keys;
    for (const PagePtr& page : GetSubPages()) {
        // Only a page whose single type is package is descended into; one with additional types is
        // passed over.
        if (page->GetPageTypes() != std::set<int>{PageTypePackage})
            continue;
        const QString pageName = DigestAsGuidText(page->GetHash());
        if (contents.find(pageName) == contents.end())
            contents[pageName] = page->GetContents(contents);
        const ImageKeySet& sub = contents[pageName];
        keys.insert(sub.begin(), sub.end());
    }
    // Views loaded during the listing go into this temporary context and do not mix with those of
    // real builds.
    BuildContext listing;
    listing.listing = true;
    if (!m_imageKey.isEmpty())
        keys.insert(m_imageKey);
    // The document's landscape flag gives the orientation, so the main picture need not be loaded
    // for it. An existing plate then overrides it with its own shape.
    bool horizontal = !m_imageKey.isEmpty() && GetDocument()->IsImageLandscape(m_imageKey);
    CDesignSets& sets = DesignSets();
    if (!m_plate->Name.isEmpty() && sets.Plates().Contains(m_plate->Name))
        horizontal = IsWider(sets.Plates().GetOrientedVersionImage(m_plate->Name, horizontal, false));
    std::vector<ImageRef> images;
    // At most two layouts are listed: the version for the page's purpose, if there is one, and the
    // oriented standard version in addition.
    if (!m_pack->Name.isEmpty()) {
        CDesignCatalog& packs = sets.PackLayouts();
        if (m_purpose == PurposePreview && packs.HasPreviewVersion(m_pack->Name))
            images.push_back(packs.GetPreviewImage(m_pack->Name, horizontal, false));
        if (m_purpose == PurposeCustomer && packs.HasCustomerVersion(m_pack->Name))
            images.push_back(packs.GetCustomerImage(m_pack->Name, horizontal, false));
        if (m_purpose == PurposeCustomize && packs.HasCustomizeVersion(m_pack->Name))
            images.push_back(packs.GetCustomizeImage(m_pack->Name, horizontal, false));
        images.push_back(packs.GetOrientedVersionImage(m_pack->Name, horizontal, false));
    }
    // The listing context lives on the stack, so m_current must be put back before the method
    // ends, also when rendering throws; otherwise it would point to a dead object.
    BuildContext* previous = m_current;
    m_current = &listing;
    auto restore = qScopeGuard([&] { m_current = previous; });
    for (const ImageRef& image : images)
        if (image)
            RenderPageItems(image, *this, false, PageItemsLeavePageItems);
    // m_usedImages grows with each image load of the page, so keys from earlier builds are
    // included along with those met in this listing.
    keys.insert(m_usedImages.begin(), m_usedImages.end());
    return contents[name] = keys;
}

// ---------------------------------------------------------------------------
// Images for holders

CPackPage_::ImageRef CPackPage_::LoadImage(int kind, const QString& imageKey, const QString& viewCode,
                                           const QString& backgroundKey) {
    ImageRef image = LoadHolderImage(imageKey, viewCode, backgroundKey, kind);
    if (image && GetOptions().CorrectTemplateHolePlacement)
        image->resetPlacement();
    // The key is noted even when the image could not be loaded, so GetContents still lists it.
    if (!imageKey.isEmpty())
        m_usedImages.insert(imageKey);
    return image;
}

// Loads the main picture in a view once per context. Versions with and without background are
// cached apart, since the same view name stands for two different images. An empty view name means
// the page's own view.
CPackPage_::ImageRef CPackPage_::GetViewImage(BuildContext& context, const QString& viewName, bool withBackground) {
    ImageMap& views = withBackground ? context.mainWithBackground : context.mainWithoutBackground;
    const auto found = views.constFind(viewName);
    if (found != views.constEnd())
        return found.value();
    const QString code = ViewCode(viewName.isEmpty() ? m_view : viewName);
    const ImageRef image = LoadImage(context.kind, m_imageKey, code, withBackground ? m_backgroundKey : QString());
    // A failed load is cached as well, so a missing picture is not asked for again in this
    // context.
    views.insert(viewName, image);
    return image;
}

CPackPage_::ImageRef CPackPage_::GetBaseImage(BuildContext& context) {
    return context.baseImage ? context.baseImage : GetViewImage(context, QString(), true);
}

// Takes the first view in the holder's tab-separated list that has a code. If "Soft" is unknown
// and "Sepia" is known, the list of both gives "Sepia" and its code. Without any match both
// results are empty.
void CPackPage_::ChooseView(const HolderProperties& properties, QString& viewName, QString& viewCode) {
    viewName.clear();
    viewCode.clear();
    if (!properties.contains(QStringLiteral("views")))
        return;
    QString list = HolderProperty(properties, QStringLiteral("views"), VT_BSTR).bstrVal;
    while (viewCode.isEmpty()) {
        viewName = TrimSpaces(NextCsvField(list, QLatin1Char('\t')));
        // An empty field ends the search only when nothing is left of the list; a gap between two
        // tabs is skipped.
        if (viewName.isEmpty()) {
            if (list.isEmpty())
                break;
            continue;
        }
        viewCode = ViewCode(viewName);
    }
    // The loop can end with the last unknown name still set, which must not be returned without a
    // code.
    if (viewCode.isEmpty())
        viewName.clear();
}

// Renders an embedded template while its name is in the set of templates in progress. The old set
// is restored as a whole, because erasing the name would also remove an entry made by an outer
// call for the same template. The guard does this on exceptions too.
void CPackPage_::RenderEmbedded(BuildContext& context, const ImageRef& image, const QString& name, bool final) {
    const bool rendering = context.rendering;
    const auto templates = context.templatesRendering;
    context.rendering = true;
    context.templatesRendering.insert(name);
    auto restore = qScopeGuard([&] {
        context.rendering = rendering;
        context.templatesRendering = templates;
    });
    RenderPageItems(image, *this, final, 0);
}

// ---------------------------------------------------------------------------
// Fields

QString CPackPage_::CustomerKey() {
    if (m_record->CustomerId.isEmpty() || !GetDocument())
        return QString();
    return GetDocument()->GetCustomer(m_record->CustomerId).CustomerKey;
}

bool CPackPage_::GetHolderValue(const HolderProperties&, const QString*, const QString&, int, VARIANT&, int) {
    return false;
}

// Answers text fields in two stages. A named object is handled completely in the first block and
// never falls through to the plain fields. Plain fields come from the page's texts and the base
// page, if the flags allow, and then from the order data.
bool CPackPage_::GetValue(const QString* object, const QString& field, int flags, VARIANT& result, int kind) {
    Resolve();
    if (kind != FieldKindText)
        return false;
    CTheDocument* document = GetDocument();
    if (object && !object->isEmpty()) {
        if (IsObjectName(object, "product")) {
            if (IsFieldName(field, "code"))
                return AnswerText(result, m_record->ProductCode);
            if (IsFieldName(field, "name") || IsFieldName(field, "description"))
                return AnswerText(result, m_record->ProductDescription);
            return false;
        }
        if (IsObjectName(object, "order")) {
            // The source is made on the first question and then kept, so the order id is looked up
            // once. A record without an order key answers nothing. The order item below works
            // alike.
            if (!m_orderSource) {
                if (m_record->OrderKey.isEmpty())
                    return false;
                m_orderSource = std::make_unique<COrderInfoSource>(document, document->GetOrderId(m_record->OrderKey));
            }
            return m_orderSource->GetValue(nullptr, field, flags, result, FieldKindText);
        }
        if (IsObjectName(object, "orderitem")) {
            if (!m_orderItemSource) {
                if (m_record->OrderItemKey.isEmpty())
                    return false;
                m_orderItemSource = std::make_unique<COrderItemInfoSource>(
                        document, document->GetOrderItemId(m_record->OrderItemKey), QString());
            }
            return m_orderItemSource->GetValue(nullptr, field, flags, result, FieldKindText);
        }
        return false;
    }
    // The page's own texts take precedence over the base page. Without the flag neither is asked,
    // and only the order fields below can answer.
    if (flags & FieldFlagOptional) {
        const auto text = m_pageTexts.find(field);
        if (text != m_pageTexts.end())
            return AnswerText(result, text->second);
        if (CPage::GetValue(object, field, flags, result, kind))
            return true;
    }
    // Applies to the plain field names only; the product, order and order item objects above are
    // answered even in a document that does not use orders.
    if (!document || !document->UsesOrders())
        return false;
    // Code "P1" and name "Wallets" give "[P1] Wallets". If one is empty the other stands alone,
    // without a stray blank.
    if (IsFieldName(field, "package"))
        return AnswerText(result, CodeAndName(m_record->PackageCode, m_record->PackageName));
    if (IsFieldName(field, "packagecode"))
        return AnswerText(result, m_record->PackageCode);
    if (IsFieldName(field, "packagename") || IsFieldName(field, "packagedescription") ||
        IsFieldName(field, "packagetitle"))
        return AnswerText(result, m_record->PackageName);
    if (IsFieldName(field, "product"))
        return AnswerText(result, CodeAndName(m_record->ProductCode, m_record->ProductDescription));
    if (IsFieldName(field, "productcode"))
        return AnswerText(result, m_record->ProductCode);
    if (IsFieldName(field, "productname") || IsFieldName(field, "productdescription") ||
        IsFieldName(field, "producttitle"))
        return AnswerText(result, m_record->ProductDescription);
    if (IsFieldName(field, "orderkey"))
        return AnswerText(result, m_record->OrderKey);
    if (IsFieldName(field, "customerkey"))
        return AnswerText(result, CustomerKey());
    if (IsFieldName(field, "ordersetname"))
        return AnswerText(result, document->GetPreOrderSetName(m_record->PreOrderSetId));
    if (IsFieldName(field, "order-thisorder"))
        return AnswerText(result,
                          m_record->OrderKey.isEmpty() ? QString() : document->GetOrderItemsText(m_record->OrderKey));
    // A page without an order answers with an empty text here, while the default set below is
    // looked up by the object alone.
    if (IsFieldName(field, "order-thisset"))
        return AnswerText(result, m_record->OrderKey.isEmpty()
                                          ? QString()
                                          : document->GetObjectOrdersText(m_record->Object, m_record->PreOrderSetId));
    if (IsFieldName(field, "order-defaultset"))
        return AnswerText(result, document->GetObjectOrdersText(m_record->Object, QString()));
    QString setName;
    // Several sets may have the same name apart from case; their texts are joined with " / ". If
    // no set matches, the field still counts as answered, with an empty text.
    if (SetNameOf(field, setName)) {
        QString text;
        for (const QString& set : document->GetPreOrderSets()) {
            if (document->GetPreOrderSetName(set).compare(setName, Qt::CaseInsensitive) != 0)
                continue;
            if (!text.isEmpty())
                text += QStringLiteral(" / ");
            text += document->GetObjectOrdersText(m_record->Object, set);
        }
        return AnswerText(result, text);
    }
    return false;
}

bool CPackPage_::GetCustomerValue(const QString& field, VARIANT& result, int kind) {
    if (kind != FieldKindText)
        return false;
    // Without an owner each text field gets an empty answer, even one whose name is unknown, so
    // the caller sees a blank and not a missing field.
    if (m_owner.kind == ObjectKindNone || m_owner.key.isEmpty())
        return AnswerText(result, QString());
    CTheDocument* document = GetDocument();
    CustomerRecord customer;
    // A miscellaneous owner is looked up only if its key is an existing customer key. For other
    // owners the record stays empty, and the known fields answer with its default texts.
    if (m_owner.kind == ObjectKindCustomer)
        customer = document->GetCustomer(m_owner.key);
    else if (m_owner.kind == ObjectKindMiscellaneous && document->CustomerKeyExists(m_owner.key))
        customer = document->GetCustomer(document->FindCustomer(m_owner.key));
    // Entries with fewer than three names are filled up with null pointers, which is why the
    // search loop tests each name before comparing it.
    const struct {
        const char* names[3];
        const QString* value;
    } fields[] = {
            {{"key"}, &customer.CustomerKey},
            {{"firstname"}, &customer.Firstname},
            {{"lastname"}, &customer.Lastname},
            {{"username"}, &customer.Username},
            {{"city"}, &customer.City},
            {{"state"}, &customer.State},
            {{"postal", "postcode", "zipcode"}, &customer.Postal},
            {{"country"}, &customer.Country},
            {{"countrycode"}, &customer.CountryCode},
            {{"email"}, &customer.Email},
            {{"phone", "mobile", "cell"}, &customer.Phone},
    };
    if (IsFieldName(field, "address")) {
        // Works on a copy of the address, in which each line feed becomes a carriage return.
        QString address = customer.Address;
        return AnswerText(result, address.replace(QLatin1Char('\n'), QLatin1Char('\r')));
    }
    for (const auto& entry : fields)
        for (const char* name : entry.names)
            if (name && IsFieldName(field, name))
                return AnswerText(result, *entry.value);
    return false;
}

bool CPackPage_::GetImageValue(const QString& field, VARIANT& result, int kind) {
    Resolve();
    if (kind != FieldKindText)
        return false;
    CTheDocument* document = GetDocument();
    if (IsFieldName(field, "no") || IsFieldName(field, "imageno"))
        return AnswerText(result, GetImageNumber());
    if (IsFieldName(field, "tag") || IsFieldName(field, "imagetag"))
        return AnswerText(result, document->GetImageFileName(m_imageKey, false));
    if (IsFieldName(field, "filename") || IsFieldName(field, "imagefilename")) {
        const QString name = document->GetImageFileName(m_imageKey, true);
        // "D:\a\b.jpg" gives "b.jpg". A name without a separator is returned whole, since -1 + 1
        // is 0.
        return AnswerText(result, name.mid(LastSeparator(name) + 1));
    }
    if (IsFieldName(field, "pathfilename") || IsFieldName(field, "imagepathfilename"))
        return AnswerText(result, document->GetImagePathFileName(m_imageKey));
    if (IsFieldName(field, "corrections") || IsFieldName(field, "imagecorrections"))
        return AnswerText(result, GetCorrections());
    return false;
}

// Resolve is not needed here, as the pack and plate are already set by the constructors.
bool CPackPage_::GetLayoutValue(const QString& field, VARIANT& result, int kind) {
    if (kind != FieldKindText)
        return false;
    if (IsFieldName(field, "layout") || IsFieldName(field, "packlayout"))
        return AnswerText(result, m_pack->DisplayName);
    if (IsFieldName(field, "design") || IsFieldName(field, "packdesign"))
        return AnswerText(result, m_plate->DisplayName);
    return false;
}

// Serves holder fields that name a file beside the pack, such as ".\logo.png". The name is
// resolved against the pack's folder and passed to the document as an ordinary holder field
// without an object. Other fields, and packs without a path, are left unanswered.
bool CPackPage_::GetRelativeValue(const QString* /*object*/, const QString& field, int flags, VARIANT& result,
                                  int kind) {
    if (kind != FieldKindHolder || !field.startsWith(QLatin1String(".\\")) || m_pack->Path.isEmpty() || !GetDocument())
        return false;
    const QString name = PackRelativeFileName(m_pack->Path, field);
    if (name.isEmpty())
        return false;
    return GetDocument()->GetValue(nullptr, name, flags, result, FieldKindHolder);
}

// Feeds the fields that identify the pack page into a digest. Their order and the commas are part
// of the result, so changing either changes the digest of every page hashed this way. The purpose
// is the one settled by CheckLayouts, so a customize page that fell back to the default version
// hashes as a default page.
void CPackPage_::HashPackFields(Md5Context& context) {
    const char comma = ',';
    Md5Int32(context, m_owner.kind);
    Md5Text(context, m_owner.key);
    context.Update(&comma, 1);
    Md5Text(context, m_packName);
    context.Update(&comma, 1);
    Md5Text(context, m_plateName);
    context.Update(&comma, 1);
    Md5Int32(context, m_purpose);
    context.Update(&comma, 1);
}
