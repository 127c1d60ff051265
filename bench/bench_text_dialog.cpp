// The text dialog following the selection: a text of 5,000 characters in
// 200 format runs (Liberation faces, sizes, bold, italic, underline, four
// colours, two opacities) and 20 paragraphs in three alignments, open in
// the dialog offscreen; the selection turns between the two halves (2,500
// characters, 100 runs each, every attribute mixed) and one run inside a
// paragraph (every attribute the same), and is timed until the toolbar
// shows it. The lower bound is the least work for the same answer: the
// same text as a plain vector of runs with their attributes and a vector
// of paragraph alignments, the runs the selection touches intersected
// attribute by attribute and the alignments of the paragraphs it touches
// compared. Before timing, both are checked to find the same uniform and
// mixed attributes.
#include "bench/SideBySide.h"
#include "designer/objects/TextSelectionFormat.h"
#include "designer/ui/dialogs/DesignEditTextDlg.h"

#include <QApplication>
#include <QLineEdit>

#include <benchmark/benchmark.h>

#include <algorithm>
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

// The bound's text: each run's start and attributes, each paragraph's
// start and alignment, in the order of the text.
struct FlatRun {
    int start;
    RunStyle style;
};
struct FlatParagraph {
    int start;
    int alignment;
};
struct FlatText {
    std::vector<FlatRun> runs;
    std::vector<FlatParagraph> paragraphs;
};

FlatText MakeFlatText() {
    FlatText flat;
    for (int run = 0; run < kRuns; ++run)
        flat.runs.push_back({run * kRunLength, StyleOf(run)});
    for (int p = 0; p < kRuns * kRunLength / kParagraphLength; ++p)
        flat.paragraphs.push_back({p * kParagraphLength, p % 3});
    return flat;
}

// The last record starting at or before `pos`.
template <class Record>
typename std::vector<Record>::const_iterator RecordAt(const std::vector<Record>& records, int pos) {
    return std::upper_bound(records.begin(), records.end(), pos, [](int p, const Record& r) { return p < r.start; }) -
           1;
}

// The bound: the runs of [start, end) intersected attribute by attribute,
// the alignments of its paragraphs compared.
Uniform BoundUniform(const FlatText& flat, int start, int end) {
    Uniform same;
    same.fill(true);
    const auto first = RecordAt(flat.runs, start);
    const RunStyle& base = first->style;
    for (auto r = first + 1; r != flat.runs.end() && r->start < end; ++r) {
        const RunStyle& s = r->style;
        same[0] = same[0] && s.face == base.face;
        same[1] = same[1] && s.size == base.size;
        same[2] = same[2] && s.bold == base.bold;
        same[3] = same[3] && s.italic == base.italic;
        same[4] = same[4] && s.underline == base.underline;
        same[5] = same[5] && s.colour == base.colour;
        same[6] = same[6] && s.opacity == base.opacity;
    }
    const auto paragraph = RecordAt(flat.paragraphs, start);
    for (auto p = paragraph + 1; p != flat.paragraphs.end() && p->start < end; ++p)
        same[7] = same[7] && p->alignment == paragraph->alignment;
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

// The two halves, then one run inside a paragraph.
struct Selection {
    int start, end;
} const kSelections[] = {{0, kHalf}, {kHalf, 2 * kHalf}, {kRunLength, kRunLength * 2}};

void BM_SelectionToolbarVsRunArrayWalk(benchmark::State& state) {
    auto text = MakeText();
    CDesignEditTextDlg dialog;
    dialog.SetText(text, 0);
    dialog.show();
    const FlatText flat = MakeFlatText();
    // One timing over all iterations: its medians are the run's, not the last iteration's.
    SideBySide timing(state);
    size_t turn = 0;
    for (auto _ : state) {
        const Selection h = kSelections[turn++ % std::size(kSelections)];
        timing.Ours([&] {
            text->setSelection(h.start, h.end);
            dialog.RefreshSelection();
            benchmark::DoNotOptimize(dialog.SizeText());
        });
        timing.Bound([&] { benchmark::DoNotOptimize(BoundUniform(flat, h.start, h.end)); });
    }
}

bool SameAnswers() {
    auto text = MakeText();
    const FlatText flat = MakeFlatText();
    for (const Selection& h : kSelections)
        if (OurUniform(*text, h.start, h.end) != BoundUniform(flat, h.start, h.end))
            return false;
    return true;
}

} // namespace

BENCHMARK(BM_SelectionToolbarVsRunArrayWalk)->Unit(benchmark::kMillisecond)->UseManualTime();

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
