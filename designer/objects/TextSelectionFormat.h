#pragma once
// The text dialog's formatting model: the selection's format read as the
// text draws it and applied back, the size shown in the size reference's
// unit and read back from typed text, size steps, and the opacity and
// kerning edits' texts. No widgets: the dialog feeds it the control's
// selection and the edits' texts.
#include "imaging/design/Text.h"

#include <QString>

#include <optional>

namespace designer {

// The mask a whole format is read with: size, bold, italic, underline, strike,
// colour, face and opacity.
constexpr std::uint32_t kSelectionFormatMask = 0x53F;

// A selection as the text control reports it (either end first).
struct TextSelection {
    int start = 0;
    int end = 0;
    static TextSelection Between(long a, long b);
    bool IsEmpty() const { return start == end; }
    int Count() const { return end - start; }
};

// The selection's format as drawn, with the mask holding the bits that are
// the same over it; an empty selection reads the insertion format.
pmvImage::TextFormat ReadSelectionFormat(const pmvImage::TextBody& text, TextSelection selection);
// Sets the fields `format.mask` names on the selection, or on the insertion
// format when the selection is empty.
void ApplySelectionFormat(pmvImage::TextBody& text, TextSelection selection, const pmvImage::TextFormat& format);
// The paragraph format of the selection (at least one character).
pmvImage::ParagraphFormat ReadSelectionParagraph(const pmvImage::TextBody& text, TextSelection selection);
void ApplySelectionAlignment(pmvImage::TextBody& text, TextSelection selection, int alignment);

// The size reference sizes are shown in: the text's own when it does not fit
// its frame (or fitting is ignored) and its length is positive; none else.
std::optional<pmvImage::SizeReference> DisplaySizeReference(const pmvImage::Text& text, bool ignoreFit);
// A size as the size edit shows it: "%g%%" of length x size x 100 for a
// relative reference, then "\"", "mm" or "tw" for inch, millimetre and twip;
// the bare size through FormatNumber without a reference or for another unit.
QString FormatSizeText(double size, const std::optional<pmvImage::SizeReference>& reference);
// The size typed text stands for, in the reference's unit; none when the
// number, or the size it gives, is below 0.1.
std::optional<double> ParseSizeText(const QString& text, const std::optional<pmvImage::SizeReference>& reference);
// Adds `step` to the size of every run of the selection (at least 0.1),
// or to the insertion format's size when the selection is empty.
void StepSelectionSize(pmvImage::TextBody& text, TextSelection selection, double step);

// "%g%%" of a 0..255 opacity as a rounded percentage.
QString FormatOpacityText(int opacity);
// The opacity (0..255) a typed percentage stands for, clamped.
std::uint16_t ParseOpacityText(const QString& text);
// The opacity edit's text after `delta` notifications of its up-down
// control (each one per cent down).
QString StepOpacityText(const QString& text, int delta);

// "%g%%" of kerning x 100.
QString FormatKerningText(double kerning);
// The kerning a typed percentage stands for; 0 when negative.
double ParseKerningText(const QString& text);
// The kerning edit's text after `delta` notifications (each 5 % down).
QString StepKerningText(const QString& text, int delta);

} // namespace designer
