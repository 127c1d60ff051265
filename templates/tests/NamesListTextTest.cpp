/*
 * Checks the texts that SetNamesListText and SetUnfeaturedNamesText build for an image. The first
 * test covers an image with no saved text object and a null image, the second an image whose named
 * values hold one.
 */
#include "imaging/design/Composite.h"
#include "platform/ComError.h"
#include "templates/NamesListText.h"

#include <gtest/gtest.h>

namespace {

// Reads the format of the first character only; fromUtf16 without a length stops at the
// terminating zero of the face.
QString faceOf(const pmvImage::Text& text) {
    const pmvImage::TextFormat format = text.format(0, 1);
    return QString::fromUtf16(format.face);
}

TEST(NamesListText, ImageWithoutItsOwnTextsGetsTheDefaults) {
    const auto image = pmvImage::Composite::make();
    const auto featured = SetNamesListText(image);
    ASSERT_NE(featured, nullptr);
    EXPECT_EQ(featured->text(), QStringLiteral("[@name|, ]\r"));
    EXPECT_EQ(faceOf(*featured), "Times New Roman");
    EXPECT_EQ(featured->format(0, 1).size, 256);
    EXPECT_EQ(SetUnfeaturedNamesText(image)->text(), QStringLiteral("Unfeatured: [@name|, ].\r"));
    EXPECT_THROW(SetNamesListText(nullptr), ComError);
}

TEST(NamesListText, SavedTextObjectIsUsedAndOtherTypesGiveAnEmptyText) {
    const auto image = pmvImage::Composite::make();
    auto own = CreateNamesTextObject(QStringLiteral("Pupils: [@name|; ]"));
    image->setNamedValue(kUnfeaturedTextProperty, Variant::FromBstr(NamedTextValue(own)));
    const auto unfeatured = SetUnfeaturedNamesText(image);
    EXPECT_EQ(unfeatured->text(), QStringLiteral("Pupils: [@name|; ]\r"));
    EXPECT_EQ(faceOf(*unfeatured), "Times New Roman");

    // An integer instead of a string does not bring the default back: only the closing "\r"
    // remains.
    image->setNamedValue(kFeaturedTextProperty, Variant::FromI4(5));
    const auto featured = SetNamesListText(image);
    EXPECT_EQ(featured->text(), QStringLiteral("\r"));
}

} // namespace
