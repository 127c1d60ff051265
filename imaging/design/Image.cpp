/*
 * Gives design objects their shared behaviour: size, fill mode, named values, identity, change
 * notices, deep copying and the common fields of a saved document. setSize, setFillMode and
 * setNamedValue check their input, store it and then notify, while setKey and setFlag store
 * without notifying. A change climbs the tree through relays, which a parent registers with its
 * children once it has an observer itself. Copying follows references downwards and needs a graph
 * without loops, which is what refuseCycle is for. saveCommon, loadCommon and keepUnknown must
 * agree on the same set of tags.
 */
#include "imaging/design/Image.h"

#include "imaging/persistence/ByteCursor.h"
#include "imaging/bitmap/Dib.h"

#include <QSet>
#include <QUuid>

#include <algorithm>

namespace pmvImage {

namespace {

// A type added here also needs a case in saveCommon, whose default branch treats the value as a
// byte array, and one in loadCommon, which reports other types as damage. VT_EMPTY is absent
// because setNamedValue takes it as a removal.
bool acceptedValueType(VARTYPE vt) {
    switch (vt) {
    case VT_I2:
    case VT_I4:
    case VT_R8:
    case VT_BSTR:
    case VT_BOOL:
    case VT_ARRAY | VT_UI1:
    case VT_UNKNOWN:
        return true;
    default:
        return false;
    }
}

// A depth count rather than a flag, so that the end of an inner SourceIdFromDocument does not
// switch fresh ids back on while an outer one still lives.
thread_local int t_sourceIdFromDocument = 0;

QByteArray freshSourceId() {
    return QUuid::createUuid().toRfc4122();
}

void assignFreshId(SourceId& id) {
    const QByteArray fresh = freshSourceId();
    id.assign(fresh.constData(), fresh.size());
}

// Null for plain values and also for objects that are not design objects, such as bitmaps; callers
// must handle those separately.
std::shared_ptr<IImage> imageOf(const Variant& v) {
    return v.vt == VT_UNKNOWN ? std::dynamic_pointer_cast<IImage>(v.punkVal) : nullptr;
}

} // namespace

// The raw owner pointer works because the owner holds the relay while children hold it weakly:
// when the owner goes, its relay goes too, and the children's weak pointers no longer lock.
class IImage::Relay : public ImageObserver {
public:
    explicit Relay(IImage* owner) : m_owner(owner) {}
    void changed(IImage&) override { m_owner->notifyChanged(); }

private:
    IImage* m_owner;
};

SourceIdFromDocument::SourceIdFromDocument() {
    ++t_sourceIdFromDocument;
}

SourceIdFromDocument::~SourceIdFromDocument() {
    --t_sourceIdFromDocument;
}

IImage::IImage() {
    if (!t_sourceIdFromDocument)
        assignFreshId(m_sourceId);
    // m_hasSize stays false, so size() still answers with the virtual naturalSize() until setSize
    // is called.
    m_size.units = UnitsRelative;
    m_size.width = m_size.height = 1;
}

// A copy keeps content and identity but neither observers nor the relay.
IImage::IImage(const IImage& other)
    : Persistent(other), m_sourceId(other.m_sourceId), m_key(other.m_key), m_size(other.m_size),
      m_hasSize(other.m_hasSize), m_fillMode(other.m_fillMode), m_flag(other.m_flag), m_values(other.m_values) {}

MeasuredSize IImage::naturalSize() const {
    MeasuredSize s;
    s.units = UnitsRelative;
    s.width = s.height = 1;
    return s;
}

MeasuredSize IImage::size() const {
    return m_hasSize ? m_size : naturalSize();
}

QByteArray IImage::sourceId() const {
    return m_sourceId.toByteArray();
}

void IImage::setSize(const MeasuredSize& size) {
    if (!IsValidUnits(size.units) || !std::isfinite(size.width) || !std::isfinite(size.height) ||
        !std::isfinite(size.rotation))
        fail(E_INVALIDARG, QStringLiteral("IImage::setSize"), QStringLiteral("Invalid size"));
    m_size = size;
    // The record is saved whole, so stray padding would make equal sizes produce different bytes.
    m_size.pad = 0;
    m_hasSize = true;
    notifyChanged();
}

void IImage::setFillMode(int mode) {
    if (mode < FillFit || mode > FillStretch)
        fail(E_INVALIDARG, QStringLiteral("IImage::setFillMode"), QStringLiteral("Unknown fill mode %1").arg(mode));
    m_fillMode = mode;
    notifyChanged();
}

// With two holders showing one placeholder, the first visit clones it and the second gets that
// same clone. The entry is added after cloneWith returns, so an object that reached itself would
// recurse without end. The map is keyed by address, so the source objects must outlive the
// context.
std::shared_ptr<IImage> CloneContext::copyShared(const IImage& object) {
    auto found = m_copies.constFind(&object);
    if (found == m_copies.constEnd())
        found = m_copies.insert(&object, object.cloneWith(*this));
    return *found;
}

std::shared_ptr<IImage> IImage::clone() const {
    // Sharing is kept within one call; two calls to clone() give two separate trees.
    CloneContext context;
    return cloneWith(context);
}

Variant IImage::namedValue(const QString& name) const {
    return m_values.value(name);
}

void IImage::setNamedValue(const QString& name, const Variant& value) {
    // Storing an empty value removes the name, so VT_EMPTY from namedValue can mean "absent".
    if (value.vt == VT_EMPTY) {
        removeNamedValue(name);
        return;
    }
    if (!acceptedValueType(value.vt))
        fail(E_INVALIDARG, QStringLiteral("IImage::setNamedValue"),
             QStringLiteral("A named value cannot hold type %1").arg(value.vt));
    // saveCommon writes an object as a reference to a Persistent, so other objects could not be
    // saved. A null object fails the cast and is refused here as well.
    if (value.vt == VT_UNKNOWN && !std::dynamic_pointer_cast<Persistent>(value.punkVal))
        fail(E_INVALIDARG, QStringLiteral("IImage::setNamedValue"),
             QStringLiteral("A named value can only refer to an imaging object"));
    // This must come before the insert: afterwards the loop would already exist. Objects that are
    // not design objects give null here and pass.
    refuseCycle(imageOf(value), QStringLiteral("IImage::setNamedValue"));
    m_values.insert(name, value);
    notifyChanged();
}

void IImage::removeNamedValue(const QString& name) {
    if (m_values.remove(name))
        notifyChanged();
}

QStringList IImage::namedValueNames() const {
    return m_values.keys();
}

// Without an explicit key the digest is worked out again on each call, so it follows changes to
// the content but costs a pass over it.
QByteArray IImage::key() const {
    return hasExplicitKey() ? m_key : contentDigest(borrowed(this));
}

void IImage::setKey(const QByteArray& key) {
    if (!key.isEmpty() && key.size() != 16)
        fail(E_INVALIDARG, QStringLiteral("IImage::setKey"),
             QStringLiteral("A content key has 16 bytes, not %1").arg(key.size()));
    m_key = key;
}

void IImage::setFlag(int flag) {
    m_flag = flag;
}

void IImage::addObserver(const std::shared_ptr<ImageObserver>& observer) {
    if (!observer)
        return;
    m_observers.push_back(observer);
    // m_watching must be set before watchChildren, because watch() returns at once while it is
    // false. It stays set when observers leave, so a later observer does not register the relay
    // with the children a second time.
    if (!m_watching) {
        m_watching = true;
        watchChildren();
    }
}

// Expired observers are swept out in the same pass, and an observer that was added twice loses
// both entries.
void IImage::removeObserver(const ImageObserver* observer) {
    m_observers.erase(std::remove_if(m_observers.begin(), m_observers.end(),
                                     [&](const std::weak_ptr<ImageObserver>& w) {
                                         const auto o = w.lock();
                                         return !o || o.get() == observer;
                                     }),
                      m_observers.end());
}

void IImage::notifyChanged() {
    if (m_observers.empty())
        return;
    // Observers may add or remove observers while being told.
    const auto observers = m_observers;
    // The round runs over the copy, so an observer removed during it is still told if it is alive,
    // and one added during it waits for the next change.
    for (const auto& weak : observers)
        if (const auto o = weak.lock())
            o->changed(*this);
}

// Doing nothing before the first observer loses nothing, since watchChildren picks up the children
// then. If the relay is the child's first observer, addObserver makes the child watch its own
// children, so watching spreads down the tree.
void IImage::watch(const std::shared_ptr<IImage>& child) {
    if (!child || !m_watching)
        return;
    if (!m_relay)
        m_relay = std::make_shared<Relay>(this);
    child->addObserver(m_relay);
}

void IImage::unwatch(const std::shared_ptr<IImage>& child) {
    if (child && m_relay)
        child->removeObserver(m_relay.get());
}

// Overrides need to call this too; otherwise objects in named values stay hidden from reaches(),
// and a loop through them would go unnoticed.
void IImage::collectReferences(std::vector<std::shared_ptr<IImage>>& out) const {
    for (const Variant& v : m_values)
        if (auto image = imageOf(v))
            out.push_back(image);
}

// Depth-first search with an explicit stack, so deep trees do not use up the call stack. If A
// holds B and B holds C, reaches(A, C) visits A, B and C and returns true, so C may not take A as
// a child. An object reaches itself, and the seen set keeps shared objects from being expanded
// twice.
bool reaches(const IImage* from, const IImage* target) {
    if (!from || !target)
        return false;
    QSet<const IImage*> seen;
    std::vector<const IImage*> pending{from};
    std::vector<std::shared_ptr<IImage>> refs;
    while (!pending.empty()) {
        const IImage* at = pending.back();
        pending.pop_back();
        if (at == target)
            return true;
        if (seen.contains(at))
            continue;
        seen.insert(at);
        refs.clear();
        at->collectReferences(refs);
        for (const auto& r : refs)
            pending.push_back(r.get());
    }
    return false;
}

void IImage::refuseCycle(const std::shared_ptr<IImage>& candidate, const QString& operation) const {
    if (candidate && reaches(candidate.get(), this))
        fail(E_INVALIDARG, operation, QStringLiteral("An object cannot contain itself"));
}

// Optional parts are written just when they differ from the default: a computed key, an unset size
// and a zero flag leave no field.
void IImage::saveCommon(DocumentWriter& writer) const {
    writer.writeBytes(TagSourceId, m_sourceId.constData(), m_sourceId.size());
    if (hasExplicitKey())
        writer.writeBytes(TagContentKey, m_key);
    if (m_hasSize)
        writer.writeRecord(TagSize, m_size);
    writer.writeI32(TagFillMode, m_fillMode);
    if (m_flag != 0)
        writer.writeI32(TagFlags, m_flag);
    if (m_values.isEmpty())
        return;
    // Layout: u32 count, then for each value its name, a u16 type and the data, whose form depends
    // on the type. loadCommon must read exactly this order.
    writer.writeField(TagNamedValues, [&](ByteWriter& w) {
        w.u32(static_cast<std::uint32_t>(m_values.size()));
        for (auto it = m_values.constBegin(); it != m_values.constEnd(); ++it) {
            const Variant& v = it.value();
            w.shortText(it.key()).u16(v.vt);
            switch (v.vt) {
            case VT_I2:
                w.put(v.iVal);
                break;
            case VT_I4:
                w.put(v.lVal);
                break;
            case VT_R8:
                w.f64(v.dblVal);
                break;
            case VT_BOOL:
                w.put(v.boolVal);
                break;
            case VT_BSTR:
                w.longText(v.bstrVal);
                break;
            case VT_UNKNOWN:
                w.u32(writer.reference(dynamic_cast<const Persistent*>(v.punkVal.get())));
                break;
            // A one-dimensional array of 5 bytes is written as 5, 1, 5 and then the bytes; one of
            // 3 x 4 as 3, 4, 12 and the bytes.
            default: { // VT_ARRAY|VT_UI1, as first x second bytes
                const auto& bounds = v.Array()->Bounds();
                const std::uint32_t first = bounds.empty() ? 0 : bounds[0].cElements;
                const std::uint32_t second = bounds.size() > 1 ? bounds[1].cElements : 1;
                const QByteArray bytes = variantBytes(v);
                w.u32(first).u32(second).u32(static_cast<std::uint32_t>(bytes.size())).raw(bytes);
            }
            }
        }
    });
}

void IImage::loadCommon(DocumentReader& reader, const FieldList& fields) {
    // A saved id replaces the current one. Without one, an id the object already has is kept, and
    // an object made under SourceIdFromDocument gets a fresh one here.
    if (const Field* id = findField(fields, TagSourceId))
        m_sourceId.assign(id->bytes.constData(), id->bytes.size());
    else if (m_sourceId.isEmpty())
        assignFreshId(m_sourceId);
    const Field* key = findField(fields, TagContentKey);
    // Going through setKey applies the 16-byte rule to documents too; a missing field clears an
    // earlier key.
    setKey(key ? key->bytes.toByteArray() : QByteArray());
    if (const Field* size = findField(fields, TagSize)) {
        ByteCursor c(size->bytes, QStringLiteral("size"));
        setSize(c.record<MeasuredSize>());
    }
    if (const Field* mode = findField(fields, TagFillMode))
        setFillMode(readI32(*mode));
    if (const Field* flag = findField(fields, TagFlags))
        m_flag = readI32(*flag);
    // Cleared before the early return, so a document without named values leaves none behind.
    m_values.clear();
    const Field* values = findField(fields, TagNamedValues);
    if (!values)
        return;
    ByteCursor c(values->bytes, QStringLiteral("named values"));
    // An entry takes at least 4 bytes: the u16 length of its name and the u16 type.
    const std::uint32_t count = c.count(4);
    for (std::uint32_t i = 0; i < count; ++i) {
        const QString name = c.shortText();
        const VARTYPE vt = c.u16();
        Variant v;
        switch (vt) {
        case VT_I2:
            v = Variant::FromI2(c.record<std::int16_t>());
            break;
        case VT_I4:
            v = Variant::FromI4(c.i32());
            break;
        case VT_R8:
            v = Variant::FromR8(c.f64());
            break;
        case VT_BOOL:
            v = Variant::FromBool(c.record<std::int16_t>() != 0);
            break;
        case VT_BSTR:
            v = Variant::FromBstr(c.longText());
            break;
        case VT_UNKNOWN: {
            auto object = reader.object(c.u32());
            if (!object)
                c.damaged(QStringLiteral("the value \"%1\" refers to no object").arg(name));
            v = Variant::FromUnknown(object);
            break;
        }
        case VT_ARRAY | VT_UI1: {
            const std::uint32_t first = c.u32();
            const std::uint32_t second = c.u32();
            const QByteArray bytes = c.bytes(c.u32());
            // The product is taken in 64 bits: 65536 x 65536 would wrap to 0 in 32 bits and
            // wrongly match an empty array.
            if (std::uint64_t(first) * second != std::uint64_t(bytes.size()))
                c.damaged(QStringLiteral("the byte array \"%1\" has the wrong size").arg(name));
            v = bytesVariant(bytes, first, second);
            break;
        }
        // Entries carry no length of their own, so a value of unknown type cannot be skipped to
        // reach the next one.
        default:
            c.damaged(QStringLiteral("unknown value type %1").arg(vt));
        }
        m_values.insert(name, v);
    }
}

void IImage::keepUnknown(const FieldList& fields, std::initializer_list<std::uint16_t> own,
                         const std::vector<std::uint16_t>& moreOwn) {
    // These are the tags saveCommon writes. A new common tag must be added here, or loading would
    // also keep it as an unknown field.
    static constexpr std::uint16_t kCommon[] = {TagSourceId, TagContentKey, TagNamedValues,
                                                TagSize,     TagFillMode,   TagFlags};
    keepFieldsUnless(fields, [&](std::uint16_t tag) {
        return std::find(std::begin(kCommon), std::end(kCommon), tag) != std::end(kCommon) ||
               std::find(own.begin(), own.end(), tag) != own.end() ||
               std::find(moreOwn.begin(), moreOwn.end(), tag) != moreOwn.end();
    });
}

// Expects `copy` to come from the copy constructor, so plain values are already there and just the
// objects need replacing. The local `image` is a second owner, so context.copy takes its
// remembered path, and an object stored under two names is still one object in the copy.
void IImage::cloneObjectValuesInto(IImage& copy, CloneContext& context) const {
    for (auto it = m_values.constBegin(); it != m_values.constEnd(); ++it) {
        if (auto image = imageOf(it.value())) {
            copy.m_values.insert(it.key(), Variant::FromUnknown(context.copy(image)));
        } else if (auto dib =
                           it.value().vt == VT_UNKNOWN ? std::dynamic_pointer_cast<Dib>(it.value().punkVal) : nullptr) {
            auto pixels = Dib::make(); // shares the pixels copy-on-write
            pixels->copyFrom(*dib);
            copy.m_values.insert(it.key(), Variant::FromUnknown(pixels));
        }
    }
}

} // namespace pmvImage
