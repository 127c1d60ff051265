// The canvas's layout, cut-mark lines, ruler ticks, grid and snapping as
// arithmetic on window pixels.
#include "designer/CanvasLayout.h"
#include "designer/RulersGrid.h"
#include "templates/layouts/CutMarks.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using pmvImage::MeasuredSize;
using pmvImage::Rect;

MeasuredSize Size(int units, double w, double h) {
    MeasuredSize s;
    s.units = units;
    s.width = w;
    s.height = h;
    return s;
}

TEST(CanvasLayout, RulersMarginAndTheFittedImage) {
    const MeasuredSize letter = Size(pmvImage::UnitsInch, 8.5, 11);
    CanvasLayoutInput in;
    in.client = Rect{0, 0, 800, 600};
    in.edge = 2;
    in.imageSize = &letter;
    const CanvasLayout l = ComputeCanvasLayout(in);
    EXPECT_TRUE(l.rulersShown);
    EXPECT_EQ(l.horizontalRuler, (Rect{0, 0, 800, 12}));
    EXPECT_EQ(l.verticalRuler, (Rect{0, 0, 12, 600}));
    EXPECT_EQ(l.view, (Rect{12, 12, 800, 600}));
    EXPECT_EQ(l.canvas, (Rect{14, 14, 798, 598}));
    EXPECT_EQ(l.page, (Rect{22, 22, 790, 590}));
    // 568 pixels high; 8.5 / 11 of that across, centred.
    EXPECT_EQ(Height(l.image), 568);
    EXPECT_NEAR(Width(l.image), 568 * 8.5 / 11, 1);
    EXPECT_NEAR((l.image.left + l.image.right) / 2, (22 + 790) / 2, 1);
    EXPECT_EQ(l.left, (Rect{14, l.image.top, l.image.left, l.image.bottom}));
    EXPECT_EQ(l.below, (Rect{14, l.image.bottom, 798, 598}));

    // Narrower than Y / 8: no rulers, and no margin that does not fit.
    in.client = Rect{0, 0, 10, 600};
    const CanvasLayout narrow = ComputeCanvasLayout(in);
    EXPECT_FALSE(narrow.rulersShown);
    EXPECT_EQ(narrow.view, in.client);
    EXPECT_EQ(narrow.page, (Rect{2, 2, 8, 598}));

    // An image without extent is laid out as no image.
    const MeasuredSize flat = Size(pmvImage::UnitsInch, 0, 11);
    in.client = Rect{0, 0, 800, 600};
    in.imageSize = &flat;
    EXPECT_EQ(ComputeCanvasLayout(in).image, l.page);
}

TEST(CanvasLayout, CutMarkLinesAcrossTheImage) {
    CCutMarks marks;
    marks.Reset(false);
    marks.marks = {CutMark{1.0, false}, CutMark{2.0, true}};
    const Rect image{100, 50, 300, 250}; // a 4 x 4 inch image at 50 px per inch
    const Rect canvas{10, 20, 400, 290};
    CutMarkLines lines = BuildCutMarkLines(marks, Size(pmvImage::UnitsInch, 4, 4), image, canvas);
    ASSERT_EQ(lines.soft.size(), 1u);
    ASSERT_EQ(lines.hard.size(), 1u);
    EXPECT_EQ(lines.soft[0], QLine(150, 30, 150, 276)); // 50 + (20 - 50) * 2 / 3; 250 + 40 * 2 / 3
    EXPECT_EQ(lines.hard[0], QLine(200, 30, 200, 276));

    marks.alongHorizontal = false;
    marks.units = pmvImage::UnitsMillimetre;
    marks.marks = {CutMark{25.4, false}};
    lines = BuildCutMarkLines(marks, Size(pmvImage::UnitsInch, 4, 4), image, canvas);
    EXPECT_EQ(lines.soft[0], QLine(40, 100, 366, 100));

    // No lines over an image or a rectangle without extent.
    EXPECT_TRUE(BuildCutMarkLines(marks, Size(pmvImage::UnitsInch, 0, 4), image, canvas).soft.empty());
    EXPECT_TRUE(BuildCutMarkLines(marks, Size(pmvImage::UnitsInch, 4, 4), Rect{5, 5, 5, 90}, canvas).soft.empty());
}

