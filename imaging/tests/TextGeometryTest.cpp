// Where a laid-out text puts its caret, lines and characters: the geometry
// an editor of the text asks for, in device pixels.
#include "imaging/drawing/RenderTarget.h"
#include "imaging/drawing/Renderer.h"
#include "imaging/design/Text.h"
#include "imaging/design/TextLayout.h"
#include "imaging/tests/RenderFixtures.h"

#include <gtest/gtest.h>

#include <functional>

using namespace fixtures;
using namespace pmvImage;

namespace {

// A frame of device pixels at (0, 0), as an editor lays a text out.
DeviceBox deviceFrame(double width, double height) {
    return deviceBoxOf(TPmvFrame::Make(UnitsDevice, width / 2, height / 2, width, height), FrameMapping(),
                       QTransform());
}

std::shared_ptr<Text> pixelText(const QString& body, double emPixels) {
    auto text = Text::make();
    text->insertFormat(faceFormat(u"Arial"));
    text->setText(body);
    TextLayoutSettings layout;
    layout.sizeReference = SizeReference{UnitsDevice, 0, emPixels};
    text->setLayout(layout);
    return text;
}

} // namespace

TEST(TextGeometry, CaretsHitsAndLinesFollowTheCharactersAcrossParagraphs) {
    auto text = pixelText(QStringLiteral("Wide\rab"), 20);
    const TextDrawing drawing(*text, deviceFrame(300, 100), 96);
    ASSERT_EQ(drawing.lineCount(), 2);

    const QRectF first = drawing.caretRect(0);
    EXPECT_NEAR(first.left(), 0, 0.5);
    EXPECT_EQ(first.width(), 0);
    EXPECT_GT(first.height(), 20);
    const QRectF second = drawing.caretRect(5); // "a" opens the second paragraph
    EXPECT_NEAR(second.left(), 0, 0.5);
    EXPECT_NEAR(second.top(), first.bottom(), 0.5);
    EXPECT_EQ(drawing.lineOf(4).number, 1); // the paragraph mark ends the first line
    EXPECT_EQ(drawing.lineOf(5).number, 2);
    EXPECT_EQ(drawing.lineOf(7).number, 2);

    // A point inside "i" hits it; the character's rectangle spans the carets
    // before and after it.
    const double leftOfI = drawing.caretRect(1).left();
    const double rightOfI = drawing.caretRect(2).left();
    const auto hit = drawing.hitTest(QPointF((leftOfI + rightOfI) / 2, first.center().y()));
    EXPECT_EQ(hit.position, 1);
    EXPECT_NEAR(hit.character.left(), leftOfI, 0.5);
    EXPECT_NEAR(hit.character.right(), rightOfI, 0.5);

    // Beside a line's end: its paragraph mark, without width; below the text:
    // the last line; above it: the first.
    const auto pastEnd = drawing.hitTest(QPointF(290, first.center().y()));
    EXPECT_EQ(pastEnd.position, 4);
    EXPECT_EQ(pastEnd.character.width(), 0);
    EXPECT_EQ(drawing.hitTest(QPointF(1, 99)).position, 5);
    EXPECT_EQ(drawing.hitTest(QPointF(1, -30)).position, 0);
}

TEST(TextGeometry, AWrappedParagraphPutsEachLineWhereItDraws) {
    const QString body = QStringLiteral("Spring portraits are ready for every family of the school");
    auto text = pixelText(body, 18);
    const DeviceBox box = deviceFrame(160, 200);
    const TextDrawing drawing(*text, box, 96);
    const int lines = drawing.lineCount();
    ASSERT_GE(lines, 3);

    // Every position lies on a line whose rectangle holds its caret.
    for (int position = 0; position < text->length(); ++position) {
        const QRectF caret = drawing.caretRect(position);
        const QRectF line = drawing.lineOf(position).rect;
        EXPECT_NEAR(caret.top(), line.top(), 0.5) << position;
        EXPECT_LE(caret.left(), line.right() + 0.5) << position;
    }
    EXPECT_EQ(drawing.lineOf(text->length() - 1).number, lines);
    EXPECT_EQ(drawing.rangeRects(0, text->length() - 1).size(), lines);

    // The pixels drawn lie inside the text's bounds.
    QImage image = whiteImage(160, 200);
    RenderTarget target(image, 96, 96);
    text->render(target, FrameMapping(), box.frame, ClipRecord(), 0);
    const QRect ink = inkBox(image);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_TRUE(drawing.textBounds().adjusted(-2, -2, 2, 2).contains(QRectF(ink)));
}

