// The frame arithmetic of moving, resizing and nudging, the selection's
// frames and bounds, Tab, and the selection model over a parsed design.
#include "designer/FrameEditing.h"
#include "designer/SelectionModel.h"
#include "imaging/design/BarcodesFills.h"
#include "imaging/design/Composite.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using pmvImage::TPmvFrame;

TPmvFrame Inch(double cx, double cy, double w, double h, double r = 0) {
    return TPmvFrame::Make(pmvImage::UnitsInch, cx, cy, w, h, r);
}

void ExpectEditedFrame(const TPmvFrame& f, const TPmvFrame& want, const char* what) {
    EXPECT_EQ(f.units, want.units) << what;
    EXPECT_NEAR(f.cx, want.cx, 1e-9) << what;
    EXPECT_NEAR(f.cy, want.cy, 1e-9) << what;
    EXPECT_NEAR(f.width, want.width, 1e-9) << what;
    EXPECT_NEAR(f.height, want.height, 1e-9) << what;
    EXPECT_NEAR(f.rotation, want.rotation, 1e-12) << what;
}

TEST(FrameEditing, ExtentsOfTurnedFramesAndTheSelectionBounds) {
    const Extents e = ExtentsOf(Inch(5, 5, 4, 2, 0.25));
    EXPECT_NEAR(e.left, 4, 1e-9);
    EXPECT_NEAR(e.right, 6, 1e-9);
    EXPECT_NEAR(e.top, 3, 1e-9);
    // Setting extents keeps the rotation: a quarter-turned frame grows its
    // height when its extents widen.
    ExpectEditedFrame(WithExtents(Inch(5, 5, 4, 2, 0.25), Extents{4, 7, 3, 7}), Inch(5.5, 5, 4, 3, 0.25), "turned");

    SelectedFrames frames;
    ExpectEditedFrame(frames.Bounds(), SelectedFrames::DefaultBounds(), "empty");
    frames.Add(Inch(1, 1, 2, 2));
    frames.Add(TPmvFrame::Make(pmvImage::UnitsMillimetre, 127, 127, 25.4, 25.4)); // 4.5 .. 5.5 in
    ExpectEditedFrame(frames.Bounds(), Inch(2.75, 2.75, 5.5, 5.5), "two");
    frames.Remove(Inch(1, 1, 2, 2));
    ExpectEditedFrame(frames.Bounds(), TPmvFrame::Make(pmvImage::UnitsMillimetre, 127, 127, 25.4, 25.4), "one left");
    frames.Remove(TPmvFrame::Make(pmvImage::UnitsMillimetre, 127, 127, 25.4, 25.4));
    EXPECT_TRUE(frames.Frames().empty());
}

TEST(FrameEditing, MoveAndResize) {
    // A move in the snapped point's units comes back in the frame's own.
    ExpectEditedFrame(*MovedFrame(Inch(1, 1, 2, 2), pmvImage::UnitsMillimetre, 25.4, -12.7), Inch(2, 0.5, 2, 2),
                      "move");

    const Extents box{0, 4, 0, 2};
    EXPECT_FALSE(ResizedBox(box, 4, -4, 0));   // zero width
    EXPECT_FALSE(ResizedBox(box, 6, 0, -3));   // negative height
    EXPECT_TRUE(ResizedBox(box, 9, 100, 100)); // a move code moves no edge
    const Extents wider = *ResizedBox(box, 4, 4, 0);
    EXPECT_DOUBLE_EQ(wider.right, 8);

    // Scaled into the new box, or with Shift edges moved by the box's.
    ExpectEditedFrame(*ResizedFrame(Inch(3, 1, 2, 2), pmvImage::UnitsInch, box, wider, 4, false), Inch(6, 1, 4, 2),
                      "scaled");
    ExpectEditedFrame(*ResizedFrame(Inch(3, 1, 2, 2), pmvImage::UnitsInch, box, wider, 4, true), Inch(5, 1, 6, 2),
                      "shift");
    // A box without width cannot scale: its items resize as with Shift
    // (the scaled form would divide by zero).
    const Extents line{2, 2, 0, 2};
    const auto fromLine = ResizedFrame(Inch(2, 1, 0.5, 2), pmvImage::UnitsInch, line, Extents{2, 3, 0, 2}, 4, false);
    ASSERT_TRUE(fromLine);
    ExpectEditedFrame(*fromLine, Inch(2.5, 1, 1.5, 2), "zero-width box");
    // An item that would become empty is left as it is.
    EXPECT_FALSE(ResizedFrame(Inch(1, 1, 1, 1), pmvImage::UnitsInch, box, Extents{3, 4, 0, 2}, 8, true));
    // A frame that is not finite is never handed out.
    EXPECT_FALSE(MovedFrame(Inch(1, 1, 2, 2), pmvImage::UnitsInch, std::nan(""), 0));
}

