/*
 * Checks the geometry arithmetic against hand-worked numbers: unit conversion, rotation, fitting,
 * pixel rounding, mapping of child frames into parents, and page-to-device mapping. Frames are
 * given by centre and size, and the integer unit codes decide how a value is read: 0 is device
 * pixels, 2 a fraction of the parent, 3 inches, 4 millimetres and 5 twips. Small builders make the
 * inputs, and each test builds its own, so no state passes between tests and their order is free.
 * One further test pins the byte layout of a placement record's digest.
 */
#include "imaging/Geometry.h"
#include "imaging/persistence/Records.h"

#include <gtest/gtest.h>

using namespace pmvImage;

namespace {

// cx and cy are the centre, not a corner, and r counts whole turns, so 0.25 is a quarter turn.
TPmvFrame F(int units, double cx, double cy, double w, double h, double r = 0) {
    return TPmvFrame::Make(units, cx, cy, w, h, r);
}

MeasuredSize S(int units, double w, double h, double r = 0) {
    MeasuredSize s;
    s.units = units;
    s.width = w;
    s.height = h;
    s.rotation = r;
    return s;
}

MeasuredPoint P(int units, double x, double y) {
    MeasuredPoint p;
    p.units = units;
    p.x = x;
    p.y = y;
    return p;
}

} // namespace

