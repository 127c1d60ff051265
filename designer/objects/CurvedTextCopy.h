#pragma once
// The editable copy of a curved text: the text control edits plain text
// objects only, so a curved text is edited as a text object built from it
// and written back at OK. Each run keeps its own record (an unset field stays
// unset), and the labels travel with the text.
#include "imaging/design/Text.h"

#include <memory>

namespace designer {

// A text object with the curved text's text, runs, labels, insertion
// format, size reference and scale, its alignment on every paragraph, and
// fit-to-frame off.
std::shared_ptr<pmvImage::Text> CopyCurvedTextToText(const pmvImage::CurvedText& curved);
// Gives the curved text the copy's text, runs, labels, insertion format,
// size reference and scale, and the first paragraph's alignment when set.
void CopyTextToCurvedText(const pmvImage::Text& copy, pmvImage::CurvedText& curved);

} // namespace designer
