#pragma once
// CDesignEffects: the designer's editable copy of one object's effects, the
// five kinds in a fixed order (drop shadow, outer glow, inner glow, outline,
// bevel and emboss). A set is sized from an object's frame, read from an
// object's effect list and written back over the whole list: each kind at
// most once, in that order, only the ones switched on. Reading keeps the
// last effect of a kind and skips kinds the designer does not know.
// Lengths are in each effect's own units code; opacities are fractions,
// angles turns, colours COLORREF (0x00BBGGRR).
#include "imaging/design/Effects.h"
#include "imaging/Geometry.h"

#include <array>
#include <cstdint>
#include <memory>

class CDesignEffects {
public:
    // Copied from the object's frame; the dialog sizes its sliders by it.
    struct SizeRecord {
        std::int32_t units = pmvImage::UnitsRelative;
        double width = 1;
        double height = 1;
        double angle = 0; // turns; kept, not used
    };

    enum Kind : int { KindDropShadow, KindOuterGlow, KindInnerGlow, KindOutline, KindBevelEmboss, KindCount };

    class Effect {
    public:
        virtual ~Effect() = default;
        // The kind's defaults for the size's units; the on flag stays.
        virtual void Reset(const SizeRecord& size) = 0;
        // A new imaging effect carrying the parameters.
        virtual std::shared_ptr<pmvImage::Effect> Create() const = 0;
        // Takes the parameters of an imaging effect of this kind; false (and
        // nothing changed) for another kind.
        virtual bool Read(const pmvImage::Effect& effect) = 0;

        bool on = false;
        std::int32_t units = pmvImage::UnitsRelative;
    };

    class DropShadow : public Effect {
    public:
        void Reset(const SizeRecord& size) override;
        std::shared_ptr<pmvImage::Effect> Create() const override;
        bool Read(const pmvImage::Effect& effect) override;
        float opacity = 0, angle = 0;
        std::uint32_t colour = 0;
        float distance = 0, size = 0, spread = 0;
    };
    class OuterGlow : public Effect {
    public:
        void Reset(const SizeRecord& size) override;
        std::shared_ptr<pmvImage::Effect> Create() const override;
        bool Read(const pmvImage::Effect& effect) override;
        float opacity = 0;
        std::uint32_t colour = 0;
        float size = 0, spread = 0;
    };
    class InnerGlow : public Effect {
    public:
        void Reset(const SizeRecord& size) override;
        std::shared_ptr<pmvImage::Effect> Create() const override;
        bool Read(const pmvImage::Effect& effect) override;
        std::int16_t value = 0; // carried, never edited
        float opacity = 0;
        std::uint32_t colour = 0;
        float size = 0, choke = 0;
    };
    class Outline : public Effect {
    public:
        void Reset(const SizeRecord& size) override;
        std::shared_ptr<pmvImage::Effect> Create() const override;
        bool Read(const pmvImage::Effect& effect) override;
        float opacity = 0;
        std::uint32_t colour = 0;
        float size = 0;
    };
    // Carried from object to object, never edited.
    class BevelEmboss : public Effect {
    public:
        void Reset(const SizeRecord& size) override;
        std::shared_ptr<pmvImage::Effect> Create() const override;
        bool Read(const pmvImage::Effect& effect) override;
        std::int16_t firstValue = 0;
        float opacity = 0;
        std::uint32_t highlight = 0, shadow = 0;
        std::int16_t secondValue = 0;
        float firstLength = 0, secondLength = 0, thirdLength = 0;
    };

    // Sized from the frame, every effect off with its defaults.
    explicit CDesignEffects(const pmvImage::TPmvFrame& frame);
    CDesignEffects(const CDesignEffects& other);
    CDesignEffects& operator=(const CDesignEffects& other);

    const SizeRecord& Size() const { return m_size; }
    Effect& At(Kind kind) { return *m_list[kind]; }
    const Effect& At(Kind kind) const { return *m_list[kind]; }

    // Null changes nothing. Otherwise every flag goes off, then each listed
    // effect switches its kind on with its parameters.
    void ReadFrom(const pmvImage::IImageEffects* effects);
    // Null does nothing. Otherwise replaces the list by the effects on.
    void WriteTo(pmvImage::IImageEffects* effects) const;

    DropShadow dropShadow;
    OuterGlow outerGlow;
    InnerGlow innerGlow;
    Outline outline;
    BevelEmboss bevelEmboss;

private:
    void LinkList();

    SizeRecord m_size;
    std::array<Effect*, KindCount> m_list{};
};
