/*
 * Checks the editing model of a text: its characters, the runs of equal format over them,
 * paragraph formats, labels, caret and selection. The tests edit a Text through its methods and
 * read it back, often in the short notation of runsOf. A format's mask names the fields to change
 * on the way in and the fields uniform over the range on the way out. What format reports is
 * stored, while drawnFormat applies the defaults and bounds of drawing. Positions start at 0, a
 * paragraph mark counts as a character, and a count of -1 runs to the end.
 */
#include "DesignFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace pmvImage;
using namespace fixtures;

namespace {

TextFormat bold() {
    TextFormat f;
    f.mask = TextFormat::MaskBold;
    f.effects = TextFormat::Bold;
    return f;
}

// Writes each run as start+length, with a b for bold: 0+2 2+2b 4+3 is seven characters, of which 2
// and 3 are bold. Other attributes are not shown, so runs that differ only in those appear as
// neighbours with the same suffix.
QString runsOf(const TextBody& t) {
    QStringList parts;
    for (const TextRun& r : t.enumRuns())
        parts << QStringLiteral("%1+%2%3").arg(r.start).arg(r.length).arg(
                r.format.effects & TextFormat::Bold ? QStringLiteral("b") : QString());
    return parts.join(QLatin1Char(' '));
}

} // namespace

TEST(TextModel, TextEndsInAParagraphMarkThatLengthCounts) {
    auto t = Text::make();
    EXPECT_EQ(t->length(), 1);
    t->setText(QStringLiteral("Hello"));
    EXPECT_EQ(t->length(), 6);
    EXPECT_EQ(t->text(), QStringLiteral("Hello\r"));
    EXPECT_EQ(t->text(1, 3), QStringLiteral("ell"));
    t->deleteText(0, -1); // the closing mark stays
    EXPECT_EQ(t->text(), QStringLiteral("\r"));
}

TEST(TextModel, EditingKeepsRunsInStep) {
    // Steps run in order on one text, so the expected text and runs are the result of all the
    // steps so far, and a new step shifts the expectations of those after it.
    struct Step {
        const char* what;
        std::function<void(Text&)> edit;
        const char* text;
        const char* runs;
    };
    // After the insertion the text is aXYbcdef with c and d bold. Deleting positions 3 and 4 then
    // takes the plain b and the bold c, which leaves the runs 0+3, 3+1b and 4+3.
    const Step steps[] = {
            {"plain", [](Text& t) { t.setText(QStringLiteral("abcdef")); }, "abcdef\r", "0+7"},
            {"bold middle", [](Text& t) { t.setFormat(2, 2, bold()); }, "abcdef\r", "0+2 2+2b 4+3"},
            {"insert in plain text at the caret",
             [](Text& t) {
                 t.setCaret(1);
                 t.insertText(QStringLiteral("XY"));
             },
             "aXYbcdef\r", "0+4 4+2b 6+3"},
            {"delete across a run edge", [](Text& t) { t.deleteText(3, 2); }, "aXYdef\r", "0+3 3+1b 4+3"},
            {"unbold merges runs",
             [](Text& t) {
                 // The mask names bold while effects lacks it, which clears the bold; the three
                 // runs are then alike and become one.
                 t.setFormat(0, -1, TextFormat{96, TextFormat::MaskBold});
             },
             "aXYdef\r", "0+7"},
            {"replace a reversed selection",
             [](Text& t) {
                 // A selection is given by its two ends in either order, so 3 and 1 cover
                 // positions 1 and 2, the XY.
                 t.setSelection(3, 1);
                 const QString s = QStringLiteral("-");
                 t.setSelectedText(&s);
             },
             "a-def\r", "0+6"},
            {"delete the selection",
             [](Text& t) {
                 // The second number is an end and not a count: only position 1, the hyphen, is
                 // removed. A null pointer deletes the selection.
                 t.setSelection(1, 2);
                 t.setSelectedText(nullptr);
             },
             "adef\r", "0+5"},
    };
    auto t = Text::make();
    for (const Step& s : steps) {
        s.edit(*t);
        EXPECT_EQ(t->text(), QString::fromLatin1(s.text)) << s.what;
        EXPECT_EQ(runsOf(*t), QString::fromLatin1(s.runs)) << s.what;
    }
    EXPECT_EQ(t->caret(), 1) << "the caret sits where the selection was";
    t->insertText(QStringLiteral("XY"));
    EXPECT_EQ(t->caret(), 3) << "the caret follows the inserted text";
}

