// The tools bar's numbers: lengths, angles, nudge steps, unit changes and
// the fields read back into a frame.
#include "designer/ToolsBarValues.h"

#include <gtest/gtest.h>

namespace {

using pmvImage::TPmvFrame;

TEST(ToolsBarValues, LengthsAnglesAndUnitChanges) {
    struct Length {
        int units;
        double value;
        const char* want;
    };
    // The unit sets the decimals: two for abstract and inch, one for relative and millimetre, none
    // for the unknown unit 7. A negative value that rounds to zero loses its sign, so -0.001 inch
    // reads 0.00.
    for (const Length& c : {Length{pmvImage::UnitsAbstract, 1.234, "1.23"},
                            Length{pmvImage::UnitsRelative, 0.26, "0.3"}, Length{pmvImage::UnitsInch, -0.001, "0.00"},
                            Length{pmvImage::UnitsMillimetre, -0.04, "0.0"}, Length{7, 2.6, "3"}})
        EXPECT_EQ(FormatLength(c.units, c.value), QString::fromLatin1(c.want)) << c.units;

    // Three quarters of a turn is 270 degrees and is shown as -90; exactly half a turn comes out
    // as -180, not 180. The way back gives a positive part of a turn, 0.75 rather than -0.25.
    EXPECT_EQ(DegreesFromTurns(0.75), -90);
    EXPECT_EQ(DegreesFromTurns(0.5), -180);
    EXPECT_EQ(DegreesFromTurns(0.125), 45);
    EXPECT_FLOAT_EQ(TurnsFromDegrees(-90), 0.75f);

    const ToolsFields inches =
            ConvertFields({"", "25.4", "25.4", "50.8"}, pmvImage::UnitsMillimetre, pmvImage::UnitsInch);
    // An empty field stays empty through a conversion instead of becoming zero.
    EXPECT_EQ(inches.x, "");
    EXPECT_EQ(inches.y, "1.00");
    EXPECT_EQ(inches.width, "1.00");
    EXPECT_EQ(inches.height, "2.00");
    EXPECT_EQ(ConvertFields(inches, pmvImage::UnitsInch, pmvImage::UnitsMillimetre).height, "50.8");
    // Abstract lengths have no physical size to convert from, so the text is kept as it is.
    EXPECT_EQ(ConvertFields(inches, pmvImage::UnitsAbstract, pmvImage::UnitsInch).height, "2.00");
}

TEST(ToolsBarValues, NudgeStepsFollowTheShownUnit) {
    DesignerSettings settings;
    settings.NudgeAbstractX = 0.5;
    settings.NudgeAbsoluteUnits = NudgeInMillimetres;
    settings.NudgeAbsoluteX = 1;
    settings.NudgeAbsoluteY = 2.54;
    NudgeStep inch = GetNudgeStep(settings, pmvImage::UnitsInch);
    // 1 mm is 0.03937 inch, which the step rounds to 0.04.
    EXPECT_DOUBLE_EQ(inch.x, 0.04); // hundredths of an inch
    EXPECT_DOUBLE_EQ(inch.y, 0.1);
    // With the setting already in the shown unit nothing is rounded: 2.54 stays, though a
    // converted step would be cut to tenths as below.
    EXPECT_DOUBLE_EQ(GetNudgeStep(settings, pmvImage::UnitsMillimetre).y, 2.54);
    EXPECT_DOUBLE_EQ(GetNudgeStep(settings, pmvImage::UnitsAbstract).x, 0.5);
    // Relative units get no nudge step at all.
    EXPECT_DOUBLE_EQ(GetNudgeStep(settings, pmvImage::UnitsRelative).x, 0);
    settings.NudgeAbsoluteUnits = NudgeInInches;
    settings.NudgeAbsoluteX = 0.1;
    EXPECT_DOUBLE_EQ(GetNudgeStep(settings, pmvImage::UnitsMillimetre).x, 2.5); // tenths of a millimetre
    EXPECT_EQ(FormatNudge(2.5), "2.5");
}

TEST(ToolsBarValues, FieldsMakeAFrameInTheGivenUnitsOrNameTheBadField) {
    const TPmvFrame relative = TPmvFrame::Make(pmvImage::UnitsRelative, 0.5, 0.25, 0.4, 0.2, 0.75);
    const ToolsFields fields = FieldsFromFrame(relative);
    // The fields hold the top left corner of the unturned frame, not its centre: x is 0.5 - 0.4 /
    // 2 = 0.3, and y is 0.25 - 0.2 / 2 = 0.15, which prints as 0.1.
    EXPECT_EQ(fields.x, "0.3");
    EXPECT_EQ(fields.y, "0.1");
    QString bad;
    // The fields carry no angle, so it is passed beside them in whole degrees: 0.75 turns goes in
    // as -90 and comes back as 0.75.
    const auto frame = FrameFromFields(fields, pmvImage::UnitsRelative, DegreesFromTurns(relative.rotation), &bad);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->units, pmvImage::UnitsRelative);
    EXPECT_DOUBLE_EQ(frame->cx, 0.5);
    // The centre is rebuilt from the rounded text, 0.1 + 0.2 / 2 = 0.2, so the original 0.25 is
    // not recovered.
    EXPECT_NEAR(frame->cy, 0.2, 1e-12);
    EXPECT_FLOAT_EQ(frame->rotation, 0.75f);

    struct Bad {
        ToolsFields fields;
        const char* field;
    };
    // Each row spoils one field: letters, nothing, a number with a unit behind it, and a lone
    // blank.
    for (const Bad& c : {Bad{{"abc", "1", "1", "1"}, "x"}, Bad{{"1", "", "1", "1"}, "y"},
                         Bad{{"1", "1", "2mm", "1"}, "width"}, Bad{{"1", "1", "1", " "}, "height"}}) {
        // Cleared for each row so that a name left from the row before cannot pass the check.
        bad.clear();
        EXPECT_FALSE(FrameFromFields(c.fields, pmvImage::UnitsInch, 0, &bad)) << c.field;
        EXPECT_EQ(bad, QString::fromLatin1(c.field));
    }
    // Blanks around a number are accepted, unlike a field of blanks alone.
    EXPECT_TRUE(FrameFromFields({" 1 ", "1", "1", "1"}, pmvImage::UnitsInch, 0, &bad));
    // A size needs only width and height, so the empty x and y are no error and the name reported
    // is width.
    EXPECT_FALSE(SizeFromFields({"", "", "x", "2"}, pmvImage::UnitsInch, &bad));
    EXPECT_EQ(bad, "width");
    EXPECT_DOUBLE_EQ(SizeFromFields({"", "", "3", "2"}, pmvImage::UnitsInch, &bad)->width, 3);
}

} // namespace
