/*
 * Checks the settings that stand between the barcode, fill and hole dialogs and the objects they
 * edit. A Read function fills a settings struct from an object and a Write function stores it
 * back. For barcodes and fills, a Check function comes before the write and returns a message, or
 * an empty string when the settings can be written. Some values are meant to change on the way,
 * through clamping, reduced angles or the automatic colour, and the tests pin those down.
 */
#include "designer/objects/BarcodeSettings.h"
#include "designer/objects/FillSettings.h"
#include "designer/objects/HoleSettings.h"
#include "imaging/bitmap/ColorCorrection.h"
#include "imaging/design/Holders.h"

#include <gtest/gtest.h>

using namespace designer;

TEST(BarcodeSettings, DensitiesOutsideSixteenBitsAreRefusedBeforeAnyWrite) {
    auto barcode = pmvImage::Barcode::make();
    BarcodeSettings s = ReadBarcodeSettings(*barcode);
    s.symbology = pmvImage::Code128;
    s.text = QStringLiteral("123");
    // 40000 would fit an unsigned 16-bit value but not a signed one. 70000 cut to 16 bits would
    // become 4464, a plausible density, so the check has to see the full int.
    for (int density : {70000, 40000, -1}) {
        s.density = density;
        EXPECT_TRUE(CheckBarcodeSettings(s, false).contains(QStringLiteral("32767"))) << density;
    }
    s.density = 32767;
    EXPECT_TRUE(CheckBarcodeSettings(s, false).isEmpty());
    // The density is still the valid 32767, so the message can only be about the symbology.
    s.symbology = 7;
    EXPECT_FALSE(CheckBarcodeSettings(s, false).isEmpty());
    // The 2D symbologies are QR code alone, whatever the density says.
    s.symbology = pmvImage::QrCode;
    s.density = 70000;
    EXPECT_TRUE(CheckBarcodeSettings(s, true).isEmpty());
    EXPECT_EQ(BarcodeSymbologies(true).size(), 1u);
    EXPECT_EQ(BarcodeSymbologies(false).size(), 5u);
}

TEST(BarcodeSettings, WrittenSettingsReadBackWithAutomaticAsBlack) {
    auto barcode = pmvImage::Barcode::make();
    BarcodeSettings s;
    s.symbology = pmvImage::Codabar;
    s.text = QStringLiteral("A123B");
    s.density = 12;
    // The barcode does not keep the automatic colour: it reads back as 0, black. A fill, by
    // contrast, keeps it unchanged.
    s.colour = pmvImage::kAutomaticColour;
    s.alignment = pmvImage::BarcodeRight;
    WriteBarcodeSettings(s, *barcode);
    const BarcodeSettings back = ReadBarcodeSettings(*barcode);
    EXPECT_EQ(back.symbology, pmvImage::Codabar);
    EXPECT_EQ(back.text, s.text);
    EXPECT_EQ(back.density, 12);
    EXPECT_EQ(back.colour, 0u);
    EXPECT_EQ(back.alignment, pmvImage::BarcodeRight);
}

// Turns are brought into the range from -180 up to, but not including, 180: 0.75 is 270 degrees
// and shows as -90, a half turn shows as -180, and a full turn as 0.
TEST(FillSettings, AnglesOpacityAndEmptyEdits) {
    struct Angle {
        double turns;
        int degrees;
    } angles[] = {{0.75, -90}, {0.25, 90}, {0.5, -180}, {0.125, 45}, {-0.25, -90}, {1.0, 0}};
    for (const Angle& a : angles)
        EXPECT_EQ(AngleDegreesFromTurns(a.turns), a.degrees) << a.turns;
    EXPECT_DOUBLE_EQ(AngleTurnsFromDegrees(-90), 0.75);
    // An empty angle edit stands for -45 degrees, and -45 / 360 + 1 is 0.875. An empty opacity
    // edit stands for 100.
    EXPECT_DOUBLE_EQ(AngleTurnsFromDegrees(ReadAngleDegrees(QString())), 0.875);
    EXPECT_EQ(ReadOpacityPercent(QString()), 100);
    EXPECT_EQ(ReadOpacityPercent(QStringLiteral("40%")), 40);
    EXPECT_EQ(ReadAngleDegrees(QStringLiteral("+45\u00B0")), 45);
}

