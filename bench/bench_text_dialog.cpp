// The text dialog following the selection: a text of 5,000 characters in
// 200 format runs (Liberation faces, sizes, bold, italic, underline, four
// colours, two opacities) and 20 paragraphs in three alignments, open in
// the dialog offscreen; the selection alternates between the two halves
// (2,500 characters, 100 runs each) and is timed until the toolbar shows
// it. The lower bound is the least Qt needs for the same answer: a
// QTextDocument with the same text and runs as QTextCharFormats, a walk over
// the fragments of the same range intersecting the same attributes, and the
// alignments of its blocks. Before timing, both are checked to find the
// same uniform and mixed attributes.
#include "bench/SideBySide.h"
#include "designer/objects/TextSelectionFormat.h"
#include "designer/ui/dialogs/DesignEditTextDlg.h"

#include <QApplication>
#include <QLineEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstdlib>

using pmvImage::TextFormat;

namespace {

constexpr int kRuns = 200;
constexpr int kRunLength = 25;
constexpr int kParagraphLength = 250;
constexpr int kHalf = kRuns * kRunLength / 2;
const char16_t* const kFaces[] = {u"Liberation Sans", u"Liberation Serif", u"Liberation Mono"};
constexpr std::uint32_t kColours[] = {0x000000, 0x0000C0, 0x008000, 0x804000};

// Which attributes are the same over a range, in one order for both sides:
// face, size, bold, italic, underline, colour, opacity, alignment.
using Uniform = std::array<bool, 8>;

struct RunStyle {
    QString face;
    double size;
    bool bold, italic, underline;
    std::uint32_t colour;
    int opacity;
};

RunStyle StyleOf(int run) {
    return RunStyle{QString::fromUtf16(kFaces[run % 3]),
                    0.5 + (run % 5) * 0.1,
                    run % 2 == 1,
                    (run / 2) % 2 == 1,
                    run % 7 == 0,
                    kColours[run % 4],
                    run % 3 == 0 ? 255 : 200};
}

QString BodyText() {
    QString text;
    for (int i = 0; i < kRuns * kRunLength; ++i)
        text += (i % kParagraphLength == kParagraphLength - 1) ? QChar(u'\r') : QChar(u'a' + i % 26);
    return text;
}

std::shared_ptr<pmvImage::Text> MakeText() {
    auto text = pmvImage::Text::make();
    text->setText(BodyText());
    for (int run = 0; run < kRuns; ++run) {
        const RunStyle s = StyleOf(run);
        TextFormat f;
        f.mask = TextFormat::MaskFace | TextFormat::MaskSize | TextFormat::MaskBold | TextFormat::MaskItalic |
                 TextFormat::MaskUnderline | TextFormat::MaskColour | TextFormat::MaskOpacity;
        std::copy(s.face.utf16(), s.face.utf16() + s.face.size(), f.face);
        f.size = s.size;
        f.effects = (s.bold ? TextFormat::Bold : 0) | (s.italic ? TextFormat::Italic : 0) |
                    (s.underline ? TextFormat::Underline : 0);
        f.colour = s.colour;
        f.opacity = std::uint16_t(s.opacity);
        text->setFormat(run * kRunLength, kRunLength, f);
    }
    for (int p = 0; p < kRuns * kRunLength / kParagraphLength; ++p) {
        pmvImage::ParagraphFormat alignment;
        alignment.mask = 1;
        alignment.alignment = p % 3;
        text->setParagraphFormat(p * kParagraphLength, kParagraphLength, alignment);
    }
    return text;
}

std::unique_ptr<QTextDocument> MakeDocument() {
    auto document = std::make_unique<QTextDocument>();
    QTextCursor cursor(document.get());
    const QString body = BodyText();
    for (int run = 0; run < kRuns; ++run) {
        const RunStyle s = StyleOf(run);
        QTextCharFormat f;
        f.setFontFamily(s.face);
        f.setFontPointSize(s.size * 10);
        f.setFontWeight(s.bold ? QFont::Bold : QFont::Normal);
        f.setFontItalic(s.italic);
        f.setFontUnderline(s.underline);
        f.setForeground(QColor(int(s.colour & 0xFF), int((s.colour >> 8) & 0xFF), int(s.colour >> 16), s.opacity));
        cursor.insertText(body.mid(run * kRunLength, kRunLength).replace(QChar(u'\r'), QChar(u'\n')), f);
    }
    int p = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next(), ++p) {
        QTextCursor at(block);
        QTextBlockFormat b;
        b.setAlignment(p % 3 == 0 ? Qt::AlignLeft : p % 3 == 1 ? Qt::AlignHCenter : Qt::AlignRight);
        at.mergeBlockFormat(b);
    }
    return document;
}

