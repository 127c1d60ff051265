// The selection frame: its merged segments, its handles and zones, and
// drawing by inversion that a second draw undoes.
#include "designer/DragFrame.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

namespace {

using Rect = pmvImage::Rect;
using LINE = CDragFrame::LINE;

LINE H(int y, int x1, int x2) {
    return LINE{QPoint(x1, y), QPoint(x2, y)};
}
LINE V(int x, int y1, int y2) {
    return LINE{QPoint(x, y1), QPoint(x, y2)};
}

TEST(DragFrame, SegmentsMergeOnTheirRowsAndColumns) {
    const struct {
        const char* what;
        std::vector<Rect> rects;
        std::vector<LINE> segments;
        int horizontal;
    } cases[] = {
            {"one rectangle", {{10, 20, 30, 40}}, {H(20, 10, 30), H(39, 10, 30), V(10, 20, 40), V(29, 20, 40)}, 2},
            {"the same rectangle twice",
             {{10, 20, 30, 40}, {10, 20, 30, 40}},
             {H(20, 10, 30), H(39, 10, 30), V(10, 20, 40), V(29, 20, 40)},
             2},
            {"one pixel high", {{10, 20, 30, 21}}, {H(20, 10, 30), V(10, 20, 21), V(29, 20, 21)}, 1},
            // Two overlapping rectangles with their tops on one row: one top
            // segment over the box; the inner edges stay.
            {"overlapping tops",
             {{10, 20, 30, 40}, {20, 20, 50, 30}},
             {H(20, 10, 50), H(29, 20, 50), H(39, 10, 50), V(10, 20, 40), V(20, 20, 30), V(29, 20, 40), V(49, 20, 40)},
             3},
            // A segment bridging two on its row folds both in.
            {"a bridge", {{0, 0, 100, 100}, {10, 10, 20, 20}, {30, 10, 40, 20}, {15, 10, 35, 20}}, {}, 0},
    };
    for (const auto& c : cases) {
        CDragFrame frame(HandlesFilled);
        for (const Rect& r : c.rects)
            frame.AddRect(r);
        if (c.segments.empty()) {
            int onRow10 = 0;
            for (const LINE& s : frame.Segments())
                onRow10 += s.start.y() == 10 && s.end.y() == 10;
            EXPECT_EQ(onRow10, 1) << c.what;
            EXPECT_EQ(frame.Segments()[1], H(10, 10, 40)) << c.what;
            continue;
        }
        EXPECT_EQ(frame.Segments(), c.segments) << c.what;
        EXPECT_EQ(frame.HorizontalCount(), c.horizontal) << c.what;
    }
}

TEST(DragFrame, RemovingRectanglesRebuildsTheBox) {
    CDragFrame frame(HandlesFilled);
    frame.AddRect({10, 20, 30, 40});
    frame.RemoveRect({0, 0, 5, 5}); // not held: nothing
    EXPECT_EQ(frame.Rects().size(), 1u);
    frame.RemoveRect({10, 20, 30, 40});
    EXPECT_TRUE(frame.IsEmpty());
    EXPECT_TRUE(frame.Segments().empty());
    EXPECT_EQ(frame.HitTestHandle(QPoint(10, 20)), HandleNone);

    // Removing the rectangle that made the box's right side shrinks it to
    // the other; the result is what adding the other alone gives.
    frame.AddRect({10, 20, 30, 40});
    frame.AddRect({20, 25, 60, 35});
    frame.RemoveRect({20, 25, 60, 35});
    CDragFrame alone(HandlesFilled);
    alone.AddRect({10, 20, 30, 40});
    EXPECT_EQ(frame.Bounds(), alone.Bounds());
    EXPECT_EQ(frame.Segments(), alone.Segments());

    // An inner rectangle leaves the box as it was.
    frame.AddRect({0, 0, 100, 100});
    frame.AddRect({40, 40, 50, 50});
    frame.RemoveRect({40, 40, 50, 50});
    EXPECT_EQ(frame.Bounds(), (Rect{0, 0, 100, 100}));
    for (int i = 0; i < int(frame.Segments().size()); ++i) {
        const LINE& s = frame.Segments()[std::size_t(i)];
        EXPECT_NE(i < frame.HorizontalCount() ? s.start.y() : s.start.x(), 40);
    }
}

TEST(DragFrame, HandlesAndZones) {
    CDragFrame frame(HandlesFilled);
    frame.AddRect({10, 20, 31, 41});
    // Handle centres: corners on the box's last pixels, middles at halves.
    const struct {
        QPoint p;
        int code;
    } hits[] = {{{10, 20}, 1}, {{7, 17}, 1},  {{13, 23}, 1}, {{14, 20}, 0}, {{20, 20}, 2}, {{30, 20}, 3}, {{30, 30}, 4},
                {{30, 40}, 5}, {{20, 40}, 6}, {{10, 40}, 7}, {{10, 30}, 8}, {{20, 30}, 9}, {{0, 0}, 0}};
    for (const auto& h : hits)
        EXPECT_EQ(frame.HitTestHandle(h.p), h.code) << h.p.x() << "," << h.p.y();

    const Rect r{0, 0, 30, 30};
    EXPECT_EQ(CDragFrame::GetHandlePoint(r, 5), QPoint(30, 30));
    EXPECT_EQ(CDragFrame::GetHandlePoint(r, 9), QPoint(15, 15));
    EXPECT_EQ(CDragFrame::GetHandlePoint(r, 12), QPoint(0, 0));

    // The column boundaries by w mod 3: 0 -> 10, 20; 1 -> 10, 21; 2 -> 11, 21.
    const struct {
        int width;
        int x;
        int code;
    } zones[] = {{30, 9, 1},  {30, 10, 2}, {30, 19, 2}, {30, 20, 3}, {31, 10, 2}, {31, 20, 2},
                 {31, 21, 3}, {32, 10, 1}, {32, 11, 2}, {32, 20, 2}, {32, 21, 3}};
    for (const auto& z : zones)
        EXPECT_EQ(CDragFrame::GetZone(Rect{0, 0, z.width, 30}, QPoint(z.x, 0)), z.code) << z.width << " " << z.x;
    EXPECT_EQ(CDragFrame::GetZone(Rect{0, 0, 30, 30}, QPoint(15, 15)), HandleCentre);
    EXPECT_EQ(CDragFrame::GetZone(Rect{0, 0, 30, 30}, QPoint(29, 29)), HandleBottomRight);
    EXPECT_EQ(CDragFrame::GetZone(Rect{0, 0, 30, 30}, QPoint(0, 29)), HandleBottomLeft);
}

TEST(DragFrame, DrawingTwiceRestoresThePixels) {
    for (int style : {HandlesFilled, HandlesHollow}) {
        QImage image(120, 100, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, qRgb(x * 2, y * 2, (x + y) % 256));
        const QImage before = image.copy();
        CDragFrame frame(style);
        frame.AddRect({10, 20, 60, 70});
        frame.AddRect({40, 10, 90, 40});
        frame.AddRect({20, 60, 21, 61});
        {
            QPainter painter(&image);
            frame.Draw(painter);
        }
        EXPECT_NE(image, before) << style;
        // The top-left handle's middle pixel is inverted by filled handles only.
        const QRgb inverted = before.pixel(11, 11) ^ 0x00FFFFFF;
        EXPECT_EQ(image.pixel(11, 11) == inverted, style == HandlesFilled) << style;
        {
            QPainter painter(&image);
            frame.Draw(painter);
        }
        EXPECT_EQ(image, before) << style;
    }
}

} // namespace
