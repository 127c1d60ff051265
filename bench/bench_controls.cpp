// One keystroke in the text image control: a character typed into the
// middle of a text object of 2,000 characters on 40 lines (Arial 16 pixels,
// a size relative to the control's height) in a control 760 pixels high
// (offscreen, focused), and the window brought up to date as it is on
// screen: the insertion, the layout, the caret and the paint of the
// control. Two texts: 40 paragraphs of a line each in a control 600 pixels
// wide, and one paragraph that wraps into 40 lines in a control 368 pixels
// wide (every keystroke changes the one paragraph there is). The lower
// bound is the least Qt needs for the same: the same text with the
// character inserted, laid out by one QTextLayout of the same font and
// width, and drawn with QPainter into a QImage of the control's size.
// Before timing, both are checked to hold the same text after a keystroke.
#include "bench/SideBySide.h"
#include "controls/text/TextImageCtrl.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QTextLayout>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace pmvImage;

namespace {

constexpr int kHeight = 760;
constexpr int kLength = 2000; // with the closing paragraph mark
constexpr int kLines = 40;
constexpr int kEmPixels = 16;
constexpr int kTypedAt = 1010; // about the middle of the 21st line
const QString kFace = QStringLiteral("Arial");
const QString kWords = QStringLiteral("Portraits of the spring term are ready to order, ");

struct Shape {
    int width;
    bool paragraphPerLine;
};
constexpr Shape kLinesAsParagraphs{600, true};
constexpr Shape kOneParagraph{368, false};

QString Body(const Shape& shape) {
    if (shape.paragraphPerLine) {
        QStringList lines; // 49 characters and a paragraph mark
        for (int i = 0; i < kLines; ++i)
            lines << kWords.left(46) + QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'));
        return lines.join(QChar(kParagraphMark)); // the text adds the closing mark
    }
    // Words of many lengths, so the lines break unevenly.
    const QStringList words = QStringLiteral("Portraits of the spring term are ready to order for every family "
                                             "and class composite digital copies prints until end month")
                                      .split(QLatin1Char(' '));
    QString text;
    for (unsigned i = 7; text.size() < kLength - 1; i = i * 1103515245u + 12345u)
        text += words[int((i >> 16) % unsigned(words.size()))] + QLatin1Char(' ');
    return text.left(kLength - 1);
}

std::shared_ptr<Text> MakeText(const Shape& shape) {
    auto text = Text::make();
    TextFormat face;
    face.mask = TextFormat::MaskFace;
    std::copy(kFace.utf16(), kFace.utf16() + kFace.size(), face.face);
    text->insertFormat(face);
    text->setText(Body(shape));
    TextLayoutSettings layout;
    layout.sizeReference = SizeReference{UnitsRelative, 0, double(kEmPixels) / kHeight};
    text->setLayout(layout);
    return text;
}

// What the bound lays out: paragraphs as line breaks of one layout.
QString BoundText(QString text) {
    return text.replace(QChar(kParagraphMark), QChar::LineSeparator);
}

class Bound {
public:
    explicit Bound(int width) : m_width(width), m_image(width, kHeight, QImage::Format_ARGB32_Premultiplied) {
        m_font.setFamily(kFace);
        m_font.setPixelSize(kEmPixels);
    }

    void Type(const QString& body, QChar character) {
        m_text = body;
        m_text.insert(kTypedAt, character);
        QTextLayout layout(m_text, m_font);
        layout.beginLayout();
        double y = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(m_width);
            line.setPosition(QPointF(0, y));
            y += line.height();
        }
        layout.endLayout();
        m_image.fill(Qt::white);
        QPainter painter(&m_image);
        layout.draw(&painter, QPointF(0, 0));
    }

    const QString& Text() const { return m_text; }
    const QImage& Image() const { return m_image; }

private:
    int m_width;
    QFont m_font;
    QImage m_image;
    QString m_text;
};

