// Text layout: device-independent line breaks, fitting and measuring,
// Windows face names, curved texts.
#include "imaging/design/Text.h"
#include "imaging/design/TextLayout.h"
#include "imaging/tests/RenderFixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace fixtures;
using namespace pmvImage;

namespace {

// Words are parted by single spaces and there is no paragraph mark, so joining the laid-out lines
// with a space must give back this very string.
const QString kParagraph = QStringLiteral(
        "Portraits of the spring term are ready: every family may order prints, digital copies and the class "
        "composite until the end of the month.");

// The face goes in as the insertion format before the text, so the characters of setText take it.
// The size is absolute, in inches, so it scales with the dpi of the mapping and line breaks should
// not depend on the device.
std::shared_ptr<Text> textOf(const QString& body, const char16_t* face = u"Arial", double sizeInches = 0.2) {
    auto text = Text::make();
    text->insertFormat(faceFormat(face));
    text->setText(body);
    TextLayoutSettings layout;
    layout.sizeReference.units = UnitsInch;
    layout.sizeReference.length = sizeInches;
    layout.wrap = WrapWords;
    text->setLayout(layout);
    return text;
}

FrameMapping mappingAt(const TPmvFrame& page, double dpi) {
    FrameMapping m;
    m.Set(page, Rect{0, 0, int(std::lround(page.width * dpi)), int(std::lround(page.height * dpi))});
    return m;
}

const TPmvFrame kTextPage = TPmvFrame::Make(UnitsInch, 1.5, 1, 3, 2);
const TPmvFrame kFrame = inches(1.5, 1, 2.4, 1.6);

// Rows of the picture holding any dark pixel, as runs: one per text line.
int inkBands(const QImage& image) {
    int bands = 0;
    bool inBand = false;
    for (int y = 0; y < image.height(); ++y) {
        bool ink = false;
        for (int x = 0; x < image.width() && !ink; ++x)
            ink = qGray(image.pixel(x, y)) < 128;
        // A band is counted on its first row and ended by a row without ink: dark rows 3 to 9 and
        // 13 to 20 make two bands. Lines whose glyphs left no clear row between them would count
        // as one.
        if (ink && !inBand)
            ++bands;
        inBand = ink;
    }
    return bands;
}

} // namespace

TEST(TextLayout, AParagraphBreaksAtTheSameWordsAt72150And300Dpi) {
    auto text = textOf(kParagraph);
    auto page = inchPage(3, 2);
    addChild(*page, text, kFrame);
    QStringList first;
    for (double dpi : {72.0, 150.0, 300.0}) {
        const FrameMapping mapping = mappingAt(kTextPage, dpi);
        const QStringList lines = TextDrawing(*text, deviceBoxOf(kFrame, mapping, QTransform()), dpi).lines();
        if (first.isEmpty())
            first = lines;
        // The 72 dpi lines are the reference, so the first round compares them with themselves;
        // 150 and 300 dpi do the testing.
        EXPECT_EQ(lines, first) << dpi << " dpi";
        EXPECT_EQ(inkBands(renderPage(*page, dpi)), lines.size()) << dpi << " dpi";
    }
    EXPECT_GE(first.size(), 4);
    EXPECT_EQ(first.join(QLatin1Char(' ')), kParagraph);
}

TEST(TextLayout, FittedTextMeasuresASizeThatFitsWhereOnePercentMoreDoesNot) {
    auto text = textOf(kParagraph);
    const FrameMapping mapping = mappingAt(kTextPage, 150);
    const double height = mapping.MapFrame(kFrame).height;
    const double size = text->measure(mapping, kFrame);
    // The size is given as a share of the frame's height, 240 pixels here (1.6 inches at 150 dpi),
    // so 24 pixels would become 0.1. Fit mode and limit are cleared so that the layout takes the
    // size as given instead of fitting it. The lambda changes the text, which is why size is
    // measured before it runs.
    auto fitsAt = [&](double pixels) {
        text->setSize(SizeReference{UnitsRelative, 0, pixels / height});
        text->setFitMode(0);
        text->setFitLimit(0);
        return TextDrawing(*text, deviceBoxOf(kFrame, mapping, QTransform()), 150).fits();
    };
    EXPECT_TRUE(fitsAt(size));
    EXPECT_FALSE(fitsAt(size * 1.01));
    // The same text measured through another device scales with it.
    EXPECT_NEAR(text->measure(mappingAt(kTextPage, 300), kFrame), 2 * size, 1e-6 * size);
    // An empty text has no size to find, so measuring throws rather than returning a number.
    EXPECT_THROW(textOf(QString())->measure(mapping, kFrame), Error);
}

