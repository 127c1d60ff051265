/*
 * Stores filter and effect settings as typed numbers addressed by index, and lets design objects
 * carry a filter, a list of effects and a mask. The PMV_PROPERTY_CLASS_IDS lines fix each concrete
 * class's ids and property types, and PropertyObject then does the storage, checking and file
 * traffic for them. The three host classes save references to what they carry and resolve them
 * again on load. Their copy constructors clone those objects, so a copied host does not share them
 * with its source.
 */
#include "imaging/design/Effects.h"

#include "imaging/persistence/ByteCursor.h"

#include <algorithm>
#include <cmath>

namespace pmvImage {

namespace {

enum PropertyTag : std::uint16_t { TagProperties = 0x0301 };

constexpr auto F = PropertyType::Float32;
constexpr auto S = PropertyType::Int16;
constexpr auto L = PropertyType::Int32;

// Reduces a value to what its stored type can hold but still returns a double. Integers are
// clamped before the cast, because converting an out-of-range double to an integer is undefined:
// for Int16, 40000 becomes 32767 and -2.7 becomes -2.
double narrowed(PropertyType type, double value) {
    switch (type) {
    case PropertyType::Float32:
        return static_cast<float>(value);
    case PropertyType::Int16:
        return static_cast<std::int16_t>(std::clamp(value, -32768.0, 32767.0));
    case PropertyType::Int32:
        return static_cast<std::int32_t>(std::clamp(value, -2147483648.0, 2147483647.0));
    }
    return 0;
}

} // namespace

const QUuid Effect::InterfaceId{"{005B6F6A-F7B6-4DCC-9956-C3A2C29EED50}"};
const QUuid IImageFilterHost::InterfaceId{"{9442E5F0-35E9-11D4-921C-0080C8D812CE}"};
const QUuid IImageEffects::InterfaceId{"{9442E5F2-35E9-11D4-921C-0080C8D812CE}"};
const QUuid IImageMasked::InterfaceId{"{9442E4A0-35E9-11D4-921C-0080C8D812CE}"};

// The trailing arguments are the property types in index order, so they must line up with the
// class's index enum in the header: S, F, F makes SepiaHue (0) an Int16 and SepiaDensity (1) a
// Float32. Changing a type here makes loadFields skip that value in files saved with the old one.
#define PMV_PROPERTY_CLASS_IDS(Name, classId, interfaceId, ...)                                                        \
    const QUuid Name::ClassId{classId};                                                                                \
    const QUuid Name::InterfaceId{interfaceId};                                                                        \
    Name::Name() : PROPERTY_BASE(std::vector<PropertyType>{__VA_ARGS__}) {}

// PROPERTY_BASE is expanded where the macro is used, so it must name the direct base of the
// classes that follow and be redefined before the effects.
#define PROPERTY_BASE Filter
PMV_PROPERTY_CLASS_IDS(BlackWhiteFilter, "{1E9F7BD0-C0D9-11D4-924C-0080C8D812CE}",
                       "{1E9F7BD1-C0D9-11D4-924C-0080C8D812CE}", F, F)
PMV_PROPERTY_CLASS_IDS(SepiaFilter, "{1E9F7BE0-C0D9-11D4-924C-0080C8D812CE}", "{1E9F7BE1-C0D9-11D4-924C-0080C8D812CE}",
                       S, F, F)
PMV_PROPERTY_CLASS_IDS(CrossProcessFilter, "{7AFA5D10-F5D9-45B7-AE55-25C482C1C30F}",
                       "{7AFA5D11-F5D9-45B7-AE55-25C482C1C30F}", F, F, F)
#undef PROPERTY_BASE
#define PROPERTY_BASE Effect
PMV_PROPERTY_CLASS_IDS(DropShadowEffect, "{3FA1B890-D79D-4B09-8840-1D8C3B0F678A}",
                       "{3FA1B891-D79D-4B09-8840-1D8C3B0F678A}", F, F, L, L, F, F, F)
PMV_PROPERTY_CLASS_IDS(OuterGlowEffect, "{793D9F50-8F5A-47E0-A971-7EF59629BED9}",
                       "{793D9F51-8F5A-47E0-A971-7EF59629BED9}", F, L, L, F, F)
PMV_PROPERTY_CLASS_IDS(InnerGlowEffect, "{9A8F09C0-9BF6-46C6-A4CC-6841BEC31258}",
                       "{9A8F09C1-9BF6-46C6-A4CC-6841BEC31258}", F, L, S, L, F, F)
PMV_PROPERTY_CLASS_IDS(OutlineEffect, "{89D2FD00-9CC0-4A39-92A4-FBA6E1A76E89}",
                       "{89D2FD01-9CC0-4A39-92A4-FBA6E1A76E89}", S, F, L, L, F)
PMV_PROPERTY_CLASS_IDS(BevelEmbossEffect, "{2CDDB490-3654-4801-8B15-E2336DDD8115}",
                       "{2CDDB491-3654-4801-8B15-E2336DDD8115}", S, F, S, L, F, F, F, L, L)
#undef PROPERTY_BASE
#undef PMV_PROPERTY_CLASS_IDS

// ---- PropertyObject ----

PropertyObject::PropertyObject(std::vector<PropertyType> types)
    : m_types(std::move(types)), m_values(m_types.size(), 0.0) {}

// Callers cast the index to size_t and use it on the vectors unchecked, so this has to run first.
// With three properties, 0 to 2 pass; -1 and 3 fail.
void PropertyObject::checkIndex(int index) const {
    if (index < 0 || index >= propertyCount())
        fail(E_INVALIDARG, QStringLiteral("PropertyObject"), QStringLiteral("No property %1").arg(index));
}

PropertyType PropertyObject::propertyType(int index) const {
    checkIndex(index);
    return m_types[static_cast<std::size_t>(index)];
}

double PropertyObject::property(int index) const {
    checkIndex(index);
    return m_values[static_cast<std::size_t>(index)];
}

void PropertyObject::setProperty(int index, double value) {
    checkIndex(index);
    // NaN must be stopped before narrowed: std::clamp lets it through, and casting it to an
    // integer is undefined.
    if (!std::isfinite(value))
        fail(E_INVALIDARG, QStringLiteral("PropertyObject"), QStringLiteral("A property must be finite"));
    m_values[static_cast<std::size_t>(index)] = narrowed(m_types[static_cast<std::size_t>(index)], value);
}

// u16 count, then per property u8 type and its value in that width.
void PropertyObject::saveFields(DocumentWriter& writer) const {
    // Each value is preceded by its type, which tells a reader with a different property list how
    // many bytes to step over. For types S, F, F the field takes 2 + (1 + 2) + (1 + 4) + (1 + 4) =
    // 15 bytes.
    writer.writeField(TagProperties, [&](ByteWriter& w) {
        w.u16(static_cast<std::uint16_t>(m_types.size()));
        for (std::size_t i = 0; i < m_types.size(); ++i) {
            w.u8(static_cast<std::uint8_t>(m_types[i]));
            // The casts lose nothing, since setProperty narrows to the slot's type and loadFields
            // keeps only values read in that type.
            switch (m_types[i]) {
            case PropertyType::Float32:
                w.f32(static_cast<float>(m_values[i]));
                break;
            case PropertyType::Int16:
                w.put(static_cast<std::int16_t>(m_values[i]));
                break;
            case PropertyType::Int32:
                w.i32(static_cast<std::int32_t>(m_values[i]));
                break;
            }
        }
    });
    appendUnknownFields(writer);
}

// Properties of a type other than this build's are skipped; missing ones
// keep 0.
void PropertyObject::loadFields(DocumentReader&, const FieldList& fields) {
    keepUnknownFields(fields, {TagProperties});
    const Field* f = findField(fields, TagProperties);
    if (!f)
        return;
    ByteCursor c(f->bytes, QStringLiteral("properties"));
    const int count = c.u16();
    for (int i = 0; i < count; ++i) {
        const auto type = static_cast<PropertyType>(c.u8());
        double value = 0;
        // The value is read before deciding whether to keep it, because the cursor has to pass its
        // bytes either way.
        switch (type) {
        case PropertyType::Float32:
            value = c.f32();
            break;
        case PropertyType::Int16:
            value = c.record<std::int16_t>();
            break;
        case PropertyType::Int32:
            value = c.i32();
            break;
        // Without a known type the width of the value is unknown too, so the rest of the field
        // cannot be read and it counts as damaged.
        default:
            c.damaged(QStringLiteral("unknown property type"));
        }
        // Surplus entries are dropped as well. A file with F, F, F read into a class with S, F, F
        // leaves slot 0 alone and fills slots 1 and 2. A non-finite float is passed over here,
        // where setProperty would refuse it with an error.
        if (i < propertyCount() && m_types[static_cast<std::size_t>(i)] == type && std::isfinite(value))
            m_values[static_cast<std::size_t>(i)] = value;
    }
}

// ---- hosts ----

void IImageFilterHost::copyFilterOf(const IImageFilterHost& other) {
    // Requires other to have a filter, which the copy constructor checks before calling. clone is
    // virtual, so the copy keeps the concrete filter class.
    m_filter = other.m_filter->clone();
}

void IImageFilterHost::saveFilter(DocumentWriter& writer) const {
    if (m_filter)
        writer.writeU32(TagFilterRef, writer.reference(m_filter));
}

void IImageFilterHost::loadFilter(DocumentReader& reader, const FieldList& fields) {
    m_filter = reader.objectAs<Filter>(referenceField(fields, TagFilterRef), "filter");
}

// Runs on the still empty list of a new object, so appending keeps the source's order. The entries
// can be dereferenced unchecked because add and loadEffects both refuse null.
void IImageEffects::copyEffectsOf(const IImageEffects& other) {
    m_effects.reserve(other.m_effects.size());
    for (const auto& e : other.m_effects)
        m_effects.push_back(e->clone());
}

void IImageEffects::add(std::shared_ptr<Effect> effect) {
    if (!effect)
        fail(E_POINTER, QStringLiteral("IImageEffects::add"), QStringLiteral("No effect"));
    m_effects.push_back(std::move(effect));
}

std::shared_ptr<Effect> IImageEffects::item(int index) const {
    if (index < 0 || index >= count())
        fail(E_INVALIDARG, QStringLiteral("IImageEffects::item"), QStringLiteral("No effect %1").arg(index));
    return m_effects[static_cast<std::size_t>(index)];
}

void IImageEffects::saveEffects(DocumentWriter& writer) const {
    if (m_effects.empty())
        return;
    // A u32 count followed by one u32 reference per effect, in list order: three effects take 4 +
    // 3 * 4 = 16 bytes.
    writer.writeField(TagEffectList, [&](ByteWriter& w) {
        w.u32(static_cast<std::uint32_t>(m_effects.size()));
        for (const auto& e : m_effects)
            w.u32(writer.reference(e));
    });
}

void IImageEffects::loadEffects(DocumentReader& reader, const FieldList& fields) {
    // Clearing comes before the early return, so an object saved without this field loads with no
    // effects. saveEffects writes no field for an empty list.
    m_effects.clear();
    const Field* f = findField(fields, TagEffectList);
    if (!f)
        return;
    ByteCursor c(f->bytes, QStringLiteral("effect list"));
    const std::uint32_t count = c.count(4);
    for (std::uint32_t i = 0; i < count; ++i) {
        auto effect = reader.objectAs<Effect>(c.u32(), "effect");
        // A reference that yields no object is refused, since copyEffectsOf calls clone on the
        // entries without a null check.
        if (!effect)
            c.damaged(QStringLiteral("an empty effect"));
        m_effects.push_back(effect);
    }
}

// Copies the pixels into a new Dib, so painting on one mask leaves the other as it was. Requires
// other to have a mask; the copy constructor checks that.
void IImageMasked::copyMaskOf(const IImageMasked& other) {
    m_mask = Dib::make();
    m_mask->copyFrom(*other.m_mask);
}

void IImageMasked::saveMask(DocumentWriter& writer) const {
    if (m_mask)
        writer.writeU32(TagMaskRef, writer.reference(m_mask));
}

void IImageMasked::loadMask(DocumentReader& reader, const FieldList& fields) {
    m_mask = reader.objectAs<Dib>(referenceField(fields, TagMaskRef), "mask");
}

} // namespace pmvImage