// The bound: the fragments of [start, end) intersected attribute by attribute.
Uniform BoundUniform(const QTextDocument& document, int start, int end) {
    Uniform same;
    same.fill(true);
    bool first = true;
    QTextCharFormat base;
    Qt::Alignment alignment;
    for (QTextBlock block = document.findBlock(start); block.isValid() && block.position() < end;
         block = block.next()) {
        if (first)
            alignment = block.blockFormat().alignment();
        else if (block.blockFormat().alignment() != alignment)
            same[7] = false;
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.position() + fragment.length() <= start || fragment.position() >= end)
                continue;
            const QTextCharFormat f = fragment.charFormat();
            if (first) {
                base = f;
                first = false;
                continue;
            }
            same[0] = same[0] && f.fontFamily() == base.fontFamily();
            same[1] = same[1] && f.fontPointSize() == base.fontPointSize();
            same[2] = same[2] && f.fontWeight() == base.fontWeight();
            same[3] = same[3] && f.fontItalic() == base.fontItalic();
            same[4] = same[4] && f.fontUnderline() == base.fontUnderline();
            const QColor a = f.foreground().color(), b = base.foreground().color();
            same[5] = same[5] && a.rgb() == b.rgb();
            same[6] = same[6] && a.alpha() == b.alpha();
        }
        first = false;
    }
    return same;
}

Uniform OurUniform(const pmvImage::Text& text, int start, int end) {
    const designer::TextSelection selection{start, end};
    const TextFormat f = designer::ReadSelectionFormat(text, selection);
    const pmvImage::ParagraphFormat p = designer::ReadSelectionParagraph(text, selection);
    return Uniform{bool(f.mask & TextFormat::MaskFace),      bool(f.mask & TextFormat::MaskSize),
                   bool(f.mask & TextFormat::MaskBold),      bool(f.mask & TextFormat::MaskItalic),
                   bool(f.mask & TextFormat::MaskUnderline), bool(f.mask & TextFormat::MaskColour),
                   bool(f.mask & TextFormat::MaskOpacity),   bool(p.mask & 1)};
}

struct Halves {
    int start, end;
} const kHalves[] = {{0, kHalf}, {kHalf, 2 * kHalf}, {kRunLength, kRunLength * 2}};

void BM_SelectionToolbarVsQTextCursorWalk(benchmark::State& state) {
    auto text = MakeText();
    CDesignEditTextDlg dialog;
    dialog.SetText(text, 0);
    dialog.show();
    const auto document = MakeDocument();
    // One timing over all iterations: its medians are the run's, not the last iteration's.
    SideBySide timing(state);
    size_t turn = 0;
    for (auto _ : state) {
        const Halves h = kHalves[turn++ % std::size(kHalves)];
        timing.Ours([&] {
            text->setSelection(h.start, h.end);
            dialog.RefreshSelection();
            benchmark::DoNotOptimize(dialog.SizeText());
        });
        timing.Bound([&] { benchmark::DoNotOptimize(BoundUniform(*document, h.start, h.end)); });
    }
}

bool SameAnswers() {
    auto text = MakeText();
    const auto document = MakeDocument();
    for (const Halves& h : kHalves)
        if (OurUniform(*text, h.start, h.end) != BoundUniform(*document, h.start, h.end))
            return false;
    return true;
}

} // namespace

BENCHMARK(BM_SelectionToolbarVsQTextCursorWalk)->Unit(benchmark::kMillisecond)->UseManualTime();

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!SameAnswers()) {
        std::fprintf(stderr, "The dialog and its bound find different uniform attributes\n");
        return EXIT_FAILURE;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
