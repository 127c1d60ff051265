// The fill of a composite page's image of one kind: a copy of the page
// design with its fields filled (prepared), then its block areas, main
// blocks, boards and names holders turned into named slots in the solved
// cells and the slots given their content (filled). Each kind fills once;
// a failed arrangement leaves that kind without an image.
#include "pages/composite/CompositePage.h"

#include "base/errors/Exception.h"
#include "base/archive/Md5.h"
#include "document/TheDocument.h"
#include "imaging/design/Composite.h"
#include "imaging/design/Holders.h"
#include "imaging/persistence/ParseList.h"
#include "render/PageItems.h"

namespace {

[[noreturn]] void FailFill() {
    throw CMyException(E_FAIL, "E_FAIL");
}

// The resolution the final image's block pictures keep over their cells:
// above what photo printers print at.
constexpr double kBlockPictureDpi = 400;

// The first cell of the arrangement in pixels at that resolution; empty
// when its size is not known in inches or millimetres.
QSizeF BlockCellPixels(const Arrangement& arrangement, const std::shared_ptr<pmvImage::IImage>& image) {
    const ArrangementResults& results = arrangement.GetResults();
    if (results.empty() || !image)
        return QSizeF();
    // The first cell stands for all the cells of the arrangement.
    pmvImage::MeasuredSize cell = results[0].cellSize;
    // A relative cell is a fraction of the page: 0.25 of a page 8 inches wide becomes 2 inches.
    if (cell.units == pmvImage::UnitsRelative) {
        const pmvImage::MeasuredSize page = image->size();
        cell.units = page.units;
        cell.width *= page.width;
        cell.height *= page.height;
    }
    const double perInch = cell.units == pmvImage::UnitsInch ? 1 : cell.units == pmvImage::UnitsMillimetre ? 25.4 : 0;
    if (perInch == 0)
        return QSizeF();
    // A cell 50.8 mm wide is 2 inches and gives 800 pixels.
    return QSizeF(cell.width / perInch * kBlockPictureDpi, cell.height / perInch * kBlockPictureDpi);
}

// The final pictures of the blocks filled meanwhile decode only as large
// as their cells need.
class BlockPictureCover {
public:
    // The cover holds as long as this object lives. The destructor resets it to the empty size
    // even when a fill throws, and copying is barred because a copy's end would lift the cover too
    // early.
    BlockPictureCover(CPage& page, const QSizeF& pixels) : m_page(page) { m_page.SetFinalPictureCover(pixels); }
    ~BlockPictureCover() { m_page.SetFinalPictureCover(QSizeF()); }
    BlockPictureCover(const BlockPictureCover&) = delete;
    BlockPictureCover& operator=(const BlockPictureCover&) = delete;

private:
    CPage& m_page;
};

} // namespace

// 0 is a page without variants, 2 one with variants but none selected, 1 one made for a selected
// subject.
int CCompositePage::FillMode() const {
    if (!m_hasVariants)
        return 0;
    return m_selectedVariant == -1 ? 2 : 1;
}

QString CCompositePage::SelectedSubject() const {
    if (!m_hasVariants || m_selectedVariant < 0 || m_selectedVariant >= static_cast<int>(m_variantSubjects.size()))
        return QString();
    return m_variantSubjects[static_cast<std::size_t>(m_selectedVariant)];
}

