/*
 * Checks how LayoutChooser matches a set of images to the holes of recorded layouts. Record gives
 * it a layout's name, its hole sequence with the main hole last, and the number of holes of each
 * shape. Choose then takes the image sizes and the main image's size, and answers a layout with
 * the hole order, or an empty choice.
 */
#include "templates/layouts/LayoutChoice.h"

#include <gtest/gtest.h>

namespace {

const ImageSize kUpright{600, 800};
const ImageSize kWide{800, 600};
const ImageSize kNone{0, 0};

// Upright followed by the wide main image gives A's very sequence, so the images go in as they
// come and no hole order is needed.
TEST(LayoutChoice, ExactSequenceNamesTheLayoutWithoutHoles) {
    LayoutChooser chooser;
    chooser.Record("A", {HoleUpright, HoleWide}, {{kMainHoleKey, HoleWide}, {HoleUpright, 1}});
    chooser.Record("B", {HoleUpright, HoleWide, HoleWide}, {{kMainHoleKey, HoleWide}, {HoleUpright, 1}, {HoleWide, 1}});
    const LayoutChoice choice = chooser.Choose({kUpright}, kWide);
    EXPECT_EQ(choice.layout, "A");
    EXPECT_TRUE(choice.holes.empty());
}

// The order wide, upright differs from B's sequence, but the counts agree. Image 0 is wide and
// pairs with hole 1, image 1 is upright and pairs with hole 0.
TEST(LayoutChoice, EqualCountsShuffleImagesIntoHoles) {
    LayoutChooser chooser;
    chooser.Record("B", {HoleUpright, HoleWide, HoleWide}, {{kMainHoleKey, HoleWide}, {HoleUpright, 1}, {HoleWide, 1}});
    const LayoutChoice choice = chooser.Choose({kWide, kUpright}, kWide);
    EXPECT_EQ(choice.layout, "B");
    EXPECT_EQ(choice.holes, (std::vector<std::int32_t>{1, 0}));
}

// Two uprights meet one square and one upright hole. The last image stands in for the square, hole
// 0, which leaves hole 1 to the first.
TEST(LayoutChoice, LastUprightImageTakenAsSquare) {
    LayoutChooser chooser;
    chooser.Record("C", {HoleSquare, HoleUpright, HoleNone}, {{HoleSquare, 1}, {HoleUpright, 1}});
    const LayoutChoice choice = chooser.Choose({kUpright, kUpright}, kNone);
    EXPECT_EQ(choice.layout, "C");
    EXPECT_EQ(choice.holes, (std::vector<std::int32_t>{1, 0}));
}

TEST(LayoutChoice, NoFitAnswersEmpty) {
    LayoutChooser chooser;
    chooser.Record("A", {HoleUpright, HoleWide}, {{kMainHoleKey, HoleWide}, {HoleUpright, 1}});
    // No main image against members that all have a main hole.
    const LayoutChoice none = chooser.Choose({kUpright}, kNone);
    EXPECT_TRUE(none.layout.isEmpty() && none.holes.empty());

    // Two holes of one index: counted twice, kept once in the sequence; the
    // hole queue runs short and the member does not fit.
    LayoutChooser twice;
    twice.Record("D", {HoleUpright, HoleWide}, {{kMainHoleKey, HoleWide}, {HoleUpright, 2}});
    const LayoutChoice shortQueue = twice.Choose({kUpright, kUpright}, kWide);
    EXPECT_TRUE(shortQueue.layout.isEmpty() && shortQueue.holes.empty());
}

TEST(LayoutChoice, SequencesPadMissingIndices) {
    // Index 1 has no hole and becomes HoleNone; the main hole is appended last, even when it is
    // HoleNone.
    EXPECT_EQ(MakeHoleSequence({{0, HoleUpright}, {2, HoleWide}}, HoleSquare),
              (HoleSequence{HoleUpright, HoleNone, HoleWide, HoleSquare}));
    EXPECT_EQ(MakeHoleSequence({}, HoleNone), (HoleSequence{HoleNone}));
    EXPECT_EQ(OrientationOf(5, 5), HoleSquare);
}

} // namespace
