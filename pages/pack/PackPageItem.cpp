/*
 * Builds the package page of one subject together with the composite and group pages embedded in
 * its layout. FindKeys derives the home folder, the first family and the page's picture from the
 * subject, and the pose, fill, named-holder and text methods then work from those keys.
 * CollectHolders walks the pack layout once, looks up a page for each listed item through
 * QueryHolder and notes where it sits; GetSubPages, GetPageTypes and GetHolderCutMarks build on
 * that result. m_embeddedPages owns the pages while m_embeddedHolders points into them, so the two
 * are cleared together in SetOptions.
 */
#include "pages/pack/PackPageItem.h"

#include "document/TheDocument.h"
#include "document/fields/FieldAnswers.h"
#include "document/fields/ItemInfoSource.h"
#include "imaging/persistence/ParseList.h"
#include "pages/ContentKeys.h"
#include "pages/EmbeddedPages.h"
#include "platform/VariantChange.h"
#include "templates/Designs.h"
#include "templates/PackImages.h"
#include "pages/pack/HolderFill.h"

#include <QScopeGuard>

namespace {

// Any other placement value uses the holder's frame unchanged.
enum PlacementMode : int {
    kPlaceFit = 1,
    kPlaceFill = 2,
};

const QString kFamilyPose = QStringLiteral("{family}");

// Turns the properties into one text that can serve as part of a cache key, such as
// "item=A|version=B|". A value that cannot be converted to text leaves its name with nothing after
// the equals sign.
QString PropertiesText(const HolderProperties& properties) {
    QString text;
    for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
        Variant value;
        const QString shown =
                SUCCEEDED(VariantChangeType(&value, &it.value(), 0, VT_BSTR)) ? QString(value.bstrVal) : QString();
        text += it.key() + QLatin1Char('=') + shown + QLatin1Char('|');
    }
    return text;
}

bool PropertyIsTrue(const HolderProperties& properties, const QString& name) {
    return properties.contains(name) && HolderProperty(properties, name, VT_BOOL).boolVal != 0;
}

} // namespace

// Maps the marks of an embedded page onto the axis of the receiving marks and adds the page's two
// edges. On a horizontal axis with center 200 and placed width 200, the start is 100; for a page
// 400 wide, a mark at 100 lands at 100 + 100 * 200 / 400 = 150, and the end mark at 300. The
// results are appended, so marks already there stay.
void AddPlacedPageMarks(CCutMarks& marks, const pmvImage::TPmvFrame& placed, const pmvImage::MeasuredSize& pageSize,
                        const CCutMarks& pageMarks) {
    const bool alongX = marks.alongHorizontal;
    const double start = alongX ? placed.cx - placed.width / 2 : placed.cy - placed.height / 2;
    const double placedExtent = alongX ? placed.width : placed.height;
    const double pageExtent = alongX ? pageSize.width : pageSize.height;
    const auto add = [&](double offset) { marks.marks.append(CutMark{offset, true, false}); };
    add(start);
    // A page without an extent cannot be scaled, so just its edges are marked.
    if (pageExtent > 0)
        for (const CutMark& mark : pageMarks.marks)
            add(start + mark.Offset * placedExtent / pageExtent);
    // The end of the placed page, where it is cut.
    add(start + placedExtent);
}

CPackPageItem::CPackPageItem(CTheDocument* document, const QString& subjectKey, const ObjectRef& owner,
                             const QString& imageKey, const QString& backgroundKey, const CPacks::PackRecord& pack,
                             const CPacks::PlateLayoutRecord& plate, const OrderItemTexts& pageTexts, int purpose)
    : CPosePackPage(document, owner, pack, plate, purpose), m_subject(subjectKey) {
    m_backgroundKey = backgroundKey;
    m_pageTexts = pageTexts;
    GivePicture(imageKey);
}

CPackPageItem::CPackPageItem(CTheDocument* document, const QString& subjectKey, const ObjectRef& owner,
                             const PackPose& pose, const QString& backgroundKey, const CPacks::PackRecord& pack,
                             const CPacks::PlateLayoutRecord& plate, const OrderItemTexts& pageTexts, int purpose)
    : CPosePackPage(document, owner, pack, plate, purpose), m_subject(subjectKey) {
    m_pose = pose.pose;
    m_view = pose.view;
    m_backgroundKey = backgroundKey;
    m_pageTexts = pageTexts;
}

CPackPageItem::CPackPageItem(CTheDocument* document, const QString& queuePageId, int purpose)
    : CPackPageItem(document, document->GetSharedQueuePage(queuePageId), purpose) {}

