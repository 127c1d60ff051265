/*
 * Flattens a tree of composites into a list of placed items, each with its frame in source units,
 * its frame in device pixels and a device clip. Parser makes an item for the root and walks down
 * from it, placing a child from the frame and clip already stored in its parent, so a parent has
 * to be placed first. Placing one child needs no walk, which lets reparseItem redo a single item.
 * The remaining functions build on such lists and items, except CreateImageFromBitmap, which only
 * assembles a bitmap graphic.
 */
#include "imaging/persistence/ParseList.h"

#include "imaging/design/Holders.h"

#include <algorithm>
#include <typeinfo>

namespace pmvImage {

const QUuid ParseItem::InterfaceId{"{305D0C9B-B6B2-11D0-B5D8-A0332E90214F}"};
const QUuid ParseList::ClassId{"{305D0C96-B6B2-11D0-B5D8-A0332E90214F}"};
const QUuid ParseList::InterfaceId{"{305D0C97-B6B2-11D0-B5D8-A0332E90214F}"};

namespace {
// A composite may show one object in many places; a design that shares
// nested composites over and over could otherwise list an exponential
// number of items.
constexpr std::size_t kMaxParseItems = 100000;
} // namespace

std::shared_ptr<ParseItem> ParseList::item(int index) const {
    if (index < 0 || index >= count())
        fail(E_INVALIDARG, QStringLiteral("ParseList::item"), QStringLiteral("No parse item %1").arg(index));
    return m_items[std::size_t(index)];
}

class Parser {
public:
    Parser(ParseList& list, const FrameMapping& mapping, int flags)
        : m_list(list), m_mapping(mapping), m_flags(flags) {}

    void run(const std::shared_ptr<IImage>& image, TPmvFrame frame, const ClipRecord& clip) {
        // The root has no parent frame for relative units to refer to, so they are relabelled and
        // the numbers stay as given.
        if (frame.units == UnitsRelative)
            frame.units = UnitsAbstract;
        auto page = std::make_shared<ParseItem>();
        page->m_object = image;
        page->m_frame = frame;
        page->m_deviceFrame = m_mapping.MapFrame(frame);
        page->m_placement = clip;
        // The root's clip frames are already in the mapping's source units, so they pass through
        // unchanged; a record that clips nothing leaves the root's own device frame as the clip.
        page->m_deviceClip = deviceClip(
                clip, [](const TPmvFrame& f) { return f; }, page->m_deviceFrame);
        // Listed only on request, yet the walk starts from this item either way and the top
        // children name it as their parent.
        if (m_flags & ParsePageItemFirst)
            m_list.m_items.push_back(page);
        walk(page);
    }

private:
    // The clip record's frames (given in the space `toRoot` maps from) in
    // device pixels; `whole` when the record clips nothing.
    template <class ToRoot>
    TPmvFrame deviceClip(const ClipRecord& clip, ToRoot toRoot, const TPmvFrame& whole) const {
        if (clip.kind == ClipRecord::kWhole)
            return whole;
        // A count above kMaxFrames is cut to the size of the frames array, and a record with no
        // frames counts as clipping nothing.
        const int n = clip.kind == ClipRecord::kOneFrame ? 1 : std::min<int>(clip.count, ClipRecord::kMaxFrames);
        if (n == 0)
            return whole;
        // Several frames become one box around all their bounds, so the gaps between them stay
        // drawable: spans of 0 to 10 and 30 to 40 give left 0 and right 40, hence a centre of 20
        // and a width of 40.
        double left = 0, top = 0, right = 0, bottom = 0;
        for (int i = 0; i < n; ++i) {
            const TPmvFrame& f = clip.kind == ClipRecord::kOneFrame ? clip.frame : clip.frames[i];
            const TPmvFrame b = m_mapping.MapFrame(toRoot(f)).GetBounds();
            const double l = b.cx - b.width / 2, t = b.cy - b.height / 2;
            const double r = b.cx + b.width / 2, btm = b.cy + b.height / 2;
            left = i == 0 ? l : std::min(left, l);
            top = i == 0 ? t : std::min(top, t);
            right = i == 0 ? r : std::max(right, r);
            bottom = i == 0 ? btm : std::max(bottom, btm);
        }
        return TPmvFrame::Make(UnitsDevice, (left + right) / 2, (top + bottom) / 2, right - left, bottom - top);
    }

public:
    // The composite an item shows, else null. Most items are leaves: the
    // exact class is compared first, a cheaper answer than a cast's walk of
    // a leaf's bases.
    static const Composite* compositeOf(const ParseItem& item) {
        const IImage* object = item.m_object.get();
        if (!object)
            return nullptr;
        // Equal addresses prove the exact class, but unequal ones prove nothing: a class derived
        // from Composite fails this test too, so the cast below has the last word.
        if (&typeid(*object) == &typeid(Composite))
            return static_cast<const Composite*>(object);
        return dynamic_cast<const Composite*>(object);
    }

