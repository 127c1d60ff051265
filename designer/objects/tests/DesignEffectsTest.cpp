/*
 * Follows a set of design effects from its defaults, which depend on the units of the object's
 * frame, through reading and writing an object's effect list. Pasting and committing put clones
 * into the page and leave the replaced object with its own effects, while a live edit changes the
 * object in place until it is restored or committed. The last test covers the conversions between
 * stored values and the whole numbers the edits show.
 */
#include "designer/objects/DesignEffects.h"
#include "designer/objects/EffectUnits.h"
#include "designer/objects/EffectsCommands.h"
#include "designer/objects/FillSettings.h"
#include "imaging/design/BarcodesFills.h"

#include <gtest/gtest.h>

using namespace pmvImage;
using namespace designer;

namespace {

// An effect of a kind the designer does not know.
class ForeignEffect : public pmvImage::Effect {
public:
    // Has one float property and a class id of its own, so a reader that looks for known kinds
    // finds no place for it in the set.
    ForeignEffect() : pmvImage::Effect({PropertyType::Float32}) {}
    QUuid classId() const override { return QUuid("{0E7F4C2A-4E1B-4C55-9D0B-3C2F8E6B1A01}"); }
    std::shared_ptr<pmvImage::Effect> clone() const override { return std::make_shared<ForeignEffect>(*this); }
};

// Returns the class ids in list order, so one comparison checks the number of effects, their kinds
// and their sequence.
std::vector<QUuid> Kinds(const IImageEffects& effects) {
    std::vector<QUuid> kinds;
    for (int i = 0; i < effects.count(); ++i)
        kinds.push_back(effects.item(i)->classId());
    return kinds;
}

TPmvFrame Frame(std::int32_t units, double w = 1, double h = 1) {
    return TPmvFrame::Make(units, 0, 0, w, h);
}

} // namespace

TEST(DesignEffects, DefaultsFollowTheObjectsUnits) {
    const struct {
        std::int32_t units;
        // `d` is the default for distances and sizes, `s` the one for the glows' spread and choke.
        // They differ by a factor of two for abstract units and millimetres but are equal for
        // inches.
        float d, s;
    } cases[] = {{UnitsAbstract, 0.1f, 0.2f}, {UnitsMillimetre, 4.0f, 8.0f}, {UnitsInch, 0.16f, 0.16f}};
    for (const auto& c : cases) {
        CDesignEffects set(Frame(c.units));
        SCOPED_TRACE(c.units);
        for (int k = 0; k < CDesignEffects::KindCount; ++k) {
            EXPECT_FALSE(set.At(CDesignEffects::Kind(k)).on);
            EXPECT_EQ(set.At(CDesignEffects::Kind(k)).units, c.units);
        }
        EXPECT_FLOAT_EQ(set.dropShadow.opacity, 0.5f);
        // Angles are kept in turns: -0.125 x 360 is -45 degrees.
        EXPECT_FLOAT_EQ(set.dropShadow.angle, -0.125f);
        EXPECT_EQ(set.dropShadow.colour, 0u);
        EXPECT_FLOAT_EQ(set.dropShadow.distance, c.d);
        EXPECT_FLOAT_EQ(set.dropShadow.size, c.d);
        EXPECT_FLOAT_EQ(set.dropShadow.spread, 0);
        EXPECT_EQ(set.outerGlow.colour, 0x00E0FFFFu);
        EXPECT_FLOAT_EQ(set.outerGlow.spread, c.s);
        EXPECT_FLOAT_EQ(set.innerGlow.choke, c.s);
        EXPECT_FLOAT_EQ(set.outline.opacity, 1.0f);
        EXPECT_FLOAT_EQ(set.outline.size, c.d);
        EXPECT_EQ(set.bevelEmboss.highlight, 0x00FFFFFFu);
        EXPECT_FLOAT_EQ(set.bevelEmboss.secondLength, c.d);
        EXPECT_FLOAT_EQ(set.bevelEmboss.thirdLength, 0);
    }
    // The 16-bit values start at 0 whatever the set held before.
    CDesignEffects set(Frame(UnitsInch));
    set.innerGlow.value = 7;
    set.bevelEmboss.secondValue = 9;
    set.innerGlow.Reset(set.Size());
    set.bevelEmboss.Reset(set.Size());
    EXPECT_EQ(set.innerGlow.value, 0);
    EXPECT_EQ(set.bevelEmboss.secondValue, 0);
    EXPECT_EQ(set.bevelEmboss.firstValue, 0);
}

