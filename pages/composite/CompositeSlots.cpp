// The slots of a filled composite page: every block area becomes one named
// slot per solved cell (and a board slot), main-block and names holders
// become slots of their own, and on the rotated copy every image holder
// shows the shared picture of its pose and view. Slots start with one empty
// placeholder; the slot contents fill them by name.
#include "pages/composite/CompositePage.h"

#include "base/errors/Exception.h"
#include "imaging/design/Composite.h"
#include "imaging/design/Holders.h"
#include "imaging/persistence/ParseList.h"

QString FormatBlockName(int number, int group) {
    return group == -1 ? QStringLiteral("block/%1").arg(number) : QStringLiteral("block%1/%2").arg(group).arg(number);
}

QString FormatBitmapName(const QString& pose, const QString& view) {
    return QStringLiteral("bitmap(%1,%2)").arg(pose, view);
}

QString FormatFeaturedName(int number) {
    return QStringLiteral("featured/%1").arg(number);
}

namespace {

struct HolderAt {
    std::shared_ptr<pmvImage::Composite> parent;
    std::shared_ptr<pmvImage::IImage> object;
    pmvImage::TPmvFrame frame;
};

QString SlotTextOr(const pmvImage::IImage& object, const char* name, const QString& fallback) {
    const Variant value = object.namedValue(QString::fromLatin1(name));
    return value.vt == VT_BSTR ? QString(value.bstrVal) : fallback;
}

pmvImage::ClipRecord FrameRecord(const pmvImage::TPmvFrame& frame) {
    pmvImage::ClipRecord record;
    record.kind = 1;
    record.frame = frame;
    return record;
}

// Inserts the slot just below the holder it stands for.
void InsertSlot(const HolderAt& holder, const QString& name, const pmvImage::TPmvFrame& frame,
                const std::shared_ptr<pmvImage::IImage>& placeholder) {
    const int at = holder.parent->indexOf(pmvImage::ChildRef(holder.object));
    holder.parent->insertChild(at < 0 ? holder.parent->childCount() : at, name, frame, FrameRecord(frame), placeholder);
}

// The frame fitted to the size's aspect; a frame relative to its parent is
// fitted in the parent's own units.
pmvImage::TPmvFrame FitInParent(const pmvImage::Composite& parent, const pmvImage::TPmvFrame& frame,
                                const pmvImage::MeasuredSize& size) {
    if (frame.units != pmvImage::UnitsRelative)
        return frame.FitSize(size);
    const pmvImage::MeasuredSize outer = parent.size();
    if (outer.units == pmvImage::UnitsRelative || outer.width == 0 || outer.height == 0)
        return frame;
    pmvImage::TPmvFrame absolute =
            pmvImage::TPmvFrame::Make(outer.units, frame.cx * outer.width, frame.cy * outer.height,
                                      frame.width * outer.width, frame.height * outer.height, frame.rotation);
    absolute = absolute.FitSize(size);
    return pmvImage::TPmvFrame::Make(pmvImage::UnitsRelative, absolute.cx / outer.width, absolute.cy / outer.height,
                                     absolute.width / outer.width, absolute.height / outer.height, frame.rotation);
}

// The slot names of an area's cells: numbered from base in the area's fill
// order (1 the solved order backwards, 2 the cells backwards, 3 the cells in
// turn, else the solved order).
std::vector<QString> BlockCellNames(const ArrangementResult& result, int fill, int base, int group) {
    const int n = static_cast<int>(result.cells.size());
    std::vector<QString> names(static_cast<std::size_t>(n));
    const auto order = [&result](int j) {
        return result.order.empty() ? j : result.order[static_cast<std::size_t>(j)];
    };
    for (int j = 0; j < n; ++j) {
        int k;
        switch (fill) {
        case 2:
            k = n - 1 - j;
            break;
        case 3:
            k = j;
            break;
        case 1:
            k = order(n - 1 - j);
            break;
        default:
            k = order(j);
            break;
        }
        if (k >= 0 && k < n)
            names[static_cast<std::size_t>(k)] = FormatBlockName(base + j, group);
    }
    return names;
}

// Every block area becomes one slot per solved cell (scattered when the
// version says so) and, with a board, a board slot; the area goes.
void InsertBlockSlots(CCompositePage::FillState& state, const Arrangement& arrangement,
                      const std::vector<HolderAt>& areas, const CompositeVersion& version,
                      const std::shared_ptr<pmvImage::IImage>& placeholder) {
    const bool scatter = version.Randomize;
    CompositeScatter random(static_cast<std::uint32_t>(version.RandomizeSeed));
    const ArrangementResults& results = arrangement.GetResults();
    if (areas.size() != results.size())
        throw CMyException(E_UNEXPECTED, "E_UNEXPECTED");
    const ArrangementRequest& request = arrangement.GetInput().request;
    std::map<int, int> next;
    state.cellsByPosition.clear();
    state.boardSlots = 0;
    for (std::size_t p = 0; p < areas.size(); ++p) {
        const ArrangementResult& result = results[p];
        const auto groupOf = request.blockGroup.find(static_cast<int>(p));
        const int group = groupOf == request.blockGroup.end() ? -1 : groupOf->second;
        const int base = next[group];
        const int n = static_cast<int>(result.cells.size());
        const int fill = p < request.blocks.size() ? request.blocks[p].fill : 0;
        const std::vector<QString> names = BlockCellNames(result, fill, base, group);
        for (int c = 0; c < n; ++c) {
            pmvImage::TPmvFrame frame = result.cells[static_cast<std::size_t>(c)];
            state.cellsByPosition[CCompositePage::CellPosition{frame.cy, frame.cx, c}] =
                    names[static_cast<std::size_t>(c)];
            if (scatter) {
                const int r1 = random.Next();
                const double dx = version.RandomizeMaxX * (0.5 - r1) / 32766;
                const int r2 = random.Next();
                const double dy = version.RandomizeMaxY * r2 / 32766;
                frame.cx += frame.width * dx;
                frame.cy -= frame.height * dy;
            }
            InsertSlot(areas[p], names[static_cast<std::size_t>(c)], frame, placeholder);
        }
        next[group] = base + n;
        if (version.BoardPlace != 0 && result.hasBoard)
            InsertSlot(areas[p], QStringLiteral("board/%1").arg(state.boardSlots++), result.boardFrame, placeholder);
        areas[p].parent->removeChild(pmvImage::ChildRef(areas[p].object));
    }
}

} // namespace

