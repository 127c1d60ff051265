/*
 * Keeps an ordered list of placed children and a name-sorted list of named contents, and saves,
 * loads and clones both. Public methods accept a ChildRef, resolve it to an index through
 * required, validate their input and only then change the list. Objects are watched as they enter
 * and unwatched as they are replaced or removed, and edits end in notifyChanged. Index 0 is the
 * bottom child and the last index is the top. Clip placements are held compactly, with the whole
 * record kept only when its tail carries data.
 */
#include "imaging/design/Composite.h"

#include "imaging/persistence/ByteCursor.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace pmvImage {

const QUuid Composite::ClassId{"{305D0C8E-B6B2-11D0-B5D8-A0332E90214F}"};
const QUuid Composite::InterfaceId{"{305D0C53-B6B2-11D0-B5D8-A0332E90214F}"};
const QUuid Composite::KeysInterfaceId{"{305D0C70-B6B2-11D0-B5D8-A0332E90214F}"};

namespace {

enum CompositeTag : std::uint16_t { TagChildren = 0x0101, TagNamedContents = 0x0102 };

// The whole record in memory is also the long saved form, so a change to the layout of ClipRecord
// changes the document format.
constexpr std::uint32_t kFullClipSize = sizeof(ClipRecord);

QString op(const char* name) {
    return QStringLiteral("Composite::%1").arg(QLatin1String(name));
}

// A frame list is saved whole; the other kinds need only the record's head.
std::uint32_t clipSizeOf(const ChildPlacement& placement) {
    return placement.kind() == ClipRecord::kFrameList ? kFullClipSize : ClipRecord::kWrittenSize;
}

// The count is tested only for a frame list, where it says how many entries are in use; a count
// equal to kMaxFrames is still valid.
ClipRecord checkedPlacement(ClipRecord p, const char* operation) {
    if (p.kind < 0 || p.kind > ClipRecord::kFrameList ||
        (p.kind == ClipRecord::kFrameList && p.count > ClipRecord::kMaxFrames))
        fail(E_INVALIDARG, op(operation), QStringLiteral("Invalid clip placement"));
    return p;
}

// Compares bits, not numbers, so 0.0 and -0.0 differ and a NaN equals its own bit pattern. This
// relies on the five doubles lying one after another from cx.
bool SameFrameBytes(const TPmvFrame& a, const TPmvFrame& b) {
    return a.units == b.units && a.pad == b.pad && std::memcmp(&a.cx, &b.cx, 5 * sizeof(double)) == 0;
}

// True when the record's tail (count, padding, frame list) is a fresh
// record's, so that its head alone rebuilds it.
bool HeadSaysAll(const ClipRecord& record) {
    static const ClipRecord fresh;
    // Padding counts as well: a record with unusual padding bytes is kept whole, so converting
    // back returns what was given.
    if (record.count != 0 || std::memcmp(record.pad2, fresh.pad2, sizeof fresh.pad2) != 0)
        return false;
    // Looks at every slot, not just the first count of them, because leftover data in an unused
    // slot would otherwise be lost.
    for (int i = 0; i < ClipRecord::kMaxFrames; ++i)
        if (!SameFrameBytes(record.frames[i], fresh.frames[i]))
            return false;
    return true;
}

} // namespace

// The head is always unpacked into members; the full record is allocated only when the tail
// differs from a fresh one. It is const, so placements that share it cannot alter one another.
ChildPlacement::ChildPlacement(const ClipRecord& record)
    : m_kind(record.kind), m_pad(record.pad), m_frame(record.frame), m_count(record.count) {
    if (!HeadSaysAll(record))
        m_whole = std::make_shared<const ClipRecord>(record);
}

