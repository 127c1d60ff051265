// The search for the common cell and the sharing of portraits over holders:
// grid growth, boards, groups, equal holders, stops and failures, and a
// property over many random requests.
#include "pages/composite/arrangement/ArrangementPart.h"
#include "pages/composite/arrangement/ArrangementSolver.h"
#include "pages/composite/arrangement/tests/ArrangementTestRequests.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <set>

using namespace arrangementtest;

namespace {

struct Solved {
    SolveOutcome outcome;
    ArrangementResults results;
};

Solved Solve(
        const ArrangementInput& input, StopPoll stop = [] { return false; }) {
    Solved solved;
    solved.outcome = SolveArrangement(input, stop, solved.results);
    return solved;
}

std::vector<double> RowCentres(const ArrangementResult& result) {
    std::set<double> ys;
    for (const auto& cell : result.cells)
        ys.insert(cell.cy);
    return {ys.begin(), ys.end()};
}

TEST(ArrangementSolver, GrowsTheLeadUntilThePortraitsFit) {
    // 12 portraits in a holder twice as wide as high, square cells: one row
    // of 2, then 2 rows of 4 (the 0.3 rule refuses a column), then 3 rows of
    // 6; with flag 0x100 columns come freely, ending at the same cell.
    for (int flags : {int(RowsPlain), RowsPlain | ArrangementScanFromBottomFlag}) {
        const Solved solved = Solve(Input({Holder(0, 0, 200, 100)}, 12, flags));
        ASSERT_TRUE(solved.outcome.ok) << flags;
        ASSERT_EQ(solved.results.size(), 1u);
        const ArrangementResult& r = solved.results[0];
        EXPECT_DOUBLE_EQ(r.cellSize.width, 100.0 / 3) << flags;
        EXPECT_EQ(r.cells.size(), 12u);
        EXPECT_EQ(RowCentres(r).size(), 3u);
        EXPECT_EQ(r.order, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    }
}

TEST(ArrangementSolver, SharesPortraitsByFreeCellsAndGroups) {
    struct Case {
        const char* what;
        int count;
        int groupCount;
        bool ownGroup;
        std::vector<std::size_t> cells; // per holder
    } cases[] = {
            {"group reserves its count", 10, 5, false, {5, 5}},
            {"own group reserves one fewer", 10, 5, true, {6, 4}},
            {"no group: both holders share", 10, 0, false, {5, 5}},
    };
    for (const Case& c : cases) {
        ArrangementBlock grouped = Holder(0, 120, 200, 100);
        if (c.groupCount != 0) {
            grouped.grouped = true;
            grouped.groupNames = {QStringLiteral("Choir")};
        }
        ArrangementInput input = Input({Holder(0, 0, 200, 100), grouped}, c.count);
        if (c.groupCount != 0)
            input.request.groups[{QStringLiteral("Choir")}] = ArrangementGroup{1, c.groupCount, {1}};
        if (c.ownGroup)
            input.ownGroup = {QStringLiteral("Choir")};
        const Solved solved = Solve(input);
        ASSERT_TRUE(solved.outcome.ok) << c.what;
        EXPECT_EQ(solved.results[0].cells.size(), c.cells[0]) << c.what;
        EXPECT_EQ(solved.results[1].cells.size(), c.cells[1]) << c.what;
    }
}

TEST(ArrangementSolver, HoldersOfAbsentGroupsStayEmpty) {
    ArrangementBlock absent = Holder(0, 120, 200, 100);
    absent.grouped = true;
    absent.groupNames = {QStringLiteral("\t")};
    const Solved solved = Solve(Input({Holder(0, 0, 200, 100), absent}, 7));
    ASSERT_TRUE(solved.outcome.ok);
    EXPECT_EQ(solved.results[0].cells.size(), 7u);
    EXPECT_TRUE(solved.results[1].cells.empty());
}

TEST(ArrangementSolver, EqualHoldersShareOneCellFoundByTheFirstLead) {
    const Solved solved = Solve(Input({Holder(0, 0, 100, 100), Holder(150, 0, 100, 100)}, 8));
    ASSERT_TRUE(solved.outcome.ok);
    EXPECT_EQ(solved.results[0].cells.size(), 4u);
    EXPECT_EQ(solved.results[1].cells.size(), 4u);
    EXPECT_DOUBLE_EQ(solved.results[0].cellSize.width, 50);
    EXPECT_DOUBLE_EQ(solved.results[1].cellSize.width, 50);
    EXPECT_DOUBLE_EQ(solved.results[1].cells[0].cx - solved.results[0].cells[0].cx, 150);
}

TEST(ArrangementSolver, KeepsBoardsObstaclesAndRowLimits) {
    ArrangementBlock holder = Holder(0, 0, 200, 150);
    holder.boardPlace = BoardBottomRow;
    holder.obstacles = {Mm(20, 20, 30, 30)};
    holder.placeHead = 3;
    ArrangementInput input = Input({holder}, 20);
    input.boardSize = Size(pmvImage::UnitsMillimetre, 60, 20);
    const Solved solved = Solve(input);
    ASSERT_TRUE(solved.outcome.ok);
    const ArrangementResult& r = solved.results[0];
    ASSERT_EQ(r.cells.size(), 20u);
    ASSERT_TRUE(r.hasBoard);
    const double top = RowCentres(r).front();
    int headCells = 0;
    for (const auto& cell : r.cells) {
        EXPECT_FALSE(Overlaps(cell, r.boardFrame));
        EXPECT_FALSE(Overlaps(cell, holder.obstacles[0]));
        headCells += cell.cy == top;
    }
    EXPECT_EQ(headCells, 3);
    EXPECT_DOUBLE_EQ(r.boardFrame.height, r.cells[0].height);
    EXPECT_GT(r.boardFrame.cy, RowCentres(r).back() - 1e-9);
}

TEST(ArrangementSolver, SingleRowStaysOneRowInATallHolder) {
    const Solved solved = Solve(Input({Holder(0, 0, 60, 200)}, 5, RowsSingle));
    ASSERT_TRUE(solved.outcome.ok);
    EXPECT_EQ(solved.results[0].cells.size(), 5u);
    EXPECT_EQ(RowCentres(solved.results[0]).size(), 1u);
}

TEST(ArrangementSolver, BottomUpOrderReadsTheRowsFromTheBottom) {
    // 3 rows of 2 in a 40 x 60 mm holder; bottom-up and a reversed fill
    // cancel.
    struct Case {
        int placeBottomUp, fill;
        std::vector<int> order;
    } cases[] = {
            {0, 0, {0, 1, 2, 3, 4, 5}},
            {1, 0, {4, 5, 2, 3, 0, 1}},
            {0, 1, {4, 5, 2, 3, 0, 1}},
            {1, 1, {0, 1, 2, 3, 4, 5}},
    };
    for (const Case& c : cases) {
        ArrangementBlock holder = Holder(0, 0, 40, 60);
        holder.placeBottomUp = c.placeBottomUp;
        holder.fill = c.fill;
        const Solved solved = Solve(Input({holder}, 6));
        ASSERT_TRUE(solved.outcome.ok);
        EXPECT_EQ(solved.results[0].order, c.order) << c.placeBottomUp << " " << c.fill;
    }
}

TEST(ArrangementSolver, TransformsEveryFrame) {
    ArrangementInput input = Input({Holder(0, 0, 40, 20)}, 2);
    input.request.scaleX = 2;
    input.request.scaleY = 0.5;
    input.request.offsetX = 100;
    input.request.offsetY = -10;
    const Solved solved = Solve(input);
    ASSERT_TRUE(solved.outcome.ok);
    EXPECT_TRUE(SameFrame(solved.results[0].cells[0], Mm(10 * 2 + 100, 10 * 0.5 - 10, 40, 10)));
    EXPECT_EQ(solved.results[0].cellSize.width, 20); // the cell itself stays in holder units
}

TEST(ArrangementSolver, FailsWithoutACellSizeThatFits) {
    ArrangementBlock zero = Holder(0, 0, 0, 50);
    zero.grouped = true;
    zero.groupNames = {QStringLiteral("Band")};
    ArrangementInput uncovered = Input({Holder(0, 0, 100, 100), zero}, 10);
    uncovered.request.groups[{QStringLiteral("Band")}] = ArrangementGroup{1, 3, {1}};
    ArrangementInput flatAspect = Input({Holder(0, 0, 100, 100)}, 4);
    flatAspect.cellAspect.height = 0;
    ArrangementBlock headless = Holder(0, 0, 100, 100);
    headless.placeHead = 2;
    headless.placeFeet = 2;
    const ArrangementInput cases[] = {
            Input({}, 3),                           // no holders
            Input({Holder(0, 0, 100, 100)}, 10000), // cells under 20 square millimetres
            uncovered,                              // a group without room
            flatAspect,                             // no cell shape
            Input({headless}, 1, RowsSingle),       // head and feet rows need two rows
    };
    for (const ArrangementInput& input : cases) {
        const Solved solved = Solve(input);
        EXPECT_FALSE(solved.outcome.ok);
        EXPECT_EQ(solved.outcome.message, QString::fromLatin1(kNoCellSizeMessage));
    }
}

TEST(ArrangementSolver, StopEndsTheSearchWithoutMessage) {
    const ArrangementInput input = Input({Holder(0, 0, 200, 100), Holder(0, 150, 100, 100)}, 40);
    int pollsOfAWholeSolve = 0;
    ASSERT_TRUE(Solve(input, [&] { return ++pollsOfAWholeSolve < 0; }).outcome.ok);
    ASSERT_GT(pollsOfAWholeSolve, 10);
    for (int polls : {0, 1, 3, 10}) {
        int asked = 0;
        const Solved solved = Solve(input, [&] { return ++asked > polls; });
        EXPECT_FALSE(solved.outcome.ok) << polls;
        EXPECT_TRUE(solved.outcome.message.isEmpty()) << polls;
    }
}

// ---------------------------------------------------------------------------
// Random requests

ArrangementInput RandomInput(std::mt19937& random) {
    auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); };
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    const int rowType = pick(1, 5);
    int flags = rowType;
    if (pick(0, 3) == 0)
        flags |= ArrangementOverlapFlag;
    flags |= pick(0, 3) << 8; // removal order
    ArrangementInput input = Input({}, pick(0, 6) == 0 ? pick(0, 3) : pick(1, 150), flags);
    input.overlapX = (flags & ArrangementOverlapFlag) ? uniform(0, 0.4) : 0;
    input.overlapY = (flags & ArrangementOverlapFlag) ? uniform(0, 0.4) : 0;
    input.cellAspect = Size(pmvImage::UnitsRelative, uniform(0.6, 1.4), uniform(0.6, 1.4));
    input.boardSize = Size(pmvImage::UnitsMillimetre, uniform(20, 80), uniform(8, 20));
    const int holders = pick(1, 4);
    for (int h = 0; h < holders; ++h) {
        ArrangementBlock block = Holder(uniform(0, 100), uniform(0, 200), uniform(40, 300), uniform(40, 300));
        if (pick(0, 4) == 0)
            block.frame = block.frame.ConvertTo(pmvImage::UnitsInch);
        const int obstacles = pick(0, 3);
        for (int o = 0; o < obstacles; ++o) {
            const auto& f = block.frame;
            // Some cover a whole side of the holder, some sit inside it.
            block.obstacles.push_back(pmvImage::TPmvFrame::Make(
                    f.units, f.cx + uniform(-0.6, 0.6) * f.width, f.cy + uniform(-0.6, 0.6) * f.height,
                    uniform(0.05, 1.3) * f.width, uniform(0.05, 0.4) * f.height, 0));
        }
        block.align = pick(0, 2);
        block.vAlign = pick(0, 2);
        block.place = pick(0, 4);
        block.placeBottomUp = pick(0, 1);
        block.fill = pick(0, 1);
        if (pick(0, 4) == 0)
            block.boardPlace = pick(1, 5);
        if (pick(0, 5) == 0)
            block.placeHead = pick(1, 4);
        if (pick(0, 5) == 0)
            block.placeFeet = pick(1, 4);
        input.request.blocks.push_back(block);
    }
    // Sometimes the last holder is reserved for a group.
    if (holders > 1 && pick(0, 2) == 0) {
        ArrangementBlock& last = input.request.blocks.back();
        last.grouped = true;
        last.groupNames = {QStringLiteral("Team")};
        const int count = pick(1, std::max(1, input.itemCount / 2));
        input.request.groups[{QStringLiteral("Team")}] = ArrangementGroup{1, count, {holders - 1}};
        if (pick(0, 1) == 0)
            input.ownGroup = {QStringLiteral("Team")};
    }
    return input;
}

