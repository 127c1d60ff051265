#pragma once
// The fields of a design's formatted texts: "@" fields (a source's text
// inserted in the format of the "@"), "^" format fields (a format
// specification that the text after it takes), conditional regions
// "{condition|then|else}" and repeated regions "[body|separator]" walked
// over a source's repeated items. "@@", "^^", "{{" and "[[" are literal.
// FillRichText rebuilds a text from a snapshot of its design text, keeping
// every character's format.
#include "document/fields/InfoSource.h"

#include <QString>

#include <cstdint>

namespace pmvImage {
class IImage;
class TextBody;
} // namespace pmvImage

// A format specification: "/B/I-/C:0 0 255/F:Arial/O128", or a bare
// colour "255,0,0".
struct FormatSpec {
    bool hasColour = false;
    std::uint32_t colour = 0; // COLORREF 0x00BBGGRR
    bool hasOpacity = false;
    std::uint8_t opacity = 255;
    bool hasFace = false;
    QString face;
    // -1 off, 0 unchanged, +1 on.
    int bold = 0;
    int italic = 0;
    int underline = 0;
    int strikeout = 0;
    bool any = false; // a directive was read
};

FormatSpec ParseFormatSpec(const QString& text);

// Fills the text of `object` (a Text or CurvedText) from the source. With a
// source that walks items, a Text is laid out for multiple rows.
void FillRichText(pmvImage::TextBody& text, pmvImage::IImage& object, CInfoSource& source);
