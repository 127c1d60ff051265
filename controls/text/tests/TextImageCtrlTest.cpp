// The text control on a text object of the imaging module, offscreen with
// QTest: caret and selection by keys and mouse, typing and deleting, the
// size a relative text is edited at, and scrolling to the caret.
#include "controls/text/ScrollIntoView.h"
#include "controls/text/TextImageCtrl.h"

#include "base/errors/Exception.h"
#include "imaging/design/Composite.h"
#include "imaging/drawing/RenderTarget.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <tuple>
#include <vector>

using namespace pmvImage;

namespace {

using Sel = std::tuple<long, long, long>;

TextFormat ArialFormat() {
    TextFormat format;
    format.mask = TextFormat::MaskFace;
    const char16_t face[] = u"Arial";
    std::copy(std::begin(face), std::end(face), format.face);
    return format;
}

std::shared_ptr<Text> MakeText(const QString& body, const SizeReference& size) {
    auto text = Text::make();
    text->insertFormat(ArialFormat());
    text->setText(body);
    TextLayoutSettings layout;
    layout.sizeReference = size;
    text->setLayout(layout);
    return text;
}

// A shown, focused control of the given size on the text.
class TextCtrlTest : public ::testing::Test {
protected:
    void Open(const std::shared_ptr<Text>& text, QSize size = QSize(300, 120)) {
        m_text = text;
        m_ctl.resize(size);
        m_ctl.SetImage(text);
        m_ctl.show();
        QApplication::setActiveWindow(&m_ctl);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_ctl));
        m_ctl.setFocus();
        m_spy = std::make_unique<QSignalSpy>(&m_ctl, &CPmvTextImageCtrl::selChanged);
    }

    std::vector<Sel> Signals() const {
        std::vector<Sel> out;
        for (const QList<QVariant>& args : *m_spy)
            out.emplace_back(args.at(0).toLongLong(), args.at(1).toLongLong(), args.at(2).toLongLong());
        return out;
    }

    Sel State() const { return {m_text->caret(), m_text->selectionStart(), m_text->selectionEnd()}; }

    // The character rectangle of a position as the control lays the text out
    // (a text that fits the control is laid out in its whole area).
    QRectF CharacterAt(int position) const {
        const TextDrawing drawing(*m_text,
                                  deviceBoxOf(TPmvFrame::Make(UnitsDevice, m_ctl.width() / 2.0, m_ctl.height() / 2.0,
                                                              m_ctl.width(), m_ctl.height()),
                                              FrameMapping(), QTransform()),
                                  m_ctl.logicalDpiY());
        const QRectF left = drawing.caretRect(position);
        return QRectF(left.topLeft(), drawing.caretRect(position + 1).bottomLeft());
    }

    std::shared_ptr<Text> m_text;
    CPmvTextImageCtrl m_ctl;
    std::unique_ptr<QSignalSpy> m_spy;
};

const SizeReference kTwentyPixels{UnitsDevice, 0, 20};

} // namespace