// A copy shares its original's text, runs, paragraphs and labels until one
// side changes them: every change on either side leaves the other as it was.
TEST(TextModel, ACopyAndItsOriginalChangeApart) {
    struct Change {
        const char* what;
        void (*apply)(Text&);
    };
    const Change changes[] = {
            {"setText", [](Text& t) { t.setText(QStringLiteral("Other\rlines")); }},
            {"insertAt", [](Text& t) { t.insertAt(2, QStringLiteral("xx")); }},
            {"deleteText", [](Text& t) { t.deleteText(0, 3); }},
            {"setFormat", [](Text& t) { t.setFormat(1, 2, bold()); }},
            {"setParagraphFormat",
             [](Text& t) {
                 ParagraphFormat centred;
                 centred.mask = 1;
                 centred.alignment = 2;
                 t.setParagraphFormat(0, 1, centred);
             }},
            {"setLabels", [](Text& t) { t.setLabels({QStringLiteral("@last")}); }},
    };
    auto original = Text::make();
    original->setText(QStringLiteral("First\rSecond"));
    original->setFormat(6, 3, bold());
    original->setLabels({QStringLiteral("@first")});
    const auto state = [](const Text& t) {
        return QStringList{t.text(), runsOf(t), QString::number(t.paragraphFormat(0).alignment),
                           t.labels().join(QLatin1Char(','))};
    };
    const QStringList before = state(*original);
    for (const Change& change : changes) {
        for (const bool changeTheCopy : {true, false}) {
            // Both sides are made anew in each round, so original keeps the state held in before,
            // and the copy still shares everything with its source when the change arrives.
            auto source = std::dynamic_pointer_cast<Text>(original->clone());
            auto copy = std::dynamic_pointer_cast<Text>(source->clone());
            ASSERT_TRUE(source && copy);
            Text& changed = changeTheCopy ? *copy : *source;
            const Text& kept = changeTheCopy ? *source : *copy;
            change.apply(changed);
            EXPECT_NE(state(changed), before) << change.what << ": the change did nothing";
            EXPECT_EQ(state(kept), before) << change.what << (changeTheCopy ? " on the copy" : " on the original");
        }
    }
}

TEST(TextModel, FormatReportsTheBitsThatAreUniformOverTheRange) {
    auto t = namesListText(QStringLiteral("abcdef"));
    TextFormat size;
    size.mask = TextFormat::MaskSize | TextFormat::MaskColour;
    size.size = 2;
    size.colour = 0x0000FF;
    // Together with the next line this leaves size and colour set on positions 0 to 2 and bold on
    // 2 and 3, so position 2 has both.
    t->setFormat(0, 3, size);
    t->setFormat(2, 2, bold());

    struct Case {
        int pos, count;
        std::uint32_t uniform, notUniform;
    };
    // Range 0+2 ends before the bold begins, while 0+3 takes in position 2 and so loses bold.
    // Range 1+4 covers positions 1 to 4, half with the size and half without.
    const Case cases[] = {
            {0, 2, TextFormat::MaskSize | TextFormat::MaskBold | TextFormat::MaskFace, 0},
            {0, 3, TextFormat::MaskSize | TextFormat::MaskFace, TextFormat::MaskBold},
            {1, 4, TextFormat::MaskFace | TextFormat::MaskItalic, TextFormat::MaskSize | TextFormat::MaskColour},
            {0, -1, TextFormat::MaskFace, TextFormat::MaskBold | TextFormat::MaskSize},
    };
    for (const Case& c : cases) {
        const TextFormat f = t->format(c.pos, c.count);
        EXPECT_EQ(f.mask & c.uniform, c.uniform) << c.pos << "+" << c.count;
        EXPECT_EQ(f.mask & c.notUniform, 0u) << c.pos << "+" << c.count;
    }
    EXPECT_EQ(t->format(0, 1).size, 2);
    EXPECT_EQ(QString::fromUtf16(t->format(5, 1).face), QStringLiteral("Times New Roman"));
}

