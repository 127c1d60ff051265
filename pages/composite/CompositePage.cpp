// The composite page: construction from the store, the version's settings,
// the subjects and variants, the hash, caption, size and cut marks, the
// background steps, drawing one subject and the page's contents.
#include "pages/composite/CompositePage.h"

#include "base/errors/Exception.h"
#include "base/archive/Md5.h"
#include "base/options/Options.h"
#include "base/TextUtils.h"
#include "document/TheDocument.h"
#include "imaging/design/Composite.h"
#include "imaging/design/Holders.h"
#include "imaging/persistence/ParseList.h"
#include "imaging/design/Text.h"
#include "pages/ContentKeys.h"
#include "pages/EmbeddedPages.h"
#include "render/RenderDevices.h"
#include "render/colour/SourceSpaces.h"
#include "templates/DesignCatalog.h"
#include "templates/DesignSets.h"
#include "templates/Designs.h"
#include "templates/layouts/PlacementSpec.h"

namespace {

constexpr double kMillimetresPerInch = 25.4;

// Template sizes are reported in single precision.
double Single(double value) {
    // The volatile store makes the value really pass through a float; kept in a wider register, it
    // could hold on to digits that single precision drops.
    const volatile float single = static_cast<float>(value);
    return single;
}

// Both sides are rounded to single precision here, so GetPageSize returns rounded values on each
// of its paths. A size of 0 by 0 is its answer when no usable size is known.
pmvImage::MeasuredSize InchSize(double width, double height) {
    pmvImage::MeasuredSize size;
    size.units = pmvImage::UnitsInch;
    size.width = Single(width);
    size.height = Single(height);
    return size;
}

IdList ToIdList(const ObjectIdSet& ids) {
    IdList list;
    list.reserve(static_cast<int>(ids.size()));
    for (const QString& id : ids)
        list.append(id);
    return list;
}

} // namespace

// Poses decide first and views break ties, both without regard to case. In a set with this order,
// pairs that differ only in case count as one entry, and the first one inserted stays.
bool CCompositePage::PoseViewLess::operator()(const PoseView& a, const PoseView& b) const {
    const int first = QString::compare(a.first, b.first, Qt::CaseInsensitive);
    if (first != 0)
        return first < 0;
    return QString::compare(a.second, b.second, Qt::CaseInsensitive) < 0;
}

// ---------------------------------------------------------------------------
// Setup

CCompositePage::CCompositePage(CTheDocument* document, const CompositePageKeys& keys, const QString& specialize)
    : CCompositePage(document, ObjectRef{}, keys, specialize) {}

// Both arrangements receive the raw pointer of the cache, and members are initialised in the order
// the class declares them, so the cache must stay declared before the arrangements. A null
// document ends construction early, with no version settings or subjects loaded.
CCompositePage::CCompositePage(CTheDocument* document, const ObjectRef& owner, const CompositePageKeys& keys,
                               const QString& specialize)
    : CDefinitionPage(document, owner, specialize), m_pageId(keys.pageId), m_versionKey(keys.versionKey),
      m_arrangementCache(std::make_unique<DocumentArrangementCache>(document)),
      m_arrangements{Arrangement(m_arrangementCache.get()), Arrangement(m_arrangementCache.get())} {
    if (!document)
        return;
    m_viewSets = document->GetImageViewSets();
    const CompositeVersion version = document->GetCompositeVersions(m_pageId).GetVersion(m_versionKey);
    m_imagePose = version.ImagePose;
    m_imageView = version.ImageView;
    m_imagePoseMain = version.ImagePoseMain;
    m_imageViewMain = version.ImageViewMain;
    ApplyVersion(version);
    // Loading the objects also sets m_rebuildNeeded, so the page is built on first use and not
    // during construction.
    LoadObjects(version);
    // The single folder is set only when the page has exactly one; with none or several it stays
    // as it was initialised.
    if (m_objects.Folders.size() == 1)
        m_singleFolder = m_objects.Folders.first();
}

