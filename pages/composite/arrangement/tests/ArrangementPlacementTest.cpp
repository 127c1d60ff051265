// Placement of portraits into a holder's free cells: the reduction of the
// rows to the portraits a holder receives, the row types, the numbering
// orders and the frames a holder emits.
#include "pages/composite/arrangement/ArrangementGrid.h"
#include "pages/composite/arrangement/ArrangementPart.h"
#include "pages/composite/arrangement/tests/ArrangementTestRequests.h"

#include <gtest/gtest.h>

using namespace arrangementtest;

namespace {

ArrangementGrid FullGrid(int rows, int cols) {
    return BuildArrangementGrid(std::vector<unsigned char>(static_cast<std::size_t>(rows * cols), 1), rows, cols);
}

std::vector<int> RowPlaces(const ArrangementGrid& grid) {
    std::vector<int> places;
    for (const ArrangementRow& row : grid.rowList)
        places.push_back(row.Places());
    return places;
}

PlacementRules Rules(int flags, int head = 0, int feet = 0, bool grouped = false) {
    PlacementRules rules;
    rules.flags = flags;
    rules.placeHead = head;
    rules.placeFeet = feet;
    rules.grouped = grouped;
    return rules;
}

TEST(ArrangementGrid, BuildsRunsAroundBlockedCells) {
    // 1 = free: ". x . . x" style rows.
    const std::vector<unsigned char> mask = {1, 0, 1, 1, 0, /**/ 1, 1, 1, 1, 1};
    const ArrangementGrid grid = BuildArrangementGrid(mask, 2, 5);
    ASSERT_EQ(grid.Rows(), 2);
    EXPECT_EQ(grid.total, 8);
    ASSERT_EQ(grid.rowList[0].runs.size(), 2u);
    EXPECT_TRUE(grid.rowList[0].hasGap);
    EXPECT_EQ(grid.rowList[0].runs[0].centre, 0.5);
    EXPECT_EQ(grid.rowList[0].runs[1].centre, 3.0);
    EXPECT_EQ(grid.rowList[0].runs[1].length, 2);
    EXPECT_FALSE(grid.rowList[1].hasGap);
    // The content reaches from 0 to 4 cells: 2.5 left and 1.5 right of the
    // centre, the end runs counted from their inner edges.
    EXPECT_EQ(LeftMargin(grid.rowList[0], 5), 2.5);
    EXPECT_EQ(RightMargin(grid.rowList[0], 5), 3.0 - 1 + 2 - 2.5);
    EXPECT_EQ(RightMargin(grid.rowList[1], 5), 2.5);
}

TEST(ArrangementGrid, ReducesRowsToThePortraits) {
    struct Case {
        const char* what;
        int rows, cols, k;
        PlacementRules rules;
        std::vector<int> places;
        double ratio;
    } cases[] = {
            {"full grid", 3, 4, 12, Rules(RowsPlain), {4, 4, 4}, 1.0},
            {"plain rows, two short", 3, 4, 10, Rules(RowsPlain), {4, 3, 3}, 1.0},
            {"plain rows shorten from the bottom to three", 3, 6, 12, Rules(RowsPlain), {6, 3, 3}, 1.0},
            {"plain rows of two shorten from the middle out", 3, 2, 4, Rules(RowsPlain), {1, 1, 2}, 1.0},
            {"an emptied row goes", 3, 2, 2, Rules(RowsPlain), {1, 1}, 0.5},
            {"single row", 1, 8, 5, Rules(RowsSingle), {5}, 5.0 / 8},
            {"edges rows shorten together", 3, 5, 12, Rules(RowsPlainToEdges), {4, 4, 4}, 4.0 / 5},
            {"head row of 3", 3, 5, 13, Rules(RowsPlain, 3), {3, 5, 5}, 1.0},
            {"head and feet rows", 4, 5, 14, Rules(RowsPlain, 2, 2), {2, 5, 5, 2}, 1.0},
            {"grouped holders drop rows they need not", 4, 6, 9, Rules(RowsPlain, 0, 0, true), {3, 3, 3}, 0.5},
            {"staggered", 4, 4, 18, Rules(RowsStaggered), {4, 5, 4, 5}, 5.0 / 4},
            {"stepped", 4, 6, 15, Rules(RowsStepped), {3, 3, 3, 6}, 1.0},
            {"nothing to place", 2, 3, 0, Rules(RowsPlain), {}, 0.0},
    };
    for (const Case& c : cases) {
        ArrangementGrid grid = FullGrid(c.rows, c.cols);
        const double ratio = ReduceArrangementGrid(grid, c.k, c.rules);
        EXPECT_EQ(grid.total, c.k) << c.what;
        EXPECT_EQ(RowPlaces(grid), c.places) << c.what;
        EXPECT_DOUBLE_EQ(ratio, c.ratio) << c.what;
    }
}

TEST(ArrangementGrid, DroppingRowsKeepsRoomForEveryPortrait) {
    // Rows of 8, 1, 1 and 8 free cells: a grouped holder drops the last row,
    // but not the one after, which would leave 9 places for 10 portraits.
    std::vector<unsigned char> mask(32, 1);
    for (int c = 1; c < 8; ++c)
        mask[8 + c] = mask[16 + c] = 0;
    ArrangementGrid grid = BuildArrangementGrid(mask, 4, 8);
    ReduceArrangementGrid(grid, 10, Rules(RowsPlain, 0, 0, true));
    EXPECT_EQ(RowPlaces(grid), (std::vector<int>{8, 1, 1}));
}

TEST(ArrangementGrid, ShortenedRowsStayCentred) {
    ArrangementGrid grid = FullGrid(3, 4);
    ReduceArrangementGrid(grid, 10, Rules(RowsPlain));
    for (const ArrangementRow& row : grid.rowList)
        EXPECT_EQ(row.runs.at(0).centre, 2.0);
    // A broken row keeps a place in each run and gives at its ends.
    const std::vector<unsigned char> mask = {1, 1, 1, 0, 1, 1, 1};
    ArrangementGrid broken = BuildArrangementGrid(mask, 1, 7);
    ReduceArrangementGrid(broken, 4, Rules(RowsSingle));
    ASSERT_EQ(broken.rowList[0].runs.size(), 2u);
    EXPECT_EQ(broken.rowList[0].runs[0].length, 2);
    EXPECT_EQ(broken.rowList[0].runs[1].length, 2);
}

TEST(ArrangementNumbering, FollowsThePlaceValue) {
    struct Case {
        int n, place, align, row;
        std::vector<int> order;
    } cases[] = {
            {5, PlaceFromBothEnds, AlignCentre, 0, {4, 0, 3, 1, 2}},
            {6, PlaceFromMiddle, AlignCentre, 0, {2, 3, 1, 4, 0, 5}},
            {5, PlaceFromMiddle, AlignCentre, 0, {2, 1, 3, 0, 4}},
            {4, PlaceRightToLeft, AlignCentre, 0, {3, 2, 1, 0}},
            {4, PlaceLeftToRight, AlignCentre, 0, {0, 1, 2, 3}},
            {5, PlaceEverySecond, AlignCentre, 0, {1, 3, 0, 2, 4}},
            {5, PlaceEverySecond, AlignCentre, 1, {0, 2, 4, 1, 3}},
            {4, PlaceEverySecond, AlignRight, 0, {0, 2, 1, 3}},
            {5, PlaceEverySecond, AlignRight, 1, {1, 3, 0, 2, 4}},
            {4, PlaceEverySecond, AlignLeft, 1, {1, 3, 0, 2}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RunNumbering(c.n, c.place, c.align, c.row), c.order)
                << "n " << c.n << " place " << c.place << " align " << c.align << " row " << c.row;
}

// A part fitted with 10 mm cells in a 40 x 30 mm holder at (0, 0).
struct FittedPart {
    explicit FittedPart(ArrangementBlock holder, double overlap = 0, int flags = RowsPlain)
        : block(std::move(holder)),
          part(block, Size(pmvImage::UnitsRelative, 1, 1), UnitRelativeSize(), overlap, overlap, false) {
        part.FitToCell(Size(pmvImage::UnitsMillimetre, 10, 10));
        this->flags = flags;
    }
    PartFrames Place(int k) {
        part.PlaceItems(k, flags, false);
        return part.EmitFrames(0, flags, part.PictureSize(0));
    }
    ArrangementBlock block;
    ArrangementPart part;
    int flags;
};

TEST(ArrangementFrames, CentresRunsAndAlignsThemInTheHolder) {
    FittedPart fitted(Holder(0, 0, 40, 30));
    ASSERT_EQ(fitted.part.Capacity(), 12);
    PartFrames out = fitted.Place(10);
    ASSERT_EQ(out.frames.size(), 10u);
    // Rows of 4, 3, 3: the short rows centred on the holder's middle.
    EXPECT_TRUE(SameFrame(out.frames[0], Mm(5, 5, 10, 10)));
    EXPECT_TRUE(SameFrame(out.frames[4], Mm(10, 15, 10, 10)));
    EXPECT_TRUE(SameFrame(out.frames[9], Mm(30, 25, 10, 10)));
    EXPECT_EQ(out.runs[1], (std::vector<std::pair<int, int>>{{4, 3}}));

    ArrangementBlock left = Holder(0, 0, 45, 15);
    left.align = AlignLeft;
    left.vAlign = VAlignBottom;
    left.place = PlaceRightToLeft;
    FittedPart aligned(left);
    out = aligned.Place(3);
    // One row of three, moved to the holder's left and bottom edges.
    ASSERT_EQ(out.frames.size(), 3u);
    EXPECT_DOUBLE_EQ(out.frames[0].cx - out.frames[0].width / 2, 0);
    EXPECT_DOUBLE_EQ(out.frames[0].cy + out.frames[0].height / 2, 15);
    EXPECT_EQ(out.numbering[0], (std::vector<int>{2, 1, 0}));
}

TEST(ArrangementFrames, OverlappedCellsStepByThePictureLessTheOverlap) {
    FittedPart fitted(Holder(0, 0, 40, 10), 0.5, RowsPlain | ArrangementOverlapFlag);
    // 10 mm cells overlapping by half: 7 would fill 40 mm exactly, so 6 fit.
    ASSERT_EQ(fitted.part.Cols(), 6);
    const PartFrames out = fitted.Place(6);
    ASSERT_EQ(out.frames.size(), 6u);
    EXPECT_DOUBLE_EQ(out.frames[1].cx - out.frames[0].cx, 5);
    EXPECT_DOUBLE_EQ(out.frames[0].width, 10);
}

TEST(ArrangementPart, ObstaclesTrimTheHolderOrBlockCells) {
    // A caption box across the holder's whole bottom edge trims the frame;
    // a small logo inside blocks the cells it touches.
    ArrangementBlock holder = Holder(0, 0, 40, 40);
    holder.obstacles = {Mm(20, 37, 50, 10), Mm(15, 5, 2, 2)};
    ArrangementPart part(holder, Size(pmvImage::UnitsRelative, 1, 1), UnitRelativeSize(), 0, 0, false);
    EXPECT_DOUBLE_EQ(part.Frame().height, 32);
    EXPECT_DOUBLE_EQ(part.Frame().cy, 16);
    EXPECT_EQ(part.FitToCell(Size(pmvImage::UnitsMillimetre, 10, 10)), 4 * 3 - 1);
    part.PlaceItems(11, RowsPlain, false);
    for (const pmvImage::TPmvFrame& frame : part.EmitFrames(1, RowsPlain, part.PictureSize(1)).frames)
        for (const pmvImage::TPmvFrame& obstacle : holder.obstacles)
            EXPECT_FALSE(Overlaps(frame, obstacle));
}

TEST(ArrangementPart, BoardTakesCellsOfARowOrLeavesNoRoom) {
    ArrangementBlock holder = Holder(0, 0, 60, 30);
    holder.boardPlace = BoardBottomRow;
    const pmvImage::MeasuredSize board = Size(pmvImage::UnitsMillimetre, 30, 10);
    ArrangementPart part(holder, Size(pmvImage::UnitsRelative, 1, 1), board, 0, 0, false);
    // 6 x 3 cells; the board, 3 cells wide, blocks the 4 cells it touches in
    // the middle of the bottom row.
    EXPECT_EQ(part.FitToCell(Size(pmvImage::UnitsMillimetre, 10, 10)), 18 - 4);
    EXPECT_TRUE(SameFrame(part.BoardFrame(), Mm(30, 25, 30, 10)));

    const pmvImage::MeasuredSize wide = Size(pmvImage::UnitsMillimetre, 70, 10);
    ArrangementPart tooWide(holder, Size(pmvImage::UnitsRelative, 1, 1), wide, 0, 0, false);
    EXPECT_EQ(tooWide.FitToCell(Size(pmvImage::UnitsMillimetre, 10, 10)), 0);
}

TEST(ArrangementPart, HeadAndFeetLimitsLeaveRoomForThePortraits) {
    // A 5 x 3 grid: rows of 5; a limit left at 0 keeps its row whole, and
    // one cell must be left over.
    struct Case {
        int head, feet, rows, items;
        bool fits;
    } cases[] = {
            {0, 0, 3, 15, true}, {3, 0, 3, 12, true},  {3, 0, 3, 13, false}, {0, 2, 3, 11, true}, {0, 2, 3, 12, false},
            {3, 2, 3, 9, true},  {3, 2, 3, 10, false}, {6, 0, 3, 1, false},  {2, 2, 1, 1, false}, {2, 0, 1, 1, true},
    };
    for (const Case& c : cases) {
        ArrangementBlock holder = Holder(0, 0, 50, 10 * c.rows);
        holder.placeHead = c.head;
        holder.placeFeet = c.feet;
        ArrangementPart part(holder, Size(pmvImage::UnitsRelative, 1, 1), UnitRelativeSize(), 0, 0, false);
        part.FitToCell(Size(pmvImage::UnitsMillimetre, 10, 10));
        EXPECT_EQ(part.CheckHeadFeet(c.items), c.fits) << c.head << " " << c.feet << " " << c.items;
    }
}

TEST(ArrangementPart, CountsCellsThatFitStrictly) {
    struct Case {
        double length, cell, overlap;
        int count;
    } cases[] = {
            {40, 10, 0, 4},
            {39.9, 10, 0, 3},
            {40, 10, 0.5, 6},
            {45, 10, 0.5, 7},
            {5, 10, 0, 0},
            {40, 0, 0, 0},
            {0, 10, 0, 0},
            {1e9, 1, 0, kMaxCellsPerLine},
            {500, 10, 0.999, kMaxCellsPerLine},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CountCells(c.length, c.cell, c.overlap), c.count)
                << c.length << " / " << c.cell << " o " << c.overlap;
}

} // namespace
