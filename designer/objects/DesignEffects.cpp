/*
 * Keeps an editable set of five effect kinds and converts it from and to an imaging object's
 * effect list. Construction gives each kind defaults for the frame's units; ReadFrom then offers
 * each listed effect to the kinds until one recognises it, and WriteTo rebuilds the list from the
 * kinds switched on. The named members hold the values and m_list points at them, so a change
 * through either is seen by both. Since those pointers lead into the object itself, each set has
 * to link its own.
 */
#include "designer/objects/DesignEffects.h"

namespace {

using namespace pmvImage;

// The default lengths: d for distances and sizes, s for spreads and chokes.
float DefaultLength(std::int32_t units) {
    return units == UnitsAbstract ? 0.1f : units == UnitsMillimetre ? 4.0f : 0.16f;
}
// Twice the default length for abstract and millimetre units, but the same 0.16 for any other
// code.
float DefaultSpread(std::int32_t units) {
    return units == UnitsAbstract ? 0.2f : units == UnitsMillimetre ? 8.0f : 0.16f;
}

constexpr std::uint32_t kPaleYellow = 0x00E0FFFF;
constexpr std::uint32_t kWhite = 0x00FFFFFF;

// Null when the effect is of another class; each Read tests this before it assigns a field.
template <class T>
const T* As(const pmvImage::Effect& effect) {
    return dynamic_cast<const T*>(&effect);
}

float F(const PropertyObject& o, int k) {
    return static_cast<float>(o.property(k));
}
// The inverse of C. A colour with its top bit set is stored as a negative number, and converting a
// negative floating-point value straight to unsigned is undefined, so it goes through the signed
// type first: -16777216 becomes 0xFF000000 again.
std::uint32_t Colour(const PropertyObject& o, int k) {
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(o.property(k)));
}
std::int32_t I(const PropertyObject& o, int k) {
    return static_cast<std::int32_t>(o.property(k));
}
std::int16_t S(const PropertyObject& o, int k) {
    return static_cast<std::int16_t>(o.property(k));
}
// The signed 32-bit value of the same bits, which a double holds exactly.
double C(std::uint32_t colour) {
    return static_cast<std::int32_t>(colour);
}

} // namespace

// ---- the kinds ----

void CDesignEffects::DropShadow::Reset(const SizeRecord& s) {
    opacity = 0.5f;
    // An eighth of a turn, 45 degrees, in the negative direction.
    angle = -0.125f;
    colour = 0;
    units = s.units;
    // Both start equal: 4 each for a frame in millimetres, 0.1 each in abstract units.
    distance = size = DefaultLength(s.units);
    spread = 0;
}

std::shared_ptr<pmvImage::Effect> CDesignEffects::DropShadow::Create() const {
    auto e = DropShadowEffect::make();
    e->setProperty(DropShadowOpacity, opacity);
    e->setProperty(DropShadowAngle, angle);
    e->setProperty(DropShadowColour, C(colour));
    e->setProperty(DropShadowUnits, units);
    e->setProperty(DropShadowDistance, distance);
    e->setProperty(DropShadowSize, size);
    e->setProperty(DropShadowSpread, spread);
    return e;
}

bool CDesignEffects::DropShadow::Read(const pmvImage::Effect& effect) {
    const auto* e = As<DropShadowEffect>(effect);
    if (!e)
        return false;
    opacity = F(*e, DropShadowOpacity);
    angle = F(*e, DropShadowAngle);
    colour = Colour(*e, DropShadowColour);
    // The effect's own units replace those taken from the frame, because its lengths are only
    // meaningful with them. Kinds in one set may therefore differ in units.
    units = I(*e, DropShadowUnits);
    distance = F(*e, DropShadowDistance);
    size = F(*e, DropShadowSize);
    spread = F(*e, DropShadowSpread);
    return true;
}

