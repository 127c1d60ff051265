/*
 * Reads and changes the format of a text selection, and turns sizes, opacities and kerning into
 * edit texts and back. An empty selection is a caret: it works on the format of the next
 * insertion, while a range works on the characters in it. Sizes are multiples of a reference
 * length when there is one, so FormatSizeText and ParseSizeText must be given the same reference.
 */
#include "designer/objects/TextSelectionFormat.h"

#include "base/TextUtils.h"

#include <algorithm>
#include <cmath>

namespace designer {

using pmvImage::TextFormat;

namespace {

constexpr double kMinimumSize = 0.1;

// The leading number of typed text; 0 for none or a non-finite one.
double LeadingNumber(const QString& text) {
    const double value = LeadingDoubleC(text);
    return std::isfinite(value) ? value : 0;
}

QString Percent(double value) {
    return QString::asprintf("%g%%", value);
}

} // namespace

TextSelection TextSelection::Between(long a, long b) {
    // The two ends may come in either order, as when selecting backwards; equal ends give a caret.
    return TextSelection{int(std::min(a, b)), int(std::max(a, b))};
}

TextFormat ReadSelectionFormat(const pmvImage::TextBody& text, TextSelection selection) {
    TextFormat format = selection.IsEmpty() ? pmvImage::drawnFormat(text.nextInsertionFormat())
                                            : text.drawnFormat(selection.start, selection.Count());
    // A caret has a single format, so all these attributes are marked as known before the mask is
    // cut to what the selection tools handle.
    if (selection.IsEmpty())
        format.mask = pmvImage::TextFormat::MaskSize | TextFormat::MaskBold | TextFormat::MaskItalic |
                      TextFormat::MaskUnderline | TextFormat::MaskStrike | TextFormat::MaskColour |
                      TextFormat::MaskFace | TextFormat::MaskOpacity;
    format.mask &= kSelectionFormatMask;
    return format;
}

void ApplySelectionFormat(pmvImage::TextBody& text, TextSelection selection, const TextFormat& format) {
    if (selection.IsEmpty())
        text.insertFormat(format);
    else
        text.setFormat(selection.start, selection.Count(), format);
}

pmvImage::ParagraphFormat ReadSelectionParagraph(const pmvImage::TextBody& text, TextSelection selection) {
    // A caret is widened to one character, so that the paragraph it stands in is still addressed.
    return text.paragraphFormat(selection.start, std::max(1, selection.Count()));
}

void ApplySelectionAlignment(pmvImage::TextBody& text, TextSelection selection, int alignment) {
    pmvImage::ParagraphFormat format;
    format.mask = 1;
    format.alignment = alignment;
    text.setParagraphFormat(selection.start, std::max(1, selection.Count()), format);
}

std::optional<pmvImage::SizeReference> DisplaySizeReference(const pmvImage::Text& text, bool ignoreFit) {
    const pmvImage::TextLayoutSettings& layout = text.layout();
    if (layout.fitToFrame && !ignoreFit)
        return std::nullopt;
    // A reference of no length fits its frame: there is nothing to show
    // sizes in, nor to divide by.
    if (!(layout.sizeReference.length > 0) || !std::isfinite(layout.sizeReference.length))
        return std::nullopt;
    return layout.sizeReference;
}

QString FormatSizeText(double size, const std::optional<pmvImage::SizeReference>& reference) {
    if (reference) {
        // With a reference of 2 inches, a size of 0.5 shows as 1"; with a relative reference of
        // length 1, 0.25 shows as 25%.
        const double shown = reference->length * size;
        switch (reference->units) {
        case 2:
            return Percent(shown * 100);
        case 3:
            return QString::asprintf("%g\"", shown);
        case 4:
            return QString::asprintf("%gmm", shown);
        case 5:
            return QString::asprintf("%gtw", shown);
        default:
            break;
        }
    }
    return FormatNumber(size);
}

std::optional<double> ParseSizeText(const QString& text, const std::optional<pmvImage::SizeReference>& reference) {
    double size = LeadingNumber(text);
    // The minimum applies to the typed number here and again to the divided size below, so both
    // must reach 0.1.
    if (size < kMinimumSize)
        return std::nullopt;
    // Only the units a size is shown in divide what is typed, so that the
    // bare size shown for another unit reads back as itself.
    if (reference && reference->units >= 2 && reference->units <= 5) {
        // "50%" against a length of 1 gives 0.5. "0.5mm" against 10 mm gives 0.05, which the next
        // test refuses.
        size /= reference->units == 2 ? reference->length * 100 : reference->length;
        if (!(size >= kMinimumSize) || !std::isfinite(size))
            return std::nullopt;
    }
    return size;
}

void StepSelectionSize(pmvImage::TextBody& text, TextSelection selection, double step) {
    TextFormat change;
    change.mask = TextFormat::MaskSize;
    if (selection.IsEmpty()) {
        change.size = std::max(kMinimumSize, pmvImage::drawnFormat(text.nextInsertionFormat()).size + step);
        text.insertFormat(change);
        return;
    }
    // The runs are taken first: setting one may merge it with its
    // neighbours, and each piece must be stepped from its own size.
    for (const pmvImage::TextRun& run : text.enumRuns()) {
        // Cuts the run to the selection: with runs 0..5 and 5..10 and a selection of 3..7, the
        // pieces are 3..5 and 5..7. Runs outside it end up empty and are passed over.
        const int from = std::max(run.start, selection.start);
        const int to = std::min(run.start + run.length, selection.end);
        if (from >= to)
            continue;
        // A negative step stops at the minimum size, so a run cannot shrink to nothing or below.
        change.size = std::max(kMinimumSize, pmvImage::drawnFormat(run.format).size + step);
        text.setFormat(from, to - from, change);
    }
}

QString FormatOpacityText(int opacity) {
    // Rounded to a whole per cent, which makes up for the cut in ParseOpacityText: 50% is stored
    // as 127, or 49.8%, and shows as 50% again.
    return Percent(std::floor(opacity / 255.0 * 100 + 0.5));
}

std::uint16_t ParseOpacityText(const QString& text) {
    const double share = std::clamp(LeadingNumber(text) / 100, 0.0, 1.0);
    return static_cast<std::uint16_t>(share * 255);
}

QString StepOpacityText(const QString& text, int delta) {
    const double share = std::clamp(LeadingNumber(text) / 100, 0.0, 1.0);
    // A positive delta lowers the opacity, one point per unit: "50%" with 10 gives "40%". The
    // result may pass 0 or 100; ParseOpacityText clamps it when it is read.
    return Percent((share - 0.01 * delta) * 100);
}

QString FormatKerningText(double kerning) {
    return Percent(kerning * 100);
}

double ParseKerningText(const QString& text) {
    // Kerning has a floor of 0 but no upper limit, so "150%" reads as 1.5.
    return std::max(0.0, LeadingNumber(text) / 100);
}

QString StepKerningText(const QString& text, int delta) {
    // Steps by five points per unit, downwards for a positive delta: "20%" with 2 gives "10%". A
    // result below 0 is read back as 0 by ParseKerningText.
    return Percent((ParseKerningText(text) - 0.05 * delta) * 100);
}

} // namespace designer
