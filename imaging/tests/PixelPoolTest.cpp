#include "imaging/bitmap/Dib.h"
#include "imaging/codecs/JpegCodec.h"
#include "imaging/bitmap/PixelPool.h"

#include <gtest/gtest.h>

using namespace pmvImage;

namespace {

// Big enough to be pooled: 1200 x 1000 x 4 bytes.
const QSize kBig(1200, 1000);

} // namespace

TEST(PixelPool, AFreedBufferServesTheNextImageOfItsSize) {
    releasePixelPool();
    const uchar* first = nullptr;
    {
        QImage image = pooledImage(kBig, QImage::Format_RGB32);
        ASSERT_FALSE(image.isNull());
        first = image.constBits();
        QImage copy = image; // shares the buffer; the last copy returns it
        image = QImage();
        EXPECT_EQ(pixelPoolFreeBytes(), 0u);
    }
    EXPECT_EQ(pixelPoolFreeBytes(), std::size_t(kBig.width()) * 4 * kBig.height());
    const QImage again = pooledImage(kBig, QImage::Format_RGB32);
    EXPECT_EQ(again.constBits(), first);
    EXPECT_EQ(pixelPoolFreeBytes(), 0u);
    // A much smaller picture does not pin a large buffer, nor fails for it.
    { const QImage big = pooledImage(kBig, QImage::Format_RGB32); }
    const QImage small = pooledImage(QSize(1100, 1000), QImage::Format_Grayscale8);
    EXPECT_EQ(small.size(), QSize(1100, 1000));
    EXPECT_EQ(small.bytesPerLine(), 1100);
    EXPECT_GT(pixelPoolFreeBytes(), 0u);
    releasePixelPool();
    EXPECT_EQ(pixelPoolFreeBytes(), 0u);
}

TEST(PixelPool, KeepsNoMoreThanItsBudget) {
    releasePixelPool();
    {
        std::vector<QImage> images;
        for (std::size_t held = 0; held <= kPixelPoolBudget + (64u << 20); held += 8u << 20)
            images.push_back(pooledImage(QSize(2048, 1024), QImage::Format_RGB32));
    }
    EXPECT_LE(pixelPoolFreeBytes(), kPixelPoolBudget);
    EXPECT_GT(pixelPoolFreeBytes(), kPixelPoolBudget - (8u << 20));
    releasePixelPool();
}

// A recycled buffer holds the last picture's bytes; a decode must write
// every pixel, the unused fourth byte included.
TEST(PixelPool, DecodingIntoARecycledBufferLeavesNothingOfTheOldPicture) {
    releasePixelPool();
    QImage stripes(kBig, QImage::Format_RGB32);
    for (int y = 0; y < stripes.height(); ++y)
        for (int x = 0; x < stripes.width(); ++x)
            stripes.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 256));
    const QByteArray jpeg = encodeJpeg(stripes, 0, 0, 90);
    Decoded first;
    ASSERT_TRUE(decodeJpeg(jpeg, JpegScale::Full, &first).isOk());
    const QImage expected = first.image.copy();
    first.image.fill(0x00000000); // what a freed buffer may hold
    const uchar* recycled = first.image.constBits();
    first.image = QImage();

    Dib dib;
    ASSERT_TRUE(dib.loadBytes(jpeg).isOk());
    EXPECT_EQ(dib.image().constBits(), recycled);
    EXPECT_EQ(dib.image(), expected);
    for (int y = 0; y < dib.height(); ++y)
        for (int x = 0; x < dib.width(); ++x)
            ASSERT_EQ(qAlpha(dib.image().pixel(x, y)), 255) << x << "," << y;
    // The Dib's pixels are its own: changing a copy leaves them alone.
    QImage copy = dib.image();
    copy.fill(Qt::black);
    EXPECT_EQ(dib.image(), expected);
    releasePixelPool();
}