CPackPageItem::CPackPageItem(CTheDocument* document, std::shared_ptr<const QueuePageRecord> record, int purpose)
    : CPosePackPage(document, std::move(record), purpose) {
    m_subject = m_record->Object.key;
    TakeRecordContents();
    m_options = m_record->Specialize;
}

CPackPageItem::~CPackPageItem() = default;

void CPackPageItem::FindKeys() {
    CTheDocument* document = GetDocument();
    m_folderKey = document->GetSubjectHomeFolder(m_subject);
    // The first family counts; a subject without one leaves an empty key.
    m_familyKey = document->GetSubjectFamilies(m_subject).value(0);
    // A given picture overrides the pose. The two special poses are compared before the general
    // lookup, since they stand for the primary picture of the folder or family and not for a pose
    // of the subject.
    if (m_imageGiven)
        m_imageKey = m_givenImage;
    else if (m_pose.isEmpty())
        m_imageKey = document->GetSubjectPrimaryImage(m_subject);
    else if (m_pose == kFolderPose)
        m_imageKey = document->GetFolderPrimaryImage(m_folderKey);
    else if (m_pose == kFamilyPose)
        m_imageKey = document->GetFamilyPrimaryImage(m_familyKey);
    else
        m_imageKey = document->GetSubjectImageForPose(m_subject, m_pose);
    if (!m_imageKey.isEmpty())
        m_usedImages.insert(m_imageKey);
}

std::map<int, PoseSet> CPackPageItem::FindPoses() {
    CTheDocument* document = GetDocument();
    return {{ObjectKindSubject, document->GetSubjectPoses(m_subject)},
            {ObjectKindFolder, document->GetFolderPoses(m_folderKey)},
            {ObjectKindFamily, document->GetFamilyPoses(m_familyKey)}};
}

// Group pages get the options when they are made, so the pages made so far are dropped and the
// next CollectHolders makes new ones. A page pointer from QueryHolder must not be kept across this
// call, because the cache that owned the page is emptied.
void CPackPageItem::SetOptions(const QString& options) {
    m_options = options;
    m_embeddedPages.clear();
    m_embeddedHolders.clear();
    m_holdersCollected = false;
}

QByteArray CPackPageItem::GetHash() {
    Resolve();
    Md5Context context;
    Md5Prefix(context, "packpageitem/");
    HashPackFields(context);
    const char comma = ',';
    // The folder and family keys take part because holders can show their pictures even when the
    // page's own picture stays the same.
    for (const QString* text : {&m_subject, &m_imageKey, &m_view, &m_backgroundKey, &m_folderKey, &m_familyKey}) {
        Md5Text(context, *text);
        context.Update(&comma, 1);
    }
    HashPoses(context);
    return Md5Finish(context);
}

std::set<int> CPackPageItem::GetPageTypes() {
    std::set<int> types{PageTypePackage};
    for (const PagePtr& page : GetSubPages()) {
        const std::set<int> embedded = page->GetPageTypes();
        types.insert(embedded.begin(), embedded.end());
    }
    return types;
}

ObjectRef CPackPageItem::GetOwner() {
    if (m_owner.kind != ObjectKindNone && !m_owner.key.isEmpty())
        return m_owner;
    return {ObjectKindSubject, m_subject};
}

QString CPackPageItem::GetCaption() {
    return PackPageCaption(GetDocument()->GetSubjectDisplayName(m_subject) + QLatin1Char(':'), *m_pack, *m_plate);
}

// ---------------------------------------------------------------------------
// Holders

int CPackPageItem::PoseObjectKind(int fill) const {
    return fill == kFillFolderImage   ? ObjectKindFolder
           : fill == kFillFamilyImage ? ObjectKindFamily
                                      : ObjectKindSubject;
}

QString CPackPageItem::ResolvePose(int objectKind, const QString& pose) {
    CTheDocument* document = GetDocument();
    // The two special poses are answered before the object kind is looked at: "{family}" on a
    // folder fill still gives the family's primary picture.
    if (pose == kFolderPose)
        return document->GetFolderPrimaryImage(m_folderKey);
    if (pose == kFamilyPose)
        return document->GetFamilyPrimaryImage(m_familyKey);
    if (objectKind == ObjectKindFolder)
        return document->GetFolderImageForPose(m_folderKey, pose);
    if (objectKind == ObjectKindFamily)
        return document->GetFamilyImageForPose(m_familyKey, pose);
    return document->GetSubjectImageForPose(m_subject, pose);
}