CCompositePage::~CCompositePage() {
    // The workers end before the cache they store into goes.
    m_groupArrangements.clear();
    // The destructor's body runs before any member is destroyed, so the cache still exists while
    // the arrangements stop.
    for (Arrangement& arrangement : m_arrangements)
        arrangement.Stop();
}

// Drops just the cache's share of each design; a caller still holding a pointer keeps its design
// alive. The count must match the length of the array passed, which is 8 for page designs and 2
// for either kind of block design.
void CCompositePage::ReleaseDesigns(std::shared_ptr<pmvImage::Composite>* cache, int count) {
    for (int i = 0; i < count; ++i)
        cache[i].reset();
}

// Compares the new version with the applied settings and releases only the designs made from a
// value that changed, so applying an equal version costs no cached design. The comparisons must
// come before the assignments, or a change would go unnoticed.
void CCompositePage::ApplyVersion(const CompositeVersion& version) {
    // The settings text's resize counts until the version's own replaces it.
    if (version.PageLayout != m_pageLayout || version.PageResize != m_resize) {
        m_pageLayout = version.PageLayout;
        m_resize = version.PageResize;
        ReleaseDesigns(m_pageDesigns, 8);
        m_rebuildNeeded = true;
    }
    if (version.BlockLayout != m_blockLayout) {
        m_blockLayout = version.BlockLayout;
        ReleaseDesigns(m_blockDesigns, 2);
    }
    if (version.MainBlockLayout != m_mainBlockLayout) {
        m_mainBlockLayout = version.MainBlockLayout;
        ReleaseDesigns(m_mainBlockDesigns, 2);
    }
    if (version.BoardLayout != m_boardLayout) {
        m_boardLayout = version.BoardLayout;
        m_boardDesign.reset();
        m_rebuildNeeded = true;
    }
    // Placement, flags and overlaps release no cached design; a change in them just asks for a new
    // build.
    if (version.BoardPlace != m_boardPlace || version.LayoutFlags != m_layoutFlags || version.OverlapX != m_overlapX ||
        version.OverlapY != m_overlapY) {
        m_boardPlace = version.BoardPlace;
        m_layoutFlags = version.LayoutFlags;
        m_overlapX = version.OverlapX;
        m_overlapY = version.OverlapY;
        m_rebuildNeeded = true;
    }
    // The page keeps the whole version for the build and the rows; the
    // applied names above are what its caches were made for.
    m_version = version;
}

// Sorts the page's subjects into those that get a block, those listed by name only, and those that
// may be a variant. The lists are cleared first, so a second call replaces them and does not
// append. Each list keeps the order set by the version's sort.
void CCompositePage::LoadObjects(const CompositeVersion& version) {
    m_placedSubjects.clear();
    m_unmatchedSubjects.clear();
    m_variantSubjects.clear();
    m_subjectFolders.clear();
    m_folderSubjects.clear();
    CTheDocument& document = *GetDocument();
    m_objects = document.GetCompositeObjects(m_pageId);
    const CompositeSubjects subjects = document.GetCompositeSubjects(m_pageId);
    // The sort has to come before the loop, because the lists are filled in the order of this
    // result.
    const IdList ordered = document.SortSubjectKeys(ToIdList(subjects.Included), version.Sort, nullptr);
    for (const QString& subject : ordered) {
        const bool hasImages = subjects.Unmatched.count(subject) == 0;
        // Having images is not enough when the version names a pose: a subject with images but
        // none in that pose is not featured, and the version's setting for unmatched subjects
        // decides what happens to it.
        const bool featured = hasImages && (version.ImagePose.isEmpty() ||
                                            !document.GetSubjectImageForPose(subject, version.ImagePose).isEmpty());
        bool placed = featured;
        if (!featured) {
            // Kept-apart subjects go to the list that FillUnfeaturedNames prints, and subjects
            // placed like the others get a block. A value outside the three cases acts like
            // LeaveOut, since placed stays false.
            switch (static_cast<CompositeUnmatched>(version.UnmatchedWhat)) {
            case CompositeUnmatched::KeepApart:
                m_unmatchedSubjects.push_back(subject);
                break;
            case CompositeUnmatched::PlaceLikeOthers:
                placed = true;
                break;
            case CompositeUnmatched::LeaveOut:
                break;
            }
        }
        if (placed) {
            m_placedSubjects.push_back(subject);
            // Subjects without a home folder are grouped under an empty folder name.
            const QString folder = document.HasSubjectHomeFolder(subject)
                                           ? document.GetFolderName(document.GetSubjectHomeFolder(subject))
                                           : QString();
            m_subjectFolders[subject] = folder;
            m_folderSubjects[folder].push_back(subject);
        }
        // Independent of placement: a subject left out of the blocks can still be a variant.
        if (subjects.NoCopies.count(subject) == 0)
            m_variantSubjects.push_back(subject);
    }
    // Draft steps start over, because the cursor is an index into the list of placed subjects just
    // rebuilt.
    m_stepCursor = -1;
    m_rebuildNeeded = true;
}