TEST(FillSettings, ChecksEverythingThenWritesTypeAngleColoursAndFields) {
    auto fill = pmvImage::Fill::make();
    // Gives the first colour a field in advance, so that the write below has something to remove.
    fill->setNamedValue(QStringLiteral("color1field"), Variant::FromBstr(QStringLiteral("old")));
    FillSettings s = ReadFillSettings(*fill);
    EXPECT_EQ(s.colourFromField, QStringLiteral("old"));
    s.opacityPercent = 150;
    EXPECT_FALSE(CheckFillSettings(s).isEmpty());
    s.opacityPercent = 50;
    s.type = pmvImage::FillFountain;
    s.angleDegrees = -90;
    s.colourFrom = 0x0000FF;
    s.colourTo = pmvImage::kAutomaticColour; // written unchanged
    // An emptied field name removes the named value altogether, leaving VT_EMPTY and not an empty
    // string.
    s.colourFromField.clear();
    s.colourToField = QStringLiteral("Team colour");
    ASSERT_TRUE(CheckFillSettings(s).isEmpty());
    WriteFillSettings(s, *fill);
    EXPECT_EQ(fill->type(), pmvImage::FillFountain);
    EXPECT_DOUBLE_EQ(fill->opacity(), 0.5);
    EXPECT_DOUBLE_EQ(fill->angle(), 0.75);
    EXPECT_EQ(fill->colourTo(), pmvImage::kAutomaticColour);
    EXPECT_EQ(fill->namedValue(QStringLiteral("color1field")).vt, VT_EMPTY);
    EXPECT_EQ(fill->namedValue(QStringLiteral("color2field")).bstrVal, QStringLiteral("Team colour"));
}

TEST(HoleSettings, LabelsAndListsAsStored) {
    struct Case {
        int fill;
        const char* design;
        const char* poses;
        const char* views;
        const char* index;
        const char* label;
    } cases[] = {
            {HoleFillItemDesign, "", "A;B", "front", "", "[item] \u00B7 A;B \u00B7 front"},
            {HoleFillNamedDesign, "", "A", "", "2", "A \u00B7 2"},
            {HoleFillNamedDesign, "Blue", "", "", "", "Blue"},
            {HoleFillImage, "", "", "", "", ""},
            {HoleFillFolder, "", "", "", "", "[folder]"},
            {HoleFillFamily, "", "", "side", "", "[family] \u00B7 side"},
    };
    for (const Case& c : cases) {
        auto hole = pmvImage::Holder::make();
        // Left over from an earlier design: writing a named design with an empty name must clear
        // it, or the hole would still point to the old one.
        hole->setNamedValue(QStringLiteral("item"), Variant::FromBstr(QStringLiteral("stale")));
        HoleSettings s;
        s.fill = c.fill;
        s.design = QString::fromUtf8(c.design);
        s.poses = QString::fromUtf8(c.poses);
        s.views = QString::fromUtf8(c.views);
        s.index = QString::fromUtf8(c.index);
        WriteHoleSettings(s, *hole, *hole);
        const QString label = QString::fromUtf8(c.label);
        const Variant stored = hole->namedValue(QStringLiteral("^label"));
        // The type is tested before the string is used, since a hole without a label may hold no
        // string value at all.
        EXPECT_EQ(stored.vt == VT_BSTR ? stored.bstrVal : QString(), label) << c.label;
        EXPECT_EQ(pmvImage::variantInt(hole->namedValue(QStringLiteral("fill"))), c.fill);
        if (c.fill == HoleFillNamedDesign && s.design.isEmpty()) {
            EXPECT_EQ(hole->namedValue(QStringLiteral("item")).vt, VT_EMPTY);
        }
        const Variant poses = hole->namedValue(QStringLiteral("poses"));
        // Lists are typed with semicolons but stored with tabs, so "A;B" is kept as "A\tB" and
        // turned back on reading. The QString copy is needed because replace changes the string it
        // is called on.
        EXPECT_EQ(poses.vt == VT_BSTR ? poses.bstrVal : QString(), QString(s.poses).replace(';', '\t'));
        const HoleSettings back = ReadHoleSettings(*hole, *hole, HoleAnyFill);
        EXPECT_EQ(back.poses, s.poses);
        EXPECT_EQ(back.views, s.views);
    }
}

