/*
 * Lays formatted text out in logical units of 1000 to the reference size, draws it scaled into a
 * device box, and answers an editor's questions about lines, carets and hits. LogicalText turns
 * the paragraphs into Qt layouts and breaks them into lines; TextDrawing::Layout chooses the
 * drawing factor, breaks the lines for it and keeps the placement that drawing and geometry then
 * read. The line breaks are shared, changeable state: measuring breaks them at other widths, so
 * place() has to run last. sharedTextDrawing keeps finished drawings per thread under the text's
 * content stamp. CurvedTextDrawing takes the glyphs from the same layout class and turns them into
 * outlines along an arc.
 */
#include "imaging/design/TextLayout.h"

#include "imaging/bitmap/FillsFilters.h"
#include "imaging/design/Holders.h"
#include "imaging/design/Text.h"

#include <QCoreApplication>
#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>
#include <QThread>
#include <QVector>
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace pmvImage {

namespace {

// Fonts are made this many pixels tall for a size of 1.0, so measures barely suffer from rounding;
// the painter's transform brings them down to device size. A size of 0.75 becomes a 750 pixel
// font.
constexpr double kUnitsPerEm = 1000;
// A line that does not wrap is laid out in this width (logical units).
constexpr double kUnboundedWidth = 1e7;
// Each step halves the logarithm of high/low, so 40 steps leave about 1/2^40 of the starting
// interval.
constexpr int kFitSteps = 40;
// Relative tolerance of the fit test. The upper bound of the search fills the frame height
// exactly, and rounding alone must not reject it.
constexpr double kFitSlack = 1e-9;
// How far glyphs may reach out of their line box, in ems (italics, accents).
constexpr double kInkOverhang = 0.3;
// Steps along half an ellipse: 180 / 720 gives a quarter degree of the parameter a step, and 721
// points.
constexpr int kArcSamples = 720;
constexpr char kUnfeaturedText[] = "unfeatured-text";
const QString kNamesSeparator = QStringLiteral(", ");
const QString kRowSeparator = QStringLiteral(": ");

// Only face and size go by the mask; the four effects are read straight from their bits.
QFont fontOf(const TextFormat& f) {
    QString face;
    if (f.mask & TextFormat::MaskFace) {
        // The face may fill all 32 units without a terminator, so the scan stops at 32 as well as
        // at a zero.
        int n = 0;
        while (n < 32 && f.face[n])
            ++n;
        face = QString::fromUtf16(f.face, n);
    }
    if (face.isEmpty())
        face = QString::fromUtf16(kDefaultTextFace);
    QFont font(face);
    // Qt takes whole pixels above zero. With drawn sizes of 0.001 to 10 this gives 1 to 10000
    // pixels, so sizes differ in steps of a thousandth.
    font.setPixelSize(std::max(1, int(std::lround(kUnitsPerEm * drawnRunSize(f)))));
    font.setBold(f.effects & TextFormat::Bold);
    font.setItalic(f.effects & TextFormat::Italic);
    font.setUnderline(f.effects & TextFormat::Underline);
    font.setStrikeOut(f.effects & TextFormat::Strike);
    // The outlines are drawn scaled, so hinting to the pixel grid of the layout size would only
    // distort them.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(true);
    return font;
}

// An unset colour reads as black, and an unset opacity leaves the alpha as colourFromRef gives it.
// The alpha is capped at 255, the most QColor takes.
QColor colourOf(const TextFormat& f) {
    QColor c = colourFromRef((f.mask & TextFormat::MaskColour) ? f.colour : 0);
    if (f.mask & TextFormat::MaskOpacity)
        c.setAlpha(std::min<int>(f.opacity, 255));
    return c;
}

QTextCharFormat charFormatOf(const TextFormat& f) {
    QTextCharFormat c;
    // All font properties are written into the format, so none falls through from the layout's own
    // font, which is the paragraph mark's.
    c.setFont(fontOf(f), QTextCharFormat::FontPropertiesAll);
    c.setForeground(colourOf(f));
    return c;
}

// Soft line breaks inside a paragraph.
QString paragraphText(QString text) {
    // One character replaces one, so an offset in the layout stays the same offset in the
    // paragraph. Caret, hit and range positions rely on this.
    for (QChar& c : text)
        if (c == QLatin1Char('\n') || c == QChar(0x0B))
            c = QChar::LineSeparator;
    return text;
}

// The share of the free room that goes before the content; used across a line, down the frame and
// along the arc. A line of 100 in a width of 400 starts at 300 * 0.5 = 150 when centred. Unknown
// values count as left or top.
double alignmentFactor(int alignment) {
    return alignment == 1 ? 0.5 : alignment == 2 ? 1.0 : 0.0;
}

// The length a character size of 1.0 stands for, in the frame's units;
// 0 when the text has no size reference.
double referenceLength(const SizeReference& ref, const DeviceBox& box, double pixelsPerInch) {
    const TPmvFrame& frame = box.frame;
    // NaN, infinite, zero and negative lengths all mean "no size reference".
    if (!std::isfinite(ref.length) || ref.length <= 0)
        return 0;
    // Device pixels scale by the ratio of the two heights: 20 pixels in a frame 5 units high and
    // 100 pixels tall are 1 frame unit.
    if (ref.units == UnitsDevice)
        return ref.length * frame.height / box.deviceFrame.height;
    if (IsPhysicalUnits(ref.units)) {
        if (IsPhysicalUnits(frame.units))
            return ConvertUnits(ref.length, ref.units, frame.units);
        // A frame without a physical size: through the device's resolution.
        const double devicePerFrame = box.deviceFrame.height / frame.height;
        // Inches times resolution gives pixels, and pixels divided by pixels per frame unit gives
        // frame units. Half an inch at 96 per inch is 48 pixels; in a frame of height 1 drawn 480
        // pixels tall that is 0.1. A resolution of 0 gives 0, hence an unsized text.
        return ConvertUnits(ref.length, ref.units, UnitsInch) * pixelsPerInch / devicePerFrame;
    }
    // Any other unit is a fraction of the frame's height.
    return ref.length * frame.height;
}

// The paragraphs of a text as layouts in logical units, to be broken into
// lines at any width. Laying a paragraph out at large sizes asks the font
// for every glyph again, so a paragraph keeps its lines while the width
// stays, and a new layout of an edited text takes over the paragraphs that
// did not change from the one before.
class LogicalText {
public:
    LogicalText(const TextBody& body, bool wrap, bool singleLine, LogicalText* before = nullptr) : m_wrap(wrap) {
        // The wrap mode is part of a layout's options, so layouts are taken over only from a text
        // with the same mode. The pointers stay good because only elements of `before` are
        // changed, not its vector.
        if (before && before->m_wrap == wrap)
            for (std::size_t i = 0; i < before->m_paragraphs.size(); ++i)
                m_unchanged[before->m_paragraphs[i].text].push_back(&before->m_paragraphs[i]);
        const QString all = body.text();
        const std::vector<TextRun> runs = body.enumRuns();
        const int end = all.size() - 1; // the final paragraph mark
        int start = 0;
        // "ab", mark, "c", mark has its end at 4 and gives paragraphs 0..2 and 3..4. A lone mark
        // gives one empty paragraph, so there is a line for the caret even in an empty text.
        while (start <= end) {
            int stop = singleLine ? end : all.indexOf(QChar(kParagraphMark), start);
            if (stop < 0 || stop > end)
                stop = end;
            add(body, all, runs, start, stop, singleLine);
            start = stop + 1;
        }
        // The pointers reach into `before`, which may be gone once construction is over.
        m_unchanged.clear();
    }

    bool isBlank() const {
        for (const Paragraph& p : m_paragraphs)
            if (!p.text.trimmed().isEmpty())
                return false;
        return true;
    }

    // Breaks the lines at `width` (when wrapping), puts each in its place
    // across `alignWidth` and stacks them; answers the block's size.
    QSizeF arrange(double width, double alignWidth, double lineSpacing) {
        // Lines are broken again only for a new width, but positions are set on every call, since
        // alignment width and spacing may have changed. With an alignWidth of 0 only the returned
        // size is meaningful for aligned lines.
        double y = 0;
        m_widest = 0;
        m_tallest = 0;
        // Without wrapping the asked width is ignored, so trying several factors breaks the lines
        // just once.
        const double lineWidth = m_wrap ? width : kUnboundedWidth;
        for (Paragraph& p : m_paragraphs) {
            QTextLayout& layout = *p.layout;
            // The starting value -1 equals no real line width, so a new layout is broken on its
            // first call.
            if (p.brokenAt != lineWidth) {
                layout.beginLayout();
                for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine())
                    line.setLineWidth(lineWidth);
                layout.endLayout();
                p.brokenAt = lineWidth;
            }
            for (int i = 0; i < layout.lineCount(); ++i) {
                QTextLine line = layout.lineAt(i);
                const double w = line.naturalTextWidth();
                line.setPosition(QPointF((alignWidth - w) * alignmentFactor(p.alignment), y));
                y += line.height() * lineSpacing;
                m_widest = std::max(m_widest, w);
                m_tallest = std::max(m_tallest, line.height());
            }
        }
        // The width is that of the widest line, not alignWidth; the height includes the spacing
        // below the last line.
        return QSizeF(m_widest, y);
    }

    // Holds the value of the latest arrange() call, unspaced.
    double tallestLine() const { return m_tallest; }

    // Made of line boxes, not glyph outlines; whoever needs the real reach of the glyphs adds the
    // overhang. The block's vertical offset is not included.
    QRectF inkRect() const {
        QRectF ink;
        for (const Paragraph& p : m_paragraphs)
            for (int i = 0; i < p.layout->lineCount(); ++i) {
                const QTextLine line = p.layout->lineAt(i);
                ink |= QRectF(line.position(), QSizeF(line.naturalTextWidth(), line.height()));
            }
        return ink;
    }

    // Lines wholly above or below `visible` (in the painter's coordinates;
    // invalid for all) are left out.
    void draw(QPainter& painter, const QPointF& origin, const QRectF& visible) const {
        for (const Paragraph& p : m_paragraphs)
            p.layout->draw(&painter, origin, {}, visible);
    }

    QStringList lines() const {
        QStringList out;
        for (const Paragraph& p : m_paragraphs)
            for (int i = 0; i < p.layout->lineCount(); ++i) {
                const QTextLine line = p.layout->lineAt(i);
                out << p.text.mid(line.textStart(), line.textLength()).remove(QChar::LineSeparator).trimmed();
            }
        return out;
    }

    struct Glyph {
        QRawFont font;
        quint32 index;
        QPointF position;
        double advance;
        QColor colour;
    };
    // The glyphs of the first paragraph, with their colours.
    std::vector<Glyph> glyphs() const {
        std::vector<Glyph> out;
        if (m_paragraphs.empty())
            return out;
        const Paragraph& p = m_paragraphs.front();
        // Going range by range pairs each glyph with its run's colour, which a glyph run itself
        // does not carry. The lines must have been arranged first.
        for (const QTextLayout::FormatRange& range : p.layout->formats()) {
            const QColor colour = range.format.foreground().color();
            for (const QGlyphRun& run : p.layout->glyphRuns(range.start, range.length)) {
                const QVector<quint32> indexes = run.glyphIndexes();
                const QVector<QPointF> positions = run.positions();
                const QVector<QPointF> advances = run.rawFont().advancesForGlyphIndexes(indexes);
                for (int i = 0; i < indexes.size(); ++i)
                    out.push_back(Glyph{run.rawFont(), indexes[i], positions[i], advances[i].x(), colour});
            }
        }
        // Runs arrive grouped by format and font, and in right-to-left text not by place; sorting
        // makes the glyphs follow the line from left to right.
        std::sort(out.begin(), out.end(),
                  [](const Glyph& a, const Glyph& b) { return a.position.x() < b.position.x(); });
        return out;
    }

    // A line of the laid-out text and where it sits among all lines.
    struct LineAt {
        // Points into the LogicalText, so it holds only while that lives and its lines are not
        // broken anew. A null layout means no line was found.
        const QTextLayout* layout = nullptr;
        QTextLine line;
        int start = 0;  // text position of the paragraph's first character
        int number = 0; // 1-based over the whole text
    };

    int lineCount() const {
        int count = 0;
        for (const Paragraph& p : m_paragraphs)
            count += p.layout->lineCount();
        return count;
    }

    // The line that shows a text position: the paragraph holding it (a
    // paragraph mark belongs to the paragraph it ends), then its first line
    // that reaches past the position, else its last.
    LineAt lineOf(int position) const {
        LineAt at;
        int number = 0;
        for (std::size_t i = 0; i < m_paragraphs.size(); ++i) {
            const Paragraph& p = m_paragraphs[i];
            const bool last = i + 1 == m_paragraphs.size();
            if (last || position < m_paragraphs[i + 1].start) {
                // With paragraphs starting at 0 and 3, position 2 is the first one's mark: its
                // offset 2 lies past no line's end, so the loop runs out on the last line. A
                // position beyond the text is clamped into the last paragraph.
                const int offset = std::clamp(position - p.start, 0, int(p.text.size()));
                for (int l = 0; l < p.layout->lineCount(); ++l) {
                    const QTextLine line = p.layout->lineAt(l);
                    at = LineAt{p.layout.get(), line, p.start, number + l + 1};
                    if (offset < line.textStart() + line.textLength())
                        break;
                }
                return at;
            }
            number += p.layout->lineCount();
        }
        return at;
    }

    // Every line in order.
    template <class Visit>
    void forEachLine(Visit visit) const {
        int number = 0;
        for (const Paragraph& p : m_paragraphs)
            for (int l = 0; l < p.layout->lineCount(); ++l)
                visit(LineAt{p.layout.get(), p.layout->lineAt(l), p.start, ++number});
    }

private:
    // The text, formats and mark font are kept beside the layout so that the next layout of an
    // edited text can compare them. The layout is null once it has been taken over.
    struct Paragraph {
        std::unique_ptr<QTextLayout> layout;
        QString text;
        int start = 0; // of its first character in the whole text
        int alignment = 0;
        QVector<QTextLayout::FormatRange> formats;
        QFont markFont;
        double brokenAt = -1; // the line width of its lines; none yet
    };

    void add(const TextBody& body, const QString& all, const std::vector<TextRun>& runs, int start, int stop,
             bool singleLine) {
        Paragraph p;
        p.start = start;
        // The mark itself stays out of the layout; its format lives on only in markFont.
        p.text = paragraphText(all.mid(start, stop - start));
        if (singleLine)
            p.text.replace(QChar(kParagraphMark), QLatin1Char(' ')).replace(QChar::LineSeparator, QLatin1Char(' '));
        const ParagraphFormat pf = body.paragraphFormat(start);
        p.alignment = (pf.mask & 1) ? pf.alignment : 0;
        // The default stands only if no run covers the mark's position. For an empty paragraph
        // this font alone decides the height of its line.
        p.markFont = fontOf(TextFormat());
        for (const TextRun& run : runs) {
            // Cuts the run to the paragraph and makes it relative to it: a run over 2..8 in a
            // paragraph 5..12 becomes start 0, length 3.
            const int from = std::max(run.start, start);
            const int to = std::min(run.start + run.length, stop);
            if (run.start <= stop && stop < run.start + run.length)
                p.markFont = fontOf(run.format);
            if (to > from)
                p.formats.append(QTextLayout::FormatRange{from - start, to - from, charFormatOf(run.format)});
        }
        if (takeUnchanged(p)) {
            m_paragraphs.push_back(std::move(p));
            return;
        }
        p.layout = std::make_unique<QTextLayout>(p.text);
        p.layout->setFont(p.markFont);
        p.layout->setFormats(p.formats);
        QTextOption option;
        // A word wider than the line is broken inside, so a long word does not keep a narrow frame
        // from being filled.
        option.setWrapMode(m_wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
        // Unrounded metrics let the layout scale evenly to any device size.
        option.setUseDesignMetrics(true);
        p.layout->setTextOption(option);
        // Keeps the shaped glyphs after layout, so drawing and later line breaking need not shape
        // the text again.
        p.layout->setCacheEnabled(true);
        m_paragraphs.push_back(std::move(p));
    }

    // Takes over the layout of an unchanged paragraph of the layout before.
    bool takeUnchanged(Paragraph& p) {
        // Alignment and start are not compared: arrange() applies the alignment from outside, and
        // the layout's offsets are relative to the paragraph, so text that merely moved keeps its
        // layout.
        const auto found = m_unchanged.find(p.text);
        if (found == m_unchanged.end())
            return false;
        for (Paragraph*& old : *found)
            if (old && old->formats == p.formats && old->markFont == p.markFont) {
                p.layout = std::move(old->layout);
                // The lines come along with the layout, so the width they were broken at must too;
                // arrange() then skips breaking them if it still holds.
                p.brokenAt = old->brokenAt;
                // Each old layout is handed out once. Of two equal paragraphs, the second goes on
                // to the next entry.
                old = nullptr;
                return true;
            }
        return false;
    }

    bool m_wrap;
    std::vector<Paragraph> m_paragraphs;
    QHash<QString, std::vector<Paragraph*>> m_unchanged; // while constructing
    double m_widest = 0;
    double m_tallest = 0;
};

// Replaces zero, negative, infinite and NaN settings, which would otherwise spoil the divisions
// that follow.
double finitePositive(double value, double fallback) {
    return std::isfinite(value) && value > 0 ? value : fallback;
}

} // namespace

// ---- TextDrawing ----

struct TextDrawing::Layout {
    Layout(const Text& text, const DeviceBox& b, double pixelsPerInch, Layout* before)
        : box(b), logical(text, text.layout().wrap != WrapNone, false, before ? &before->logical : nullptr) {
        const TextLayoutSettings& settings = text.layout();
        const TPmvFrame& frame = box.frame;
        verticalAlignment = settings.verticalAlignment;
        wrap = settings.wrap != WrapNone;
        deviceW = box.box().width();
        deviceH = box.box().height();
        // Written as a negated test so that NaN fails too. The lines are not broken yet at this
        // point, which is why the geometry methods check `valid` before asking for one.
        if (!(frame.width > 0 && frame.height > 0 && deviceW > 0 && deviceH > 0))
            return;
        // A blank text draws nothing but is still laid out, so that an
        // editor can place its caret.
        blank = logical.isBlank();
        double reference = referenceLength(settings.sizeReference, box, pixelsPerInch);
        const bool sized = reference > 0;
        if (!sized)
            reference = frame.height; // an unsized text fills its frame
        // With a reference of 0.5 in a frame of 4 by 2, one frame unit is 2000 logical units and
        // the frame measures 8000 by 4000.
        const double perFrameUnit = kUnitsPerEm / reference;
        frameW = frame.width * perFrameUnit;
        frameH = frame.height * perFrameUnit;
        if (!std::isfinite(frameW) || !std::isfinite(frameH))
            return;
        // The reference in device pixels: 0.5 in a frame of height 2 drawn 100 pixels tall is 25.
        referenceDevice = reference * deviceH / frame.height;
        scale = finitePositive(settings.scale, 1);
        spacing = finitePositive(settings.lineSpacing, 1);
        valid = true;
        double factor = scale;
        // A fitted text ignores its scale, except with multipleLayout 1, where the scale is the
        // upper limit and fitting may only shrink the text.
        if (settings.fitToFrame || !sized) {
            const double fitted = fitFactor();
            factor = settings.multipleLayout == 1 ? std::min(scale, fitted) : fitted;
        }
        place(factor);
    }

    // Drawing at factor f is the same as laying out in a frame of 1/f the size. The call leaves
    // the lines broken for f, so place() must follow before anything reads them.
    bool fitsAt(double f) {
        const QSizeF s = logical.arrange(frameW / f, frameW / f, spacing);
        return s.height() * f <= frameH * (1 + kFitSlack) && s.width() * f <= frameW * (1 + kFitSlack);
    }

    // The largest drawing factor at which the text fits its frame.
    double fitFactor() {
        // The frame, spacing and text are fixed after construction, so one measurement serves
        // every later call; 0 means not measured yet.
        if (fitted > 0)
            return fitted;
        // Paragraphs and soft breaks still start new lines here; only wrapping is out of play.
        const QSizeF unwrapped = logical.arrange(kUnboundedWidth, 0, spacing);
        if (unwrapped.width() <= 0 || unwrapped.height() <= 0)
            return fitted = scale;
        // Without wrapping the fit is direct; wrapping can only let the text
        // grow from there, up to one line filling the height.
        double low = std::min(frameW / unwrapped.width(), frameH / unwrapped.height());
        if (!wrap)
            return fitted = low;
        // Unwrapped text of one line, 8000 by 1200, in a frame of 4000 by 3000 with spacing 1
        // gives low = min(0.5, 2.5) = 0.5 and high = 3000 / 1200 = 2.5.
        double high = frameH / (logical.tallestLine() * spacing);
        if (high <= low)
            return fitted = low;
        if (fitsAt(high))
            return fitted = high;
        // The search needs a low that fits, so low is quartered until it does; the floor ends the
        // loop for a text that fits at no size.
        while (!fitsAt(low) && low > high * 1e-9)
            low /= 4;
        for (int i = 0; i < kFitSteps; ++i) {
            // The geometric mean suits a ratio: between 0.5 and 2.5 it tries about 1.118. Low
            // moves only to factors that fit and high only to ones that do not, so the answer is
            // low.
            const double middle = std::sqrt(low * high);
            (fitsAt(middle) ? low : high) = middle;
        }
        return fitted = low;
    }

    // Breaks the lines for the factor and refreshes everything derived from them, which must stay
    // in step. Drawing, carets and hit tests read the state left here.
    void place(double f) {
        factor = f;
        const QSizeF block = logical.arrange(frameW / f, frameW / f, spacing);
        blockFits = block.height() * f <= frameH * (1 + kFitSlack) && block.width() * f <= frameW * (1 + kFitSlack);
        // Free height in logical units: frameH 4000 at factor 2 leaves 2000, so a block of 1500
        // set in the middle starts at 250. For a block that is too tall this is negative, and it
        // spills evenly above and below.
        top = (frameH / f - block.height()) * alignmentFactor(verticalAlignment);
        ink = logical.inkRect();
        overhang = kInkOverhang * logical.tallestLine();
    }

    // Logical units to the box's coordinates (centred, device pixels).
    QTransform toBox() const {
        // Width and height scale separately. A frame of 8000 units drawn 400 pixels wide at factor
        // 1 gives 0.05 across, so x = 0 lands on -200 and x = 8000 on 200.
        return QTransform(deviceW / frameW * factor, 0, 0, deviceH / frameH * factor, -deviceW / 2, -deviceH / 2);
    }

    DeviceBox box;
    LogicalText logical;
    int verticalAlignment = AlignTop;
    bool wrap = true;
    bool valid = false;
    bool blank = false;
    double deviceW = 0, deviceH = 0;
    double frameW = 0, frameH = 0; // logical units
    double referenceDevice = 0;
    double scale = 1, spacing = 1;
    double fitted = 0;
    double factor = 1;
    double top = 0;
    bool blockFits = false;
    QRectF ink;
    double overhang = 0;
    int draws = 0; // by drawOnClear
    QImage kept;   // the pixels drawOnClear keeps
};

TextDrawing::TextDrawing(const Text& text, const DeviceBox& box, double pixelsPerInch)
    : m_layout(std::make_unique<Layout>(text, box, pixelsPerInch, nullptr)) {}

// `before` is used up: its unchanged paragraphs give away their layouts, and it ends with this
// call. Null builds everything new.
TextDrawing::TextDrawing(const Text& text, const DeviceBox& box, double pixelsPerInch,
                         std::unique_ptr<TextDrawing> before)
    : m_layout(std::make_unique<Layout>(text, box, pixelsPerInch, before ? before->m_layout.get() : nullptr)) {}

// Defined here because Layout is complete only in this file, and the unique_ptr needs that to
// delete it.
TextDrawing::~TextDrawing() = default;

namespace {

// Compares exactly, without tolerance, since the slightest difference may give other pixels.
bool sameFrame(const TPmvFrame& a, const TPmvFrame& b) {
    return a.units == b.units && a.cx == b.cx && a.cy == b.cy && a.width == b.width && a.height == b.height &&
           a.rotation == b.rotation;
}

// Drawings by content stamp, in two generations: a lookup moves an entry
// from the older one into the current one, and when the current one is
// full it becomes the older one, so what the last renders drew stays.
class TextDrawings {
public:
    ~TextDrawings() {
        // The thread's cache ends before the application here. The routine must be withdrawn, or
        // the application would later clear a destroyed cache.
        if (m_releasedWithTheApplication) {
            qRemovePostRoutine(&releaseApplicationThreadCache);
            s_applicationThreadCache = nullptr;
        }
        // A cache that outlives the application (filled after it went) can no
        // longer release its fonts: its drawings are left to the exit.
        if (!QCoreApplication::instance() && (!m_current.isEmpty() || !m_older.isEmpty())) {
            new Generation(std::move(m_current));
            new Generation(std::move(m_older));
        }
    }

    std::shared_ptr<const TextDrawing> get(const Text& text, const DeviceBox& box, double pixelsPerInch) {
        releaseWithTheApplication();
        const std::uint64_t stamp = text.contentStamp();
        // A hit in the current generation stays where it is; one in the older generation is taken
        // out and filed again below, so it outlives the next turnover.
        if (auto found = take(m_current, stamp, box, pixelsPerInch, false))
            return found;
        auto drawing = take(m_older, stamp, box, pixelsPerInch, true);
        if (!drawing)
            drawing = std::make_shared<const TextDrawing>(text, box, pixelsPerInch);
        // Counts drawings, not stamps, as one stamp may have several boxes. At 256 the older
        // generation is dropped, so the two together hold at most 512; a drawing still held by a
        // caller lives on through its shared_ptr.
        if (m_currentCount >= kGeneration) {
            m_older = std::move(m_current);
            m_current.clear();
            m_currentCount = 0;
        }
        m_current[stamp].push_back({box, pixelsPerInch, drawing});
        ++m_currentCount;
        return drawing;
    }

private:
    static constexpr int kGeneration = 256;

    // The application's thread ends after the application: its cache lets
    // its fonts go while the application still stands, from the clean-up
    // the application runs as it is destroyed.
    void releaseWithTheApplication() {
        if (m_releasedWithTheApplication)
            return;
        // Asked again at each lookup until it succeeds, so a cache first used before the
        // application exists is registered later. Caches of other threads are not registered.
        const QCoreApplication* application = QCoreApplication::instance();
        if (!application || application->thread() != QThread::currentThread())
            return;
        m_releasedWithTheApplication = true;
        s_applicationThreadCache = this;
        qAddPostRoutine(&releaseApplicationThreadCache);
    }

    static void releaseApplicationThreadCache() {
        TextDrawings* drawings = s_applicationThreadCache;
        s_applicationThreadCache = nullptr;
        // Lets the cache register with a later application, and tells the destructor there is no
        // routine left to withdraw.
        drawings->m_releasedWithTheApplication = false;
        drawings->m_current.clear();
        drawings->m_older.clear();
        drawings->m_currentCount = 0;
    }

    // Touched on the application's thread only.
    static inline TextDrawings* s_applicationThreadCache = nullptr;
    bool m_releasedWithTheApplication = false;
    struct Entry {
        DeviceBox box;
        double pixelsPerInch;
        std::shared_ptr<const TextDrawing> drawing;
    };
    using Generation = QHash<std::uint64_t, std::vector<Entry>>;

    static std::shared_ptr<const TextDrawing> take(Generation& generation, std::uint64_t stamp, const DeviceBox& box,
                                                   double pixelsPerInch, bool remove) {
        const auto it = generation.find(stamp);
        if (it == generation.end())
            return nullptr;
        std::vector<Entry>& entries = it.value();
        for (auto e = entries.begin(); e != entries.end(); ++e)
            if (e->pixelsPerInch == pixelsPerInch && sameFrame(e->box.frame, box.frame) &&
                sameFrame(e->box.deviceFrame, box.deviceFrame) && e->box.toDevice == box.toDevice) {
                // Copied before the erase, which would otherwise let go of the last reference.
                std::shared_ptr<const TextDrawing> drawing = e->drawing;
                if (remove)
                    entries.erase(e);
                return drawing;
            }
        return nullptr;
    }

    Generation m_current;
    Generation m_older;
    int m_currentCount = 0;
};

} // namespace

std::shared_ptr<const TextDrawing> sharedTextDrawing(const Text& text, const DeviceBox& box, double pixelsPerInch) {
    // One cache a thread: a drawing's layouts are never shared across threads.
    thread_local TextDrawings drawings;
    return drawings.get(text, box, pixelsPerInch);
}

const DeviceBox& TextDrawing::box() const {
    return m_layout->box;
}

bool TextDrawing::isEmpty() const {
    // A blank text is empty for drawing yet still valid, so carets, lines and hit tests go by
    // `valid` instead.
    return !m_layout->valid || m_layout->blank;
}

QRectF TextDrawing::deviceBounds() const {
    const Layout& l = *m_layout;
    QRectF bounds = l.box.deviceBounds();
    if (isEmpty())
        return bounds;
    // Ink is measured from the block's own top, so it is first moved down by `top`, then widened
    // for glyphs that leave their line boxes.
    const QRectF ink = l.ink.translated(0, l.top).adjusted(-l.overhang, -l.overhang, l.overhang, l.overhang);
    return bounds | (l.toBox() * l.box.toDevice).mapRect(ink);
}

void TextDrawing::draw(QPainter& painter, const QTransform& deviceToLayer) const {
    const Layout& l = *m_layout;
    if (isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Qt applies these from left to right: logical units to box, box to device, device to layer.
    painter.setTransform(l.toBox() * l.box.toDevice * deviceToLayer);
    // What the painter can show, in layout units, widened by as far as
    // glyphs reach out of their lines.
    QRectF visible = painter.hasClipping() ? painter.clipBoundingRect() : QRectF();
    // Without a clip the whole paint device counts, mapped back into layout units. If the
    // transform cannot be inverted the rectangle stays invalid and every line is drawn.
    if (!painter.hasClipping() && painter.device() && painter.transform().isInvertible())
        visible = painter.transform().inverted().mapRect(
                QRectF(0, 0, painter.device()->width(), painter.device()->height()));
    if (visible.isValid())
        visible.adjust(0, -l.overhang, 0, l.overhang);
    l.logical.draw(painter, QPointF(0, l.top), visible);
    painter.restore();
}

void TextDrawing::drawOnClear(QPainter& painter, const QTransform& deviceToLayer) const {
    // Kept pixels stand for at most this many (4 bytes each).
    constexpr qint64 kMaxKeptPixels = 512 * 1024;
    // A const method can change the layout through the unique_ptr; the count and the kept pixels
    // are a cache. One drawing must therefore not be used from two threads at once.
    Layout& l = *m_layout;
    // Antialiased pixels can be moved only by whole pixels: a shift of 3 may reuse them, 3.5 has
    // to draw again.
    const QPoint shift(qRound(deviceToLayer.dx()), qRound(deviceToLayer.dy()));
    const bool wholeShift = deviceToLayer.type() <= QTransform::TxTranslate && shift.x() == deviceToLayer.dx() &&
                            shift.y() == deviceToLayer.dy();
    const QRect bounds = deviceBounds().toAlignedRect();
    // The kept pixels are copied as they are, so the painter must add nothing of its own.
    const bool plain = painter.transform().isIdentity() && !painter.hasClipping() && painter.opacity() == 1 &&
                       painter.compositionMode() == QPainter::CompositionMode_SourceOver;
    // Only a drawing drawn before keeps its pixels: most are drawn once.
    if (isEmpty() || !wholeShift || !plain || qint64(bounds.width()) * bounds.height() > kMaxKeptPixels ||
        ++l.draws < 2) {
        // The count comes last in the condition, so only draws that could be kept raise it. The
        // first ends here with a count of 1, the second fills the image below.
        draw(painter, deviceToLayer);
        return;
    }
    if (l.kept.isNull()) {
        l.kept = QImage(bounds.size(), QImage::Format_ARGB32_Premultiplied);
        if (l.kept.isNull()) {
            draw(painter, deviceToLayer);
            return;
        }
        l.kept.fill(Qt::transparent);
        QPainter keep(&l.kept);
        // The image's corner stands for the corner of the bounds. With bounds starting at 10 and a
        // shift of 5 it is later drawn at 15. The painter ends with this block, before the image
        // is read.
        draw(keep, QTransform::fromTranslate(-bounds.left(), -bounds.top()));
    }
    painter.drawImage(bounds.topLeft() + shift, l.kept);
}

QStringList TextDrawing::lines() const {
    return isEmpty() ? QStringList() : m_layout->logical.lines();
}

bool TextDrawing::fits() const {
    // Refers to the factor in use: for a text with its own size it tells whether the block spills
    // out of the frame.
    return !isEmpty() && m_layout->blockFits;
}

double TextDrawing::fittingSize() const {
    Layout& l = *m_layout;
    if (isEmpty())
        return 0;
    // The scale is divided out because layout applies it again on top of the size. A fitted factor
    // of 2 with scale 1 and a 25 pixel reference gives 50; with scale 2 it gives 25.
    const double size = l.fitFactor() / l.scale * l.referenceDevice;
    l.place(l.factor); // measuring broke the lines at other widths
    return size;
}

// ---- TextDrawing: geometry for an editor ----

QTransform TextDrawing::logicalToDevice() const {
    const Layout& l = *m_layout;
    return QTransform::fromTranslate(0, l.top) * l.toBox() * l.box.toDevice;
}

int TextDrawing::lineCount() const {
    return m_layout->valid ? m_layout->logical.lineCount() : 0;
}

QRectF TextDrawing::caretRect(int position) const {
    if (!m_layout->valid)
        return QRectF();
    const auto at = m_layout->logical.lineOf(position);
    // Positions count over the whole text, cursor offsets within the paragraph, hence the
    // subtraction. `valid` means place() has run, so a line exists.
    const int offset = std::clamp(position - at.start, at.line.textStart(), at.line.textStart() + at.line.textLength());
    const double x = at.line.cursorToX(offset);
    return logicalToDevice().mapRect(QRectF(x, at.line.y(), 0, at.line.height()));
}

TextDrawing::Hit TextDrawing::hitTest(const QPointF& point) const {
    Hit hit;
    const Layout& l = *m_layout;
    if (!l.valid)
        return hit;
    const QPointF p = logicalToDevice().inverted().map(point);
    // The line: the last one whose top lies above the point (the first line
    // for a point above the text).
    LogicalText::LineAt at;
    // Lines come from top to bottom, so the last one to match wins, and a point below the text
    // gets the last line.
    l.logical.forEachLine([&](const LogicalText::LineAt& line) {
        if (!at.layout || line.line.y() <= p.y())
            at = line;
    });
    if (!at.layout)
        return hit;
    const QTextLine& line = at.line;
    const int first = line.textStart();
    // For a wrapped line over 0..4 the end becomes 3, as offset 4 is shown on the next line. A
    // paragraph's last line keeps its end, where the caret stands before the mark.
    int end = first + line.textLength();
    // A line broken inside its paragraph ends before the next line's start.
    if (at.layout->lineCount() > line.lineNumber() + 1)
        end = std::max(first, end - 1);
    // Picks the character under the point, not the nearest gap between characters.
    const int offset = std::clamp(line.xToCursor(p.x(), QTextLine::CursorOnCharacter), first, end);
    const double left = line.cursorToX(offset);
    // At the end of the line there is no character to cover, so the rectangle has no width.
    const double right = offset < first + line.textLength() ? line.cursorToX(offset + 1) : left;
    hit.position = at.start + offset;
    hit.character = logicalToDevice().mapRect(QRectF(left, line.y(), right - left, line.height()));
    return hit;
}

namespace {

// A line's text in device pixels, as tall as the step to the next line.
QRectF deviceLineRect(const QTextLine& line, double spacing, const QTransform& toDevice) {
    QRectF rect = line.naturalTextRect();
    rect.setHeight(line.height() * spacing);
    return toDevice.mapRect(rect);
}

} // namespace

TextDrawing::Line TextDrawing::lineOf(int position) const {
    if (!m_layout->valid)
        return Line();
    const auto at = m_layout->logical.lineOf(position);
    return Line{at.number, deviceLineRect(at.line, m_layout->spacing, logicalToDevice())};
}

QVector<TextDrawing::LineSpan> TextDrawing::lineSpans() const {
    QVector<LineSpan> spans;
    if (!m_layout->valid)
        return spans;
    const QTransform toDevice = logicalToDevice();
    m_layout->logical.forEachLine([&](const LogicalText::LineAt& at) {
        // Paragraph marks are in no span: "ab", mark, "c" gives 0..2 and 3..4, leaving position 2
        // uncovered.
        spans.append(LineSpan{at.start + at.line.textStart(), at.line.textLength(),
                              deviceLineRect(at.line, m_layout->spacing, toDevice)});
    });
    return spans;
}

QRectF TextDrawing::textBounds() const {
    return m_layout->valid ? logicalToDevice().mapRect(m_layout->ink) : QRectF();
}

QVector<QRectF> TextDrawing::rangeRects(int from, int to) const {
    QVector<QRectF> rects;
    if (!m_layout->valid || from >= to)
        return rects;
    const QTransform toDevice = logicalToDevice();
    m_layout->logical.forEachLine([&](const LogicalText::LineAt& at) {
        const int first = at.start + at.line.textStart();
        const int end = first + at.line.textLength();
        // The range is half open. Over "ab", mark, "cd" a range of 1..4 gives one rectangle for
        // "b" and one for "c"; the mark between them adds none.
        if (to <= first || from >= end)
            return;
        const double left = at.line.cursorToX(std::max(from, first) - at.start);
        const double right = at.line.cursorToX(std::min(to, end) - at.start);
        // In right-to-left text the range's start has the larger x, so the two edges are put in
        // order.
        rects.append(
                toDevice.mapRect(QRectF(std::min(left, right), at.line.y(), std::abs(right - left), at.line.height())));
    });
    return rects;
}

double Text::measure(const FrameMapping& mapping, const TPmvFrame& frame, int) const {
    if (!isFiniteFrame(frame))
        fail(E_INVALIDARG, QStringLiteral("FittedText::measure"), QStringLiteral("The frame is not finite"));
    // The resolution may be 0: a reference that needs it then falls back to the frame's height,
    // and the reference cancels out of the result. Half the reference gives twice the fitted
    // factor, times half the reference in pixels.
    const double size = TextDrawing(*this, deviceBoxOf(frame, mapping, QTransform()), 0).fittingSize();
    if (!(size > 0) || !std::isfinite(size))
        fail(E_FAIL, QStringLiteral("FittedText::measure"), QStringLiteral("The text or its frame is empty"));
    return size;
}

// ---- CurvedTextDrawing ----

struct CurvedTextDrawing::Layout {
    // Outlines already in the box's coordinates, so drawing needs neither fonts nor the text
    // layout again.
    struct Placed {
        QPainterPath path;
        QColor colour;
    };
    DeviceBox box;
    std::vector<Placed> glyphs;
    double em = 0; // device pixels
};

namespace {

// Points along the upper half of the ellipse in `box`, from its left end to
// its right end, with their distance along the curve.
struct Arc {
    std::vector<QPointF> points;
    std::vector<double> along;

    explicit Arc(const QRectF& box) {
        const double a = box.width() / 2, b = box.height() / 2;
        for (int i = 0; i <= kArcSamples; ++i) {
            // Runs from pi to 0, from the left end over the top to the right end; the sine is
            // subtracted because y grows downwards. In a centred box with both radii 100 it goes
            // from (-100, 0) through (0, -100) to (100, 0).
            const double t = M_PI - M_PI * i / kArcSamples;
            const QPointF p(box.center().x() + a * std::cos(t), box.center().y() - b * std::sin(t));
            // Sums the straight steps between points, so equal distances along the text are equal
            // on the curve even where an ellipse bends unevenly.
            along.push_back(points.empty()
                                    ? 0
                                    : along.back() + std::hypot(p.x() - points.back().x(), p.y() - points.back().y()));
            points.push_back(p);
        }
    }
    double length() const { return along.back(); }
    // The point at distance s and the curve's direction there (degrees).
    std::pair<QPointF, double> at(double s) const {
        const auto it = std::lower_bound(along.begin(), along.end(), s);
        // Kept within 1 and the last index so that a point before it exists. Distances beyond
        // either end are pinned to that end.
        std::size_t i = std::size_t(std::clamp<long>(long(it - along.begin()), 1, long(along.size()) - 1));
        const QPointF p0 = points[i - 1], p1 = points[i];
        const double span = along[i] - along[i - 1];
        const double t = span > 0 ? std::clamp((s - along[i - 1]) / span, 0.0, 1.0) : 0;
        const double angle = qRadiansToDegrees(std::atan2(p1.y() - p0.y(), p1.x() - p0.x()));
        return {p0 + (p1 - p0) * t, angle};
    }
};

} // namespace

CurvedTextDrawing::CurvedTextDrawing(const CurvedText& text, const DeviceBox& box, double pixelsPerInch)
    : m_layout(std::make_unique<Layout>()) {
    Layout& l = *m_layout;
    l.box = box;
    const QRectF frameBox = box.box();
    if (!(box.frame.width > 0 && box.frame.height > 0) || frameBox.isEmpty())
        return;
    // The text becomes one unwrapped line: paragraph marks and soft breaks turn into spaces.
    LogicalText logical(text, false, true);
    if (logical.isBlank())
        return;
    const QSizeF line = logical.arrange(kUnboundedWidth, 0, 1);
    double reference = referenceLength(text.sizeReference(), box, pixelsPerInch);
    if (!(reference > 0))
        reference = box.frame.height;
    const double kerning = std::isfinite(text.kerning()) && text.kerning() > 0 ? text.kerning() : 1.0;
    // Device pixels for one logical unit: a reference of 0.5 in a frame of height 2, drawn 100
    // pixels tall, gives 0.5 * 100 / 2 / 1000 = 0.025 at scale 1.
    double k = reference * frameBox.height() / box.frame.height / kUnitsPerEm * finitePositive(text.scale(), 1);
    const Arc arc(frameBox);
    double length = line.width() * kerning * k;
    // A text longer than the arc is shrunk to its length: 500 on an arc of 314 multiplies k by
    // 0.628. No free room is left then, so the alignment has no effect.
    if (length > arc.length() && length > 0) {
        k *= arc.length() / length;
        length = arc.length();
    }
    if (!std::isfinite(k) || k <= 0)
        return;
    l.em = kUnitsPerEm * k;
    const double start = (arc.length() - length) * alignmentFactor(text.alignment());
    for (const LogicalText::Glyph& g : logical.glyphs()) {
        // Looks up the curve at the middle of the glyph's advance, so wide glyphs lean evenly to
        // both sides. Kerning stretches the positions but not the glyphs.
        const auto [point, angle] = arc.at(start + (g.position.x() * kerning + g.advance / 2) * k);
        QTransform t;
        t.translate(point.x(), point.y());
        t.rotate(angle);
        t.scale(k, k);
        // The calls take effect in reverse order: the glyph is moved back by half its advance,
        // scaled, turned about that point, then set on the curve.
        t.translate(-g.advance / 2, 0);
        l.glyphs.push_back(Layout::Placed{t.map(g.font.pathForGlyph(g.index)), g.colour});
    }
}

CurvedTextDrawing::~CurvedTextDrawing() = default;

bool CurvedTextDrawing::isEmpty() const {
    return m_layout->glyphs.empty();
}

QRectF CurvedTextDrawing::deviceBounds() const {
    const Layout& l = *m_layout;
    // Glyphs stand on the curve and rise beyond the frame, so the box grows on each side by one em
    // plus the overhang.
    const double reach = l.em * (1 + kInkOverhang);
    return l.box.toDevice.mapRect(l.box.box().adjusted(-reach, -reach, reach, reach));
}

void CurvedTextDrawing::draw(QPainter& painter, const QTransform& deviceToLayer) const {
    const Layout& l = *m_layout;
    if (l.glyphs.empty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setTransform(l.box.toDevice * deviceToLayer);
    for (const Layout::Placed& g : l.glyphs)
        painter.fillPath(g.path, g.colour);
    painter.restore();
}

// ---- Names lists ----

std::shared_ptr<Text> nameListText(const GroupNameList& list) {
    auto text = Text::make();
    TextFormat format;
    try {
        if (const std::shared_ptr<Text> model =
                    textObjectFromValue(list.namedValue(QString::fromLatin1(kUnfeaturedText))))
            format = model->enumRuns().front().format;
    } catch (const Error&) {
        // A damaged format text: the names take the default format.
    }
    // Must come before setText, which writes the whole text in the insertion format.
    text->insertFormat(format);
    QStringList paragraphs;
    for (const GroupNameList::Row& row : list.rows()) {
        QStringList names;
        for (const QString& name : row.names)
            if (!name.isEmpty())
                names << name;
        // Empty names are left out before joining, so no stray separator appears. A row "A" with
        // names "x", "" and "y" reads "A: x, y", and a row with neither name nor names still takes
        // an empty paragraph.
        const QString joined = names.join(kNamesSeparator);
        paragraphs << (row.name.isEmpty() ? joined : row.name + kRowSeparator + joined);
    }
    text->setText(paragraphs.join(QChar(kParagraphMark)));
    ParagraphFormat centred;
    centred.mask = 1;
    centred.alignment = 1;
    text->setParagraphFormat(0, -1, centred);
    TextLayoutSettings settings;
    // The list has no size of its own; it grows or shrinks with wrapping until it fills its frame.
    settings.fitToFrame = true;
    settings.verticalAlignment = AlignMiddle;
    settings.wrap = WrapWords;
    text->setLayout(settings);
    return text;
}

} // namespace pmvImage