// Gives null when the document's designs are not template designs, so callers have to check the
// result before use.
CDesignCatalog* CCompositePage::Catalog(int which) {
    CTemplateDesigns* designs = CTemplateDesigns::Of(GetDesigns());
    return designs ? &designs->Catalog(which) : nullptr;
}

// ---------------------------------------------------------------------------
// Identity, owner and variants

QByteArray CCompositePage::GetHash() {
    // Covers the page, the version, the resize text and the selected variant, in this fixed order.
    // Since KeyImage and StartDigest begin with this hash, selecting another variant also changes
    // the keys they lead to. Adding or reordering fields changes the hash for the same settings.
    Md5Context context;
    Md5Prefix(context, "compositepage/");
    const char comma = ',';
    Md5Text(context, m_pageId);
    context.Update(&comma, 1);
    Md5Text(context, m_versionKey);
    context.Update(&comma, 1);
    Md5Text(context, m_resize);
    context.Update(&comma, 1);
    Md5Int32(context, m_selectedVariant);
    context.Update(&comma, 1);
    return Md5Finish(context);
}

// An owner set on the page takes precedence over the selected variant's subject. With neither, or
// with a selection outside the list of variants, the reference is empty.
ObjectRef CCompositePage::GetOwner() {
    if (m_owner.kind != ObjectKindNone && !m_owner.key.isEmpty())
        return m_owner;
    if (m_hasVariants && m_selectedVariant >= 0 && m_selectedVariant < static_cast<int>(m_variantSubjects.size()))
        return {ObjectKindSubject, m_variantSubjects[static_cast<std::size_t>(m_selectedVariant)]};
    return {};
}

// A named owner heads the description; failing that, a selected variant's display name follows it,
// as in "Description - Name"; otherwise the description stands alone.
QString CCompositePage::GetCaption() {
    CTheDocument* document = GetDocument();
    if (!document)
        return QString();
    const QString description = document->GetCompositeDescription(m_pageId).Description;
    if (IsOwnerNamed())
        return HeadedByOwner(description);
    if (IsVersionSelected() && m_selectedVariant < static_cast<int>(m_variantSubjects.size()))
        return description + QStringLiteral(" - ") +
               document->GetSubjectDisplayName(m_variantSubjects[static_cast<std::size_t>(m_selectedVariant)]);
    return description;
}

QString CCompositePage::GetDesignDescription() {
    CDesignCatalog* catalog = Catalog(CatalogCompositePages);
    return catalog ? catalog->GetDisplayName(m_pageLayout) : QString();
}

