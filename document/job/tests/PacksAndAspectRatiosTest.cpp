/*
 * Checks the in-memory collection of packs, plate layouts and pack sets, and the list of aspect
 * ratios, without a database. The pack tests cover lookup by name or index, replacement and
 * removal of records, and the independence of copies and kept records from later changes. The last
 * test covers the defaults of a ratio and the point at which lists that share their data part.
 */
#include "document/job/aspect/AspectRatio.h"
#include "document/job/packs/Packs.h"

#include <gtest/gtest.h>

#include <stdexcept>

TEST(Packs, FindsPacksAndPlateLayoutsByNameOrIndex) {
    CPacks packs;
    packs.AddPack({"/t/Basic.qjt", "Basic", "", "", "", "", ""});
    packs.AddPack({"/t/Deluxe.qjt", "Deluxe", "", "", "", "", ""});
    packs.AddPlateLayout({"/t/Sheet 8x10.qjt", "Sheet 8x10", "", "", "", ""});

    struct Case {
        PackRef ref;
        int pack;
        bool hasPlate;
    };
    // Each case gives the reference, the pack index expected from FindPack and whether a plate
    // layout is found. In the third, index 1 counts as a plate layout although only index 0
    // exists: without a name the index is not checked against the size.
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
        // HasPack has to agree with FindPack, where -1 stands for no pack.
        EXPECT_EQ(packs.HasPack(c.ref), c.pack != -1);
        EXPECT_EQ(packs.HasPlateLayout(c.ref), c.hasPlate);
    }
}

// A set is stored by value, so an include added to the original afterwards does not reach the
// collection. A copied collection likewise keeps its sets when the source clears its own.
TEST(Packs, PackSetsAreCopiedAndClearedWithoutTouchingCopies) {
    CPacks::CSet set;
    set.Name = "Spring";
    set.AddInclude("A", "Pack A", "1");

    CPacks packs;
    packs.AddPack({"/t/A.qjt", "A", "", "", "", "", ""});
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

TEST(Packs, RecordsByNameAndCodeAndTheirRemovalByFile) {
    CPacks packs;
    packs.AddPack({"/a/Classic.qjt", "Classic", "Classic A", "K1", "P", "S", "D"});
    packs.AddPack({"/a/Mini.qjt", "Mini", "Mini", "k1", "", "", ""});
    packs.AddPack({"/a/Wallet.qjt", "Wallet", "Wallet", "K1", "", "", ""});
    packs.AddPack({"/b/classic.qjt", "classic", "Classic B", "K2", "", "", ""}); // the last file of a name wins
    // Four packs were added but three are left: names compare without regard to case, so the
    // second classic took the place of the first.
    ASSERT_EQ(packs.Packs().size(), 3);
    const CPacks::PackRecord& classic = packs.GetPack({-1, "CLASSIC"});
    EXPECT_EQ(classic.Path, "/b/classic.qjt");
    EXPECT_EQ(classic.DisplayName, "Classic B");
    // The record is replaced whole; nothing is carried over from the first Classic where the new
    // one is empty.
    EXPECT_EQ(classic.DefaultItem, "");

    // Codes ignore case, so Mini's "k1" and Wallet's "K1" make two, and the name returned is the
    // first in list order. Classic no longer counts, as its code is now K2.
    EXPECT_EQ(packs.CountPacksByCode("K1"), std::make_pair(2, QString("Mini")));
    EXPECT_EQ(packs.CountPacksByCode("none"), std::make_pair(0, QString()));

    EXPECT_THROW(packs.GetPack({-1, "Missing"}), std::out_of_range);
    // HasPack and GetPack differ for an unnamed index out of range: the first accepts it, the
    // second throws.
    EXPECT_THROW(packs.GetPack({7, ""}), std::out_of_range);
    EXPECT_TRUE(packs.HasPack({7, ""})); // an unnamed index counts as known
    EXPECT_FALSE(packs.HasPack({-1, ""}));
    // Unlike packs, plate layouts accept the unnamed -1 as "none" and answer it with a record of
    // empty strings.
    EXPECT_TRUE(packs.HasPlateLayout({-1, ""}));
    EXPECT_TRUE(packs.GetPlateLayout({-1, ""}).Name.isEmpty());
    EXPECT_THROW(packs.GetPlateLayout({-1, "Plate"}), std::out_of_range);

    // Has the same path as the Mini pack but for letter case, so the one removal below has to take
    // out both the pack and the plate layout.
    packs.AddPlateLayout({"/A/MINI.qjt", "Mini plate", "Mini plate", "K1", "", ""});
    const CPacks copy = packs;
    packs.RemoveByPath("/a/mini.QJT");
    EXPECT_FALSE(packs.HasPack({-1, "Mini"}));
    EXPECT_FALSE(packs.HasPlateLayout({-1, "Mini plate"}));
    // Wallet moves from index 2 to 1 once Mini is gone: an index kept from before a removal may
    // name another pack.
    EXPECT_EQ(packs.FindPack({-1, "Wallet"}), 1); // order of the rest kept
    // Changing a collection leaves its copies alone.
    EXPECT_TRUE(copy.HasPack({-1, "Mini"}));
    EXPECT_TRUE(copy.HasPlateLayout({-1, "Mini plate"}));
    EXPECT_EQ(copy.CountPlateLayoutsByCode("k1").first, 1);
}

// A page keeps its pack's record as it was when the page was made, however
// the catalogue changes afterwards.
TEST(Packs, AKeptRecordOutlivesChangesOfTheCollection) {
    CPacks packs;
    packs.AddPack({"/a/Classic.qjt", "Classic", "Classic A", "K1", "", "", ""});
    packs.AddPlateLayout({"/a/Sheet.qjt", "Sheet", "Sheet A", "", "", ""});
    // The records are kept before the three changes below: one replaces the pack, one removes the
    // plate layout and one empties the packs.
    const KeptRecord<CPacks::PackRecord> pack = packs.KeepPack(0);
    const KeptRecord<CPacks::PlateLayoutRecord> plate = packs.KeepPlateLayout(0);
    packs.AddPack({"/b/Classic.qjt", "Classic", "Classic B", "K2", "", "", ""}); // replaces it in place
    packs.RemoveByPath("/a/Sheet.qjt");
    packs.ClearPacks();
    EXPECT_EQ(pack->DisplayName, "Classic A");
    EXPECT_EQ(plate->DisplayName, "Sheet A");

    EXPECT_TRUE(packs.KeepPack(-1)->Name.isEmpty()); // none: a record of empty strings
    EXPECT_TRUE(KeptRecord<CPacks::PackRecord>()->Path.isEmpty());
    // Only -1 means "none". Index 0 throws here because the packs have been cleared.
    EXPECT_THROW(packs.KeepPack(0), std::out_of_range);
    EXPECT_THROW(packs.KeepPlateLayout(3), std::out_of_range);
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
    // Writing through the non-const index gives the copy its own data; reading with At leaves the
    // sharing as it is.
    copy[0].X = 4;
    EXPECT_FALSE(copy.IsSharedWith(list));
    EXPECT_EQ(list.At(0).X, 1);
    EXPECT_EQ(copy.At(0).X, 4);
}
