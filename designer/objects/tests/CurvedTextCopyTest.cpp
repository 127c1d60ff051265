/*
 * Checks the round trip between a curved text and the plain text copy that stands in for it while
 * it is edited. ThreeRuns builds the source, CopyCurvedTextToText makes the copy, and
 * CopyTextToCurvedText writes the copy back into the same curved text. ExpectSameRuns compares the
 * runs at either end, so a run that is merged, split or filled with defaults on the way shows up.
 */
#include "designer/objects/CurvedTextCopy.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace designer;
using pmvImage::TextFormat;

namespace {

// Copies the characters without their terminator, two bytes for each char16_t. The name must fit
// TextFormat::face, as its length is not checked here.
TextFormat Face(const char16_t* face) {
    TextFormat f;
    f.mask = TextFormat::MaskFace;
    std::memcpy(f.face, face, std::char_traits<char16_t>::length(face) * 2);
    return f;
}

// Three runs: a face, a size, a colour; none sets an opacity.
std::shared_ptr<pmvImage::CurvedText> ThreeRuns() {
    // The text has 14 characters, and the three formats cover 0 to 4, 5 to 8 and 9 to 13 without
    // gap or overlap, so each run differs from its neighbour in the field it sets.
    auto curved = pmvImage::CurvedText::make();
    curved->setText(QStringLiteral("SmithJaneClass"));
    curved->setFormat(0, 5, Face(u"Liberation Sans"));
    TextFormat size;
    size.mask = TextFormat::MaskSize;
    size.size = 1.5;
    curved->setFormat(5, 4, size);
    TextFormat colour;
    colour.mask = TextFormat::MaskColour;
    colour.colour = 0x0000C0;
    curved->setFormat(9, 5, colour);
    curved->setLabels({QStringLiteral("name")});
    pmvImage::SizeReference reference;
    reference.units = 4;
    reference.length = 8;
    curved->setSizeReference(reference);
    curved->setScale(0.8);
    curved->setAlignment(1);
    return curved;
}

// The formats are compared byte for byte, so fields that the mask does not name must match too. A
// failed ASSERT_EQ leaves only this helper, before rb is indexed past its end; the calling test
// goes on.
void ExpectSameRuns(const pmvImage::TextBody& a, const pmvImage::TextBody& b) {
    const auto ra = a.enumRuns();
    const auto rb = b.enumRuns();
    ASSERT_EQ(ra.size(), rb.size());
    for (std::size_t i = 0; i < ra.size(); ++i) {
        EXPECT_EQ(ra[i].start, rb[i].start) << i;
        EXPECT_EQ(ra[i].length, rb[i].length) << i;
        EXPECT_EQ(std::memcmp(&ra[i].format, &rb[i].format, sizeof(TextFormat)), 0) << "run " << i;
    }
}

} // namespace

TEST(CurvedTextCopy, TheCopyCarriesRunsLabelsReferenceScaleAndAlignment) {
    auto curved = ThreeRuns();
    auto copy = CopyCurvedTextToText(*curved);
    EXPECT_EQ(copy->text(), curved->text());
    ExpectSameRuns(*copy, *curved);
    // The run that never set an opacity still leaves it unset: it draws opaque.
    EXPECT_FALSE(copy->enumRuns()[1].format.mask & TextFormat::MaskOpacity);
    EXPECT_EQ(copy->labels(), QStringList{QStringLiteral("name")});
    EXPECT_FALSE(copy->layout().fitToFrame);
    EXPECT_EQ(copy->layout().sizeReference.length, 8);
    EXPECT_EQ(copy->layout().scale, 0.8);
    // 0 and 13 are the first and last letters of the 14, so the curved text's single alignment
    // must reach the whole copy.
    for (int pos : {0, 13}) {
        const pmvImage::ParagraphFormat p = copy->paragraphFormat(pos, 1);
        EXPECT_TRUE(p.mask & 1);
        EXPECT_EQ(p.alignment, 1);
    }
}

TEST(CurvedTextCopy, AnUnchangedCopyWrittenBackKeepsEveryRunRecordForRecord) {
    auto curved = ThreeRuns();
    // The snapshot has to be taken before the write back, which changes `curved` itself.
    const auto before = pmvImage::CurvedText::make();
    before->assignBody(*curved);
    auto copy = CopyCurvedTextToText(*curved);
    curved->setScale(1.0); // as the dialog does while it edits
    CopyTextToCurvedText(*copy, *curved);
    ExpectSameRuns(*curved, *before);
    EXPECT_EQ(curved->text(), before->text());
    EXPECT_EQ(curved->scale(), 0.8);
    EXPECT_EQ(curved->alignment(), 1);
    EXPECT_EQ(curved->labels(), QStringList{QStringLiteral("name")});
    // The copy's aligned paragraphs stay in the copy: the curved text's own
    // paragraph records, which would shift its glyphs, are as they were.
    EXPECT_FALSE(curved->paragraphFormat(0).mask & 1);
}

TEST(CurvedTextCopy, EditsAndAnEmptyTextGoBack) {
    auto curved = ThreeRuns();
    auto copy = CopyCurvedTextToText(*curved);
    pmvImage::ParagraphFormat right;
    right.mask = 1;
    right.alignment = 2;
    // A length of -1 reaches to the end of the text. The alignment is set before the delete and
    // has to survive it: one character remains to carry it, the closing "\r" that an empty text
    // also has.
    copy->setParagraphFormat(0, -1, right);
    copy->deleteText(0, -1);
    CopyTextToCurvedText(*copy, *curved);
    EXPECT_EQ(curved->length(), 1);
    EXPECT_EQ(curved->alignment(), 2);

    auto empty = pmvImage::CurvedText::make();
    auto emptyCopy = CopyCurvedTextToText(*empty);
    EXPECT_EQ(emptyCopy->length(), 1);
    CopyTextToCurvedText(*emptyCopy, *empty);
    EXPECT_EQ(empty->text(), QStringLiteral("\r"));
}