TEST(Geometry, ConvertUnitsTable) {
    struct Case {
        double value;
        int from, to;
        double expected;
    };
    // Conversion happens between the physical units 3, 4 and 5: 1 inch is 25.4 mm or 1440 twips,
    // so 1 mm is 1440 / 25.4 twips. If either side is another code, even an unknown one such as 9,
    // the value comes back unchanged.
    const Case cases[] = {
            {1, 3, 4, 25.4}, {1, 3, 5, 1440},
            {25.4, 4, 3, 1}, {1, 4, 5, 56.69291338582677},
            {1440, 5, 3, 1}, {56.69291338582677, 5, 4, 1},
            {7, 2, 3, 7},    {7, 3, 0, 7},
            {7, 4, 4, 7},    {7, 9, 3, 7},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(ConvertUnits(c.value, c.from, c.to), c.expected) << c.from << "->" << c.to;
}

TEST(Geometry, RoundTo5HalfAwayFromZero) {
    // The inputs lie just either side of half a step: 1.0000051 is 100000.51 steps of 0.00001 and
    // goes up to 100001, while 1.0000049 is 100000.49 and goes down. The negative value must
    // mirror the positive one.
    EXPECT_DOUBLE_EQ(RoundTo5(1.0000051), 1.00001);
    EXPECT_DOUBLE_EQ(RoundTo5(-1.0000051), -1.00001);
    EXPECT_DOUBLE_EQ(RoundTo5(1.0000049), 1.0);
    EXPECT_DOUBLE_EQ(RoundTo5(0.000004), 0.0);
}

TEST(Geometry, RotatePointQuarterTurnsExactGenericRounded) {
    struct Case {
        double r, x, y;
    };
    // A quarter turn takes an offset (x, y) to (y, -x), so (1, 0) becomes (0, -1). With y growing
    // downwards, that is anticlockwise on screen.
    const Case cases[] = {{0, 1, 0}, {0.25, 0, -1}, {0.5, -1, 0}, {0.75, 0, 1}, {1.0, 1, 0}};
    for (const auto& c : cases) {
        const auto p = RotatePoint(1, 0, 0, 0, c.r);
        EXPECT_DOUBLE_EQ(p.first, c.x) << c.r;
        EXPECT_DOUBLE_EQ(p.second, c.y) << c.r;
    }
    // 1.25 takes the generic branch: the rounded formula, still a quarter turn.
    const auto generic = RotatePoint(1, 0, 0, 0, 1.25);
    EXPECT_DOUBLE_EQ(generic.first, 0.0);
    EXPECT_DOUBLE_EQ(generic.second, -1.0);
    // Off-centre exact case.
    const auto offCentre = RotatePoint(3, 2, 1, 1, 0.25);
    // The offset from the centre (1, 1) is (2, 1); a quarter turn makes it (1, -2), and adding the
    // centre back gives (2, -1).
    EXPECT_DOUBLE_EQ(offCentre.first, 2.0);
    EXPECT_DOUBLE_EQ(offCentre.second, -1.0);
}

TEST(Geometry, FitAndFill) {
    const TPmvFrame frame = F(3, 1, 2, 10, 5, 0.1);
    const TPmvFrame fit = frame.FitSize(S(0, 2, 2));
    // A 2 x 2 size could grow by 10 / 2 = 5 across or 5 / 2 = 2.5 down. Fitting takes the smaller
    // factor and gives 5 x 5; filling takes the larger and gives 10 x 10. Centre and rotation come
    // from the frame.
    EXPECT_DOUBLE_EQ(fit.width, 5);
    EXPECT_DOUBLE_EQ(fit.height, 5);
    EXPECT_DOUBLE_EQ(fit.cx, 1);
    EXPECT_DOUBLE_EQ(fit.cy, 2);
    EXPECT_DOUBLE_EQ(fit.rotation, 0.1);
    const TPmvFrame fill = frame.FillSize(S(0, 2, 2));
    EXPECT_DOUBLE_EQ(fill.width, 10);
    EXPECT_DOUBLE_EQ(fill.height, 10);

    // A relative size is resolved against the frame first.
    const TPmvFrame inches = F(3, 0, 0, 8, 4);
    // Half of 8 by a quarter of 4 is 4 x 1 inches, with factors 2 and 4: fitting gives 8 x 2,
    // filling 16 x 4.
    EXPECT_DOUBLE_EQ(inches.FitSize(S(2, 0.5, 0.25)).width, 8);
    EXPECT_DOUBLE_EQ(inches.FitSize(S(2, 0.5, 0.25)).height, 2);
    EXPECT_DOUBLE_EQ(inches.FillSize(S(2, 0.5, 0.25)).width, 16);
    EXPECT_DOUBLE_EQ(inches.FillSize(S(2, 0.5, 0.25)).height, 4);

    // Physical sizes convert only onto physical frames.
    const TPmvFrame mm = F(4, 0, 0, 50.8, 25.4);
    EXPECT_DOUBLE_EQ(mm.FitSize(S(3, 1, 1)).width, 25.4);
    EXPECT_DOUBLE_EQ(mm.FitSize(S(3, 1, 1)).height, 25.4);
    const TPmvFrame pixels = F(0, 0, 0, 50.8, 25.4);
    EXPECT_DOUBLE_EQ(pixels.FitSize(S(3, 1, 1)).width, 25.4); // 1 x 1 taken as is, scaled by 25.4

    // A relative frame has no absolute size to scale against, so both calls throw.
    EXPECT_THROW(F(2, 0, 0, 1, 1).FitSize(S(0, 1, 1)), IllegalParentFrameUnits);
    EXPECT_THROW(F(2, 0, 0, 1, 1).FillSize(S(0, 1, 1)), IllegalParentFrameUnits);
}

TEST(Geometry, Bounds) {
    const TPmvFrame quarter = F(0, 5, 5, 4, 2, 0.25).GetBounds();
    EXPECT_DOUBLE_EQ(quarter.width, 2);
    EXPECT_DOUBLE_EQ(quarter.height, 4);
    EXPECT_DOUBLE_EQ(quarter.rotation, 0);
    const TPmvFrame half = F(0, 5, 5, 4, 2, 0.5).GetBounds();
    EXPECT_DOUBLE_EQ(half.width, 4);
    const TPmvFrame eighth = F(0, 0, 0, 1, 1, 0.125).GetBounds();
    // The expected value is twice 0.70711, so rounding to five places comes before the two halves
    // are added. Rounding the square root of 2 itself would give 1.41421.
    EXPECT_DOUBLE_EQ(eighth.width, 1.41422);
    EXPECT_DOUBLE_EQ(eighth.height, 1.41422);
}

TEST(Geometry, ToRectTable) {
    struct Case {
        double cx, cy, w, h;
        Rect expected;
    };
    // Edges round to the nearest pixel, then the size is corrected to the rounded width and
    // height. For centre 0.95 and width 1.3 the edges 0.3 and 1.6 round to 0 and 2, but 1.3 rounds
    // to 1, so right becomes 1. A width of 0.3 still covers one pixel, while a width of 0 stays
    // empty.
    const Case cases[] = {
            {0.5, 0.5, 1, 1, {0, 0, 1, 1}},       {1.5, 1.5, 2, 2, {1, 1, 3, 3}}, {0.5, 0.5, 0.3, 0.3, {0, 0, 1, 1}},
            {0.95, 0.95, 1.3, 1.3, {0, 0, 1, 1}}, // too wide/tall: right and bottom move in
            {1.4, 1.4, 1.6, 1.6, {0, 0, 2, 2}},   // too narrow/short: left and top move out
            {10, 20, 0, 0, {10, 20, 10, 20}},
    };
    for (const auto& c : cases) {
        const Rect r = F(0, c.cx, c.cy, c.w, c.h).ToRect();
        EXPECT_EQ(r, c.expected) << c.cx << "," << c.cy << " " << c.w << "x" << c.h << " -> " << r.left << "," << r.top
                                 << "," << r.right << "," << r.bottom;
    }
}

TEST(Geometry, Corners) {
    const TPmvFrame frame = F(4, 10, 10, 4, 2, 0.5);
    // Corners are named before the turn: the unturned top left (8, 9) lands at (12, 11) after half
    // a turn about (10, 10).
    const MeasuredPoint tl = frame.GetTopLeft();
    EXPECT_EQ(tl.units, 4);
    EXPECT_DOUBLE_EQ(tl.x, 12);
    EXPECT_DOUBLE_EQ(tl.y, 11);
    const MeasuredPoint br = frame.GetBottomRight();
    EXPECT_DOUBLE_EQ(br.x, 8);
    EXPECT_DOUBLE_EQ(br.y, 9);
    const MeasuredPoint bl = F(0, 0, 0, 2, 2, 0).GetBottomLeft();
    EXPECT_DOUBLE_EQ(bl.x, -1);
    EXPECT_DOUBLE_EQ(bl.y, 1);
}

TEST(Geometry, MapChildPointAndSize) {
    const TPmvFrame inches = F(3, 5, 5, 4, 2);
    const MeasuredPoint rel = inches.MapChildPoint(P(2, 0.5, 0.5));
    // Child points count from the parent's top left corner, here (3, 4): half of 4 x 2 adds (2,
    // 1), and 25.4 mm below adds one inch to x.
    EXPECT_DOUBLE_EQ(rel.x, 5);
    EXPECT_DOUBLE_EQ(rel.y, 5);
    const MeasuredPoint mm = inches.MapChildPoint(P(4, 25.4, 0));
    EXPECT_DOUBLE_EQ(mm.x, 4);
    EXPECT_DOUBLE_EQ(mm.y, 4);
    const MeasuredPoint invalid = inches.MapChildPoint(P(6, 1, 1));
    // An unknown child unit does not throw: the point comes back as zero in the parent's units.
    EXPECT_EQ(invalid.units, 3);
    EXPECT_DOUBLE_EQ(invalid.x, 0);

    // A turned parent turns the mapped point about its centre.
    const MeasuredPoint turned = F(0, 0, 0, 2, 2, 0.25).MapChildPoint(P(0, 2, 1));
    // Measured from the corner (-1, -1), the point (2, 1) is (1, 0) before the turn and (0, -1)
    // after it.
    EXPECT_DOUBLE_EQ(turned.x, 0);
    EXPECT_DOUBLE_EQ(turned.y, -1);

    // Rotations add up and a full turn is dropped, 0.5 + 0.75 = 1.25 giving 0.25, but a negative
    // sum keeps its sign.
    EXPECT_DOUBLE_EQ(F(0, 0, 0, 1, 1, 0.5).MapChildSize(S(0, 1, 1, 0.75)).rotation, 0.25);
    EXPECT_DOUBLE_EQ(F(0, 0, 0, 1, 1, 0).MapChildSize(S(0, 1, 1, -0.25)).rotation, -0.25);
    const MeasuredSize relSize = inches.MapChildSize(S(2, 0.5, 0.25));
    EXPECT_DOUBLE_EQ(relSize.width, 2);
    EXPECT_DOUBLE_EQ(relSize.height, 0.5);
    const MeasuredSize bad = inches.MapChildSize(S(7, 3, 3));
    // A size in an unknown unit falls back to a width of 1, not 0 as a point does.
    EXPECT_DOUBLE_EQ(bad.width, 1);

    const TPmvFrame child = inches.MapChildFrame(F(2, 0.25, 0.5, 0.5, 0.5, 0.1));
    EXPECT_EQ(child.units, 3);
    EXPECT_DOUBLE_EQ(child.cx, 4);
    EXPECT_DOUBLE_EQ(child.cy, 5);
    EXPECT_DOUBLE_EQ(child.width, 2);
    EXPECT_DOUBLE_EQ(child.height, 1);
    EXPECT_DOUBLE_EQ(child.rotation, 0.1);
}

TEST(Geometry, MapChildErrors) {
    // Which side is blamed depends on the pair. Pixels in an inch parent, or unit 1 in a parent of
    // another unit, are the child's error; a relative parent is the parent's error even for a
    // relative child.
    EXPECT_THROW(F(3, 0, 0, 1, 1).MapChildPoint(P(0, 0, 0)), IllegalChildFrameUnits);
    EXPECT_THROW(F(0, 0, 0, 1, 1).MapChildPoint(P(1, 0, 0)), IllegalChildFrameUnits);
    EXPECT_THROW(F(1, 0, 0, 1, 1).MapChildPoint(P(3, 0, 0)), IllegalParentFrameUnits);
    EXPECT_THROW(F(2, 0, 0, 1, 1).MapChildPoint(P(2, 0, 0)), IllegalParentFrameUnits);
    EXPECT_THROW(F(2, 0, 0, 1, 1).MapChildSize(S(2, 0, 0)), IllegalParentFrameUnits);
    EXPECT_THROW(F(4, 0, 0, 1, 1).MapChildSize(S(1, 0, 0)), IllegalChildFrameUnits);
    EXPECT_THROW(F(1, 0, 0, 1, 1).MapChildFrame(F(5, 0, 0, 1, 1)), IllegalParentFrameUnits);
    try {
        F(2, 0, 0, 1, 1).MapChildFrame(F(2, 0, 0, 1, 1));
        // Reached when nothing is thrown, so a missing exception fails the test too.
        FAIL();
    } catch (const pmvimage_exception& e) {
        EXPECT_STREQ(e.what(), "Illegal parent frame units");
    }
}

TEST(Geometry, FrameMapping) {
    EXPECT_THROW(FrameMapping().Set(F(3, 0, 0, 1, 1, 0.5), Rect{0, 0, 10, 10}), IllegalMappingParameter);
    EXPECT_THROW(FrameMapping().SetFrames(F(3, 0, 0, 1, 1), F(0, 0, 0, 1, 1, 0.25)), IllegalMappingParameter);

    // An 8 x 10 inch page onto 800 x 1000 pixels starting at (100, 50).
    FrameMapping m;
    m.Set(F(3, 4, 5, 8, 10), Rect{100, 50, 900, 1050});
    // The scale is source units per pixel, 8 / 800, so mapping divides by it: one inch becomes 1 /
    // 0.01 = 100 pixels, added to the rectangle's left edge at 100 to give 200.
    EXPECT_DOUBLE_EQ(m.scale.x, 0.01);
    EXPECT_DOUBLE_EQ(m.destination.x, 500);
    EXPECT_DOUBLE_EQ(m.destination.y, 550);
    const TPmvFrame d = m.MapFrame(F(4, 25.4, 25.4, 25.4, 50.8, 0.1));
    EXPECT_EQ(d.units, 0);
    EXPECT_NEAR(d.cx, 200, 1e-9);
    EXPECT_NEAR(d.cy, 150, 1e-9);
    EXPECT_NEAR(d.width, 100, 1e-9);
    EXPECT_NEAR(d.height, 200, 1e-9);
    EXPECT_DOUBLE_EQ(d.rotation, 0.1);

    // A quarter-turned size divides its width by the y scale.
    FrameMapping skew;
    skew.SetFrames(F(1, 0, 0, 10, 40), F(0, 50, 50, 100, 100));
    const MeasuredSize turned = skew.MapSize(S(1, 2, 1, 0.25));
    // The scales are 10 / 100 = 0.1 across and 40 / 100 = 0.4 down. The turned width runs along y,
    // hence the swapped divisors.
    EXPECT_DOUBLE_EQ(turned.width, 2 / 0.4);
    EXPECT_DOUBLE_EQ(turned.height, 1 / 0.1);
    EXPECT_EQ(skew.device, (Rect{0, 0, 100, 100}));
}

TEST(Geometry, FrameFromRectAndIntersect) {
    const TPmvFrame r = FrameFromRect(Rect{10, 20, 30, 60}, 0.5);
    EXPECT_DOUBLE_EQ(r.cx, 20);
    EXPECT_DOUBLE_EQ(r.cy, 40);
    EXPECT_DOUBLE_EQ(r.width, 20);
    EXPECT_DOUBLE_EQ(r.height, 40);

    const TPmvFrame touch = IntersectFrames(F(0, 0, 0, 2, 2), F(0, 2, 0, 2, 2));
    // Frames that share just an edge meet in a frame of zero width.
    EXPECT_DOUBLE_EQ(touch.width, 0);
    const TPmvFrame overlap = IntersectFrames(F(0, 0, 0, 4, 2), F(0, 1, 0, 2, 4, 0.25));
    // Across, -2 to 2 meets -1 to 3, leaving -1 to 2: centre 0.5, width 3.
    EXPECT_DOUBLE_EQ(overlap.cx, 0.5);
    EXPECT_DOUBLE_EQ(overlap.width, 3); // the turned frame is 4 wide, 2 tall
    EXPECT_DOUBLE_EQ(overlap.height, 2);
    const TPmvFrame tilted = IntersectFrames(F(0, 0, 0, 4, 2), F(0, 1, 0, 2, 4, 0.1));
    // With a rotation that is not a quarter turn, no overlap is worked out and the result is a
    // relative frame of size 1.
    EXPECT_EQ(tilted.units, 2);
    EXPECT_DOUBLE_EQ(tilted.width, 1);
    // b is converted into a's physical units.
    const TPmvFrame mixed = IntersectFrames(F(3, 1, 1, 2, 2), F(4, 25.4, 25.4, 25.4, 25.4));
    EXPECT_EQ(mixed.units, 3);
    EXPECT_DOUBLE_EQ(mixed.width, 1);
}

TEST(Records, PlacementDigestSkipsPad) {
    HolderPlacement p;
    p.fitMode = 2;
    p.pad = 0x7777;
    const QByteArray bytes = p.digestBytes();
    EXPECT_EQ(bytes.size(), 60);
    // The explicit length matters: without it the array would end at the first zero byte. fitMode
    // comes first, as four little-endian bytes.
    EXPECT_EQ(bytes.left(4), QByteArray("\x02\x00\x00\x00", 4));
}

TEST(Geometry, MapItemFrameTable) {
    auto size = [](std::int32_t units, double w, double h) { return MeasuredSize{units, 0, w, h, 0}; };
    struct Case {
        const char* what;
        TPmvFrame item;
        MeasuredSize page;
        TPmvFrame target;
        TPmvFrame expected;
    };
    // An item's place on the page becomes a fraction of the target, measured from the centre. For
    // the device item, 75 / 100 - 0.5 = 0.25 of width 10 gives 2.5, and 50 / 200 - 0.5 = -0.25 of
    // height 20 gives -5. A relative item skips the page size. In the turned case the offset (1,
    // 0) turns to (0, -1), and 0.8 + 0.25 drops a full turn to 0.05.
    const Case cases[] = {
            {"empty page", TPmvFrame::Make(0, 1, 1, 1, 1), size(0, 0, 10), TPmvFrame::Make(3, 1, 1, 1, 1),
             TPmvFrame::Make(2, 0, 0, 1, 1)},
            {"relative item", TPmvFrame::Make(2, 0.5, 0.5, 0.5, 0.5), size(4, 100, 200),
             TPmvFrame::Make(3, 10, 10, 4, 8), TPmvFrame::Make(3, 10, 10, 2, 4)},
            {"device item on a device page", TPmvFrame::Make(0, 75, 50, 50, 100, 0.1), size(0, 100, 200),
             TPmvFrame::Make(0, 0, 0, 10, 20), TPmvFrame::Make(0, 2.5, -5, 5, 10, 0.1)},
            {"mm item on an inch page", TPmvFrame::Make(4, 12.7, 25.4, 25.4, 50.8), size(3, 1, 2),
             TPmvFrame::Make(3, 5, 5, 2, 4, 0.25), TPmvFrame::Make(3, 5, 5, 2, 4, 0.25)},
            {"turned target", TPmvFrame::Make(2, 0.75, 0.5, 0.1, 0.1, 0.8), size(2, 1, 1),
             TPmvFrame::Make(3, 10, 10, 4, 2, 0.25), TPmvFrame::Make(3, 10, 9, 0.4, 0.2, 0.05)},
    };
    for (const Case& c : cases) {
        const TPmvFrame f = MapItemFrame(c.item, c.page, c.target);
        EXPECT_EQ(f.units, c.expected.units) << c.what;
        EXPECT_NEAR(f.cx, c.expected.cx, 1e-9) << c.what;
        EXPECT_NEAR(f.cy, c.expected.cy, 1e-9) << c.what;
        EXPECT_NEAR(f.width, c.expected.width, 1e-9) << c.what;
        EXPECT_NEAR(f.height, c.expected.height, 1e-9) << c.what;
        EXPECT_NEAR(f.rotation, c.expected.rotation, 1e-9) << c.what;
    }
    const TPmvFrame target = TPmvFrame::Make(3, 1, 1, 1, 1);
    EXPECT_THROW(MapItemFrame(TPmvFrame::Make(0, 1, 1, 1, 1), size(4, 10, 10), target), IllegalChildFrameUnits);
    EXPECT_THROW(MapItemFrame(TPmvFrame::Make(3, 1, 1, 1, 1), size(2, 1, 1), target), IllegalParentFrameUnits);
    EXPECT_THROW(MapItemFrame(TPmvFrame::Make(5, 1, 1, 1, 1), size(1, 1, 1), target), IllegalParentFrameUnits);

    const MeasuredSize mm = MeasuredSize{3, 0, 1, 2, 0.5}.ConvertUnits(4);
    EXPECT_EQ(mm.units, 4);
    EXPECT_DOUBLE_EQ(mm.width, 25.4);
    EXPECT_DOUBLE_EQ(mm.height, 50.8);
    EXPECT_EQ(mm.rotation, 0.5);
    const MeasuredSize kept = MeasuredSize{2, 0, 0.5, 0.25, 0}.ConvertUnits(4);
    // A relative size takes the new unit code while its numbers stay as they were.
    EXPECT_EQ(kept.units, 4);
    EXPECT_EQ(kept.width, 0.5);
}