TEST_F(TextCtrlTest, KeysMoveAndExtendTheCaretWithinTheText) {
    Open(MakeText(QStringLiteral("Hello world\rSecond line"), kTwentyPixels));
    const long last = m_text->length() - 1; // before the closing paragraph mark
    m_ctl.SetCaret(5);
    EXPECT_TRUE(Signals().empty()); // SetCaret tells nothing

    QTest::keyClick(&m_ctl, Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(Signals().back(), Sel(4, 5, 4));
    EXPECT_EQ(State(), Sel(4, 5, 4));

    QTest::keyClick(&m_ctl, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(State(), Sel(last, last, last));
    QTest::keyClick(&m_ctl, Qt::Key_Right);
    EXPECT_EQ(m_text->caret(), last);

    QTest::keyClick(&m_ctl, Qt::Key_Up); // to the first line, about as far in
    EXPECT_LT(m_text->caret(), 12);
    EXPECT_GT(m_text->caret(), 5);
    QTest::keyClick(&m_ctl, Qt::Key_Home);
    EXPECT_EQ(m_text->caret(), 0);
    QTest::keyClick(&m_ctl, Qt::Key_End, Qt::ShiftModifier);
    EXPECT_EQ(State(), Sel(11, 0, 11));    // to the paragraph mark ending the line
    QTest::keyClick(&m_ctl, Qt::Key_Down); // back to about the end of the second line
    EXPECT_GE(m_text->caret(), 20);
    EXPECT_EQ(m_text->selectionStart(), m_text->selectionEnd());

    QTest::keyClick(&m_ctl, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(State(), Sel(last, 0, last));
}

TEST_F(TextCtrlTest, TypingAndDeletingEditTheObjectAndSignalTheCaret) {
    Open(MakeText(QStringLiteral("Hello"), kTwentyPixels));
    m_ctl.SetCaret(0);
    QTest::keyClick(&m_ctl, Qt::Key_Backspace);
    EXPECT_EQ(Signals().back(), Sel(0, 0, 0));
    EXPECT_EQ(m_text->text(), QStringLiteral("Hello\r"));

    // Typing over a selection replaces it; what is typed is marked UTF-8.
    m_text->setSelection(1, 3);
    QTest::keyClicks(&m_ctl, QStringLiteral("ay"));
    EXPECT_EQ(m_text->text(), QStringLiteral("Haylo\r"));
    EXPECT_EQ(Signals().back(), Sel(3, 3, 3));
    EXPECT_EQ(m_text->format(1, 1).codePage, 65001);
    QTest::keyClick(&m_ctl, Qt::Key_Return);
    EXPECT_EQ(m_text->text(), QStringLiteral("Hay\rlo\r"));

    QTest::keyClick(&m_ctl, Qt::Key_Backspace);
    EXPECT_EQ(m_text->text(), QStringLiteral("Haylo\r"));
    EXPECT_EQ(Signals().back(), Sel(3, 3, 3));
    QTest::keyClick(&m_ctl, Qt::Key_Delete);
    EXPECT_EQ(m_text->text(), QStringLiteral("Hayo\r"));
    EXPECT_EQ(Signals().back(), Sel(3, 3, 3));

    // Ctrl+X without a selection copies nothing and deletes the next character.
    QApplication::clipboard()->clear();
    QTest::keyClick(&m_ctl, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(m_text->text(), QStringLiteral("Hay\r"));
    const QMimeData* copied = QApplication::clipboard()->mimeData();
    EXPECT_TRUE(!copied || !copied->hasText());
}

TEST_F(TextCtrlTest, AClickLandsOnTheNearerSideOfACharacterAndADragSelects) {
    Open(MakeText(QStringLiteral("Wide margins"), SizeReference{UnitsDevice, 0, 40}));
    const QRectF w = CharacterAt(0);
    ASSERT_GT(w.width(), 10);
    QTest::mouseClick(&m_ctl, Qt::LeftButton, {}, QPoint(int(w.left() + w.width() * 0.75), int(w.center().y())));
    EXPECT_EQ(State(), Sel(1, 1, 1));
    QTest::mouseClick(&m_ctl, Qt::LeftButton, {}, QPoint(int(w.left() + w.width() * 0.25), int(w.center().y())));
    EXPECT_EQ(State(), Sel(0, 0, 0));

    const QRectF d = CharacterAt(3);
    QTest::mouseClick(&m_ctl, Qt::LeftButton, Qt::ShiftModifier, QPoint(int(d.right()) + 1, int(d.center().y())));
    EXPECT_EQ(State(), Sel(4, 0, 4));
    QTest::mousePress(&m_ctl, Qt::LeftButton, {}, QPoint(int(d.left()) + 1, int(d.center().y())));
    QMouseEvent drag(QEvent::MouseMove, QPoint(int(w.left()) + 1, int(w.center().y())), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&m_ctl, &drag);
    EXPECT_EQ(State(), Sel(0, 3, 0));
}

TEST_F(TextCtrlTest, ARelativeSizeIsEditedAtItsShareOfTheHeightAndKept) {
    // A relative size of 0.1 in a control 200 pixels high draws as the same
    // text sized 20 pixels would, and the object keeps its own setting and
    // hears of no change.
    auto text = MakeText(QStringLiteral("Class of 2025"), SizeReference{UnitsRelative, 0, 0.1});
    struct Counter : ImageObserver {
        int changes = 0;
        void changed(IImage&) override { ++changes; }
    };
    auto counter = std::make_shared<Counter>();
    text->addObserver(counter);
    Open(text, QSize(300, 200));
    m_ctl.clearFocus(); // no caret in the picture
    const QImage shown = m_ctl.grab().toImage().convertToFormat(QImage::Format_RGB32);

    auto pixels = std::make_shared<Text>(*text);
    pixels->setSize(kTwentyPixels);
    QImage expected(300, 200, QImage::Format_RGB32);
    expected.fill(Qt::white);
    RenderTarget target(expected, m_ctl.logicalDpiX(), m_ctl.logicalDpiY());
    pixels->render(target, FrameMapping(), TPmvFrame::Make(UnitsDevice, 150, 100, 300, 200), ClipRecord(), 0);
    int ink = 0;
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x)
            ink += qGray(expected.pixel(x, y)) < 128;
    EXPECT_GT(ink, 100);
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(text->sizeSetting().units, UnitsRelative);
    EXPECT_EQ(text->sizeSetting().length, 0.1);
    EXPECT_EQ(counter->changes, 0);
}

TEST_F(TextCtrlTest, ATextTallerThanTheControlScrollsToTheCaretAtItsEditedSize) {
    QStringList paragraphs;
    for (int i = 1; i <= 12; ++i)
        paragraphs << QStringLiteral("Line %1").arg(i);
    Open(MakeText(paragraphs.join(QChar(kParagraphMark)), SizeReference{UnitsRelative, 0, 0.2}), QSize(300, 100));
    auto lineUnderBottomLeft = [&] {
        QTest::mouseClick(&m_ctl, Qt::LeftButton, {}, QPoint(2, m_ctl.height() - 3));
        return m_text->text(0, m_text->caret()).count(QChar(kParagraphMark)) + 1;
    };
    const int before = lineUnderBottomLeft();
    EXPECT_GE(before, 3);
    EXPECT_LE(before, 5);

    QTest::keyClick(&m_ctl, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(lineUnderBottomLeft(), 12);
    // The lines keep their size: as many show as before.
    QTest::mouseClick(&m_ctl, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_NEAR(m_text->text(0, m_text->caret()).count(QChar(kParagraphMark)) + 1, 12 - before + 1, 1);
}

TEST_F(TextCtrlTest, AnObjectThatIsNotATextIsRefusedAndLeavesNothingAttached) {
    Open(MakeText(QStringLiteral("Kept"), kTwentyPixels));
    EXPECT_THROW(m_ctl.SetImage(Composite::make()), CMyException);
    EXPECT_EQ(m_ctl.GetImage(), nullptr);
    EXPECT_EQ(m_ctl.GetCaret(), 0);
    QTest::keyClick(&m_ctl, Qt::Key_A);
    EXPECT_EQ(m_text->text(), QStringLiteral("Kept\r"));
    EXPECT_NO_THROW(m_ctl.grab());
}

TEST(ScrollIntoView, MovesASpanIntoViewOrCentresOneTooLong) {
    struct Case {
        int a, b, low, high, shift;
    } cases[] = {
            {10, 20, 0, 100, 0},    // inside
            {-15, 5, 0, 100, 15},   // above: down to the top
            {90, 130, 0, 100, -30}, // below: up to the bottom
            {-40, 60, 0, 40, 10},   // too long, starting above: middles meet
            {-10, 90, 0, 40, -20},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScrollIntoView(c.a, c.b, c.low, c.high), c.shift) << c.a << " " << c.b;
}

TEST_F(TextCtrlTest, EnterIsTypedOrLeftToTheDialogAndTheBackgroundIsTheOwners) {
    Open(MakeText(QStringLiteral("ab"), kTwentyPixels));
    m_ctl.SetCaret(1);
    QTest::keyClick(&m_ctl, Qt::Key_Return);
    EXPECT_EQ(m_text->text(), QStringLiteral("a\rb\r"));

    m_ctl.SetTakesEnter(false);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Enter, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(&m_ctl, &enter);
    EXPECT_FALSE(enter.isAccepted()); // it goes on to the dialog
    EXPECT_EQ(m_text->text(), QStringLiteral("a\rb\r"));

    const QColor green(189, 203, 189);
    m_ctl.SetBackgroundColour(green);
    const QImage shot = m_ctl.grab().toImage();
    EXPECT_EQ(shot.pixelColor(shot.width() - 2, shot.height() - 2), green);
}

// Typing and deleting repaint only the lines they change: after each key the
// window (its backing store) shows what a paint of the whole control shows.
TEST_F(TextCtrlTest, AfterEachKeyTheWindowShowsWhatAWholePaintShows) {
    QString wrapped;
    for (int i = 0; i < 24; ++i)
        wrapped += QStringLiteral("word%1 ").arg(i % 7 == 3 ? QStringLiteral("longer") : QString::number(i));
    auto text = MakeText(wrapped + QChar(kParagraphMark) +
                                 QStringLiteral("a centred second paragraph that wraps over a few lines of its own"),
                         SizeReference{UnitsDevice, 0, 16});
    ParagraphFormat centred;
    centred.mask = 1;
    centred.alignment = 1;
    text->setParagraphFormat(int(wrapped.size()) + 1, -1, centred);
    Open(text, QSize(220, 400));
    auto shown = [&] {
        QApplication::processEvents();
        return m_ctl.screen()->grabWindow(m_ctl.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    };
    auto lineStart = [&](int line) {
        const TextDrawing drawing(
                *m_text, deviceBoxOf(TPmvFrame::Make(UnitsDevice, 110, 200, 220, 400), FrameMapping(), QTransform()),
                m_ctl.logicalDpiY());
        return drawing.lineSpans().value(line).start;
    };
    // The mark that ends the paragraph before the centred one.
    auto lastBreak = [&] { return int(m_text->text().lastIndexOf(QChar(kParagraphMark), m_text->length() - 2)); };
    struct Step {
        const char* what;
        std::function<int()> caret;
        std::function<void()> keys;
    } const steps[] = {
            {"a character in the middle of a line: the lines after it wrap anew", [&] { return lineStart(2) + 3; },
             [&] { QTest::keyClicks(&m_ctl, QStringLiteral("xyz")); }},
            {"a space early in a line: its first part may go up to the line before", [&] { return lineStart(3) + 1; },
             [&] { QTest::keyClick(&m_ctl, Qt::Key_Space); }},
            {"backspace at a line's start", [&] { return lineStart(4); },
             [&] { QTest::keyClick(&m_ctl, Qt::Key_Backspace); }},
            {"Enter splits the paragraph", [&] { return lineStart(1) + 2; },
             [&] { QTest::keyClick(&m_ctl, Qt::Key_Return); }},
            {"Enter at the first paragraph's end: the centred lines move down", lastBreak,
             [&] { QTest::keyClick(&m_ctl, Qt::Key_Return); }},
            {"backspace takes the empty paragraph: they move up", lastBreak,
             [&] { QTest::keyClick(&m_ctl, Qt::Key_Backspace); }},
            {"Delete joins the centred paragraph to the one before", lastBreak,
             [&] { QTest::keyClick(&m_ctl, Qt::Key_Delete); }},
            {"the text grows shorter by lines", [&] { return lineStart(0); },
             [&] {
                 for (int i = 0; i < 60; ++i)
                     QTest::keyClick(&m_ctl, Qt::Key_Delete);
             }},
    };
    for (const Step& step : steps) {
        m_ctl.SetCaret(step.caret());
        shown();
        step.keys();
        EXPECT_EQ(shown(), m_ctl.grab().toImage().convertToFormat(QImage::Format_RGB32)) << step.what;
    }
}
