/*
 * Checks the parsing of placement texts, "width:height:mode" with lengths in hundredths of a
 * millimetre, and the conversion of measured sizes between units.
 */
#include "templates/layouts/PlacementSpec.h"

#include <gtest/gtest.h>

namespace {

TEST(PlacementSpec, TextsTable) {
    struct Case {
        const char* text;
        std::int32_t units;
        double width;
        double height;
        std::int32_t mode;
    };
    // 10160 becomes 101.6 mm. Digits count up to the first other character, so "12x" gives 0.12,
    // "abc" 0 and "3z" mode 3. An empty text means the full relative size, 1 x 1.
    const Case cases[] = {
            {"10160:15240:2", pmvImage::UnitsMillimetre, 101.6, 152.4, 2},
            {"10160:15240", pmvImage::UnitsMillimetre, 101.6, 152.4, 0},
            {"12x:abc:3z", pmvImage::UnitsMillimetre, 0.12, 0, 3},
            {"", pmvImage::UnitsRelative, 1, 1, 7}, // mode left as it was
    };
    for (const Case& c : cases) {
        // The 7 is a marker that shows an empty text never writes the mode.
        std::int32_t mode = 7;
        if (*c.text)
            mode = 0;
        const pmvImage::MeasuredSize size = ParsePlacementSpec(c.text, mode);
        EXPECT_EQ(size.units, c.units) << c.text;
        EXPECT_DOUBLE_EQ(size.width, c.width) << c.text;
        EXPECT_DOUBLE_EQ(size.height, c.height) << c.text;
        EXPECT_DOUBLE_EQ(size.rotation, 0) << c.text;
        EXPECT_EQ(mode, c.mode) << c.text;
    }
}

// 4 x 6 inches become 101.6 x 152.4 mm, while the rotation of 0.25 is no length and must not be
// scaled.
TEST(PlacementSpec, ConvertKeepsTheFourthValue) {
    pmvImage::MeasuredSize size;
    size.units = pmvImage::UnitsInch;
    size.width = 4;
    size.height = 6;
    size.rotation = 0.25;
    const pmvImage::MeasuredSize mm = ConvertMeasuredSize(size, pmvImage::UnitsMillimetre);
    EXPECT_EQ(mm.units, pmvImage::UnitsMillimetre);
    EXPECT_DOUBLE_EQ(mm.width, 101.6);
    EXPECT_DOUBLE_EQ(mm.height, 152.4);
    EXPECT_DOUBLE_EQ(mm.rotation, 0.25);
    // Pairs the conversion does not know keep the numbers and take the units.
    const pmvImage::MeasuredSize relative = ConvertMeasuredSize(size, pmvImage::UnitsRelative);
    EXPECT_EQ(relative.units, pmvImage::UnitsRelative);
    EXPECT_DOUBLE_EQ(relative.width, 4);
}

} // namespace