void CDesignEffects::OuterGlow::Reset(const SizeRecord& s) {
    opacity = 0.8f;
    colour = kPaleYellow;
    units = s.units;
    size = DefaultLength(s.units);
    // For a frame in millimetres the glow starts with size 4 and spread 8.
    spread = DefaultSpread(s.units);
}

std::shared_ptr<pmvImage::Effect> CDesignEffects::OuterGlow::Create() const {
    auto e = OuterGlowEffect::make();
    e->setProperty(OuterGlowOpacity, opacity);
    e->setProperty(OuterGlowColour, C(colour));
    e->setProperty(OuterGlowUnits, units);
    e->setProperty(OuterGlowSize, size);
    e->setProperty(OuterGlowSpread, spread);
    return e;
}

bool CDesignEffects::OuterGlow::Read(const pmvImage::Effect& effect) {
    const auto* e = As<OuterGlowEffect>(effect);
    if (!e)
        return false;
    opacity = F(*e, OuterGlowOpacity);
    colour = Colour(*e, OuterGlowColour);
    units = I(*e, OuterGlowUnits);
    size = F(*e, OuterGlowSize);
    spread = F(*e, OuterGlowSpread);
    return true;
}

void CDesignEffects::InnerGlow::Reset(const SizeRecord& s) {
    value = 0;
    opacity = 0.8f;
    colour = kPaleYellow;
    units = s.units;
    size = DefaultLength(s.units);
    choke = DefaultSpread(s.units);
}

std::shared_ptr<pmvImage::Effect> CDesignEffects::InnerGlow::Create() const {
    auto e = InnerGlowEffect::make();
    e->setProperty(InnerGlowOpacity, opacity);
    e->setProperty(InnerGlowColour, C(colour));
    // Written although no one edits it, so that the value taken by Read survives the rewriting of
    // the list.
    e->setProperty(InnerGlowValue, value);
    e->setProperty(InnerGlowUnits, units);
    e->setProperty(InnerGlowChoke, choke);
    e->setProperty(InnerGlowSize, size);
    return e;
}

bool CDesignEffects::InnerGlow::Read(const pmvImage::Effect& effect) {
    const auto* e = As<InnerGlowEffect>(effect);
    if (!e)
        return false;
    opacity = F(*e, InnerGlowOpacity);
    colour = Colour(*e, InnerGlowColour);
    value = S(*e, InnerGlowValue);
    units = I(*e, InnerGlowUnits);
    choke = F(*e, InnerGlowChoke);
    size = F(*e, InnerGlowSize);
    return true;
}

void CDesignEffects::Outline::Reset(const SizeRecord& s) {
    opacity = 1.0f;
    colour = kPaleYellow;
    units = s.units;
    size = DefaultLength(s.units);
}

// Property 0 stays at the imaging default.
std::shared_ptr<pmvImage::Effect> CDesignEffects::Outline::Create() const {
    auto e = OutlineEffect::make();
    e->setProperty(OutlineOpacity, opacity);
    e->setProperty(OutlineColour, C(colour));
    e->setProperty(OutlineUnits, units);
    e->setProperty(OutlineSize, size);
    return e;
}

bool CDesignEffects::Outline::Read(const pmvImage::Effect& effect) {
    const auto* e = As<OutlineEffect>(effect);
    if (!e)
        return false;
    opacity = F(*e, OutlineOpacity);
    colour = Colour(*e, OutlineColour);
    units = I(*e, OutlineUnits);
    size = F(*e, OutlineSize);
    return true;
}

void CDesignEffects::BevelEmboss::Reset(const SizeRecord& s) {
    firstValue = 0;
    opacity = 0.8f;
    highlight = kWhite;
    shadow = 0;
    secondValue = 0;
    units = s.units;
    // Only the first two lengths follow the units; the third starts at 0 in all of them.
    firstLength = secondLength = DefaultLength(s.units);
    thirdLength = 0;
}