// u32 size, then the record's first `size` bytes: the head alone unless it
// is a frame list.
void ChildPlacement::writeTo(ByteWriter& out) const {
    const std::uint32_t size = clipSizeOf(*this);
    // A frame list with a fresh tail has no m_whole but still needs the long form, so the record
    // is rebuilt before writing. A record of another kind that has m_whole is written from it, but
    // only its first 56 bytes go out.
    if (m_whole || size != ClipRecord::kWrittenSize) {
        const ClipRecord record = *this;
        out.u32(size).raw(&record, int(size));
        return;
    }
    // The common case avoids building a record. These writes must give the same bytes as the
    // record's start: 4 for the kind, 4 for the padding and 48 for the frame make 56.
    out.u32(size).i32(m_kind).i32(m_pad).put(m_frame);
}

// Returns the kept record when there is one; otherwise a fresh record with the head filled in,
// which is exact because the constructor found the tail to be fresh.
ChildPlacement::operator ClipRecord() const {
    if (m_whole)
        return *m_whole;
    ClipRecord record;
    record.kind = m_kind;
    record.pad = m_pad;
    record.frame = m_frame;
    return record;
}

ChildRef ChildRef::fromVariant(const Variant& value) {
    switch (value.vt) {
    case VT_I2:
        return ChildRef(int(value.iVal));
    case VT_I4:
        return ChildRef(int(value.lVal));
    case VT_BSTR:
        return ChildRef(value.bstrVal);
    case VT_UNKNOWN:
        // An object that is not an IImage casts to null, and indexOf finds no child for a null
        // object.
        return ChildRef(std::dynamic_pointer_cast<IImage>(value.punkVal));
    default:
        // Nothing is returned after this, so fail must not come back.
        fail(E_INVALIDARG, QStringLiteral("ChildRef"), QStringLiteral("A child is named by index, object or name"));
    }
}

// Gives -1 when nothing matches, leaving the caller to decide whether that is an error; required
// turns it into one. Names need not be unique, and the lowest child with the name wins.
int Composite::indexOf(const ChildRef& ref) const {
    switch (ref.kind()) {
    case ChildRef::Index:
        return ref.index() >= 0 && ref.index() < childCount() ? ref.index() : -1;
    case ChildRef::Name:
        for (int i = 0; i < childCount(); ++i)
            if (m_children[std::size_t(i)].name == ref.name())
                return i;
        return -1;
    case ChildRef::Object:
        // Children may have no object, so a null reference is ruled out explicitly; otherwise it
        // would match the first such child.
        for (int i = 0; i < childCount(); ++i)
            if (ref.object() && m_children[std::size_t(i)].object.get() == ref.object())
                return i;
        return -1;
    }
    return -1;
}

// The operation name is passed in so that the error names the public method that was called.
int Composite::required(const ChildRef& ref, const char* operation) const {
    const int i = indexOf(ref);
    if (i < 0)
        fail(E_INVALIDARG, op(operation), QStringLiteral("No such child"));
    return i;
}

// Tests for known units and finite numbers only; negative sizes and any finite rotation pass.
void Composite::checkFrame(const TPmvFrame& f, const char* operation) const {
    if (!IsValidUnits(f.units) || !std::isfinite(f.cx) || !std::isfinite(f.cy) || !std::isfinite(f.width) ||
        !std::isfinite(f.height) || !std::isfinite(f.rotation))
        fail(E_INVALIDARG, op(operation), QStringLiteral("Invalid frame"));
}

// Adds at the top. A child stores a single name: the key when it is not empty, otherwise the name,
// so with key "a" and name "b" the child is called "a".
int Composite::addChild(const QString& key, const QString& name, const TPmvFrame& frame, const ClipRecord& placement,
                        std::shared_ptr<IImage> object) {
    return insertChild(childCount(), key.isEmpty() ? name : key, frame, placement, std::move(object));
}