// Uses m_hasVariants as it stands and does not start a build the way HasSubjectVersions does. A
// page without variants counts as one version.
int CCompositePage::GetVersionCount() {
    return m_hasVariants ? static_cast<int>(m_variantSubjects.size()) : 1;
}

// The index is not checked against the number of variants here; GetOwner and GetCaption check the
// upper bound when they read it. The value -1 means that no variant is selected.
void CCompositePage::SelectVersion(int index) {
    // While a rebuild is due the choice is just noted, and a later call replaces an earlier one.
    if (m_rebuildNeeded) {
        m_pendingSelection = index;
        return;
    }
    if ((!m_hasVariants && index != -1) || index == m_selectedVariant)
        return;
    m_selectedVariant = index;
    // Fills past stage 1 drop back to 1, so what came after that stage is done again for the new
    // variant; states at 1 or below, including -1, are left alone.
    for (auto& state : m_fillStates)
        if (state.second.progress > 1)
            state.second.progress = 1;
}

// Selects the first variant whose subject key matches exactly. Objects of another kind and
// subjects that are no variant leave the selection unchanged.
void CCompositePage::SelectVersionFor(const ObjectRef& object) {
    if (object.kind != ObjectKindSubject)
        return;
    for (std::size_t i = 0; i < m_variantSubjects.size(); ++i)
        if (m_variantSubjects[i] == object.key) {
            SelectVersion(static_cast<int>(i));
            return;
        }
}

void CCompositePage::ClearOwner() {
    CDefinitionPage::ClearOwner();
    SelectVersion(-1);
}

// Clears the selection as ClearOwner does, so that a variant chosen under the previous owner does
// not carry over.
void CCompositePage::SetOwner(const ObjectRef& owner) {
    CDefinitionPage::SetOwner(owner);
    SelectVersion(-1);
}

// The build comes first because it can change whether the page has variants.
bool CCompositePage::HasSubjectVersions() {
    if (m_rebuildNeeded)
        EnsureBuilt();
    return m_hasVariants;
}

// Creates the state on first request and stores its kind, which the names lists later compare with
// PageImageFinal.
CCompositePage::FillState& CCompositePage::GetFillState(int kind) {
    auto found = m_fillStates.find(kind);
    if (found == m_fillStates.end()) {
        found = m_fillStates.emplace(kind, FillState{}).first;
        found->second.kind = kind;
    }
    return found->second;
}

// ---------------------------------------------------------------------------
// Size and cut marks

pmvImage::MeasuredSize CCompositePage::GetPageSize() {
    // Without a resize text the size comes from the layout's design in the catalog, otherwise from
    // the resize text itself. The result is in inches; an unknown layout or a unit other than inch
    // or millimetre gives 0 by 0.
    pmvImage::MeasuredSize size;
    if (m_resize.isEmpty()) {
        CDesignCatalog* catalog = Catalog(CatalogCompositePages);
        if (!catalog || m_pageLayout.isEmpty() || !catalog->Contains(m_pageLayout))
            return InchSize(0, 0);
        const DesignImage image = catalog->GetOrientedVersionImage(m_pageLayout, false, false);
        if (!image)
            THROW_HR(E_POINTER);
        size = image->size();
    } else {
        std::int32_t mode = 0;
        size = ParsePlacementSpec(m_resize, mode);
    }
    if (size.units == pmvImage::UnitsInch)
        return InchSize(size.width, size.height);
    // Millimetres are rounded to single precision before the division and the quotient is rounded
    // again: 210 mm becomes about 8.2677 inches.
    if (size.units == pmvImage::UnitsMillimetre)
        return InchSize(Single(size.width) / kMillimetresPerInch, Single(size.height) / kMillimetresPerInch);
    return InchSize(0, 0);
}