// Progress runs from 0 (untouched) over 1 (prepared) to 2 (filled); -1 marks a failed arrangement
// and makes later calls return null at once.
std::shared_ptr<pmvImage::IImage> CCompositePage::GetFilledImage(FillState& state, bool wait) {
    if (state.progress == -1)
        return nullptr;
    // Comes before the test for a filled image, so that no finished picture is handed out while a
    // rebuild is due. The null returned here does not mark the kind as failed.
    if (m_rebuildNeeded && (!EnsureBuilt() || m_rebuildNeeded))
        return nullptr;
    if (state.progress == 2)
        return state.image;
    ArrangementStatus status = GetArrangementStatus();
    if (!status.done) {
        if (!wait) {
            if (state.progress == 0) {
                // The caller gets an interim picture with the design's fields but no slots yet.
                // The page is its source rather than the selected subject, so mode 1 is prepared
                // as mode 2. FillImage later replaces it with a fresh copy.
                PrepareImage(state, *this, FillMode() == 1 ? 2 : FillMode());
                state.progress = 1;
            }
            return state.image;
        }
        WaitArrangements();
        status = GetArrangementStatus();
    }
    if (!status.message.isEmpty()) {
        state.progress = -1;
        state.image.reset();
        return nullptr;
    }
    // Progress reaches 2 only after the fill. If FillImage throws it stays at 1, and a later call
    // fills anew.
    state.progress = 1;
    FillImage(state);
    state.progress = 2;
    state.image->setKey(GetHash());
    return state.image;
}

// PrepareImage must come first in each branch, since it replaces the state's image; the slots are
// then created and named before anything is put into them. The counters are shared by all blocks
// of one fill.
void CCompositePage::FillImage(FillState& state) {
    std::map<int, int> counters;
    state.places.clear();
    const int mode = FillMode();
    const bool boards = m_version.BoardPlace != 0;
    const auto applyTweaks = [this, &state] {
        const auto image = std::dynamic_pointer_cast<pmvImage::Composite>(state.image);
        if (image)
            GetDocument()->GetCompositeVersionTweaks(m_pageId, m_versionKey, image, nullptr);
    };
    const auto fillBlocks = [this, &state, &counters](const std::vector<SubjectPick>& picks, Arrangement& arrangement,
                                                      const QString& skipFirst) {
        const BlockPictureCover cover(*this, state.kind == PageImageFinal ? BlockCellPixels(arrangement, state.image)
                                                                          : QSizeF());
        // Only the first pick of the skipped subject is left out: from A, B, A with A skipped, B
        // and the second A are filled. An empty name skips nothing.
        bool skipped = skipFirst.isEmpty();
        for (const SubjectPick& pick : picks) {
            if (!skipped && pick.subject == skipFirst) {
                skipped = true;
                continue;
            }
            FillSubjectBlock(state, pick, arrangement, counters);
        }
    };
    const auto fillNames = [this, &state](int unfeaturedMode, int featuredMode) {
        if (!m_unmatchedSubjects.empty())
            FillUnfeaturedNames(state, unfeaturedMode);
        if (!m_placedSubjects.empty())
            FillFeaturedNames(state, featuredMode);
    };

    if (mode != 1) {
        PrepareImage(state, *this, mode);
        CreateSlots(state, MainArrangement(), mode);
        NameObjects(state);
        applyTweaks();
        if (boards)
            FillBoards(state, *this);
        fillBlocks(m_subjectLists[mode == 0 ? 0 : 1], MainArrangement(), QString());
        fillNames(mode, 0);
        EqualizeBlockTexts(state, mode);
        return;
    }

    const QString selected = SelectedSubject();
    // Design fields and boards ask the selected subject first, then the page.
    CPageItemInfoSource source(this, GetDocument(), selected);
    const std::vector<SubjectPick>& rotatedList = m_subjectLists[1];
    const bool listed = std::any_of(rotatedList.begin(), rotatedList.end(),
                                    [&selected](const SubjectPick& pick) { return pick.subject == selected; });
    // A selected subject outside the rotated list has no place of its own to take out. The page is
    // laid out as in mode 2 with all listed blocks and no main block, but its fields still speak
    // of the selected subject.
    if (!listed) {
        PrepareImage(state, source, 2);
        CreateSlots(state, MainArrangement(), 2);
        NameObjects(state);
        applyTweaks();
        if (boards)
            FillBoards(state, source);
        fillBlocks(rotatedList, MainArrangement(), QString());
        fillNames(1, 1);
        EqualizeBlockTexts(state, 2);
        return;
    }
    Arrangement* arrangement = &RotatedArrangement();
    const auto& groups = RotatedArrangement().GetInput().request.subjectGroup;
    // The arrangement of the subject's group is used only if it has a group other than -1 and the
    // version does not keep the rotated subject with the rest. Otherwise the common rotated
    // arrangement stays.
    const auto group = groups.find(selected);
    if (group != groups.end() && group->second != -1 && !m_version.KeepRotatedWithRest)
        arrangement = &GetGroupArrangement(group->second);
    PrepareImage(state, source, 1);
    CreateSlots(state, *arrangement, 1);
    NameObjects(state);
    applyTweaks();
    if (boards)
        FillBoards(state, source);
    FillRotatedBitmaps(state, selected);
    FillMainBlock(state, selected);
    // The selected subject is shown in the main block, so its first pick is skipped here unless
    // the version keeps it among the rest as well.
    fillBlocks(rotatedList, *arrangement, m_version.KeepRotatedWithRest ? QString() : selected);
    fillNames(1, 1);
    EqualizeBlockTexts(state, 1);
}