// An index equal to the child count appends. All checks come before the list is touched, so a
// refused call leaves the composite unchanged.
int Composite::insertChild(int at, const QString& name, const TPmvFrame& frame, const ClipRecord& placement,
                           std::shared_ptr<IImage> object) {
    if (at < 0 || at > childCount())
        fail(E_INVALIDARG, op("insertChild"), QStringLiteral("Index %1 is out of range").arg(at));
    checkFrame(frame, "insertChild");
    // An object that leads back to this composite would make walks such as cloning and saving
    // endless, so it is refused before it is stored.
    refuseCycle(object, op("insertChild"));
    CompositeChild c{name, frame, checkedPlacement(placement, "insertChild"), object};
    // The frame is saved as raw bytes, so its padding is cleared to keep a caller's stray value
    // out of the document.
    c.frame.pad = 0;
    m_children.insert(m_children.begin() + at, std::move(c));
    watch(object);
    notifyChanged();
    return at;
}

void Composite::removeChild(const ChildRef& ref) {
    const int i = required(ref, "removeChild");
    // Done before the erase, which may release the last reference to the object.
    unwatch(m_children[std::size_t(i)].object);
    m_children.erase(m_children.begin() + i);
    notifyChanged();
}

void Composite::removeAll() {
    for (const auto& c : m_children)
        unwatch(c.object);
    m_children.clear();
    notifyChanged();
}

// The target is the index the child has afterwards, clamped to the list: with four children, 9
// becomes 3. A move to the same place sends no notification.
void Composite::move(const ChildRef& ref, int to) {
    const int from = required(ref, "move");
    to = std::clamp(to, 0, childCount() - 1);
    if (from == to)
        return;
    CompositeChild c = std::move(m_children[std::size_t(from)]);
    // Removing first makes the target a final position. Moving A to 2 in A B C D leaves B C D, and
    // inserting at 2 gives B C A D.
    m_children.erase(m_children.begin() + from);
    m_children.insert(m_children.begin() + to, std::move(c));
    notifyChanged();
}

// For the bottom child the target is -1, which move clamps back to 0, so nothing happens.
void Composite::moveDown(const ChildRef& ref) {
    move(ref, required(ref, "moveDown") - 1);
}
// For the top child the target is one past the end and is clamped back, so nothing happens.
void Composite::moveUp(const ChildRef& ref) {
    move(ref, required(ref, "moveUp") + 1);
}
void Composite::moveToBottom(const ChildRef& ref) {
    move(ref, 0);
}
void Composite::moveToTop(const ChildRef& ref) {
    // With no children this passes -1, but move fails to resolve the reference before it uses the
    // target.
    move(ref, childCount() - 1);
}

std::shared_ptr<IImage> Composite::child(const ChildRef& ref) const {
    return m_children[std::size_t(required(ref, "child"))].object;
}

// The reference points into the child vector, so it must not be held across a call that adds,
// removes or moves children.
const CompositeChild& Composite::childAt(int index) const {
    return m_children[std::size_t(required(index, "childAt"))];
}

// The name, frame and placement stay with the slot; only the object changes. The cycle check comes
// first so that a refusal leaves the old object in place and still watched.
void Composite::replaceChild(const ChildRef& ref, std::shared_ptr<IImage> object) {
    const int i = required(ref, "replaceChild");
    refuseCycle(object, op("replaceChild"));
    unwatch(m_children[std::size_t(i)].object);
    m_children[std::size_t(i)].object = object;
    watch(object);
    notifyChanged();
}

QString Composite::childName(const ChildRef& ref) const {
    return m_children[std::size_t(required(ref, "childName"))].name;
}

// Duplicates are accepted; a lookup by that name then finds the lowest child.
void Composite::setChildName(const ChildRef& ref, const QString& name) {
    m_children[std::size_t(required(ref, "setChildName"))].name = name;
    notifyChanged();
}

TPmvFrame Composite::childFrame(const ChildRef& ref) const {
    return m_children[std::size_t(required(ref, "childFrame"))].frame;
}

void Composite::setChildFrame(const ChildRef& ref, const TPmvFrame& frame) {
    const int i = required(ref, "setChildFrame");
    checkFrame(frame, "setChildFrame");
    m_children[std::size_t(i)].frame = frame;
    m_children[std::size_t(i)].frame.pad = 0;
    notifyChanged();
}

