#include "designer/objects/CurvedTextCopy.h"

namespace designer {

std::shared_ptr<pmvImage::Text> CopyCurvedTextToText(const pmvImage::CurvedText& curved) {
    auto copy = pmvImage::Text::make();
    copy->assignBody(curved);
    pmvImage::TextLayoutSettings layout = copy->layout();
    layout.fitToFrame = false;
    layout.sizeReference = curved.sizeReference();
    layout.scale = curved.scale();
    copy->setLayout(layout);
    pmvImage::ParagraphFormat alignment;
    alignment.mask = 1;
    alignment.alignment = curved.alignment();
    copy->setParagraphFormat(0, -1, alignment);
    return copy;
}

void CopyTextToCurvedText(const pmvImage::Text& copy, pmvImage::CurvedText& curved) {
    // The copy's paragraphs carry the alignment for editing only: a curved
    // text is aligned as a whole, and keeps its own paragraph records.
    curved.assignBody(copy, pmvImage::TextBody::ParagraphCopy::KeepParagraphFormat);
    curved.setSizeReference(copy.layout().sizeReference);
    curved.setScale(copy.layout().scale);
    const pmvImage::ParagraphFormat first = copy.paragraphFormat(0, 1);
    if (first.mask & 1)
        curved.setAlignment(first.alignment);
}

} // namespace designer