// Makes the state's image from the resized page design: unwanted objects are removed, then the
// fields are filled, then the pose and view selectors are gathered. Without a design the fill
// fails with an exception.
void CCompositePage::PrepareImage(FillState& state, CInfoSource& source, int fillMode) {
    const int purpose = state.kind == PageImageFinal ? 1 : 0;
    const std::shared_ptr<pmvImage::Composite> design = GetPageDesign(true, fillMode == 1 ? 1 : 0, purpose);
    if (!design)
        FailFill();
    // The design is kept for later fills, so all changes go to a copy.
    const auto image = std::static_pointer_cast<pmvImage::Composite>(design->clone());
    state.image = image;

    const bool unfeatured = !m_unmatchedSubjects.empty();
    const bool featured = !m_placedSubjects.empty();
    const std::shared_ptr<pmvImage::ParseList> items = pmvImage::CreateParseList(image, pmvImage::Rect{0, 0, 1, 1});
    std::vector<std::pair<std::shared_ptr<pmvImage::Composite>, std::shared_ptr<pmvImage::IImage>>> removals;
    for (int i = 0; i < items->count(); ++i) {
        const std::shared_ptr<pmvImage::ParseItem> item = items->item(i);
        if (!item || !item->object())
            THROW_HR(E_POINTER);
        // The item without a parent is the page itself and is never removed.
        if (!item->parent())
            continue;
        const std::shared_ptr<pmvImage::IImage>& object = item->object();
        bool keep = true;
        // A names holder stays only if there are subjects for it to list; other objects follow
        // their usage for this fill mode.
        if (object->classId() == pmvImage::UnfeaturedNamesHolder::ClassId)
            keep = unfeatured;
        else if (object->classId() == pmvImage::FeaturedNamesHolder::ClassId)
            keep = featured;
        else
            keep = UsageAllows(*object, fillMode);
        if (!keep)
            if (const auto parent = std::dynamic_pointer_cast<pmvImage::Composite>(item->parent()->object()))
                removals.emplace_back(parent, object);
    }
    // Removed only after the walk, so that the children do not change while the items made from
    // them are being read. It precedes the rendering, so removed objects are not filled.
    for (const auto& removal : removals)
        removal.first->removeChild(pmvImage::ChildRef(removal.second));

    RenderPageItems(image, source, state.kind == PageImageFinal, 0);

    state.blockPoseViews = CollectPoseViewSelectors(GetBlockDesign(purpose), m_version.ImagePose, m_version.ImageView);
    state.mainPoseViews =
            CollectPoseViewSelectors(GetMainBlockDesign(purpose), m_version.ImagePoseMain, m_version.ImageViewMain);
    // Cleared first, as one kind may be prepared twice: for the interim picture and again for the
    // fill. The pairs come from both versions' page designs, whichever of them is being filled.
    state.poseViewPairs.clear();
    for (int flag = 1; flag >= 0; --flag)
        for (const PoseView& pair : CollectPoseViewSelectors(GetPageDesign(true, flag, purpose),
                                                             m_version.ImagePoseMain, m_version.ImageViewMain))
            state.poseViewPairs.insert(pair);
}