CCutMarks CCompositePage::GetCutMarks() {
    CDesignCatalog* catalog = Catalog(CatalogCompositePages);
    if (!catalog || m_pageLayout.isEmpty() || !catalog->Contains(m_pageLayout)) {
        CCutMarks marks;
        marks.Reset(GetOptions().UseMetricUnits);
        return marks;
    }
    // Works on a local copy, so the offsets moved below apply to this page's result.
    CCutMarks marks = catalog->GetCutMarks(m_pageLayout);
    if (marks.IsEmpty() || m_resize.isEmpty())
        return marks;
    const ResizeTransform t = GetResizeTransform(0);
    // Marks along the horizontal follow the x scale and shift, the others y. An offset of 4 with a
    // scale of 0.5 and a shift of 1 moves to 3.
    for (CutMark& mark : marks.marks)
        mark.Offset = marks.alongHorizontal ? mark.Offset * t.scaleX + t.offsetX : mark.Offset * t.scaleY + t.offsetY;
    return marks;
}

// ---------------------------------------------------------------------------
// Images and background steps

std::shared_ptr<pmvImage::IImage> CCompositePage::GetImage(int kind) {
    if (m_rebuildNeeded)
        EnsureBuilt();
    return GetFilledImage(GetFillState(kind), true);
}

// Called for its side effect: the check builds the page if needed and moves the draft fill on. The
// answer is dropped.
void CCompositePage::StartPreparation() {
    IsPreparationPending();
}

// More than a query, since it may build the page and advance the draft. A draft at progress -1 is
// not tried again and reports nothing pending.
bool CCompositePage::IsPreparationPending() {
    FillState& draft = GetFillState(PageImagePreview);
    if (draft.progress == -1)
        return false;
    if (m_rebuildNeeded)
        EnsureBuilt();
    // The build above stands outside the try, so its exceptions reach the caller, while one from
    // the fill just means that nothing is pending.
    try {
        if (!GetFilledImage(draft, false))
            return false;
    } catch (...) {
        return false;
    }
    // Steps remain while a placed subject has not had its draft step.
    return !m_placedSubjects.empty() && m_stepCursor < static_cast<int>(m_placedSubjects.size());
}

// True once the draft image exists and the arrangements are done. The step cursor is not
// consulted, so drafts of single subjects may still be outstanding.
bool CCompositePage::IsPrepared() {
    FillState& draft = GetFillState(PageImagePreview);
    if (draft.progress == -1)
        return false;
    if (m_rebuildNeeded)
        EnsureBuilt();
    try {
        // The rebuild flag is read again after the fill, because an image filled while a new build
        // has become due does not count as ready.
        if (!GetFilledImage(draft, false) || m_rebuildNeeded)
            return false;
        return GetArrangementStatus().done;
    } catch (...) {
        return false;
    }
}

// Hands out step 0 for the page as a whole, then one step per placed subject once its draft is
// made. With 3 subjects the steps run 0, 1, 2, 3, and the next call returns false. Step n belongs
// to subject n - 1, the same numbering Render uses for its element.
bool CCompositePage::PrepareStep(int& step) {
    const int count = static_cast<int>(m_placedSubjects.size());
    if (count == 0 || m_stepCursor == count)
        return false;
    int index = 0;
    // At -1 no step has been given out yet, so the first call returns step 0 without making a
    // draft.
    if (m_stepCursor != -1) {
        try {
            // Subjects for which no draft is made are skipped, so step numbers can have gaps. If
            // the draft of subject 0 fails to come and that of subject 1 succeeds, the call
            // returns step 2.
            while (m_stepCursor < count &&
                   !MakeSubjectDraft(m_placedSubjects[static_cast<std::size_t>(m_stepCursor)], m_draftPixelBudget))
                ++m_stepCursor;
        } catch (...) {
            // The cursor stays on the subject that threw, so a later call tries the same one
            // again.
            return false;
        }
        if (m_stepCursor == count)
            return false;
        index = m_stepCursor + 1;
    }
    step = index;
    ++m_stepCursor;
    return true;
}

