/*
 * Turns and mirrors a two-pixel picture whose ends differ in colour, checking that taking an
 * orientation back undoes applying it.
 */
#include "document/images/OrientQImage.h"

#include <gtest/gtest.h>

#include <QColor>

namespace {

// 2 x 1: red, blue.
QImage RedBlue() {
    QImage image(2, 1, QImage::Format_RGB32);
    image.setPixel(0, 0, QColor(Qt::red).rgb());
    image.setPixel(1, 0, QColor(Qt::blue).rgb());
    return image;
}

TEST(OrientQImage, TurnsBothWaysAndMirrors) {
    const QImage halfApplied = OrientQImage(RedBlue(), 2, false, false, OrientDirection::Apply);
    const QImage halfBack = OrientQImage(RedBlue(), 2, false, false, OrientDirection::TakeBack);
    // A half turn is its own inverse, so both directions must give blue, red.
    EXPECT_EQ(halfApplied, halfBack);
    EXPECT_EQ(QColor(halfApplied.pixel(0, 0)), QColor(Qt::blue));

    const QImage mirrored = OrientQImage(RedBlue(), 0, true, false, OrientDirection::Apply);
    EXPECT_EQ(QColor(mirrored.pixel(0, 0)), QColor(Qt::blue));

    // A quarter turn and its taking back give the image again.
    const QImage turned = OrientQImage(RedBlue(), 1, false, false, OrientDirection::Apply);
    // A quarter turn swaps width and height: 2 x 1 becomes 1 x 2.
    EXPECT_EQ(turned.size(), QSize(1, 2));
    EXPECT_EQ(OrientQImage(turned, 1, false, false, OrientDirection::TakeBack), RedBlue());
}

} // namespace
