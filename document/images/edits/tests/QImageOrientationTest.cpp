// Turning and mirroring Qt images by an image's orientation and flips.
#include "document/images/edits/QImageOrientation.h"

#include <gtest/gtest.h>

namespace {

// 2 x 1: red on the left, blue on the right.
QImage TwoPixels() {
    QImage image(2, 1, QImage::Format_RGB32);
    image.setPixel(0, 0, qRgb(255, 0, 0));
    image.setPixel(1, 0, qRgb(0, 0, 255));
    return image;
}

TEST(QImageOrientation, TurnsAndMirrors) {
    const QImage turned = OrientQImage(TwoPixels(), 2, false, false, 1);
    EXPECT_EQ(turned.pixel(0, 0), qRgb(0, 0, 255));
    EXPECT_EQ(turned.pixel(1, 0), qRgb(255, 0, 0));

    const QImage mirrored = OrientQImage(TwoPixels(), 0, true, false, 1);
    EXPECT_EQ(mirrored.pixel(0, 0), qRgb(0, 0, 255));

    const QImage same = OrientQImage(TwoPixels(), 0, false, false, 1);
    EXPECT_EQ(same, TwoPixels());

    // A quarter turn one way and back.
    const QImage quarter = OrientQImage(TwoPixels(), 1, false, false, 1);
    EXPECT_EQ(quarter.size(), QSize(1, 2));
    EXPECT_EQ(OrientQImage(quarter, 1, false, false, -1), TwoPixels());
    // Orientation 1 is a quarter turn counter-clockwise: the right pixel goes
    // to the top.
    EXPECT_EQ(quarter.pixel(0, 0), qRgb(0, 0, 255));
}

} // namespace
