/*
 * Drives pmvImage::Text objects through the helpers that read a selection's format, apply changes
 * to it, and turn sizes, opacity and kerning into text and back. The range tests build a text,
 * change part of it through a TextSelection and read the result back from the same object. A
 * format comes with a mask, so a value counts just when its bit is set. The parsing tests need no
 * text object and feed typed strings straight in.
 */
#include "designer/objects/TextSelectionFormat.h"

#include <gtest/gtest.h>

using namespace designer;
using pmvImage::SizeReference;
using pmvImage::TextFormat;

namespace {

SizeReference Reference(int units, double length) {
    SizeReference r;
    r.units = units;
    r.length = length;
    return r;
}

TextFormat SizeOnly(double size) {
    TextFormat f;
    f.mask = TextFormat::MaskSize;
    f.size = size;
    return f;
}

} // namespace

TEST(TextSelectionFormat, ANewTextShowsItsDrawnSizeAndOpacityAndGrowsByATenth) {
    auto text = pmvImage::Text::make();
    text->setText(QStringLiteral("Name"));
    const TextSelection all{0, 4};
    const TextFormat read = ReadSelectionFormat(*text, all);
    ASSERT_TRUE(read.mask & TextFormat::MaskSize);
    EXPECT_EQ(FormatSizeText(read.size, std::nullopt), QStringLiteral("1.0"));
    ASSERT_TRUE(read.mask & TextFormat::MaskOpacity);
    EXPECT_EQ(FormatOpacityText(read.opacity), QStringLiteral("100%"));

    StepSelectionSize(*text, all, 0.1);
    EXPECT_EQ(FormatSizeText(ReadSelectionFormat(*text, all).size, std::nullopt), QStringLiteral("1.1"));
    // An empty selection steps the format typed text takes there.
    text->setCaret(2);
    // The caret was put at 2, the same place as this empty selection; 1.1 less 0.1 gives the 1.0
    // read back.
    StepSelectionSize(*text, TextSelection{2, 2}, -0.1);
    EXPECT_DOUBLE_EQ(ReadSelectionFormat(*text, TextSelection{2, 2}).size, 1.0);
}

TEST(TextSelectionFormat, SizeStepsWalkEachRunOfTheSelectionAndStopAtATenth) {
    auto text = pmvImage::Text::make();
    text->setText(QStringLiteral("aabbcc"));
    text->setFormat(0, 2, SizeOnly(2.0));
    text->setFormat(2, 2, SizeOnly(0.15));
    // The ends are given backwards and cover characters 1 to 4. Character 1 goes from 2.0 to 1.9,
    // the two at 0.15 would reach 0.05 and stop at 0.1, and character 4 goes from the default 1.0
    // to 0.9. Characters 0 and 5 lie outside and keep their sizes.
    StepSelectionSize(*text, TextSelection::Between(5, 1), -0.1); // "abbcc" less the last c
    const double expected[] = {2.0, 1.9, 0.1, 0.1, 0.9, 1.0};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(text->drawnFormat(i, 1).size, expected[i], 1e-12) << i;
}

TEST(TextSelectionFormat, SizesShowAndParseInTheReferencesUnit) {
    struct Case {
        // With a usable reference the shown number is size times length, and parsing divides by
        // the length. For length 25.4, size 0.5 shows as 12.7mm and a typed 12mm reads as 12 /
        // 25.4, about 0.472.
        std::optional<SizeReference> reference;
        double size;
        const char* shown;
        const char* typed;
        // Empty where the typed text has to be refused: it is no number, or the size it gives is
        // below 0.1.
        std::optional<double> parsed;
    } cases[] = {
            {std::nullopt, 1.5, "1.5", "2.5", 2.5},
            {Reference(2, 0.25), 1.0, "25%", "50%", 2.0},
            {Reference(3, 0.5), 2.0, "1\"", "1.5\"", 3.0},
            {Reference(4, 25.4), 0.5, "12.7mm", "12mm", 12 / 25.4},
            {Reference(5, 20), 1.0, "20tw", "1tw", std::nullopt}, // 1/20 is below 0.1
            {Reference(0, 10), 1.25, "1.25", "3", 3.0},           // an unknown unit shows and reads the bare size
            {std::nullopt, 1.0, "1.0", "0.05", std::nullopt},
            {std::nullopt, 1.0, "1.0", "abc", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatSizeText(c.size, c.reference), QString::fromUtf8(c.shown)) << c.shown;
        const std::optional<double> parsed = ParseSizeText(QString::fromUtf8(c.typed), c.reference);
        // Stops on a mismatch, so below this line c.parsed holds a value whenever parsed does and
        // can be dereferenced.
        ASSERT_EQ(parsed.has_value(), c.parsed.has_value()) << c.typed;
        if (parsed) {
            EXPECT_NEAR(*parsed, *c.parsed, 1e-12) << c.typed;
        }
    }
}

