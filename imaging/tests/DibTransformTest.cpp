/*
 * Checks the operations that change the shape or makeup of a Dib: turns, mirrors, resampling,
 * sharpening, depth changes, masks, copying, packing and drawing. Turns are given as parts of a
 * full circle, counter-clockwise when positive, and QImage transformations or hand-worked pixels
 * supply the expected results. Operations work in place, so a test builds a new Dib from a fixture
 * wherever it needs an unchanged picture. Arguments that make no sense have to throw Error.
 */
#include "Fixtures.h"

#include <QPainter>
#include <QTransform>

#include <gtest/gtest.h>

using namespace pmvImage;
using namespace fixtures;

TEST(DibTransform, EightOrientationsMatchQt) {
    const QImage source = colourPicture();
    for (int mirror = 0; mirror < 2; ++mirror) {
        for (int quarters = 0; quarters < 4; ++quarters) {
            auto dib = dibOf(source);
            if (mirror)
                dib->mirrorH();
            // The mirror comes before the turn, in the Dib as in the expected picture. For the
            // quarter and three-quarter turns the other order gives a different result.
            dib->rotate(quarters * 0.25);
            // Qt turns clockwise for positive angles, as y grows downwards, hence the minus sign.
            const QImage expected =
                    source.mirrored(mirror == 1, false).transformed(QTransform().rotate(-90.0 * quarters));
            EXPECT_TRUE(samePixels(dib->image(), expected)) << "mirror " << mirror << " quarters " << quarters;
        }
    }
    // A positive quarter turn is counter-clockwise: the top-right pixel
    // becomes the top-left one.
    auto dib = dibOf(source);
    dib->rotate(0.25);
    // The source is 7 wide and 5 high, so a quarter turn swaps the sides.
    EXPECT_EQ(dib->width(), 5);
    EXPECT_EQ(dib->image().pixel(0, 0), source.pixel(6, 0));
    // Negative and whole turns reduce the same way.
    auto minus = dibOf(source);
    // Three quarters clockwise ends in the same position as one quarter counter-clockwise.
    minus->rotate(-0.75);
    EXPECT_TRUE(samePixels(minus->image(), dib->image()));
    auto whole = dibOf(source);
    whole->rotate(2.0);
    EXPECT_TRUE(samePixels(whole->image(), source));
    // Vertical mirror is top to bottom.
    auto flipped = dibOf(source);
    flipped->mirrorV();
    EXPECT_TRUE(samePixels(flipped->image(), source.mirrored(false, true)));
}

TEST(DibTransform, OtherAnglesGrowTheCanvasAndFill) {
    QImage red(40, 20, QImage::Format_RGB32);
    red.fill(Qt::red);
    auto plain = dibOf(red);
    // An eighth of a circle, 45 degrees.
    plain->rotate(0.125);
    // 60 / 1.414 = 42.4; the upper bound leaves room for rounding the canvas outwards.
    EXPECT_GE(plain->width(), 42); // (40 + 20) / sqrt(2)
    EXPECT_LE(plain->width(), 44);
    EXPECT_EQ(plain->image().pixel(0, 0), qRgb(255, 255, 255)); // white corner
    EXPECT_EQ(plain->image().pixel(plain->width() / 2, plain->height() / 2), qRgb(255, 0, 0));

    auto filled = dibOf(red);
    filled->rotateWithFill(0.125, 0, 0xFF0000); // COLORREF blue
    EXPECT_EQ(filled->image().pixel(0, 0), qRgb(0, 0, 255));

    auto alpha = dibOf(alphaPicture(40, 20));
    alpha->rotate(0.1);
    EXPECT_TRUE(alpha->hasAlpha());
    // With an alpha channel the uncovered corners become transparent instead of white.
    EXPECT_EQ(qAlpha(alpha->image().pixel(0, 0)), 0); // transparent corner

    auto grey = dibOf(greyPicture(30, 30));
    grey->rotate(0.2);
    // Turning by 72 degrees blends pixels, but a grey bitmap must still keep its 8 bits.
    EXPECT_EQ(grey->bitsPerPixel(), 8);
}