    // Child `i` of the composite that `parentItem` shows, placed in it.
    std::shared_ptr<ParseItem> place(const std::shared_ptr<ParseItem>& parentItem, const Composite& composite,
                                     int i) const {
        const TPmvFrame& parentFrame = parentItem->m_frame;
        const CompositeChild& child = composite.childAt(i);
        auto item = std::make_shared<ParseItem>();
        item->m_parent = parentItem;
        item->m_object = child.object;
        item->m_childIndex = i;
        item->m_placement = child.placement;
        try {
            item->m_frame = parentFrame.MapChildFrame(child.frame);
            item->m_deviceFrame = m_mapping.MapFrame(item->m_frame);
            // Without ParseChildClips a child simply inherits its parent's clip, and its own
            // placement record is kept in the item but not applied.
            item->m_deviceClip = parentItem->m_deviceClip;
            if (m_flags & ParseChildClips) {
                // A child's clip frames are given in its parent's space, as its frame is, so they
                // go through the same parent frame before the mapping. The fallback is the
                // parent's clip, so a child that clips nothing leaves that clip as it was.
                const TPmvFrame own = deviceClip(
                        child.placement, [&](const TPmvFrame& f) { return parentFrame.MapChildFrame(f); },
                        parentItem->m_deviceClip);
                item->m_deviceClip = IntersectFrames(parentItem->m_deviceClip, own);
            }
        } catch (const pmvimage_exception&) {
            // Reported with the child's name, since the mapping's own exception does not know
            // which child was being placed.
            fail(E_INVALIDARG, QStringLiteral("parse"),
                 QStringLiteral("The frame of child \"%1\" cannot be placed in its parent's units").arg(child.name));
        }
        return item;
    }

private:
    // Lists an item before its descendants and siblings in child order: a composite holding A,
    // which holds A1, and then B gives A, A1, B. Without ParseNested only the direct children are
    // listed.
    void walk(const std::shared_ptr<ParseItem>& parentItem) {
        const Composite* composite = compositeOf(*parentItem);
        if (!composite)
            return;
        for (int i = 0; i < composite->childCount(); ++i) {
            std::shared_ptr<ParseItem> item = place(parentItem, *composite, i);
            // Tested before the item is added, so 100000 items pass and the next one fails. A
            // listed root counts too, and the items added so far remain in the list.
            if (m_list.m_items.size() >= kMaxParseItems)
                fail(E_OUTOFMEMORY, QStringLiteral("parse"),
                     QStringLiteral("The design has more than %1 placed items").arg(kMaxParseItems));
            m_list.m_items.push_back(item);
            if (m_flags & ParseNested)
                walk(item);
        }
    }