bool CPackPageItem::ObjectFillImage(int fill, const QString& holderPose, bool hasPoses, QString& imageKey) {
    CTheDocument* document = GetDocument();
    if (fill != kFillFolderImage && fill != kFillFamilyImage)
        return false;
    const bool folder = fill == kFillFolderImage;
    // With poses present but none chosen, the key is emptied and the fill still counts as handled,
    // so the primary picture does not take its place.
    if (!holderPose.isEmpty())
        imageKey = folder ? document->GetFolderImageForPose(m_folderKey, holderPose)
                          : document->GetFamilyImageForPose(m_familyKey, holderPose);
    else if (hasPoses)
        imageKey.clear();
    else
        imageKey = folder ? document->GetFolderPrimaryImage(m_folderKey) : document->GetFamilyPrimaryImage(m_familyKey);
    return true;
}

bool CPackPageItem::NamedHolderImage(const QString& field, QString& imageKey) {
    if (IsFieldName(field, "folder")) {
        imageKey = GetDocument()->GetFolderPrimaryImage(m_folderKey);
        return true;
    }
    if (IsFieldName(field, "family")) {
        imageKey = GetDocument()->GetFamilyPrimaryImage(m_familyKey);
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Texts

std::optional<bool> CPackPageItem::AskObjectSources(const QString* object, const QString& field, int flags,
                                                    VARIANT& result, int kind) {
    CTheDocument* document = GetDocument();
    // One source is kept for each picture because the source is built with the picture as well as
    // the subject, so a change of m_imageKey needs another.
    std::shared_ptr<CItemInfoSource>& source = m_sources[m_imageKey];
    if (!source)
        source = std::make_shared<CItemInfoSource>(document, m_subject, m_imageKey);
    if (source->GetValue(object, field, flags, result, kind))
        return true;
    // The three functions find the subjects for a label, make a source for one of them and name
    // its picture. With a home folder the search goes by relationship from that folder; without
    // one it goes by label alone. They capture locals by reference, so they must not be kept after
    // this method returns.
    return AskLabelled(object, field, flags, result, kind,
                       {[&](const QString& name) {
                            return m_folderKey.isEmpty() ? document->FindSubjectsByLabel(name)
                                                         : document->FindSubjectsByRelationship(m_folderKey, name);
                        },
                        [&](const QString& id) { return std::make_unique<CItemInfoSource>(document, id); },
                        [&](const QString& id) { return document->GetSubjectPrimaryImage(id); }});
}

void CPackPageItem::LoadDetails() {
    m_detailFields = GetDocument()->GetItemDetailFields();
    m_detailValues = GetDocument()->GetSubjectDetails(m_subject);
}

// ---------------------------------------------------------------------------
// Embedded pages

PagePtr CPackPageItem::MakeEmbeddedPage(int holderKind, const QString& name, const HolderProperties& properties) {
    const std::shared_ptr<CEmbeddedPageFactory> factory = GetEmbeddedPageFactory();
    if (!factory)
        return nullptr;
    CTheDocument* document = GetDocument();
    const QString version = properties.contains(QStringLiteral("version"))
                                    ? QString(HolderProperty(properties, QStringLiteral("version"), VT_BSTR).bstrVal)
                                    : QString();
    PagePtr page;
    if (holderKind == HolderPageComposite) {
        const IdList pages = document->GetCompositePagesFor(m_subject, name);
        if (pages.isEmpty())
            return nullptr;
        const QString versionKey =
                version.isEmpty() ? QString() : document->GetCompositeVersions(pages.first()).FindKeyByCode(version);
        page = factory->MakeCompositePage(document, pages.first(), versionKey);
    } else if (holderKind == HolderPageGroup) {
        const IdList pages = document->GetGroupPagesFor(m_subject, name);
        if (pages.isEmpty())
            return nullptr;
        const int sequence = version.isEmpty() ? 0 : document->GetGroupPageVersions(pages.first()).FindByCode(version);
        page = factory->MakeGroupPage(document, pages.first(), sequence, m_options);
    }
    if (!page)
        return nullptr;
    // A static page is cut loose from its owner; otherwise the version is chosen for this page's
    // subject.
    if (PropertyIsTrue(properties, QStringLiteral("static")))
        page->ClearOwner();
    else
        page->SelectVersionFor({ObjectKindSubject, m_subject});
    return page;
}

CHolderPage* CPackPageItem::QueryHolder(int holderKind, const QString& name, const HolderProperties& properties) {
    // The properties belong to the key, so two holders with the same name but different versions
    // get separate pages, while identical holders share one.
    const HolderDescription description{holderKind, name, PropertiesText(properties)};
    const auto known = m_embeddedPages.find(description);
    if (known != m_embeddedPages.end())
        return known->second.get();
    const PagePtr page = MakeEmbeddedPage(holderKind, name, properties);
    // A null page is stored too, so a holder for which nothing was found is not searched for again
    // until SetOptions empties the cache.
    m_embeddedPages[description] = page;
    return page.get();
}

// Tells which layout orientation the holders are read from. The picture may give a first guess,
// and a plate replaces it with its own shape: a landscape picture on a plate 500 wide and 700 high
// ends as false. Equal sides count as not horizontal.
bool CPackPageItem::HoldersLayoutHorizontal() {
    CDesignSets& sets = DesignSets();
    CPackImages images(sets);
    const bool withPlate = !m_plate->Name.isEmpty() && sets.Plates().Contains(m_plate->Name);
    // Measuring the picture may read its file: only an oriented plate, or
    // without a plate an oriented layout version, is chosen by it.
    const bool pictureChooses = withPlate ? images.IsPlateOriented(m_plate->Name)
                                          : sets.PackLayouts().Contains(m_pack->Name) &&
                                                    images.IsPackVersionOriented(m_pack->Name, m_purpose);
    // Resolve settles m_imageKey, which is read below; it is skipped when the picture has no say.
    if (pictureChooses)
        Resolve();
    bool horizontal = pictureChooses && !m_imageKey.isEmpty() && GetDocument()->IsImageLandscape(m_imageKey);
    if (withPlate)
        if (const DesignImage plate = sets.Plates().GetOrientedVersionImage(m_plate->Name, horizontal, false)) {
            const pmvImage::MeasuredSize size = plate->size();
            horizontal = size.width > size.height;
        }
    return horizontal;
}

void CPackPageItem::CollectHolders() {
    if (m_holdersCollected)
        return;
    // Set before the work, so a call that comes back here while the pages are being made returns
    // at once instead of starting over.
    m_holdersCollected = true;
    const bool horizontal = HoldersLayoutHorizontal();
    for (const pmvImage::PageItemRecord& item :
         CPackImages(DesignSets()).ListPackPageItems(m_pack->Name, m_purpose, horizontal)) {
        EmbeddedHolder holder;
        // The pointer does not own the page and is null when nothing was found, so users of the
        // list have to test it.
        holder.page = static_cast<CPage*>(QueryHolder(item.kind, item.name, item.properties));
        holder.frame = item.frame;
        holder.placement = item.placement.fitMode;
        holder.ignoreCutMarks = PropertyIsTrue(item.properties, QStringLiteral("ignore-cutmarks"));
        m_embeddedHolders.push_back(holder);
    }
}

std::vector<PagePtr> CPackPageItem::GetSubPages() {
    CollectHolders();
    std::vector<PagePtr> pages;
    // The cache is walked rather than the holder list, so a page shared by identical holders
    // appears once.
    for (const auto& entry : m_embeddedPages)
        if (entry.second)
            pages.push_back(entry.second);
    return pages;
}

CCutMarks CPackPageItem::GetHolderCutMarks() {
    // If asking for cut marks leads back to this page, the inner call gets no marks, which ends
    // the recursion.
    if (m_cutMarksGuard)
        return {};
    m_cutMarksGuard = true;
    auto clear = qScopeGuard([&] { m_cutMarksGuard = false; });
    const CCutMarks own = GetCutMarks();
    CollectHolders();
    CCutMarks added;
    added.alongHorizontal = own.alongHorizontal;
    for (const EmbeddedHolder& holder : m_embeddedHolders) {
        // The marks are placed as offsets along one side of an upright frame, so a rotated holder
        // adds none.
        if (!holder.page || holder.ignoreCutMarks || holder.frame.rotation != 0)
            continue;
        const CCutMarks marks = holder.page->GetCutMarks();
        // The collected marks share a single direction, so a page cut along the other axis cannot
        // be merged into them.
        if (marks.alongHorizontal != own.alongHorizontal)
            continue;
        const pmvImage::MeasuredSize size = holder.page->GetPageSize().ConvertUnits(holder.frame.units);
        const pmvImage::TPmvFrame placed = holder.placement == kPlaceFit    ? holder.frame.FitSize(size)
                                           : holder.placement == kPlaceFill ? holder.frame.FillSize(size)
                                                                            : holder.frame;
        AddPlacedPageMarks(added, placed, size, marks);
    }
    return added;
}