TEST(DibTransform, ResampleToExactSizes) {
    // The shrink-to-budget sizes of the image store.
    struct Case {
        int w, h, toW, toH;
        Resample quality;
    };
    // The sizes cover strong shrinking in both qualities, no change at all, an odd width halved to
    // 501, and enlarging. The result must have the requested size to the pixel.
    const Case cases[] = {
            {4000, 3000, 1154, 866, Resample::Full},
            {4000, 3000, 1154, 866, Resample::Draft},
            {1001, 1000, 1001, 1000, Resample::Full},
            {1001, 1000, 501, 500, Resample::Full},
            {3, 2, 9, 6, Resample::Full},
    };
    for (const auto& c : cases) {
        auto dib = Dib::make();
        dib->create(c.w, c.h, 24);
        dib->resample(c.toW, c.toH, 24, c.quality);
        EXPECT_EQ(dib->width(), c.toW);
        EXPECT_EQ(dib->height(), c.toH);
        EXPECT_EQ(dib->bitsPerPixel(), 24);
    }
    auto grey = dibOf(colourPicture());
    // The third argument sets the depth, so one call both enlarges and turns the picture grey.
    grey->resample(14, 10, 8);
    EXPECT_EQ(grey->bitsPerPixel(), 8);
    EXPECT_THROW(grey->resample(0, 10), Error);
    Dib empty;
    EXPECT_THROW(empty.resample(10, 10), Error);
}

TEST(DibTransform, LimitPixelsKeepsAspectUnderTheLimit) {
    auto dib = Dib::make();
    dib->create(4000, 3000, 24);
    // The scale is the square root of 1/12, giving 1154.7 x 866.03. Rounded down, 1154 x 866 is
    // 999,364 pixels; a width of 1155 would give 1,000,230 and break the limit.
    dib->limitPixels(1000000);
    EXPECT_LE(std::int64_t(dib->width()) * dib->height(), 1000000);
    EXPECT_GE(std::int64_t(dib->width()) * dib->height(), 990000);
    EXPECT_NEAR(double(dib->width()) / dib->height(), 4.0 / 3.0, 0.01);
    const int w = dib->width();
    dib->limitPixels(10000000); // already under: untouched
    EXPECT_EQ(dib->width(), w);
    EXPECT_THROW(dib->limitPixels(0), Error);
}

TEST(DibTransform, SharpenGreyInvertMaskAlpha) {
    // A soft edge gets steeper; flat areas stay.
    QImage edge(9, 3, QImage::Format_RGB32);
    // Columns 0 to 3 are 100, column 4 is 130 and the rest are 160, so the edge lies around column
    // 4.
    for (int x = 0; x < 9; ++x)
        for (int y = 0; y < 3; ++y)
            edge.setPixel(x, y, x < 4 ? qRgb(100, 100, 100) : x == 4 ? qRgb(130, 130, 130) : qRgb(160, 160, 160));
    auto sharp = dibOf(edge);
    sharp->sharpen(3, 100);
    // Sharpening overshoots on both sides of the edge: the dark side drops below 100 and the
    // bright side rises above 160. Column 0 is too far away to be affected.
    EXPECT_LT(qRed(sharp->image().pixel(3, 1)), 100);
    EXPECT_GT(qRed(sharp->image().pixel(5, 1)), 160);
    EXPECT_EQ(qRed(sharp->image().pixel(0, 1)), 100);
    EXPECT_THROW(sharp->sharpen(0, 100), Error);

    auto grey = dibOf(colourPicture());
    grey->makeGrey();
    EXPECT_EQ(grey->bitsPerPixel(), 8);
    const QRgb c = colourPicture().pixel(2, 3);
    // Integer luma in thousandths; adding 500 before the division rounds to the nearest value. The
    // result is read as one byte a pixel, which the depth check above confirms.
    EXPECT_EQ(grey->image().constScanLine(3)[2], (299 * qRed(c) + 587 * qGreen(c) + 114 * qBlue(c) + 500) / 1000);

    auto inverted = dibOf(alphaPicture());
    inverted->invert();
    const QRgb a = alphaPicture().pixel(1, 1);
    // Only the colours are inverted, alpha stays as it was.
    EXPECT_EQ(inverted->image().pixel(1, 1), qRgba(255 - qRed(a), 255 - qGreen(a), 255 - qBlue(a), qAlpha(a)));

    auto mask = dibOf(alphaPicture());
    mask->makeMask();
    EXPECT_EQ(mask->bitsPerPixel(), 8);
    auto opaque = dibOf(alphaPicture());
    opaque->removeAlpha();
    EXPECT_FALSE(opaque->hasAlpha());
    EXPECT_EQ(opaque->bitsPerPixel(), 24);
}