TEST(TextModel, APartialInsertionFormatKeepsTheRestFromTheCharacterBeforeTheCaret) {
    auto t = Text::make();
    t->setText(QStringLiteral("plain bold"));
    t->setFormat(6, 4, bold());
    t->setCaret(8); // inside "bold"
    TextFormat codePage;
    codePage.mask = TextFormat::MaskCodePage;
    codePage.codePage = 65001;
    // Comes after setCaret: the fields not in this mask are taken from the character before the
    // caret, here position 7, which is bold.
    t->insertFormat(codePage);
    t->insertText(QStringLiteral("X"));
    const TextFormat typed = t->format(8, 1);
    EXPECT_TRUE(typed.effects & TextFormat::Bold);
    EXPECT_EQ(typed.codePage, 65001);
    // The X differs from its neighbours in code page, so it stays a run of its own and splits the
    // bold run 6+4 into 6+2 and, after it, 9+2.
    EXPECT_EQ(runsOf(*t).toStdString(), "0+6 6+2b 8+1b 9+2b 11+1");
}

TEST(TextModel, TextTypedAtTheStartTakesTheFirstCharactersFormat) {
    auto t = Text::make();
    t->setText(QStringLiteral("bold plain"));
    t->setFormat(0, 4, bold());
    // No character stands before position 0, so the first one after the caret lends its format:
    // the bold run grows from 4 to 6.
    t->setCaret(0);
    t->insertText(QStringLiteral("ab"));
    EXPECT_TRUE(t->format(0, 2).effects & TextFormat::Bold);
    EXPECT_EQ(runsOf(*t).toStdString(), "0+6b 6+7");
}

TEST(TextModel, ParagraphsLabelsAndLayoutSurviveASave) {
    auto t = Text::make();
    t->setText(QStringLiteral("one\rtwo"));
    ParagraphFormat centre{16, 1, 1, 0};
    // Position 5 is in the second paragraph, which starts at 4. The format belongs to the whole
    // paragraph, so position 6 reads it too and position 0 does not.
    t->setParagraphFormat(5, 1, centre);
    EXPECT_EQ(t->paragraphFormat(0).alignment, 0);
    EXPECT_EQ(t->paragraphFormat(6).alignment, 1);
    t->setLabels({QStringLiteral("@first"), QStringLiteral("@last")});
    TextLayoutSettings layout;
    layout.fitToFrame = true;
    layout.lineSpacing = 0.85;
    layout.verticalAlignment = AlignMiddle;
    layout.wrap = WrapNone;
    layout.sizeReference.units = UnitsMillimetre;
    layout.sizeReference.length = 4;
    t->setLayout(layout);
    t->setFormat(4, 3, bold());

    const auto back = std::dynamic_pointer_cast<Text>(loadFromStream(saveToStream(t)));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->text(), t->text());
    EXPECT_EQ(runsOf(*back), runsOf(*t));
    EXPECT_EQ(back->paragraphFormat(6).alignment, 1);
    EXPECT_EQ(back->labels(), t->labels());
    EXPECT_TRUE(back->layout() == layout);

    TextLayoutSettings bad;
    bad.wrap = 2;
    EXPECT_THROW(t->setLayout(bad), Error);
}

TEST(TextModel, ParagraphFormatOverARangeIsValidOnlyForOneAlignment) {
    auto t = Text::make();
    t->setText(QStringLiteral("ab\rcd\ref")); // paragraphs at 0, 3 and 6
    ParagraphFormat centre;
    centre.mask = 1;
    centre.alignment = 1;
    t->setParagraphFormat(3, 6, centre);
    struct Case {
        int pos, count;
        bool valid;
        int alignment;
    } cases[] = {{0, 2, true, 0}, {0, 4, false, 0},  {3, 5, true, 1},
                 {4, 0, true, 1}, {1, -1, false, 0}, {7, 2, true, 1}};
    // Range 0+4 reaches position 3, the start of the centred second paragraph, and is mixed. An
    // empty range, 4+0, reads the paragraph it stands in. The alignment is compared only where the
    // mask declares it valid.
    for (const Case& c : cases) {
        const ParagraphFormat f = t->paragraphFormat(c.pos, c.count);
        EXPECT_EQ((f.mask & 1) != 0, c.valid) << c.pos << "+" << c.count;
        if (c.valid) {
            EXPECT_EQ(f.alignment, c.alignment) << c.pos << "+" << c.count;
        }
    }
}