// The list holds bevel, foreign, shadow at 1.5, outline, shadow at 2.5. Reading takes distance and
// colour from the later shadow. Writing replaces the whole list, so five entries become three in
// the order shadow, outline, bevel; the foreign effect and the earlier shadow are gone.
TEST(DesignEffects, ReadingKeepsTheLastOfAKindAndWritingHasAFixedOrder) {
    auto fill = Fill::make();
    auto first = DropShadowEffect::make();
    first->setProperty(DropShadowDistance, 1.5);
    auto second = DropShadowEffect::make();
    second->setProperty(DropShadowDistance, 2.5);
    second->setProperty(DropShadowColour, 0x00123456);
    auto bevel = BevelEmbossEffect::make();
    bevel->setProperty(BevelSecondValue, 12);
    fill->add(bevel);
    fill->add(std::make_shared<ForeignEffect>());
    fill->add(first);
    fill->add(OutlineEffect::make());
    fill->add(second);

    CDesignEffects set(Frame(UnitsInch));
    set.outerGlow.on = true;
    set.ReadFrom(fill.get());
    EXPECT_TRUE(set.dropShadow.on);
    EXPECT_FALSE(set.outerGlow.on) << "reading switches off what the list does not hold";
    EXPECT_TRUE(set.outline.on);
    EXPECT_TRUE(set.bevelEmboss.on);
    EXPECT_FLOAT_EQ(set.dropShadow.distance, 2.5f);
    EXPECT_EQ(set.dropShadow.colour, 0x00123456u);
    EXPECT_EQ(set.bevelEmboss.secondValue, 12);

    set.WriteTo(fill.get());
    EXPECT_EQ(Kinds(*fill),
              (std::vector<QUuid>{DropShadowEffect::ClassId, OutlineEffect::ClassId, BevelEmbossEffect::ClassId}));
    EXPECT_FLOAT_EQ(fill->item(0)->property(DropShadowDistance), 2.5f);
    EXPECT_EQ(fill->item(2)->property(BevelSecondValue), 12);

    set.ReadFrom(nullptr); // nothing to read: the flags stay
    EXPECT_TRUE(set.dropShadow.on);
    // At has to find the members of the object it is called on. A copy that kept pointers into
    // `set` would see the shadow go off in the next line.
    const CDesignEffects copy = set; // a copy walks its own effects
    set.dropShadow.on = false;
    EXPECT_TRUE(copy.At(CDesignEffects::KindDropShadow).on);
}

TEST(DesignEffects, PasteReplacesTargetsByClonesWithTheSetForTheirUnits) {
    auto page = Composite::make();
    auto source = Fill::make(), target = Fill::make(), inches = Fill::make();
    source->add(DropShadowEffect::make());
    source->add(OutlineEffect::make());
    target->add(OuterGlowEffect::make());
    inches->add(InnerGlowEffect::make());
    page->addChild(QString(), QStringLiteral("source"), Frame(UnitsAbstract), ClipRecord(), source);
    page->addChild(QString(), QStringLiteral("target"), Frame(UnitsAbstract), ClipRecord(), target);
    page->addChild(QString(), QStringLiteral("inches"), Frame(UnitsInch), ClipRecord(), inches);

    EffectsClipboard clipboard;
    // The frame goes along with the effects because its units decide which of the clipboard's sets
    // is filled. Here that is the set for abstract units, and the one for inches stays empty.
    clipboard.Copy(*source, Frame(UnitsAbstract));
    const auto clones = PasteEffects(*page, {{target, Frame(UnitsAbstract)}, {inches, Frame(UnitsInch)}}, clipboard);
    // Stops the test before clones[0] and clones[1] are read from a shorter list.
    ASSERT_EQ(clones.size(), 2u);
    EXPECT_EQ(page->child(QStringLiteral("target")), clones[0]);
    EXPECT_EQ(Kinds(*EffectsOf(clones[0].get())),
              (std::vector<QUuid>{DropShadowEffect::ClassId, OutlineEffect::ClassId}));
    EXPECT_EQ(EffectsOf(clones[1].get())->count(), 0) << "the inch object gets the absolute set, never filled";
    EXPECT_EQ(Kinds(*target), std::vector<QUuid>{OuterGlowEffect::ClassId}) << "the replaced object is untouched";
}