TEST(DibTransform, AlphaMaskCombinesAlphaMaskImageAndColour) {
    auto opaque = dibOf(colourPicture());
    // A null image means that nothing is transparent.
    EXPECT_TRUE(opaque->alphaMask().isNull());

    auto alpha = dibOf(alphaPicture());
    const QImage m = alpha->alphaMask();
    ASSERT_FALSE(m.isNull());
    EXPECT_EQ(m.format(), QImage::Format_Grayscale8);
    // The mask runs opposite to alpha: 255 is fully transparent and 0 fully opaque.
    EXPECT_EQ(m.constScanLine(2)[3], 255 - qAlpha(alphaPicture().pixel(3, 2)));

    auto keyed = dibOf(colourPicture());
    const QRgb target = colourPicture().pixel(4, 1);
    keyed->setTransparentColour(static_cast<std::int32_t>(colorRefFromRgb(target)));
    QImage half(keyed->width(), keyed->height(), QImage::Format_Grayscale8);
    half.fill(128);
    // Both sources are now set. At the pixel with the transparent colour the mask image alone
    // would give 127, so the 255 expected below shows that the colour takes precedence.
    keyed->setMaskImage(half);
    const QImage km = keyed->alphaMask();
    EXPECT_EQ(km.constScanLine(1)[4], 255);       // the transparent colour
    EXPECT_EQ(km.constScanLine(0)[0], 255 - 128); // the mask image
    keyed->resetMask();
    // Null again shows that resetMask dropped the transparent colour as well as the mask image.
    EXPECT_TRUE(keyed->alphaMask().isNull());

    // A mask follows the picture through turns.
    auto turned = dibOf(colourPicture());
    QImage corner(turned->width(), turned->height(), QImage::Format_Grayscale8);
    corner.fill(255);
    corner.scanLine(0)[6] = 0; // top-right
    turned->setMaskImage(corner);
    turned->rotate(0.25);
    // The marked pixel moves from top-right to top-left, the same way as the picture in the
    // orientation test.
    EXPECT_EQ(turned->maskImage().constScanLine(0)[0], 0);
}

TEST(DibTransform, CreateCopyResolutionAndPackedDib) {
    auto dib = Dib::make();
    dib->create(3, 2, 24);
    // A new bitmap starts out white.
    EXPECT_EQ(dib->image().pixel(1, 1), qRgb(255, 255, 255));
    EXPECT_THROW(dib->create(0, 2, 24), Error);
    EXPECT_THROW(dib->create(2, 2, 12), Error);
    dib->setResolution(300, 300);
    // The refused call must leave the 300 dpi in place, which the copy confirms further down.
    EXPECT_THROW(dib->setResolution(-1, 3), Error);

    Dib copy;
    copy.copyFrom(*dib);
    copy.painter()->fillRect(0, 0, 1, 1, Qt::black);
    copy.release();
    EXPECT_EQ(copy.image().pixel(0, 0), qRgb(0, 0, 0));
    // Painting on the copy must not reach the bitmap it came from, even if the two shared pixel
    // memory at first.
    EXPECT_EQ(dib->image().pixel(0, 0), qRgb(255, 255, 255)); // the original is untouched
    EXPECT_EQ(copy.dpiX(), 300);

    const QByteArray packed = copy.packedDib();
    // A 40-byte header and two rows: 3 pixels of 3 bytes are 9, padded to 12, which makes 64 bytes
    // in all.
    EXPECT_EQ(packed.size(), 40 + 2 * 12);             // rows padded to 4 bytes
    EXPECT_EQ(static_cast<uchar>(packed[40 + 12]), 0); // bottom-up: top row comes second
    EXPECT_EQ(static_cast<uchar>(packed[40]), 255);

    QImage target(6, 4, QImage::Format_RGB32);
    target.fill(Qt::green);
    // The target rectangle has the size of the picture, and the null source rectangle lets its
    // top-left pixel land at the top-left of the target. Pixels outside the rectangle stay green.
    copy.drawTo(target, QRect(0, 0, 3, 2), QRect());
    EXPECT_EQ(target.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(target.pixel(5, 3), qRgb(0, 255, 0));
    // The last argument selects the drawing operation, and this one is refused with an exception
    // instead of being drawn as a plain copy.
    EXPECT_THROW(copy.drawTo(target, QRect(0, 0, 3, 2), QRect(), 0x00EE0086), Error);
}