TEST(TextModel, DrawnFormatReadsUnsetFieldsAsTheyAreDrawn) {
    auto t = Text::make();
    t->setText(QStringLiteral("abcd"));
    // Stored: nothing set, so format reports size 0 and opacity 0 as uniform.
    const TextFormat stored = t->format(0, 4);
    EXPECT_EQ(stored.size, 0);
    // The mask bit says that the field is the same over the range, not that it was ever set.
    EXPECT_TRUE(stored.mask & TextFormat::MaskOpacity);
    EXPECT_EQ(stored.opacity, 0);

    const TextFormat drawn = t->drawnFormat(0, 4);
    EXPECT_EQ(drawn.size, 1.0);
    EXPECT_EQ(drawn.opacity, 255);
    EXPECT_EQ(drawn.colour, 0u);
    EXPECT_EQ(QString::fromUtf16(drawn.face), QStringLiteral("Times New Roman"));
    EXPECT_EQ(drawn.mask & 0x53F, 0x53Fu);

    // An explicit 255 next to an unset opacity is uniform as drawn; a real
    // difference is not.
    TextFormat opaque;
    opaque.mask = TextFormat::MaskOpacity | TextFormat::MaskSize;
    opaque.opacity = 255;
    opaque.size = 1.0;
    t->setFormat(0, 2, opaque);
    // Positions 0 and 1 store 255 while 2 and 3 have nothing set: both draw as 255, yet the stored
    // values differ.
    EXPECT_TRUE(t->drawnFormat(0, 4).mask & TextFormat::MaskOpacity);
    EXPECT_TRUE(t->drawnFormat(0, 4).mask & TextFormat::MaskSize);
    EXPECT_FALSE(t->format(0, 4).mask & TextFormat::MaskOpacity);
    opaque.opacity = 128;
    t->setFormat(0, 2, opaque);
    EXPECT_FALSE(t->drawnFormat(0, 4).mask & TextFormat::MaskOpacity);
}

// Each run is read as drawn, whichever of two runs leaves a field unset:
// an unset field equals its drawn default on either side of a set one.
TEST(TextModel, DrawnFormatComparesUnsetFieldsWithTheirDefaultsInEitherOrder) {
    const auto face = [](const QString& name) {
        TextFormat f;
        f.mask = TextFormat::MaskFace;
        // Copies no terminator, so it counts on the rest of face being zero in a new TextFormat; a
        // name has to be shorter than the array.
        std::copy(name.utf16(), name.utf16() + name.size(), f.face);
        return f;
    };
    TextFormat black;
    black.mask = TextFormat::MaskColour;
    TextFormat red = black;
    red.colour = 0x0000FF;
    TextFormat opaque;
    opaque.mask = TextFormat::MaskOpacity;
    opaque.opacity = 255;
    TextFormat sizeOne;
    sizeOne.mask = TextFormat::MaskSize;
    sizeOne.size = 1.0;
    const struct {
        const char* name;
        TextFormat set;
        std::uint32_t bit;
        bool uniform;
    } cases[] = {
            {"default face", face(QStringLiteral("Times New Roman")), TextFormat::MaskFace, true},
            {"empty face", face(QString()), TextFormat::MaskFace, true},
            {"other face", face(QStringLiteral("Arial")), TextFormat::MaskFace, false},
            {"black", black, TextFormat::MaskColour, true},
            {"red", red, TextFormat::MaskColour, false},
            {"opaque", opaque, TextFormat::MaskOpacity, true},
            {"size one", sizeOne, TextFormat::MaskSize, true},
    };
    for (const auto& c : cases)
        for (const int setFrom : {0, 2}) {
            // Sets the first or the second half of the four characters, while the query below
            // takes in both halves and leaves out the closing mark.
            auto t = Text::make();
            t->setText(QStringLiteral("abcd"));
            t->setFormat(setFrom, 2, c.set);
            EXPECT_EQ((t->drawnFormat(0, 4).mask & c.bit) != 0, c.uniform) << c.name << " set from " << setFrom;
        }
}

// The size read as drawn is the size the layout draws: kept within its
// bounds, so a run beyond them shows what it looks like.
TEST(TextModel, DrawnSizeIsTheLayoutsSize) {
    const struct {
        double size;
        double drawn;
    } cases[] = {{2.5, 2.5}, {20, 10}, {1e-6, 0.001}, {0, 1.0}, {-3, 1.0}};
    // The drawn size is kept between 0.001 and 10, so 20 draws as 10 and 1e-6 as 0.001. Zero and
    // negative sizes count as unset and draw as 1.0, not as the lower bound.
    for (const auto& c : cases) {
        auto t = Text::make();
        t->setText(QStringLiteral("abc"));
        TextFormat sized;
        sized.mask = TextFormat::MaskSize;
        sized.size = c.size;
        t->setFormat(0, 3, sized);
        EXPECT_DOUBLE_EQ(t->drawnFormat(0, 3).size, c.drawn) << c.size;
        EXPECT_DOUBLE_EQ(drawnFormat(sized).size, c.drawn) << c.size;
    }
}