// Builds a full record from the compact placement, so the caller gets a copy and must use
// setChildPlacement to change the child.
ClipRecord Composite::childPlacement(const ChildRef& ref) const {
    return m_children[std::size_t(required(ref, "childPlacement"))].placement;
}

void Composite::setChildPlacement(const ChildRef& ref, const ClipRecord& placement) {
    const int i = required(ref, "setChildPlacement");
    m_children[std::size_t(i)].placement = checkedPlacement(placement, "setChildPlacement");
    notifyChanged();
}

// Adds or replaces the entry, or removes it when the object is null. The unnamed int is ignored.
// Removal notifies even if the name was not there.
void Composite::defineNamedContent(const QString& name, int, std::shared_ptr<IImage> object) {
    // The binary search requires m_named to stay sorted by name. Its result is the existing entry
    // or the place where a new one keeps that order.
    auto at = std::lower_bound(m_named.begin(), m_named.end(), name,
                               [](const auto& entry, const QString& n) { return entry.first < n; });
    const bool present = at != m_named.end() && at->first == name;
    if (!object) {
        if (present) {
            unwatch(at->second);
            m_named.erase(at);
        }
        notifyChanged();
        return;
    }
    refuseCycle(object, op("defineNamedContent"));
    if (present) {
        unwatch(at->second);
        at->second = object;
    } else {
        m_named.insert(at, {name, object});
    }
    watch(object);
    notifyChanged();
}

std::shared_ptr<IImage> Composite::namedContent(const QString& name) const {
    for (const auto& entry : m_named)
        if (entry.first == name)
            return entry.second;
    return nullptr;
}

QStringList Composite::namedContentNames() const {
    QStringList names;
    for (const auto& entry : m_named)
        names << entry.first;
    return names;
}

// Children take precedence over named contents. A child of that name with no object still wins,
// and the result is then null.
std::shared_ptr<IImage> Composite::findItem(const QString& name) const {
    const int i = indexOf(name);
    return i >= 0 ? m_children[std::size_t(i)].object : namedContent(name);
}

std::shared_ptr<IImage> Composite::cloneWith(CloneContext& context) const {
    auto copy = context.makeCopy(*this);
    cloneNamedValuesInto(*copy, context);
    copy->m_children.reserve(m_children.size());
    for (const auto& c : m_children) {
        // Copied from the source's own pointer (see CloneContext); the record
        // is built around the copy, never sharing the source's object.
        copy->m_children.emplace_back(c.name, c.frame, c.placement, context.copy(c.object));
    }
    // Copied in the source's order, so the list is already sorted. Going through the same context
    // as the children lets it see objects that appear in both lists.
    for (const auto& entry : m_named)
        copy->m_named.emplace_back(entry.first, context.copy(entry.second));
    // The copy has no observer yet: it watches its children with its first.
    return copy;
}

// Must cover both lists, since either kind of object can change under the composite.
void Composite::watchChildren() {
    for (const auto& c : m_children)
        watch(c.object);
    for (const auto& entry : m_named)
        watch(entry.second);
}

void Composite::collectReferences(std::vector<std::shared_ptr<IImage>>& out) const {
    IImage::collectReferences(out);
    for (const auto& c : m_children)
        if (c.object)
            out.push_back(c.object);
    // No null test here because defineNamedContent and loadFields both keep null objects out of
    // this list.
    for (const auto& entry : m_named)
        out.push_back(entry.second);
}