TEST(FrameEditing, NudgeStepsAndKeys) {
    DesignerSettings s;
    s.NudgeAbsoluteUnits = NudgeInMillimetres;
    const auto step = ImageNudgeStep(pmvImage::UnitsInch, s);
    ASSERT_TRUE(step);
    EXPECT_DOUBLE_EQ(step->first, 0.1 / 25.4);
    ExpectEditedFrame(*NudgedFrame(Inch(1, 1, 2, 2), pmvImage::UnitsInch, 10 * step->first, 0, false),
                      Inch(1 + 1 / 25.4, 1, 2, 2), "Ctrl: ten steps");
    ExpectEditedFrame(*NudgedFrame(Inch(1, 1, 2, 2), pmvImage::UnitsInch, step->first, step->second, true),
                      Inch(1 + 0.05 / 25.4, 1 + 0.05 / 25.4, 2 + 0.1 / 25.4, 2 + 0.1 / 25.4), "resize");
    EXPECT_FALSE(NudgedFrame(Inch(1, 1, 0.1, 0.1), pmvImage::UnitsInch, -0.2, 0, true));
    s.NudgeAbstractX = 0.5;
    EXPECT_DOUBLE_EQ(ImageNudgeStep(pmvImage::UnitsAbstract, s)->first, 0.5);
    for (int units : {0, 2, 5})
        EXPECT_FALSE(ImageNudgeStep(units, s)) << units;
}

TEST(FrameEditing, TabWalksTheStack) {
    const struct {
        int last;
        bool shift, extend;
        int next;
    } cases[] = {
            {-1, false, false, 0},                       // nothing selected: the page
            {3, false, false, 2},  {0, false, false, 3}, // below the page: the topmost
            {3, true, false, 0},                         // Shift past the topmost: the page
            {3, true, true, 1},                          // extending never picks the page
            {1, false, true, 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NextTabIndex(4, c.last, c.shift, c.extend), c.next) << c.last << c.shift << c.extend;
    EXPECT_EQ(NextTabIndex(0, -1, false, false), -1);
}

TEST(SelectionModel, ParsePruneAndRematch) {
    auto page = pmvImage::Composite::make();
    pmvImage::MeasuredSize size;
    size.units = pmvImage::UnitsInch;
    size.width = 8;
    size.height = 10;
    page->setSize(size);
    auto inner = pmvImage::Composite::make();
    inner->addChild("", "deep", Inch(0.5, 0.5, 1, 1), {}, pmvImage::Fill::make());
    auto fill = pmvImage::Fill::make();
    page->addChild("", "a", Inch(1, 1, 2, 2), {}, fill);
    page->addChild("", "group", Inch(4, 4, 2, 2), {}, inner);

    const pmvImage::Rect rect{0, 0, 80, 100};
    const ParseItems items = BuildCanvasParseList(page, rect);
    ASSERT_EQ(items.size(), 3u); // the page, "a", "group"; not "deep"
    EXPECT_TRUE(IsPageItem(*items[0], page.get()));
    EXPECT_EQ(items[1]->object(), fill);
    EXPECT_EQ(items[1]->deviceFrame().ToRect(), (pmvImage::Rect{0, 0, 20, 20}));

    // After a change the selection finds its items again by object chain;
    // a removed object's item drops out.
    const ParseItems selection{items[2], items[1]};
    page->setChildFrame(0, Inch(2, 2, 2, 2));
    ParseItems again = BuildCanvasParseList(page, rect);
    ParseItems matched = RematchSelection(selection, again);
    ASSERT_EQ(matched.size(), 2u);
    EXPECT_EQ(matched[0], again[2]);
    EXPECT_EQ(matched[1], again[1]);
    page->removeChild(0);
    matched = RematchSelection(selection, BuildCanvasParseList(page, rect));
    ASSERT_EQ(matched.size(), 1u);
    EXPECT_EQ(matched[0]->object(), inner);

    // No mapping, no list for an image or a rectangle without extent.
    EXPECT_TRUE(BuildCanvasParseList(page, pmvImage::Rect{0, 0, 0, 100}).empty());
    size.width = 0;
    page->setSize(size);
    EXPECT_TRUE(BuildCanvasParseList(page, rect).empty());
    EXPECT_FALSE(CanvasFrameMapping(size, rect));
}

TEST(SelectionModel, RelativeImagesMapInAbstractUnits) {
    pmvImage::MeasuredSize size;
    size.units = pmvImage::UnitsRelative;
    size.width = 2;
    size.height = 3;
    const auto mapping = CanvasFrameMapping(size, pmvImage::Rect{10, 20, 110, 70});
    ASSERT_TRUE(mapping);
    EXPECT_EQ(mapping->frame.units, pmvImage::UnitsAbstract);
    EXPECT_DOUBLE_EQ(mapping->frame.cx, 50);
    EXPECT_DOUBLE_EQ(mapping->frame.width, 200);
    EXPECT_DOUBLE_EQ(mapping->frame.height, 150);
    EXPECT_DOUBLE_EQ(mapping->scale.x, 1);
    EXPECT_DOUBLE_EQ(mapping->destination.x, 60);
}

} // namespace