std::shared_ptr<pmvImage::Effect> CDesignEffects::BevelEmboss::Create() const {
    auto e = BevelEmbossEffect::make();
    e->setProperty(BevelFirstValue, firstValue);
    e->setProperty(BevelOpacity, opacity);
    e->setProperty(BevelSecondValue, secondValue);
    e->setProperty(BevelUnits, units);
    e->setProperty(BevelFirstLength, firstLength);
    e->setProperty(BevelSecondLength, secondLength);
    e->setProperty(BevelThirdLength, thirdLength);
    e->setProperty(BevelHighlightColour, C(highlight));
    e->setProperty(BevelShadowColour, C(shadow));
    return e;
}

bool CDesignEffects::BevelEmboss::Read(const pmvImage::Effect& effect) {
    const auto* e = As<BevelEmbossEffect>(effect);
    if (!e)
        return false;
    // Covers the same nine properties that Create sets. One left out of either method would fall
    // back to a default when the object's effects are written back.
    firstValue = S(*e, BevelFirstValue);
    opacity = F(*e, BevelOpacity);
    secondValue = S(*e, BevelSecondValue);
    units = I(*e, BevelUnits);
    firstLength = F(*e, BevelFirstLength);
    secondLength = F(*e, BevelSecondLength);
    thirdLength = F(*e, BevelThirdLength);
    highlight = Colour(*e, BevelHighlightColour);
    shadow = Colour(*e, BevelShadowColour);
    return true;
}

// ---- the set ----

CDesignEffects::CDesignEffects(const pmvImage::TPmvFrame& frame) {
    m_size.units = frame.units;
    m_size.width = frame.width;
    m_size.height = frame.height;
    m_size.angle = frame.rotation;
    // Has to come before the loop: until then m_list holds null pointers.
    LinkList();
    for (Effect* effect : m_list)
        effect->Reset(m_size);
}

// The pointers are not copied, since they would lead to the other set's members and dangle once it
// is gone.
CDesignEffects::CDesignEffects(const CDesignEffects& other)
    : dropShadow(other.dropShadow), outerGlow(other.outerGlow), innerGlow(other.innerGlow), outline(other.outline),
      bevelEmboss(other.bevelEmboss), m_size(other.m_size) {
    LinkList();
}

// m_list is left out on purpose: it already points at this set's own members, which stay where
// they are and only take new values, on flags and units included.
CDesignEffects& CDesignEffects::operator=(const CDesignEffects& other) {
    dropShadow = other.dropShadow;
    outerGlow = other.outerGlow;
    innerGlow = other.innerGlow;
    outline = other.outline;
    bevelEmboss = other.bevelEmboss;
    m_size = other.m_size;
    return *this;
}

void CDesignEffects::LinkList() {
    // The order must match the Kind enumeration, because At uses a kind as the index:
    // KindInnerGlow is 2, the third entry. It is also the order in which WriteTo adds effects.
    m_list = {&dropShadow, &outerGlow, &innerGlow, &outline, &bevelEmboss};
}

void CDesignEffects::ReadFrom(const pmvImage::IImageEffects* effects) {
    if (!effects)
        return;
    // Only the flags are cleared. A kind missing from the list keeps its earlier parameters, ready
    // for when it is switched on.
    for (Effect* effect : m_list)
        effect->on = false;
    const int count = effects->count();
    for (int i = 0; i < count; ++i) {
        const auto item = effects->item(i);
        // A null item matches nothing. Read both tests the kind and takes the values, so of two
        // drop shadows the second overwrites the first.
        for (Effect* effect : m_list)
            if (item && effect->Read(*item)) {
                effect->on = true;
                break;
            }
    }
}

void CDesignEffects::WriteTo(pmvImage::IImageEffects* effects) const {
    if (!effects)
        return;
    // Happens even when no kind is on, which leaves the object without effects.
    effects->clear();
    for (const Effect* effect : m_list)
        if (effect->on)
            if (auto made = effect->Create())
                effects->add(std::move(made));
}