void CCompositePage::PrepareAll() {
    if (m_rebuildNeeded)
        EnsureBuilt();
    // Arrangements must be finished before the draft is requested, and the draft before the steps,
    // which work through its subjects.
    WaitArrangements();
    if (!GetImage(PageImagePreview))
        return;
    int step = 0;
    // The body is empty because PrepareStep does the work; the loop also ends when a draft throws,
    // since that returns false.
    while (PrepareStep(step)) {
    }
}

// Falls back to the unit frame when the subject has no place, the draft is no composite or the
// lookup throws, so callers need not handle a missing frame.
pmvImage::TPmvFrame CCompositePage::GetItemFrame(const QString& subject) {
    const auto unit = pmvImage::TPmvFrame::Make(pmvImage::UnitsRelative, 0, 0, 1.0, 1.0, 0);
    FillState& draft = GetFillState(PageImagePreview);
    const auto found = draft.places.find(subject);
    // Both numbers at -1 mean that the subject is recorded without a block.
    if (found == draft.places.end() || (found->second.position == -1 && found->second.block == -1))
        return unit;
    const Place place = found->second;
    // Position 4 without a block number gives "block/4", and with block number 1 it gives
    // "block1/4". The text must match the child's name in the draft exactly.
    const QString name = place.block == -1 ? QStringLiteral("block/%1").arg(place.position)
                                           : QStringLiteral("block%1/%2").arg(place.block).arg(place.position);
    try {
        const auto design = std::dynamic_pointer_cast<pmvImage::Composite>(draft.image);
        if (!design)
            return unit;
        return design->childFrame(name);
    } catch (...) {
        return unit;
    }
}

void CCompositePage::Render(RenderDevice& device, int kind, const pmvImage::FrameMapping& mapping,
                            const pmvImage::TPmvFrame& frame, const pmvImage::ClipRecord& clip, int flags,
                            int element) {
    // Element 0 and kinds other than the preview are drawn whole by the base class.
    if (kind != PageImagePreview || element == 0) {
        CPage::Render(device, kind, mapping, frame, clip, flags, 0);
        return;
    }
    const std::shared_ptr<pmvImage::IImage> draft = GetImage(PageImagePreview);
    // Element n stands for placed subject n - 1; numbers beyond the list draw nothing.
    if (!draft || element - 1 >= static_cast<int>(m_placedSubjects.size()))
        return;
    const pmvImage::TPmvFrame item =
            frame.MapChildFrame(GetItemFrame(m_placedSubjects[static_cast<std::size_t>(element - 1)]));
    // The complete draft is drawn under its usual mapping, and this clip limits the output to the
    // subject's frame. The caller's clip is used only on the whole-page path above.
    pmvImage::ClipRecord only;
    only.kind = 1;
    only.frame = item;
    ImageSourceSpace source(GetDocument());
    const HRESULT hr = device.Render(source, *draft, mapping, frame, only, flags);
    if (FAILED(hr))
        throw ComError(hr);
}

// ---------------------------------------------------------------------------
// Contents

CCompositePage::PoseViewSet CCompositePage::CollectPoseViewSelectors(const std::shared_ptr<pmvImage::IImage>& design,
                                                                     const QString& pose, const QString& view) {
    PoseViewSet selectors;
    if (!design)
        return selectors;
    // Only a string value counts as the object's own setting; a value of any other type yields the
    // fallback.
    const auto textOr = [](const pmvImage::IImage& object, const char* name, const QString& fallback) {
        const Variant value = object.namedValue(QString::fromLatin1(name));
        return value.vt == VT_BSTR ? QString(value.bstrVal) : fallback;
    };
    const std::shared_ptr<pmvImage::ParseList> items = pmvImage::CreateParseList(design, pmvImage::Rect{0, 0, 1, 1});
    for (int i = 0; i < items->count(); ++i) {
        const std::shared_ptr<pmvImage::ParseItem> item = items->item(i);
        // Items without a parent, such as the root, and items whose parent is no composite are
        // passed over.
        if (!item->parent() || !std::dynamic_pointer_cast<pmvImage::Composite>(item->parent()->object()))
            continue;
        const std::shared_ptr<pmvImage::IImage>& object = item->object();
        // Texts are excluded by a check of their own, so a text that also passes as a holder adds
        // no selectors.
        if (!std::dynamic_pointer_cast<pmvImage::Holder>(object) || std::dynamic_pointer_cast<pmvImage::Text>(object))
            continue;
        selectors.insert({textOr(*object, "poses", pose), QString()});
        selectors.insert({textOr(*object, "views", view), QString()});
    }
    return selectors;
}