TEST(TextSelectionFormat, AReferenceOfNoLengthOrAFittedTextShowsTheBareSize) {
    auto text = pmvImage::Text::make();
    pmvImage::TextLayoutSettings layout = text->layout();
    // Showing multiplies by the length and parsing divides by it, so a length of 0 cannot serve as
    // a reference.
    layout.sizeReference = Reference(4, 0);
    text->setLayout(layout);
    EXPECT_FALSE(DisplaySizeReference(*text, false));
    layout.sizeReference = Reference(4, 25.4);
    layout.fitToFrame = true;
    text->setLayout(layout);
    // The same fitted text gives no reference with false and its 25.4 reference with true: the
    // second argument decides whether fitting to the frame hides it.
    EXPECT_FALSE(DisplaySizeReference(*text, false));
    ASSERT_TRUE(DisplaySizeReference(*text, true));
    EXPECT_EQ(DisplaySizeReference(*text, true)->length, 25.4);
}

TEST(TextSelectionFormat, MixedSelectionsReportOnlyTheirUniformBits) {
    auto text = pmvImage::Text::make();
    text->setText(QStringLiteral("abcd"));
    TextFormat bold;
    bold.mask = TextFormat::MaskBold;
    bold.effects = TextFormat::Bold;
    TextFormat red;
    red.mask = TextFormat::MaskColour;
    red.colour = 0x0000FF;
    // The second number is an end, not a length: bold covers characters 0 and 1, red covers
    // character 1 alone. Over all four characters both differ, while italic is uniform and keeps
    // its bit.
    ApplySelectionFormat(*text, TextSelection{0, 2}, bold);
    ApplySelectionFormat(*text, TextSelection{1, 2}, red);
    const TextFormat mixed = ReadSelectionFormat(*text, TextSelection{0, 4});
    EXPECT_FALSE(mixed.mask & TextFormat::MaskBold);
    EXPECT_FALSE(mixed.mask & TextFormat::MaskColour);
    EXPECT_TRUE(mixed.mask & TextFormat::MaskItalic);
    ApplySelectionFormat(*text, TextSelection{0, 4}, bold);
    EXPECT_TRUE(ReadSelectionFormat(*text, TextSelection{0, 4}).mask & TextFormat::MaskBold);
}

TEST(TextSelectionFormat, AlignmentOfTheSelection) {
    auto text = pmvImage::Text::make();
    text->setText(QStringLiteral("one\rtwo"));
    // An empty selection aligns the whole paragraph it lies in. Position 5 is in "two", which
    // starts at 4 after the \r at 3, so {0, 6} spans two alignments and loses the bit, while {4,
    // 4} reports 2.
    ApplySelectionAlignment(*text, TextSelection{5, 5}, 2);
    EXPECT_FALSE(ReadSelectionParagraph(*text, TextSelection{0, 6}).mask & 1);
    const pmvImage::ParagraphFormat second = ReadSelectionParagraph(*text, TextSelection{4, 4});
    EXPECT_TRUE(second.mask & 1);
    EXPECT_EQ(second.alignment, 2);
}

TEST(TextSelectionFormat, OpacityAndKerningTexts) {
    EXPECT_EQ(FormatOpacityText(128), QStringLiteral("50%"));
    EXPECT_EQ(FormatOpacityText(0), QStringLiteral("0%"));
    struct Parse {
        const char* typed;
        // Opacity runs from 0 to 255. 50% is 127.5 and reads as 127; 150% and -5 are held to the
        // ends of the range, and an empty text reads as 0.
        int opacity;
    } parses[] = {{"100%", 255}, {"50", 127}, {"150%", 255}, {"-5", 0}, {"", 0}};
    for (const Parse& p : parses)
        EXPECT_EQ(ParseOpacityText(QString::fromUtf8(p.typed)), p.opacity) << p.typed;
    // A step of -1 raises the value and 1 lowers it, by one percent for opacity and by five for
    // kerning below.
    EXPECT_EQ(StepOpacityText(QStringLiteral("50%"), -1), QStringLiteral("51%"));
    EXPECT_EQ(StepOpacityText(QStringLiteral("100%"), 1), QStringLiteral("99%"));

    EXPECT_EQ(FormatKerningText(1.0), QStringLiteral("100%"));
    EXPECT_EQ(ParseKerningText(QStringLiteral("-20%")), 0.0);
    EXPECT_DOUBLE_EQ(ParseKerningText(QStringLiteral("120%")), 1.2);
    EXPECT_EQ(StepKerningText(QStringLiteral("100%"), -1), QStringLiteral("105%"));
    // The -20% is first read as 0, as ParseKerningText does, so the step gives -5% and not -25%.
    EXPECT_EQ(StepKerningText(QStringLiteral("-20%"), 1), QStringLiteral("-5%"));
}