void CCompositePage::CreateSlots(FillState& state, Arrangement& arrangement, int fillMode) {
    const auto image = std::dynamic_pointer_cast<pmvImage::Composite>(state.image);
    if (!image)
        THROW_HR(E_POINTER);
    const bool rotated = fillMode == 1;
    const std::shared_ptr<pmvImage::Holder> placeholder = pmvImage::Holder::make();
    KeyImage(*placeholder, "empty-holder", QString(), QString(), QString());

    std::vector<HolderAt> areas, mainBlocks, unfeatured, featured;
    PictureMap shared;
    int bitmapNumber = 0;
    const std::shared_ptr<pmvImage::ParseList> items = pmvImage::CreateParseList(image, pmvImage::Rect{0, 0, 1, 1});
    for (int i = 0; i < items->count(); ++i) {
        const std::shared_ptr<pmvImage::ParseItem> item = items->item(i);
        if (!item || !item->object())
            THROW_HR(E_POINTER);
        if (!item->parent())
            continue;
        const auto parent = std::dynamic_pointer_cast<pmvImage::Composite>(item->parent()->object());
        if (!parent)
            continue;
        const std::shared_ptr<pmvImage::IImage>& object = item->object();
        const QUuid kind = object->classId();
        const HolderAt at{parent, object, parent->childFrame(pmvImage::ChildRef(object))};
        if (kind == pmvImage::BlockAreaHolder::ClassId)
            areas.push_back(at);
        else if (kind == pmvImage::MainBlockHolder::ClassId)
            mainBlocks.push_back(at);
        else if (kind == pmvImage::UnfeaturedNamesHolder::ClassId)
            unfeatured.push_back(at);
        else if (kind == pmvImage::FeaturedNamesHolder::ClassId)
            featured.push_back(at);
        else if (rotated && kind == pmvImage::Holder::ClassId) {
            const auto copy = ShareHolderPicture(state, shared, *parent, object);
            if (parent == image)
                parent->setChildName(pmvImage::ChildRef(copy), QStringLiteral("bitmap/%1").arg(bitmapNumber++));
        }
    }
    if (areas.empty())
        throw CMyException(E_FAIL, "E_FAIL");

    if (rotated)
        for (const PoseView& pair : state.poseViewPairs) {
            const auto found = shared.find(pair);
            image->defineNamedContent(FormatBitmapName(pair.first, pair.second), 0,
                                      found == shared.end() ? nullptr : found->second);
        }

    state.mainBlockSlots = 0;
    if (rotated) {
        const std::shared_ptr<pmvImage::Composite> mainDesign = GetMainBlockDesign(0);
        if (!mainDesign)
            THROW_HR(E_POINTER);
        const pmvImage::MeasuredSize size = mainDesign->size();
        for (std::size_t i = 0; i < mainBlocks.size(); ++i)
            InsertSlot(mainBlocks[i], QStringLiteral("main-block/%1").arg(i),
                       FitInParent(*mainBlocks[i].parent, mainBlocks[i].frame, size), placeholder);
        state.mainBlockSlots = static_cast<int>(mainBlocks.size());
    }
    for (const HolderAt& holder : mainBlocks)
        holder.parent->removeChild(pmvImage::ChildRef(holder.object));

    InsertBlockSlots(state, arrangement, areas, m_version, placeholder);

    state.unfeaturedSlots = 0;
    if (!m_unmatchedSubjects.empty()) {
        for (std::size_t i = 0; i < unfeatured.size(); ++i)
            InsertSlot(unfeatured[i], QStringLiteral("unfeatured/%1").arg(i), unfeatured[i].frame, placeholder);
        state.unfeaturedSlots = static_cast<int>(unfeatured.size());
    }
    for (const HolderAt& holder : unfeatured)
        holder.parent->removeChild(pmvImage::ChildRef(holder.object));

    state.featuredSlots = 0;
    if (!m_placedSubjects.empty()) {
        for (std::size_t i = 0; i < featured.size(); ++i) {
            state.rowNameSettings[FormatFeaturedName(static_cast<int>(i))] =
                    ImageRowNames(featured[i].object).GetSettings();
            InsertSlot(featured[i], FormatFeaturedName(static_cast<int>(i)), featured[i].frame, placeholder);
        }
        state.featuredSlots = static_cast<int>(featured.size());
    }
    for (const HolderAt& holder : featured)
        holder.parent->removeChild(pmvImage::ChildRef(holder.object));
}

std::shared_ptr<pmvImage::Holder> CCompositePage::ShareHolderPicture(FillState& state, PictureMap& shared,
                                                                     pmvImage::Composite& parent,
                                                                     const std::shared_ptr<pmvImage::IImage>& object) {
    const PoseView pair{SlotTextOr(*object, "poses", m_version.ImagePoseMain),
                        SlotTextOr(*object, "views", m_version.ImageViewMain)};
    state.poseViewPairs.insert(pair);
    std::shared_ptr<pmvImage::Holder>& picture = shared[pair];
    if (!picture) {
        picture = pmvImage::Holder::make();
        KeyImage(*picture, "bitmap-holder", QString(), pair.first, pair.second);
    }
    const auto copy = std::static_pointer_cast<pmvImage::Holder>(object->clone());
    copy->setImage(picture);
    const pmvImage::ChildRef ref(object);
    parent.replaceChild(ref, copy);
    return copy;
}