TEST(Rulers, TickScaleDoublesUntilHalfAnInch) {
    // 32 px per inch at 96 dpi doubles once: 64 px stand for 2 inches and
    // the labels read 2, 6, 10.
    const Rect image{20, 20, 20 + 32 * 12, 20 + 100};
    RulerInput in;
    in.imageSize = Size(pmvImage::UnitsInch, 12, 100.0 / 32);
    in.image = image;
    in.horizontalRuler = Rect{0, 0, 500, 12};
    in.verticalRuler = Rect{0, 0, 12, 200};
    RulerDrawing h, v;
    ComputeRulers(in, h, v);
    EXPECT_EQ(h.labels.mid(0, 3), QStringList({"2", "6", "10"}));
    EXPECT_EQ(h.ticks.front(), QLine(20, 0, 20, 12));
    EXPECT_EQ(h.ticks[1], QLine(24, 11, 24, 12)); // a 13 % tick at 64 / 16
    EXPECT_EQ(h.labelPoints.front(), QPoint(20 + 64 + 4, 0));

    const TickScale at48 = ComputeTickScale(ScaleInch, 96, 48, 200);
    EXPECT_EQ(at48.labelStep, 1);
    EXPECT_EQ(at48.ticks[1].offset, 6); // 48 / 16 = 3: a 0 entry, then 25 % at 6
    EXPECT_EQ(at48.ticks[1].height, 25);
    EXPECT_EQ(ComputeTickScale(ScaleCentimetre, 96, 10, 100).labelStep, 2);
    EXPECT_TRUE(ComputeTickScale(ScaleInch, 96, 0.5f, 100).ticks.empty());

    // Relative, pixel and twip images have empty rulers.
    for (int units : {0, 2, 5}) {
        in.imageSize.units = units;
        ComputeRulers(in, h, v);
        EXPECT_TRUE(h.ticks.empty() && v.ticks.empty() && h.labels.isEmpty()) << units;
    }
}

TEST(Grid, AutomaticSpacingOnAnInchPage) {
    DesignerSettings settings;
    GridInput in;
    in.imageSize = Size(pmvImage::UnitsInch, 8, 10);
    const struct {
        int pixelsPerInch;
        float major;
        double majorUnits;
        unsigned subdivisions;
    } cases[] = {
            {96, 96, 1, 4}, // 1-inch cells of 4
            {60, 60, 1, 4}, // at least half an inch: as it is
            {40, 80, 2, 4}, // under half an inch: doubled
            {10, 80, 8, 4}, // doubled three times
            {14, 56, 4, 4}, // 14 px per inch: 56-pixel cells of 4
            {2, 64, 32, 4}, // 64 pixels, 16 px per subdivision
    };
    for (const auto& c : cases) {
        in.image = Rect{0, 0, 8 * c.pixelsPerInch, 10 * c.pixelsPerInch};
        const GridRecord g = ComputeGrid(in, settings);
        EXPECT_EQ(g.units, pmvImage::UnitsInch) << c.pixelsPerInch;
        EXPECT_FLOAT_EQ(g.across.majorPixels, c.major) << c.pixelsPerInch;
        EXPECT_DOUBLE_EQ(g.across.majorUnits, c.majorUnits) << c.pixelsPerInch;
        EXPECT_EQ(g.across.subdivisions, c.subdivisions) << c.pixelsPerInch;
        EXPECT_DOUBLE_EQ(g.across.minorUnits, c.majorUnits / c.subdivisions) << c.pixelsPerInch;
    }
    // Subdivisions drop once a cell is narrower than 4 pixels each.
    EXPECT_EQ(ComputeGridStep(1, 4, ScaleInch, 24, 12).subdivisions, 3u);
    EXPECT_EQ(ComputeGridStep(1, 4, ScaleInch, 8, 5).subdivisions, 1u);
    EXPECT_EQ(ComputeGridStep(1, 4, ScaleInch, 96, 0.5).majorPixels, 0.0f);

    // Relative, pixel and twip images have no grid.
    for (int units : {0, 2, 5}) {
        in.imageSize.units = units;
        EXPECT_FALSE(ComputeGrid(in, settings).IsUsable()) << units;
    }
}

