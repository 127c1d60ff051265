// Formatted texts filled from a source: literal doubles, fields, format
// fields, conditional and repeated regions; and format specifications.
#include "imaging/design/Text.h"
#include "render/RichTextFields.h"
#include "render/tests/FakeSource.h"

#include <gtest/gtest.h>

namespace {

QString Filled(const QString& design, FakeSource& source, std::shared_ptr<pmvImage::Text>* out = nullptr) {
    auto text = pmvImage::Text::make();
    text->setText(design);
    FillRichText(*text, *text, source);
    if (out)
        *out = text;
    QString filled = text->text();
    filled.chop(1); // the closing mark
    return filled;
}

TEST(RichTextFields, ExpandsFieldsAndRegions) {
    const struct {
        const char* design;
        bool multiple;
        const char* expected;
    } cases[] = {
            {"a@@b ^^ {{x [[y", true, "a@b ^ {x [y"},
            {"@name says", false, "Ann says"},
            {"{@name|yes|no}", false, "yes"},
            {"{@missing|yes|no}", false, "no"},
            {"{@missing|yes}!", false, "!"},
            {"{@name}", false, "{Ann}"},
            {"[@name|, ]", false, "[Ann|, ]"},
            {"[<@item>|, ]", true, "R1 <A>, <B> end\r\nR2 <C>"},
            {"x@name:", false, "x"},
            {"on @date(d.m.y).", false, "on 05.03.24."},
            {"@shoot:name", false, "Tom"},
            {"@\"long name\"!", false, "long!"},
    };
    for (const auto& c : cases) {
        FakeSource source;
        source.texts = {{"name", "Ann"}, {"date(d.m.y)", "05.03.24"}, {"shoot:name", "Tom"}, {"long name", "long"}};
        source.multiple = c.multiple;
        source.items = QStringList{"A", "B", "", "C"};
        source.rowNames = QStringList{"R1 ", "R2 "};
        source.rowSuffixes = QStringList{" end", " never"};
        EXPECT_EQ(Filled(QString::fromUtf8(c.design), source), QString::fromUtf8(c.expected)) << c.design;
    }
}

TEST(RichTextFields, FormatFieldsChangeTheTextAfterThemAndMarkRegions) {
    FakeSource source;
    source.texts = {{"style", "/C:0 0 255/B"}, {"plain", "no directive"}, {"name", "Ann"}};
    std::shared_ptr<pmvImage::Text> text;
    EXPECT_EQ(Filled("a^style^bc^plain^d{@name|e}", source, &text), "abcde");
    const pmvImage::TextFormat before = text->format(0, 1);
    const pmvImage::TextFormat after = text->format(1, 1);
    EXPECT_FALSE(before.effects & pmvImage::TextFormat::Bold);
    EXPECT_TRUE(after.effects & pmvImage::TextFormat::Bold);
    EXPECT_EQ(after.colour, 0xFF0000u);              // COLORREF blue
    EXPECT_EQ(text->format(3, 1).colour, 0xFF0000u); // a spec without directive changes nothing
    EXPECT_TRUE(text->format(3, 1).flags & 1);       // the character before the region is marked
}

TEST(RichTextFields, AFilledTextGetsAKeyOfItsContent) {
    FakeSource ann, bob;
    ann.texts = {{"name", "Ann"}};
    bob.texts = {{"name", "Bob"}};
    std::shared_ptr<pmvImage::Text> a, a2, b;
    Filled("@name", ann, &a);
    Filled("@name", ann, &a2);
    Filled("@name", bob, &b);
    EXPECT_EQ(a->key(), a2->key());
    EXPECT_NE(a->key(), b->key());
    EXPECT_EQ(a->key().size(), 16);
}

TEST(RichTextFields, AWalkingSourceLaysTheTextOutForRows) {
    FakeSource source;
    source.multiple = true;
    std::shared_ptr<pmvImage::Text> text;
    Filled("x", source, &text);
    EXPECT_EQ(text->layout().multipleLayout, 1);
}

TEST(FormatSpec, ReadsDirectivesAndBareColours) {
    const struct {
        const char* text;
        bool hasColour;
        std::uint32_t colour;
        int bold;
        bool hasOpacity;
        int opacity;
        bool any;
    } cases[] = {
            {"255,0,0", true, 0x0000FF, 0, false, 255, false},
            {"/C:0 0 255/B", true, 0xFF0000, 1, false, 255, true},
            {"/b-", false, 0, -1, false, 255, true},
            {"/O128/B", false, 0, 0, true, 128, true},
            {" /c 300,1,2", true, 0x02012C, 0, false, 255, true},
            {"/X", false, 0, 0, false, 255, false},
    };
    for (const auto& c : cases) {
        const FormatSpec spec = ParseFormatSpec(QString::fromUtf8(c.text));
        EXPECT_EQ(spec.hasColour, c.hasColour) << c.text;
        if (c.hasColour) {
            EXPECT_EQ(spec.colour, c.colour) << c.text;
        }
        EXPECT_EQ(spec.bold, c.bold) << c.text;
        EXPECT_EQ(spec.hasOpacity, c.hasOpacity) << c.text;
        EXPECT_EQ(spec.opacity, c.opacity) << c.text;
        EXPECT_EQ(spec.any, c.any) << c.text;
    }
    const FormatSpec face = ParseFormatSpec(QStringLiteral("/F: Liberation Sans /I"));
    EXPECT_TRUE(face.hasFace);
    EXPECT_EQ(face.face, QStringLiteral("Liberation Sans"));
    EXPECT_EQ(face.italic, 1);
}

} // namespace
