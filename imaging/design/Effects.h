#pragma once
// Filters (black and white, sepia, cross process) and effects (drop shadow,
// outer glow, inner glow, outline, bevel and emboss) as data, and the
// capabilities that carry them: IImageFilterHost, IImageEffects and
// IImageMasked. Each filter and effect is a list of typed properties read
// and written by index (property k is set at slot 3 + 2k, read at 4 + 2k).
#include "imaging/bitmap/Dib.h"
#include "imaging/persistence/Persistence.h"

#include <QUuid>

#include <memory>
#include <vector>

namespace pmvImage {

enum class PropertyType : std::uint8_t { Float32 = 1, Int16 = 2, Int32 = 3 };

class PropertyObject : public Persistent {
public:
    int propertyCount() const { return static_cast<int>(m_types.size()); }
    PropertyType propertyType(int index) const;
    // Float properties read back as the float32 they were narrowed to;
    // integers are truncated to their width.
    double property(int index) const;
    void setProperty(int index, double value);

    void saveFields(DocumentWriter& writer) const override;
    void loadFields(DocumentReader& reader, const FieldList& fields) override;

protected:
    explicit PropertyObject(std::vector<PropertyType> types);

private:
    void checkIndex(int index) const;
    std::vector<PropertyType> m_types;
    std::vector<double> m_values;
};

class Filter : public PropertyObject {
public:
    virtual std::shared_ptr<Filter> clone() const = 0;

protected:
    using PropertyObject::PropertyObject;
};

class Effect : public PropertyObject {
public:
    static const QUuid InterfaceId; // IImageEffect {005B6F6A-F7B6-4DCC-9956-C3A2C29EED50}
    virtual std::shared_ptr<Effect> clone() const = 0;

protected:
    using PropertyObject::PropertyObject;
};

#define PMV_PROPERTY_CLASS(Name, Base)                                                                                 \
    class Name : public Base {                                                                                         \
    public:                                                                                                            \
        static const QUuid ClassId;                                                                                    \
        static const QUuid InterfaceId;                                                                                \
        Name();                                                                                                        \
        QUuid classId() const override { return ClassId; }                                                             \
        static std::shared_ptr<Name> make() { return std::make_shared<Name>(); }                                       \
        std::shared_ptr<Base> clone() const override { return std::make_shared<Name>(*this); }                         \
    };

PMV_PROPERTY_CLASS(BlackWhiteFilter, Filter)
PMV_PROPERTY_CLASS(SepiaFilter, Filter)
PMV_PROPERTY_CLASS(CrossProcessFilter, Filter)
PMV_PROPERTY_CLASS(DropShadowEffect, Effect)
PMV_PROPERTY_CLASS(OuterGlowEffect, Effect)
PMV_PROPERTY_CLASS(InnerGlowEffect, Effect)
PMV_PROPERTY_CLASS(OutlineEffect, Effect)
PMV_PROPERTY_CLASS(BevelEmbossEffect, Effect)
#undef PMV_PROPERTY_CLASS

// Property indexes of each kind.
enum BlackWhiteProperty { BlackWhiteDensity, BlackWhiteContrast };
enum SepiaProperty { SepiaHue, SepiaDensity, SepiaContrast };
enum CrossProcessProperty { CrossProcessSaturation, CrossProcessContrast, CrossProcessDensity };
enum DropShadowProperty {
    DropShadowOpacity,
    DropShadowAngle,
    DropShadowColour,
    DropShadowUnits,
    DropShadowDistance,
    DropShadowSize,
    DropShadowSpread
};
enum OuterGlowProperty { OuterGlowOpacity, OuterGlowColour, OuterGlowUnits, OuterGlowSize, OuterGlowSpread };
enum InnerGlowProperty {
    InnerGlowOpacity,
    InnerGlowColour,
    InnerGlowValue,
    InnerGlowUnits,
    InnerGlowChoke,
    InnerGlowSize
};
enum OutlineProperty { OutlineUnused, OutlineOpacity, OutlineColour, OutlineUnits, OutlineSize };
enum BevelEmbossProperty {
    BevelFirstValue,
    BevelOpacity,
    BevelSecondValue,
    BevelUnits,
    BevelFirstLength,
    BevelSecondLength,
    BevelThirdLength,
    BevelHighlightColour,
    BevelShadowColour
};

// The filter of a holder's picture.
class IImageFilterHost {
public:
    static const QUuid InterfaceId; // {9442E5F0-35E9-11D4-921C-0080C8D812CE}
    virtual ~IImageFilterHost() = default;
    const std::shared_ptr<Filter>& filter() const { return m_filter; }
    void setFilter(std::shared_ptr<Filter> filter) { m_filter = std::move(filter); }

protected:
    IImageFilterHost() = default;
    // The filter is copied; inline, as most objects have none.
    IImageFilterHost(const IImageFilterHost& other) {
        if (other.m_filter)
            copyFilterOf(other);
    }
    void saveFilter(DocumentWriter& writer) const;
    void loadFilter(DocumentReader& reader, const FieldList& fields);

private:
    void copyFilterOf(const IImageFilterHost& other);

    std::shared_ptr<Filter> m_filter;
};

// The effects drawn with an object, in order.
class IImageEffects {
public:
    static const QUuid InterfaceId; // {9442E5F2-35E9-11D4-921C-0080C8D812CE}
    virtual ~IImageEffects() = default;
    void add(std::shared_ptr<Effect> effect);
    void clear() { m_effects.clear(); }
    int count() const { return static_cast<int>(m_effects.size()); }
    // Throws E_INVALIDARG past the end.
    std::shared_ptr<Effect> item(int index) const;

protected:
    IImageEffects() = default;
    // Each effect is copied; inline, as most objects have none.
    IImageEffects(const IImageEffects& other) {
        if (!other.m_effects.empty())
            copyEffectsOf(other);
    }
    void saveEffects(DocumentWriter& writer) const;
    void loadEffects(DocumentReader& reader, const FieldList& fields);

private:
    void copyEffectsOf(const IImageEffects& other);

    std::vector<std::shared_ptr<Effect>> m_effects;
};

// A mask bitmap over an object (255 = opaque); null for none.
class IImageMasked {
public:
    static const QUuid InterfaceId; // {9442E4A0-35E9-11D4-921C-0080C8D812CE}
    virtual ~IImageMasked() = default;
    const std::shared_ptr<Dib>& mask() const { return m_mask; }
    void setMask(std::shared_ptr<Dib> mask) { m_mask = std::move(mask); }

protected:
    IImageMasked() = default;
    // The mask is copied; inline, as most objects have none.
    IImageMasked(const IImageMasked& other) {
        if (other.m_mask)
            copyMaskOf(other);
    }
    void saveMask(DocumentWriter& writer) const;
    void loadMask(DocumentReader& reader, const FieldList& fields);

private:
    void copyMaskOf(const IImageMasked& other);

    std::shared_ptr<Dib> m_mask;
};

} // namespace pmvImage