TEST(TextGeometry, ABlankTextHasACaretButDrawsNothing) {
    auto text = Text::make();
    const TextDrawing drawing(*text, deviceFrame(200, 50), 96);
    EXPECT_TRUE(drawing.isEmpty());
    EXPECT_EQ(drawing.lineCount(), 1);
    EXPECT_GT(drawing.caretRect(0).height(), 0);
    EXPECT_EQ(drawing.lineOf(0).number, 1);
}

TEST(TextGeometry, ASizeInDevicePixelsKeepsItsHeightInEveryFrame) {
    const QString body = QStringLiteral("Class of 2025");
    const double small = TextDrawing(*pixelText(body, 20), deviceFrame(300, 60), 96).caretRect(0).height();
    const double tall = TextDrawing(*pixelText(body, 20), deviceFrame(300, 400), 96).caretRect(0).height();
    EXPECT_NEAR(small, tall, 1e-6);
    // The same as a size relative to a 100 pixel frame of 0.2.
    auto relative = pixelText(body, 20);
    relative->setSize(SizeReference{UnitsRelative, 0, 0.2});
    EXPECT_NEAR(TextDrawing(*relative, deviceFrame(300, 100), 96).caretRect(0).height(), small, 1e-6);
}

TEST(TextGeometry, OnlyATextThatSizesItselfFitsItsFrame) {
    struct Case {
        bool fitToFrame;
        double length;
        bool fits;
    } cases[] = {{false, 0.2, false}, {true, 0.2, true}, {false, 0, true}};
    for (const Case& c : cases) {
        auto text = Text::make();
        TextLayoutSettings layout;
        layout.fitToFrame = c.fitToFrame;
        layout.sizeReference.length = c.length;
        text->setLayout(layout);
        EXPECT_EQ(text->fitsToFrame(), c.fits) << c.fitToFrame << " " << c.length;
        EXPECT_EQ(text->sizeSetting().length, c.length);
    }
}

TEST(TextGeometry, ALayoutTakenOverAfterEditsMatchesAFreshOneAndDrawsAsTheTextRenders) {
    auto text = pixelText(
            QStringLiteral("First paragraph of the page\rSecond one, a little longer than the first\rThird"), 18);
    const DeviceBox box = deviceFrame(220, 300);
    auto drawing = std::make_unique<TextDrawing>(*text, box, 96);
    TextFormat bold;
    bold.mask = TextFormat::MaskBold;
    bold.effects = TextFormat::Bold;
    const std::function<void()> edits[] = {
            [&] { text->insertAt(30, QStringLiteral("x")); },           // inside the second paragraph
            [&] { text->setFormat(text->length() - 4, 3, bold); },      // the third one's format
            [&] { text->insertAt(5, QString(QChar(kParagraphMark))); }, // a new paragraph
            [&] { text->deleteText(0, 12); },                           // across a paragraph mark
    };
    for (const auto& edit : edits) {
        edit();
        drawing = std::make_unique<TextDrawing>(*text, box, 96, std::move(drawing));
        const TextDrawing fresh(*text, box, 96);
        ASSERT_EQ(drawing->lines(), fresh.lines());
        for (int position = 0; position < text->length(); ++position)
            ASSERT_EQ(drawing->caretRect(position), fresh.caretRect(position)) << position;
    }

    auto renderedBy = [&](const std::function<void(RenderTarget&)>& draw) {
        QImage image = whiteImage(220, 300);
        RenderTarget target(image, 96, 96);
        draw(target);
        return image;
    };
    const QImage laidOut = renderedBy([&](RenderTarget& t) { renderLaidOutText(t, *text, *drawing, 0); });
    EXPECT_EQ(laidOut,
              renderedBy([&](RenderTarget& t) { text->render(t, FrameMapping(), box.frame, ClipRecord(), 0); }));
    EXPECT_NE(laidOut, whiteImage(220, 300));
}