    ParseList& m_list;
    const FrameMapping& m_mapping;
    int m_flags;
};

// Items are appended and the list is not cleared first, so entries it already holds stay and count
// towards the limit. The unnamed int is ignored.
void parse(const std::shared_ptr<IImage>& image, ParseList& list, int, const FrameMapping& mapping,
           const TPmvFrame& frame, const ClipRecord& clip, int flags) {
    if (!image)
        fail(E_POINTER, QStringLiteral("parse"), QStringLiteral("No image to parse"));
    Parser(list, mapping, flags).run(image, frame, clip);
}

// Gives a new item and alters neither the old one nor any list. The parent's frame and device clip
// are used as stored, so the clip still belongs to the mapping the parent was parsed with. The
// result is null when the composite no longer shows the same object at that index.
std::shared_ptr<ParseItem> reparseItem(const ParseItem& item, const FrameMapping& mapping, int flags) {
    const std::shared_ptr<ParseItem>& parent = item.parent();
    const Composite* composite = parent ? Parser::compositeOf(*parent) : nullptr;
    const int i = item.childIndex();
    if (!composite || i < 0 || i >= composite->childCount() || composite->childAt(i).object != item.object())
        return nullptr;
    // Only fills the Parser's list reference; place adds nothing to it.
    ParseList none;
    return Parser(none, mapping, flags).place(parent, *composite, i);
}

std::shared_ptr<ParseList> CreateParseList(const std::shared_ptr<IImage>& image, const Rect& target) {
    if (!image)
        fail(E_POINTER, QStringLiteral("CreateParseList"), QStringLiteral("No image to parse"));
    const MeasuredSize size = image->size();
    // Frames are held by their centre, so an image of 400 by 600 gets the centre 200, 300 and its
    // top left corner lies at 0, 0.
    const TPmvFrame frame = TPmvFrame::Make(size.units, size.width / 2, size.height / 2, size.width, size.height);
    FrameMapping mapping;
    try {
        mapping.SetFrames(frame, FrameFromRect(target, 0));
    } catch (const pmvimage_exception&) {
        fail(E_INVALIDARG, QStringLiteral("CreateParseList"), QStringLiteral("The image cannot be mapped"));
    }
    ClipRecord clip;
    clip.kind = ClipRecord::kOneFrame;
    clip.frame = frame;
    auto list = ParseList::make();
    // With ParseNested alone the root is not listed and child placements do not narrow the clips.
    parse(image, *list, 0, mapping, frame, clip, ParseNested);
    return list;
}

std::vector<PageItemRecord> ListPageItems(const std::shared_ptr<IImage>& layout) {
    std::vector<PageItemRecord> records;
    if (!layout)
        return records;
    // The records take only source-unit frames, so the target's size does not matter to them and
    // one pixel is enough to set up a mapping.
    const std::shared_ptr<ParseList> list = CreateParseList(layout, Rect{0, 0, 1, 1});
    for (int i = 0; i < list->count(); ++i) {
        const std::shared_ptr<ParseItem> item = list->item(i);
        const auto page = std::dynamic_pointer_cast<PageArea>(item->object());
        if (!page || !item->parent() || !std::dynamic_pointer_cast<Composite>(item->parent()->object()))
            continue;
        PageItemRecord record;
        record.kind = page->pageKind();
        record.name = page->name();
        for (const QString& name : page->namedValueNames())
            record.properties.insert(name, page->namedValue(name));
        // The frame as placed through its parents, in the units of the whole layout, not the frame
        // stored in the composite.
        record.frame = item->frame();
        record.placement = page->placement();
        records.push_back(std::move(record));
    }
    return records;
}

std::shared_ptr<IImage> AddToRenderGroup(const std::shared_ptr<Composite>& group, const ParseItem& item, bool copyKey) {
    if (!group || !item.object())
        fail(E_POINTER, QStringLiteral("AddToRenderGroup"), QStringLiteral("No group or no item"));
    const std::shared_ptr<IImage>& original = item.object();
    int index = item.childIndex();
    // The item's index is used only while it still points at this object in this group. It is
    // preferred to a search because one object may be shown twice: for an item made from child 4,
    // a search by object could stop at child 1.
    if (!item.parent() || item.parent()->object() != group || index < 0 || index >= group->childCount() ||
        group->child(index) != original)
        index = group->indexOf(original);
    if (index < 0)
        fail(E_INVALIDARG, QStringLiteral("AddToRenderGroup"), QStringLiteral("The item is not in the group"));
    std::shared_ptr<IImage> copy = original->clone();
    if (copyKey)
        copy->setKey(original->key());
    // The item goes on holding the original, so a second call with it changes another child that
    // shows the original or, if there is none, fails.
    group->replaceChild(index, copy);
    return copy;
}

std::shared_ptr<IImage> CreateImageFromBitmap(const std::shared_ptr<Dib>& bitmap, const std::shared_ptr<Dib>& mask,
                                              const std::shared_ptr<Dib>& background, const BitmapImageParameters& p) {
    auto image = BitmapGraphic::make();
    image->setBitmap(bitmap);
    image->setAdjust(p.cropX, p.cropY, p.scale);
    // The two sizes may come in either order, and the bitmap's shape decides which is which: 4 and
    // 6 become 6, 4 for a 3000 by 2000 bitmap and 4, 6 for a 2000 by 3000 one. A square bitmap is
    // treated as upright. Without a bitmap there is no shape to go by, so no target size is set.
    if (p.fit && bitmap) {
        const double big = std::max(p.size1, p.size2);
        const double small = std::min(p.size1, p.size2);
        const bool landscape = bitmap->height() < bitmap->width();
        image->setTargetSize(landscape ? big : small, landscape ? small : big, true);
    }
    if (mask)
        image->setMask(mask);
    if (background)
        image->setBackground(background);
    return image;
}

} // namespace pmvImage
