#include "document/job/AspectRatio.h"
#include "document/job/Packs.h"

#include <gtest/gtest.h>

TEST(Packs, FindsPacksAndPlateLayoutsByNameOrIndex) {
    CPacks packs;
    packs.Packs() = {{"Basic"}, {"Deluxe"}};
    packs.PlateLayouts() = {{"Sheet 8x10"}};

    struct Case {
        PackRef ref;
        int pack;
        bool hasPlate;
    };
    const Case cases[] = {
            {{-1, "deluxe"}, 1, false},  // name decides, case ignored
            {{0, "Missing"}, -1, false}, // a name that matches nothing beats the index
            {{1, ""}, 1, true},          // no name: the index as given
            {{-1, ""}, -1, true},        // "none" is always a valid plate layout
            {{-1, "SHEET 8X10"}, -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ref.Name.toStdString());
        EXPECT_EQ(packs.FindPack(c.ref), c.pack);
        EXPECT_EQ(packs.HasPack(c.ref), c.pack != -1);
        EXPECT_EQ(packs.HasPlateLayout(c.ref), c.hasPlate);
    }
}

TEST(Packs, PackSetsAreCopiedAndClearedWithoutTouchingCopies) {
    CPacks::CSet set;
    set.Name = "Spring";
    set.AddInclude("A", "Pack A", "1");

    CPacks packs;
    packs.Packs() = {{"A"}};
    packs.AddPackSet(set);
    set.AddInclude("B", "Pack B", "2"); // the stored copy keeps one include
    ASSERT_EQ(packs.PackSets().size(), 1);
    EXPECT_EQ(packs.PackSets()[0].Includes().size(), 1);

    const CPacks copy = packs;
    packs.ClearPackSets();
    EXPECT_TRUE(packs.PackSets().isEmpty());
    EXPECT_EQ(packs.Packs().size(), 1); // packs stay
    EXPECT_EQ(copy.PackSets().size(), 1);
}

TEST(AspectRatio, DefaultsAndSharedListDetachOnChange) {
    const AspectRatio inherited(true);
    EXPECT_TRUE(inherited.Inherited);
    EXPECT_EQ(inherited.X, 1);
    EXPECT_EQ(inherited.Y, 1);
    EXPECT_EQ(inherited.Color, 0u);
    EXPECT_TRUE(inherited.IsOn);

    AspectRatioList list;
    list.Append(inherited);
    AspectRatioList copy = list;
    EXPECT_TRUE(copy.IsSharedWith(list));
    copy[0].X = 4;
    EXPECT_FALSE(copy.IsSharedWith(list));
    EXPECT_EQ(list.At(0).X, 1);
    EXPECT_EQ(copy.At(0).X, 4);
}
