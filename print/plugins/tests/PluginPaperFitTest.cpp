// Fitting an image to a plug-in's paper: the turn, the quarter-turn code,
// the forced sizes and what the plug-in is told, for pages and for cut pieces
// with the cutter's margin.
#include "print/plugins/PluginPaperFit.h"

#include <gtest/gtest.h>

namespace {

// The cases below pass these by position: Paper(6, 1, 0, 0, 3, 9) is width 6, mode 1, neither
// orientation set, flags 3 and length 9.
PluginPaper Paper(float width, int mode, int a = 0, int b = 0, int flags = 0, float length = 0) {
    PluginPaper paper;
    paper.width = width;
    paper.mode = mode;
    paper.orientationA = std::int16_t(a);
    paper.orientationB = std::int16_t(b);
    paper.flags = flags;
    paper.length = length;
    return paper;
}

// The bitmap size is given before the turn and the output size after it, so codes 1 and 3 swap the
// two sides and codes 0 and 2 keep them.
struct FitCase {
    const char* what;
    float w, h;
    PluginPaper paper;
    bool cutter;
    int code;
    float bitmapW, bitmapH, outW, outH;
};

TEST(PluginPaperFit, PagesTurnAndTakeTheForcedSizes) {
    // In mode 1 the paper's width runs along the output's width, in mode 2 along its height. Flag
    // 1 forces that side to the paper's width, flag 2 the other side to its length. For a turned 4
    // x 6 with flag 2 and length 9, the output is 6 x 9 and the bitmap, before the turn, 9 x 6.
    const FitCase cases[] = {
            {"both fit, taller: turned", 4, 6, Paper(6, 1), false, 3, 4, 6, 6, 4},
            {"turned with B alone set", 4, 6, Paper(6, 1, 0, 1), false, 1, 4, 6, 6, 4},
            {"turned with A and B set", 4, 6, Paper(6, 1, 1, 1), false, 3, 4, 6, 6, 4},
            {"turned, cutter on", 4, 6, Paper(6, 1, 0, 1), true, 3, 4, 6, 6, 4},
            {"neither fits: 30 not above 40", 6, 8, Paper(5, 1), false, 0, 6, 8, 6, 8},
            {"neither fits, A set", 6, 8, Paper(5, 1, 1), false, 2, 6, 8, 6, 8},
            {"only turned fits", 8, 5, Paper(6, 1), false, 3, 8, 5, 5, 8},
            {"forced 6 x 9", 6, 4, Paper(6, 1, 0, 0, 3, 9), false, 0, 6, 9, 6, 9},
            {"turned, length forced", 4, 6, Paper(6, 1, 0, 0, 2, 9), false, 3, 9, 6, 6, 9},
            {"mode 2 both fit, wider: turned", 6, 4, Paper(6, 2), false, 3, 6, 4, 4, 6},
            {"mode 2 forced width unturned", 4, 5, Paper(6, 2, 0, 0, 1), false, 0, 4, 6, 4, 6},
            {"other modes decide like 2, force nothing", 6, 4, Paper(6, 7, 0, 0, 3, 9), false, 3, 6, 4, 4, 6},
            {"no paper width", 4, 6, Paper(0, 1, 1, 1, 3, 9), false, 0, 4, 6, 4, 6},
            {"mode 0", 4, 6, Paper(6, 0, 1, 1, 3, 9), false, 0, 4, 6, 4, 6},
    };
    for (const FitCase& c : cases) {
        const PaperFit fit = FitToPluginPaper(c.w, c.h, c.paper, c.cutter);
        EXPECT_EQ(fit.quarterTurns, c.code) << c.what;
        EXPECT_FLOAT_EQ(fit.bitmapWidth, c.bitmapW) << c.what;
        EXPECT_FLOAT_EQ(fit.bitmapHeight, c.bitmapH) << c.what;
        EXPECT_FLOAT_EQ(fit.outputWidth, c.outW) << c.what;
        EXPECT_FLOAT_EQ(fit.outputHeight, c.outH) << c.what;
    }
}

TEST(PluginPaperFit, CutterPiecesTakeTheMarginAlongTheFeed) {
    struct PieceCase {
        int mode, axis;
        bool onWidth;
        int code;
        float bitmapW, bitmapH;
    };
    // Axis 1 puts the margin on the piece's width and axis 2 on its height; the turn then brings
    // that side along the feed. In mode 1 with axis 1, 4 x 3 grows to 4.05 x 3 and is turned, so
    // the 4.05 becomes the output's height.
    const PieceCase cases[] = {
            {1, 2, false, 0, 4, 3.05f},
            {1, 1, true, 3, 4.05f, 3},
            {2, 1, true, 0, 4.05f, 3},
            {2, 2, false, 3, 4, 3.05f},
    };
    for (const PieceCase& c : cases) {
        // Starts as the opposite of the expected answer, so a call that leaves it unwritten fails.
        bool onWidth = !c.onWidth;
        const PaperFit fit = FitPieceForCutter(4, 3, Paper(6, c.mode, 0, 1), c.axis, 0.05f, &onWidth);
        EXPECT_EQ(onWidth, c.onWidth) << c.mode << "/" << c.axis;
        EXPECT_EQ(fit.quarterTurns, c.code) << c.mode << "/" << c.axis;
        EXPECT_FLOAT_EQ(fit.bitmapWidth, c.bitmapW) << c.mode << "/" << c.axis;
        EXPECT_FLOAT_EQ(fit.bitmapHeight, c.bitmapH) << c.mode << "/" << c.axis;
    }
    // Other modes add nothing and decide as pages do.
    bool onWidth = true;
    // Axis 1 would widen the piece to 4.05 in modes 1 and 2. Here the width must stay 4 and the
    // flag, which starts true, must be set to false.
    const PaperFit other = FitPieceForCutter(4, 6, Paper(6, 0), 1, 0.05f, &onWidth);
    EXPECT_FALSE(onWidth);
    EXPECT_EQ(other.quarterTurns, 0);
    EXPECT_FLOAT_EQ(other.bitmapWidth, 4);
}

} // namespace