// Gathers the selectors of the page, main block and block designs, then asks for an image per
// subject and selector. The page and main block use the main pose and view as fallback, the block
// design the ordinary ones. Subjects come from the whole included set, so those without a block
// contribute too.
ImageKeySet CCompositePage::GetContents(PageContentsContext& /*context*/) {
    PoseViewSet selectors = CollectPoseViewSelectors(GetPageDesign(false, 0, 0), m_imagePoseMain, m_imageViewMain);
    for (const PoseView& s : CollectPoseViewSelectors(GetMainBlockDesign(0), m_imagePoseMain, m_imageViewMain))
        selectors.insert(s);
    for (const PoseView& s : CollectPoseViewSelectors(GetBlockDesign(0), m_imagePose, m_imageView))
        selectors.insert(s);
    ImageKeySet contents;
    CTheDocument* document = GetDocument();
    if (!document)
        return contents;
    for (const QString& subject : document->GetCompositeSubjects(m_pageId).Included)
        for (const PoseView& selector : selectors) {
            // Selectors are passed one at a time, so one subject can add several images; a pick
            // without an image adds nothing.
            const ImagePick pick = PickSubjectImages(subject, {selector});
            if (!pick.imageKey.isEmpty())
                contents.insert(pick.imageKey);
        }
    return contents;
}

// The map's comparator does the case folding, so find is enough. A missing key and a stored empty
// text look the same to the caller.
QString LookupNoCase(const std::map<QString, QString, CaseInsensitiveLess>& map, const QString& key) {
    const auto found = map.find(key);
    return found == map.end() ? QString() : found->second;
}

// ---------------------------------------------------------------------------
// The maker embedded and queued composite pages come from

namespace {

// Makes composite pages itself and hands requests for group pages to the factory it wraps, so
// registering it keeps the earlier factory's group pages available.
class CompositePageMaker : public CEmbeddedPageFactory {
public:
    explicit CompositePageMaker(std::shared_ptr<CEmbeddedPageFactory> next) : m_next(std::move(next)) {}
    PagePtr MakeCompositePage(CTheDocument* document, const QString& compositeKey, const QString& versionKey) override {
        // The page starts without an owner, through the constructor that takes none.
        return std::make_shared<CCompositePage>(document, CompositePageKeys{compositeKey, versionKey}, QString());
    }
    PagePtr MakeGroupPage(CTheDocument* document, const QString& groupKey, int version,
                          const QString& options) override {
        // With no earlier factory there is nobody to make a group page, and the result is null.
        return m_next ? m_next->MakeGroupPage(document, groupKey, version, options) : nullptr;
    }

private:
    std::shared_ptr<CEmbeddedPageFactory> m_next;
};

} // namespace

void RegisterCompositePageMaker() {
    const std::shared_ptr<CEmbeddedPageFactory> current = GetEmbeddedPageFactory();
    // Keeps a repeated call from wrapping the maker around itself. The check looks at the current
    // factory alone, not at those it wraps.
    if (std::dynamic_pointer_cast<CompositePageMaker>(current))
        return;
    SetEmbeddedPageFactory(std::make_shared<CompositePageMaker>(current));
}