TEST(HoleSettings, TreatmentsBecomeFiltersAndReadBack) {
    auto hole = pmvImage::Holder::make();
    HoleSettings s;
    s.fill = HoleFillImage;
    s.treatment = HoleTreatment::Sepia;
    s.hue = 200;
    s.intensity = 50; // clamped to 40 for the conversion
    s.contrast = 10;
    WriteHoleSettings(s, *hole, *hole);
    // A raw pointer into a filter the hole owns. Use it only until the next WriteHoleSettings,
    // which may replace that filter.
    auto* sepia = dynamic_cast<pmvImage::SepiaFilter*>(hole->filter().get());
    ASSERT_TRUE(sepia);
    EXPECT_EQ(sepia->property(pmvImage::SepiaHue), 200);
    // 1 + 40 / 20 = 3.0 and 10 / 50 = 0.2. Reading reverses this, (3.0 - 1) x 20 = 40, so the
    // intensity comes back as the clamped 40 and not the 50 that was set.
    EXPECT_FLOAT_EQ(float(sepia->property(pmvImage::SepiaDensity)), 3.0f);
    EXPECT_FLOAT_EQ(float(sepia->property(pmvImage::SepiaContrast)), 0.2f);
    HoleSettings back = ReadHoleSettings(*hole, *hole, HoleAnyFill);
    EXPECT_EQ(back.fill, HoleFillImage);
    EXPECT_EQ(back.treatment, HoleTreatment::Sepia);
    EXPECT_EQ(back.hue, 200);
    EXPECT_EQ(back.intensity, 40);
    EXPECT_EQ(back.contrast, 10);

    s.treatment = HoleTreatment::CrossProcess;
    s.intensity = -20;
    s.saturation = 30;
    WriteHoleSettings(s, *hole, *hole);
    back = ReadHoleSettings(*hole, *hole, HoleAnyFill);
    EXPECT_EQ(back.treatment, HoleTreatment::CrossProcess);
    EXPECT_EQ(back.intensity, -20);
    EXPECT_EQ(back.saturation, 30);

    // No treatment, or another fill, removes the filter.
    s.treatment = HoleTreatment::None;
    WriteHoleSettings(s, *hole, *hole);
    EXPECT_FALSE(hole->filter());
    s.treatment = HoleTreatment::BlackWhite;
    WriteHoleSettings(s, *hole, *hole);
    EXPECT_TRUE(hole->filter());
    // The treatment is still BlackWhite here; the change of fill alone must take the filter away.
    s.fill = HoleFillFolder;
    WriteHoleSettings(s, *hole, *hole);
    EXPECT_FALSE(hole->filter());
}

// A restriction changes the fill that is reported, not the one stored: after reads as image and as
// item design, the hole still holds the folder fill.
TEST(HoleSettings, TheRestrictionForcesTheFillAndNoBackgroundIsAFlag) {
    auto hole = pmvImage::Holder::make();
    hole->setNamedValue(QStringLiteral("fill"), Variant::FromI2(HoleFillFolder));
    EXPECT_EQ(ReadHoleSettings(*hole, *hole, HoleAnyFill).fill, HoleFillFolder);
    EXPECT_EQ(ReadHoleSettings(*hole, *hole, HoleImageOnly).fill, HoleFillImage);
    EXPECT_EQ(ReadHoleSettings(*hole, *hole, HoleDesignOnly).fill, HoleFillItemDesign);
    HoleSettings s;
    s.noBackground = true;
    WriteHoleSettings(s, *hole, *hole); // no fill chosen: "fill" stays
    EXPECT_EQ(pmvImage::variantInt(hole->namedValue(QStringLiteral("fill"))), HoleFillFolder);
    EXPECT_TRUE(ReadHoleSettings(*hole, *hole, HoleAnyFill).noBackground);
    // Switching the flag off removes the named value; it does not store a false.
    s.noBackground = false;
    WriteHoleSettings(s, *hole, *hole);
    EXPECT_EQ(hole->namedValue(QStringLiteral("no-background")).vt, VT_EMPTY);
}