TEST(Grid, SettingsChooseTheSpacing) {
    DesignerSettings settings;
    settings.GridAbsoluteAuto = false;
    settings.GridAbsoluteSpacing = 2.5f;
    settings.GridAbsoluteUnits = GridAbsoluteInCentimetres;
    settings.GridAbsoluteSubdivisions = 5;
    GridInput in;
    in.imageSize = Size(pmvImage::UnitsInch, 8, 10);
    in.image = Rect{0, 0, 8 * 96, 10 * 96};
    GridRecord g = ComputeGrid(in, settings);
    EXPECT_NEAR(g.across.majorUnits, 2.5 / 2.54, 1e-12);
    EXPECT_NEAR(g.across.majorPixels, 2.5 * 96 / 2.54, 1e-3);
    EXPECT_EQ(g.across.subdivisions, 5u);

    settings.GridAbsoluteUnits = GridAbsoluteInPercent;
    settings.GridAbsoluteSpacing = 50;
    g = ComputeGrid(in, settings);
    EXPECT_DOUBLE_EQ(g.across.majorUnits, 4);
    EXPECT_DOUBLE_EQ(g.down.majorUnits, 5);

    // A stored count below 1 counts as 1, and a spacing that is no finite
    // number gives no grid: no step that is not finite reaches a pixel.
    settings.GridAbsoluteUnits = GridAbsoluteInInches;
    settings.GridAbsoluteSpacing = 1;
    for (int n : {0, -3}) {
        settings.GridAbsoluteSubdivisions = n;
        g = ComputeGrid(in, settings);
        EXPECT_EQ(g.across.subdivisions, 1u) << n;
        EXPECT_TRUE(std::isfinite(g.across.minorPixels) && std::isfinite(g.across.minorUnits)) << n;
    }
    settings.GridAbsoluteSpacing = std::nanf("");
    EXPECT_FALSE(ComputeGrid(in, settings).IsUsable());
}

TEST(Grid, PointsOfTheGrid) {
    GridRecord g;
    g.units = pmvImage::UnitsInch;
    g.across = GridAxis{10, 5, 1, 0.5, 2};
    g.down = GridAxis{10, 5, 1, 0.5, 2};
    const GridPoints points = ComputeGridPoints(g, Rect{0, 0, 20, 20});
    EXPECT_EQ(points.majors, (std::vector<QPoint>{{0, 0}, {10, 0}, {0, 10}, {10, 10}}));
    EXPECT_EQ(points.minors, (std::vector<QPoint>{{5, 0},
                                                  {15, 0},
                                                  {0, 5},
                                                  {5, 5},
                                                  {10, 5},
                                                  {15, 5},
                                                  {20, 5},
                                                  {5, 10},
                                                  {15, 10},
                                                  {0, 15},
                                                  {5, 15},
                                                  {10, 15},
                                                  {15, 15},
                                                  {20, 15}}));
}

TEST(Snapping, SnapsToTheNearestGridPoint) {
    GridRecord g;
    g.units = pmvImage::UnitsInch;
    g.across = GridAxis{96, 24, 1, 0.25, 4};
    g.down = GridAxis{96, 24, 1, 0.25, 4};
    const Rect image{100, 100, 100 + 96 * 8, 100 + 96 * 10};
    const MeasuredSize size = Size(pmvImage::UnitsInch, 8, 10);
    const struct {
        QPoint in;
        QPoint out;
        double x, y;
    } cases[] = {
            {{100, 100}, {100, 100}, 0, 0},       {{112, 100}, {100, 100}, 0, 0}, // exactly halfway: the lower line
            {{113, 135}, {124, 124}, 0.25, 0.25},                                 // past halfway: the next
            {{190, 100}, {196, 100}, 1, 0},     // the last minor line rounds into the next cell
            {{87, 76}, {76, 76}, -0.25, -0.25}, // left of and above the page: mirrored, negative
    };
    for (const auto& c : cases) {
        QPoint p = c.in;
        const pmvImage::MeasuredPoint m = SnapPoint(p, true, g, size, image);
        EXPECT_EQ(p, c.out) << c.in.x() << "," << c.in.y();
        EXPECT_DOUBLE_EQ(m.x, c.x) << c.in.x();
        EXPECT_DOUBLE_EQ(m.y, c.y) << c.in.y();
        EXPECT_EQ(m.units, pmvImage::UnitsInch);
    }
    // Without snapping the plain conversion, the point kept.
    QPoint p(148, 124);
    const pmvImage::MeasuredPoint plain = SnapPoint(p, false, g, size, image);
    EXPECT_EQ(p, QPoint(148, 124));
    EXPECT_DOUBLE_EQ(plain.x, 0.5);
    EXPECT_DOUBLE_EQ(plain.y, 0.25);
}

} // namespace