std::unique_ptr<CPmvTextImageCtrl> g_ctl;
std::shared_ptr<Text> g_text;

void Press(int key, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(g_ctl.get(), &press);
}

// Brings the window up to date: what the event loop does after a keystroke.
void UpdateWindow() {
    QCoreApplication::sendPostedEvents(g_ctl.get(), QEvent::UpdateRequest);
}

// A control of the shape's width on its text, focused, the caret where the
// keystrokes go; false when it does not come up so.
bool MakeControl(const Shape& shape) {
    g_ctl.reset();
    g_text = MakeText(shape);
    g_ctl = std::make_unique<CPmvTextImageCtrl>();
    g_ctl->resize(shape.width, kHeight);
    g_ctl->SetImage(g_text);
    g_ctl->show();
    QApplication::setActiveWindow(g_ctl.get());
    g_ctl->setFocus();
    QApplication::processEvents();
    g_ctl->SetCaret(kTypedAt);
    UpdateWindow();
    const TextDrawing drawing(
            *g_text,
            deviceBoxOf(TPmvFrame::Make(UnitsDevice, shape.width / 2.0, kHeight / 2.0, shape.width, kHeight),
                        FrameMapping(), QTransform()),
            g_ctl->logicalDpiY());
    if (drawing.lineCount() != kLines)
        std::fprintf(stderr, "The text has %d lines, not %d\n", drawing.lineCount(), kLines);
    return g_ctl->hasFocus() && g_text->length() == kLength && drawing.lineCount() == kLines;
}

// After one keystroke both hold the same text with the same character in
// the same place.
bool SameText(const Shape& shape) {
    Bound bound(shape.width);
    bound.Type(BoundText(g_text->text(0, g_text->length() - 1)), QLatin1Char('x'));
    Press(Qt::Key_X, QStringLiteral("x"));
    UpdateWindow();
    const bool same =
            BoundText(g_text->text(0, g_text->length() - 1)) == bound.Text() && g_text->caret() == kTypedAt + 1;
    Press(Qt::Key_Backspace, QString());
    UpdateWindow();
    return same && g_text->length() == kLength;
}

void TypeOneCharacter(benchmark::State& state, const Shape& shape) {
    if (!MakeControl(shape) || !SameText(shape)) {
        state.SkipWithError("The control and its bound do not hold the same text");
        return;
    }
    SideBySide pair(state);
    Bound bound(shape.width);
    const QString body = BoundText(g_text->text(0, g_text->length() - 1));
    for (auto _ : state) {
        pair.Ours([&] {
            Press(Qt::Key_X, QStringLiteral("x"));
            UpdateWindow();
        });
        pair.Bound([&] { bound.Type(body, QLatin1Char('x')); });
        benchmark::DoNotOptimize(bound.Image().constBits());
        // Back to the same text for the next keystroke, untimed.
        Press(Qt::Key_Backspace, QString());
        UpdateWindow();
    }
}

void BM_TypeIntoFortyParagraphsVsQTextLayoutAndQPainter(benchmark::State& state) {
    TypeOneCharacter(state, kLinesAsParagraphs);
}

void BM_TypeIntoOneWrappedParagraphVsQTextLayoutAndQPainter(benchmark::State& state) {
    TypeOneCharacter(state, kOneParagraph);
}

} // namespace

BENCHMARK(BM_TypeIntoFortyParagraphsVsQTextLayoutAndQPainter)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_TypeIntoOneWrappedParagraphVsQTextLayoutAndQPainter)->Unit(benchmark::kMillisecond)->UseManualTime();

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    for (const Shape& shape : {kLinesAsParagraphs, kOneParagraph})
        if (!MakeControl(shape) || !SameText(shape)) {
            std::fprintf(stderr, "The text control (%d pixels wide) and its bound do not hold the same text\n",
                         shape.width);
            return EXIT_FAILURE;
        }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_ctl.reset();
    return 0;
}