// Apply writes the working set into the object that is on the page. Restore puts the old effects
// back into that same object, whereas Commit leaves the changed effects on a clone that takes the
// object's name in the page.
TEST(DesignEffects, AnEditAppliesLiveAndRestoresOrCommits) {
    auto page = Composite::make();
    auto fill = Fill::make();
    fill->add(OuterGlowEffect::make());
    page->addChild(QString(), QStringLiteral("fill"), Frame(UnitsInch), ClipRecord(), fill);

    EffectsEdit cancelled(fill, Frame(UnitsInch));
    cancelled.Working().dropShadow.on = true;
    cancelled.Apply();
    // The glow that was there plus the new shadow: the working set starts from the object's
    // effects, otherwise Apply would have dropped the glow.
    EXPECT_EQ(fill->count(), 2);
    cancelled.Restore();
    EXPECT_EQ(Kinds(*fill), std::vector<QUuid>{OuterGlowEffect::ClassId});
    EXPECT_EQ(page->child(QStringLiteral("fill")), fill);

    // Must start after Restore, since the effects found now are the ones the object is expected to
    // hold after Commit.
    EffectsEdit kept(fill, Frame(UnitsInch));
    kept.Working().outerGlow.on = false;
    kept.Working().outline.on = true;
    kept.Apply();
    const auto clone = kept.Commit(*page);
    EXPECT_EQ(page->child(QStringLiteral("fill")), clone);
    EXPECT_EQ(Kinds(*EffectsOf(clone.get())), std::vector<QUuid>{OutlineEffect::ClassId});
    EXPECT_EQ(Kinds(*fill), std::vector<QUuid>{OuterGlowEffect::ClassId}) << "the object keeps its old effects";
}

TEST(EffectUnits, LengthsAnglesOpacitiesAndRanges) {
    CDesignEffects::SizeRecord inches;
    inches.units = UnitsInch;
    inches.width = 4;
    inches.height = 6;
    CDesignEffects::SizeRecord relative;
    const struct {
        const CDesignEffects::SizeRecord* size;
        std::int32_t unit;
        EffectLength length;
        // For the 4 x 6 inch object the longer side counts: 6 x 100 gives 600 for a distance, a
        // tenth of it for a size and a twentieth for a choke. In millimetres the distance limit is
        // 6 x 25.4 x 10 = 1524.
        int upper;
    } ranges[] = {{&relative, UnitsRelative, EffectLength::Distance, 100},
                  {&relative, UnitsRelative, EffectLength::Spread, 10},
                  {&inches, UnitsInch, EffectLength::Distance, 600},
                  {&inches, UnitsInch, EffectLength::Size, 60},
                  {&inches, UnitsInch, EffectLength::Choke, 30},
                  {&inches, UnitsMillimetre, EffectLength::Distance, 1524}};
    for (const auto& r : ranges)
        EXPECT_EQ(EffectLengthUpper(*r.size, r.unit, r.length), r.upper) << r.unit << " " << int(r.length);

    // Shown lengths are hundredths of an inch or tenths of a millimetre, and converting cuts the
    // fraction: 16 is 0.16 inch or 4.064 mm, shown as 40. Back again, 4.0 mm is 0.157 inch, shown
    // as 15, so switching units to and fro can lose a step.
    EXPECT_EQ(ConvertShownLength(16, UnitsInch, UnitsMillimetre), 40);
    EXPECT_EQ(ConvertShownLength(40, UnitsMillimetre, UnitsInch), 15);
    // Relative lengths have no fixed size to convert by, so the number stays as it is.
    EXPECT_EQ(ConvertShownLength(40, UnitsRelative, UnitsInch), 40);
    // 0.16f lies just below 0.16, so a product taken in double and cut to a whole number would
    // give 15 instead of 16.
    EXPECT_EQ(ShownEffectLength(0.16f, UnitsInch), 16);
    EXPECT_EQ(ShownEffectLength(4.0f, UnitsMillimetre), 40);
    EXPECT_FLOAT_EQ(StoredEffectLength(40, UnitsMillimetre), 4.0f);
    EXPECT_EQ(EffectUnitScale(UnitsTwip), 1);

    EXPECT_EQ(ShownOpacityPercent(0.8f), 80);
    EXPECT_FLOAT_EQ(StoredOpacity(80), 0.8f);
    // Degrees become turns from 0 up to 1: -45 / 360 is -0.125, plus one turn 0.875. The way back
    // gives the signed angle, so 190 returns as 190 - 360 = -170.
    EXPECT_FLOAT_EQ(static_cast<float>(AngleTurnsFromDegrees(-45)), 0.875f);
    EXPECT_FLOAT_EQ(static_cast<float>(AngleTurnsFromDegrees(190)), 190 / 360.0f);
    EXPECT_EQ(AngleDegreesFromTurns(static_cast<float>(AngleTurnsFromDegrees(190))), -170);
    EXPECT_EQ(AngleDegreesFromTurns(-0.125f), -45);

    // An empty or blank edit gives the fallback, here 55, but text without a number reads as 0.
    // Characters after the number, such as a per cent or degree sign, are ignored.
    const struct {
        const char* text;
        int read;
    } edits[] = {{"", 55}, {"   ", 55}, {"abc", 0}, {"12%", 12}, {"+45°", 45}, {"-7", -7}};
    for (const auto& e : edits)
        EXPECT_EQ(ReadEffectEdit(QString::fromUtf8(e.text), 55), e.read) << e.text;
}
