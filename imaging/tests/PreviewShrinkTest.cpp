// A preview (unsmoothed) render of a picture shrunk into its hole shows the
// picture's nearest pixels exactly: what the picture resampled to the hole's
// device size shows copied one to one, whatever the picture's kind.
#include "imaging/tests/RenderFixtures.h"

#include <gtest/gtest.h>

using namespace fixtures;
using namespace pmvImage;

namespace {

constexpr double kShrinkDpi = 20;

// Fine detail, so that a neighbouring sample shows as another colour.
QImage noisePicture(int width, int height, QImage::Format format) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb((x * 37 + y * 11) % 256, (x * 13 + y * 71) % 256, (x * y * 7) % 256));
    return image.convertToFormat(format);
}

} // namespace

TEST(PreviewShrink, ShrunkPictureShowsItsNearestPixels) {
    struct Case {
        const char* what;
        QImage::Format format;
        QSize picture;
        QRect hole; // in device pixels, on a 3 x 2 in page
    };
    const Case cases[] = {
            {"colour, an odd shrink", QImage::Format_RGB32, QSize(97, 61), QRect(14, 10, 34, 22)},
            {"colour, nearly its own size", QImage::Format_RGB32, QSize(41, 29), QRect(3, 7, 40, 28)},
            {"colour, shrunk unevenly", QImage::Format_RGB32, QSize(320, 240), QRect(20, 1, 39, 37)},
            {"grey, an odd shrink", QImage::Format_Grayscale8, QSize(97, 61), QRect(14, 10, 34, 22)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QImage picture = noisePicture(c.picture.width(), c.picture.height(), c.format);
        auto page = inchPage(3, 2);
        const QRectF hole(c.hole.x() / kShrinkDpi, c.hole.y() / kShrinkDpi, c.hole.width() / kShrinkDpi,
                          c.hole.height() / kShrinkDpi);
        addChild(*page, holderWith(graphicOf(picture), FillStretch),
                 inches(hole.center().x(), hole.center().y(), hole.width(), hole.height()));
        const QImage rendered = renderPage(*page, kShrinkDpi, 0);

        QImage expected = whiteImage(rendered.width(), rendered.height());
        QPainter(&expected).drawImage(c.hole.topLeft(),
                                      picture.scaled(c.hole.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation));
        EXPECT_EQ(shareOff(rendered, expected, 0), 0.0);
    }
}

// A hole whose frame falls between device pixels clips the picture there;
// an opaque colour picture, drawn straight from its bitmap, shows the same
// pixels as one resampled first (an ARGB picture always is).
TEST(PreviewShrink, AHoleBetweenPixelsShowsWhatTheResampledCopyShows) {
    struct Case {
        QSize picture;
        QRectF hole; // in device pixels, on a 12 x 12 in page
    };
    const Case cases[] = {
            {QSize(97, 61), QRectF(14.3, 10.6, 34.2, 22.7)},
            {QSize(240, 320), QRectF(20.45, 1.55, 126.3, 168.9)},
            {QSize(240, 320), QRectF(3.5, 7.5, 40.5, 28.5)},
            {QSize(320, 240), QRectF(20.49, 1.51, 39.02, 37.98)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hole.x());
        QImage rendered[2];
        const QImage::Format formats[2] = {QImage::Format_RGB32, QImage::Format_ARGB32};
        for (int i = 0; i < 2; ++i) {
            auto page = inchPage(12, 12);
            const QRectF hole(c.hole.x() / kShrinkDpi, c.hole.y() / kShrinkDpi, c.hole.width() / kShrinkDpi,
                              c.hole.height() / kShrinkDpi);
            addChild(
                    *page,
                    holderWith(graphicOf(noisePicture(c.picture.width(), c.picture.height(), formats[i])), FillStretch),
                    inches(hole.center().x(), hole.center().y(), hole.width(), hole.height()));
            rendered[i] = renderPage(*page, kShrinkDpi, 0).convertToFormat(QImage::Format_RGB32);
        }
        EXPECT_EQ(shareOff(rendered[0], rendered[1], 0), 0.0);
    }
}