TEST(TextLayout, FitToFrameGrowsAndShrinksShrinkOnlyFitOnlyShrinks) {
    const FrameMapping mapping = mappingAt(kTextPage, 100);
    const DeviceBox box = deviceBoxOf(kFrame, mapping, QTransform());
    struct Case {
        double sizeInches;
        bool fit;
        int multipleLayout;
        bool wantFits;
        bool wantFilled; // the text reaches to within 10 % of the frame's height
    } cases[] = {
            {0.05, true, 0, true, true},  // small text grows to the frame
            {0.05, true, 1, true, false}, // shrink-only keeps its small size
            {0.6, true, 1, true, true},   // and shrinks a big one to fit
            {0.6, false, 0, false, true}, // a big text without fitting runs out
    };
    for (const Case& c : cases) {
        auto text = textOf(kParagraph, u"Arial", c.sizeInches);
        TextLayoutSettings layout = text->layout();
        layout.fitToFrame = c.fit;
        layout.multipleLayout = c.multipleLayout;
        text->setLayout(layout);
        EXPECT_EQ(TextDrawing(*text, box, 100).fits(), c.wantFits)
                << c.sizeInches << " " << c.fit << " " << c.multipleLayout;
        auto page = inchPage(3, 2);
        addChild(*page, text, kFrame);
        // The frame is 160 pixels high at 100 dpi, so the ink has to reach 144. A text that
        // overruns its frame counts as filled too, which is why the last case wants filled without
        // fits.
        EXPECT_EQ(inkBox(renderPage(*page, 100)).height() >= box.box().height() * 0.9, c.wantFilled)
                << c.sizeInches << " " << c.fit << " " << c.multipleLayout;
    }
}

TEST(TextLayout, ArialDrawsWithItsLiberationAlias) {
    auto draw = [](const char16_t* face) {
        auto page = inchPage(3, 2);
        addChild(*page, textOf(QStringLiteral("Quenvar 1234"), face, 0.4), kFrame);
        return renderPage(*page, 100);
    };
    const QImage arial = draw(u"Arial");
    EXPECT_TRUE(samePixels(arial, draw(u"Liberation Sans")));
    // Shows that the comparison can tell faces apart, without which the equalities around it would
    // prove little.
    EXPECT_FALSE(samePixels(arial, draw(u"Liberation Serif")));
    EXPECT_TRUE(samePixels(draw(u"Times New Roman"), draw(u"Liberation Serif")));
}

TEST(TextLayout, CurvedTextRunsAlongTheUpperHalfOfItsEllipse) {
    auto curved = CurvedText::make();
    curved->insertFormat(faceFormat(u"Arial"));
    curved->setText(QStringLiteral("Class of 2025 - Spring Term"));
    curved->setSizeReference(SizeReference{UnitsInch, 0, 0.25});
    curved->setAlignment(1);
    auto page = inchPage(3, 2);
    addChild(*page, curved, kFrame);
    const QImage image = renderPage(*page, 100);
    // Stops at the first dark pixel. QRect's right and bottom are inclusive, so both loops run up
    // to and including them.
    auto inkIn = [&](const QRect& area) {
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (qGray(image.pixel(x, y)) < 128)
                    return true;
        return false;
    };
    // The frame spans x 30..270 and y 20..180 at 100 dpi: text at the top
    // of the arc and down its sides, none in the middle or at the bottom.
    EXPECT_TRUE(inkIn(QRect(130, 5, 40, 35)));
    EXPECT_TRUE(inkIn(QRect(20, 60, 60, 60)));
    EXPECT_TRUE(inkIn(QRect(220, 60, 60, 60)));
    EXPECT_FALSE(inkIn(QRect(110, 90, 80, 80)));
}

// Renders share a text's layout and, from the second on, its pixels: every
// change to the text shows on the next render, as on a text never drawn.
TEST(TextLayout, ARenderedTextShowsEachChangeAsAFreshTextDoes) {
    // Applies the change before the text is ever drawn, so this render cannot come from anything
    // kept by an earlier one.
    auto fresh = [](const std::function<void(Text&)>& change) {
        auto page = inchPage(3, 2);
        auto text = textOf(QStringLiteral("Quenvar 1234"), u"Arial", 0.3);
        change(*text);
        addChild(*page, text, kFrame);
        return renderPage(*page, 100);
    };
    auto page = inchPage(3, 2);
    auto text = textOf(QStringLiteral("Quenvar 1234"), u"Arial", 0.3);
    addChild(*page, text, kFrame);
    const QImage before = renderPage(*page, 100);
    EXPECT_TRUE(samePixels(renderPage(*page, 100), before));
    EXPECT_TRUE(samePixels(renderPage(*page, 100), before)); // from kept pixels

    const std::vector<std::pair<const char*, std::function<void(Text&)>>> changes = {
            {"text", [](Text& t) { t.setText(QStringLiteral("Spring 5678")); }},
            {"format", [](Text& t) { t.setFormat(0, -1, faceFormat(u"Liberation Serif")); }},
            {"layout",
             [](Text& t) {
                 TextLayoutSettings l = t.layout();
                 l.verticalAlignment = AlignBottom;
                 t.setLayout(l);
             }},
            {"size",
             [](Text& t) {
                 t.setSize(SizeReference{UnitsInch, 0, 0.5});
             }},
    };
    for (const auto& [name, change] : changes) {
        change(*text);
        // Changes pile up on the one text, so the fresh one replays the list up to and including
        // the current entry: for layout that is text, format and layout.
        const QImage expected = fresh([&](Text& t) {
            for (const auto& [n, c] : changes) {
                c(t);
                // Both pointers come from the same vector entries, so comparing addresses is
                // enough and no string comparison is needed.
                if (n == name)
                    break;
            }
        });
        // A change that left the picture as it was would let the checks below pass on stale
        // pixels.
        EXPECT_FALSE(samePixels(expected, before)) << name;
        EXPECT_TRUE(samePixels(renderPage(*page, 100), expected)) << name;
        // Drawn again, and then once more, because kept pixels serve from the second render on and
        // must be those of the changed text.
        EXPECT_TRUE(samePixels(renderPage(*page, 100), expected)) << name;
        EXPECT_TRUE(samePixels(renderPage(*page, 100), expected)) << name;
    }
}
