#pragma once
// Parse lists: a design flattened into placed items, each with its object,
// its frame in the root's units, its frame and clip in device pixels and
// its clip placement. Also the helpers the page renderers build on:
// CreateParseList, AddToRenderGroup and CreateImageFromBitmap.
#include "imaging/design/Composite.h"
#include "imaging/design/Graphics.h"

#include <QMap>
#include <QString>
#include <QUuid>

#include <memory>
#include <vector>

namespace pmvImage {

enum ParseFlag : int {
    ParseNested = 0x1,           // each child is followed by its descendants
    ParseChildClips = 0x8,       // device clips include each child's own clip placement
    ParsePageItemFirst = 0x1000, // the root itself is listed first
};

class ParseItem : public Object {
public:
    static const QUuid InterfaceId; // {305D0C9B-B6B2-11D0-B5D8-A0332E90214F}
    QUuid classId() const override { return InterfaceId; }

    // The item of the composite this item is a child of; null for the page
    // item. Top-level children have the page item as parent even when it is
    // not listed.
    const std::shared_ptr<ParseItem>& parent() const { return m_parent; }
    const std::shared_ptr<IImage>& object() const { return m_object; }
    // In the root's units.
    const TPmvFrame& frame() const { return m_frame; }
    const TPmvFrame& deviceFrame() const { return m_deviceFrame; }
    const TPmvFrame& deviceClip() const { return m_deviceClip; }
    const ClipRecord& placement() const { return m_placement; }
    // The index of the child in its parent composite; -1 for the page item.
    int childIndex() const { return m_childIndex; }

private:
    friend class Parser;
    std::shared_ptr<ParseItem> m_parent;
    std::shared_ptr<IImage> m_object;
    TPmvFrame m_frame;
    TPmvFrame m_deviceFrame;
    TPmvFrame m_deviceClip;
    ClipRecord m_placement;
    int m_childIndex = -1;
};

class ParseList : public Object {
public:
    static const QUuid ClassId;     // {305D0C96-B6B2-11D0-B5D8-A0332E90214F}
    static const QUuid InterfaceId; // {305D0C97-B6B2-11D0-B5D8-A0332E90214F}
    QUuid classId() const override { return ClassId; }
    static std::shared_ptr<ParseList> make() { return std::make_shared<ParseList>(); }

    int count() const { return static_cast<int>(m_items.size()); }
    // Throws E_INVALIDARG past the end.
    std::shared_ptr<ParseItem> item(int index) const;
    void clear() { m_items.clear(); }

private:
    friend class Parser;
    std::vector<std::shared_ptr<ParseItem>> m_items;
};

// One page item (a PageArea: where a composite or group page goes) of a
// layout.
struct PageItemRecord {
    int kind = 0; // 1 composite page, 2 group page
    QString name;
    // The item's named values: the holder properties its page is asked with.
    QMap<QString, Variant> properties;
    TPmvFrame frame; // in the layout's units
    HolderPlacement placement;
};

// The page items of a layout in parse order, nested ones included; a null
// layout has none.
std::vector<PageItemRecord> ListPageItems(const std::shared_ptr<IImage>& layout);

// Appends the image's items to the list, in stacking order (bottom first).
// `frame` is where the root lies, in its units (a relative frame is taken
// as abstract units); `clip` is in the same space. A holder's held image is
// not listed. Items outside the clip are listed too.
void parse(const std::shared_ptr<IImage>& image, ParseList& list, int reserved, const FrameMapping& mapping,
           const TPmvFrame& frame, const ClipRecord& clip, int flags);

// The item placed again after the frame or placement of its object changed
// in its parent composite: a new item with the same parent, object and
// index, as parse() with the same mapping and flags lists it (its
// descendants are not listed). Null when the parent no longer shows the
// object at the item's index.
std::shared_ptr<ParseItem> reparseItem(const ParseItem& item, const FrameMapping& mapping, int flags);

// The image's whole frame mapped onto the device rectangle, parsed with
// nested items. A null image throws E_POINTER.
std::shared_ptr<ParseList> CreateParseList(const std::shared_ptr<IImage>& image, const Rect& target);

// Puts a writable copy of the item's object in its place in `group` (the
// item's parent composite) and returns it; with copyKey the copy keeps the
// original's content key.
std::shared_ptr<IImage> AddToRenderGroup(const std::shared_ptr<Composite>& group, const ParseItem& item, bool copyKey);

// The crop-and-scale record of a job image.
struct BitmapImageParameters {
    double cropX = 0;
    double cropY = 0;
    double scale = 1;
    bool fit = false;
    std::int32_t size1 = 0;
    std::int32_t size2 = 0;
};

// A bitmap graphic showing the bitmap; with fit, its target size has the
// larger of the two sizes on the bitmap's longer side.
std::shared_ptr<IImage> CreateImageFromBitmap(const std::shared_ptr<Dib>& bitmap, const std::shared_ptr<Dib>& mask,
                                              const std::shared_ptr<Dib>& background,
                                              const BitmapImageParameters& parameters);

} // namespace pmvImage