// Children: u32 count, then {name, TPmvFrame, u32 clip size (56, or 448 for
// a frame list), clip bytes, u32 reference}. Named contents: u32 count, then
// {name, u32 reference}.
void Composite::saveFields(DocumentWriter& writer) const {
    saveCommon(writer);
    writer.writeField(TagChildren, [&](ByteWriter& children) {
        children.u32(static_cast<std::uint32_t>(m_children.size()));
        for (const auto& c : m_children) {
            children.shortText(c.name).put(c.frame);
            c.placement.writeTo(children);
            // Only a reference is stored in the child's record; the object itself is not written
            // inside it.
            children.u32(writer.reference(c.object));
        }
    });
    // With no named contents the field is left out, and loadFields then ends with an empty list.
    if (!m_named.empty()) {
        writer.writeField(TagNamedContents, [&](ByteWriter& named) {
            named.u32(static_cast<std::uint32_t>(m_named.size()));
            for (const auto& entry : m_named)
                named.shortText(entry.first).u32(writer.reference(entry.second));
        });
    }
    appendUnknownFields(writer);
}

void Composite::loadFields(DocumentReader& reader, const FieldList& fields) {
    keepUnknown(fields, {TagChildren, TagNamedContents});
    loadCommon(reader, fields);
    // Clears the old children and stops watching them before the document's own are read. It also
    // notifies, so observers may see an empty composite during loading.
    removeAll();
    if (const Field* f = findField(fields, TagChildren)) {
        ByteCursor c(f->bytes, QStringLiteral("composite children"));
        // The smallest possible child takes 2 bytes for an empty name, 48 for the frame, 4 for the
        // clip size, 56 for the clip head and 4 for the reference: 114 bytes. Giving count that
        // figure lets it judge the number against the data before reserve uses it.
        const std::uint32_t count = c.count(2 + sizeof(TPmvFrame) + 4 + ClipRecord::kWrittenSize + 4);
        m_children.reserve(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            CompositeChild child;
            child.name = c.shortText();
            child.frame = c.record<TPmvFrame>();
            const std::uint32_t clipSize = c.u32();
            // Just the two sizes that writeTo produces are accepted, because the size decides how
            // the bytes that follow are read.
            if (clipSize != ClipRecord::kWrittenSize && clipSize != kFullClipSize)
                c.damaged(QStringLiteral("a clip record of %1 bytes").arg(clipSize));
            if (clipSize == ClipRecord::kWrittenSize) {
                // The head alone: the rest is a fresh record's, read without
                // building the whole record.
                const std::int32_t kind = c.i32();
                const std::int32_t pad = c.i32();
                const TPmvFrame frame = c.record<TPmvFrame>();
                if (kind < 0 || kind > ClipRecord::kFrameList)
                    c.damaged(QStringLiteral("an unknown clip record"));
                child.placement = ChildPlacement::fromHead(kind, pad, frame);
            } else {
                const auto placement = c.partialRecord<ClipRecord>(int(clipSize));
                // The long form is accepted for any kind, and here the count must be within bounds
                // even when the record is not a frame list.
                if (placement.kind < 0 || placement.kind > ClipRecord::kFrameList ||
                    placement.count > ClipRecord::kMaxFrames)
                    c.damaged(QStringLiteral("an unknown clip record"));
                child.placement = placement;
            }
            child.object = reader.objectAs<IImage>(c.u32(), "child");
            watch(child.object);
            m_children.push_back(std::move(child));
        }
    }
    m_named.clear();
    if (const Field* f = findField(fields, TagNamedContents)) {
        ByteCursor c(f->bytes, QStringLiteral("named contents"));
        // The smallest entry is 2 bytes for an empty name plus 4 for the reference.
        const std::uint32_t count = c.count(6);
        for (std::uint32_t i = 0; i < count; ++i) {
            const QString name = c.shortText();
            auto object = reader.objectAs<IImage>(c.u32(), "named content");
            // Name and reference have both been read by now, so dropping an entry without an
            // object leaves the cursor at the start of the next one.
            if (object) {
                m_named.emplace_back(name, object);
                watch(object);
            }
        }
        // The order in the document is not relied on; defineNamedContent needs the list sorted for
        // its binary search.
        std::sort(m_named.begin(), m_named.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    }
}

} // namespace pmvImage