TEST(ArrangementSolver, RandomRequestsPlaceExactlyTheirPortraitsTheSameEachTime) {
    std::mt19937 random(20240611);
    int solvedCount = 0;
    for (int i = 0; i < 200; ++i) {
        const ArrangementInput input = RandomInput(random);
        const Solved first = Solve(input);
        if (!first.outcome.ok) {
            EXPECT_EQ(first.outcome.message, QString::fromLatin1(kNoCellSizeMessage)) << "request " << i;
            continue;
        }
        ++solvedCount;
        ASSERT_EQ(first.results.size(), input.request.blocks.size()) << "request " << i;
        EXPECT_EQ(CellCount(first.results), static_cast<std::size_t>(input.itemCount)) << "request " << i;
        // One cell size and one picture size for the whole arrangement.
        std::set<std::pair<double, double>> cellSizes, pictureSizes;
        for (const ArrangementResult& r : first.results) {
            if (r.cells.empty())
                continue;
            const pmvImage::MeasuredSize mm = r.cellSize.ConvertUnits(pmvImage::UnitsMillimetre);
            cellSizes.emplace(std::round(mm.width * 1e6), std::round(mm.height * 1e6));
            const pmvImage::TPmvFrame picture = r.cells[0].ConvertTo(pmvImage::UnitsMillimetre);
            pictureSizes.emplace(std::round(picture.width * 1e6), std::round(picture.height * 1e6));
            for (const auto& cell : r.cells) {
                EXPECT_DOUBLE_EQ(cell.width, r.cells[0].width) << "request " << i;
                EXPECT_DOUBLE_EQ(cell.height, r.cells[0].height) << "request " << i;
            }
            std::vector<int> order = r.order;
            std::sort(order.begin(), order.end());
            for (std::size_t e = 0; e < order.size(); ++e)
                EXPECT_EQ(order[e], static_cast<int>(e)) << "request " << i;
        }
        EXPECT_LE(cellSizes.size(), 1u) << "request " << i;
        EXPECT_LE(pictureSizes.size(), 1u) << "request " << i;
        EXPECT_TRUE(SameResults(Solve(input).results, first.results)) << "request " << i;
    }
    // The generator makes mostly solvable requests.
    EXPECT_GT(solvedCount, 100);
}

} // namespace
