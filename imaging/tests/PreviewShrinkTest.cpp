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
