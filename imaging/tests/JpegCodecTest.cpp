#include "Fixtures.h"
#include "imaging/JpegCodec.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>

#include <gtest/gtest.h>

using namespace pmvImage;
using namespace fixtures;

namespace {

// What Qt's JPEG plug-in writes for the same picture: the files this
// program wrote before its encoder went straight to libjpeg-turbo.
QByteArray qtJpeg(QImage image, double dpi, int quality) {
    if (image.format() == QImage::Format_ARGB32)
        image = image.convertToFormat(QImage::Format_RGB32);
    if (dpi > 0) {
        image.setDotsPerMeterX(qRound(dpi / 0.0254));
        image.setDotsPerMeterY(qRound(dpi / 0.0254));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    EXPECT_TRUE(writer.write(image));
    return bytes;
}

QImage qtDecoded(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "jpeg");
    return reader.read();
}

} // namespace

TEST(JpegCodec, EncodesAndDecodesAsQtsPluginDid) {
    struct Case {
        const char* name;
        QImage image;
        double dpi;
        int quality;
    };
    const Case cases[] = {
            {"colour 96 dpi default", colourPicture(64, 48), 0, 95},
            {"odd size 300 dpi", colourPicture(33, 21), 300, 90},
            {"fractional dpi", colourPicture(17, 9), 299.6, 50},
            {"alpha left out", alphaPicture(23, 17), 72, 85},
            {"grey", greyPicture(19, 11), 200, 90},
            {"lowest quality", colourPicture(40, 30), 600, 5},
    };
    for (const auto& c : cases) {
        const QByteArray ours = encodeJpeg(c.image, c.dpi, c.dpi, c.quality);
        EXPECT_EQ(ours, qtJpeg(c.image, c.dpi, c.quality)) << c.name;

        Decoded decoded;
        ASSERT_TRUE(decodeJpeg(ours, JpegScale::Full, &decoded).isOk()) << c.name;
        const QImage qt = qtDecoded(ours);
        EXPECT_TRUE(samePixels(decoded.image, normalisedImage(qt))) << c.name;
        EXPECT_EQ(decoded.image.format(),
                  c.image.format() == QImage::Format_Grayscale8 ? QImage::Format_Grayscale8 : QImage::Format_RGB32)
                << c.name;
        EXPECT_DOUBLE_EQ(decoded.dpiX, qt.dotsPerMeterX() * 0.0254) << c.name;
        EXPECT_DOUBLE_EQ(decoded.dpiY, qt.dotsPerMeterY() * 0.0254) << c.name;
    }
}

TEST(JpegCodec, ScaledDecodeRoundsTheSizeUp) {
    const QByteArray bytes = encodeJpeg(colourPicture(101, 37), 0, 0, 90);
    const std::pair<JpegScale, QSize> cases[] = {{JpegScale::Full, {101, 37}},
                                                 {JpegScale::Half, {51, 19}},
                                                 {JpegScale::Quarter, {26, 10}},
                                                 {JpegScale::Eighth, {13, 5}}};
    for (const auto& c : cases) {
        Decoded decoded;
        ASSERT_TRUE(decodeJpeg(bytes, c.first, &decoded).isOk());
        EXPECT_EQ(decoded.image.size(), c.second) << int(c.first);
    }
}

TEST(JpegCodec, DamagedBytes) {
    const QByteArray good = encodeJpeg(colourPicture(64, 48), 0, 0, 90);
    Decoded decoded;
    // A cut file decodes with the missing part grey, as Qt's reader did.
    EXPECT_TRUE(decodeJpeg(good.left(good.size() * 2 / 3), JpegScale::Full, &decoded).isOk());
    EXPECT_EQ(decoded.image.size(), QSize(64, 48));

    const Status garbage = decodeJpeg(QByteArray("\xFF\xD8\xFF\xE0 not a jpeg at all"), JpegScale::Full, &decoded);
    EXPECT_TRUE(garbage.failed());
    EXPECT_TRUE(garbage.text().startsWith(QStringLiteral("Cannot decode JPEG image")));
    EXPECT_TRUE(decodeJpeg(good.left(20), JpegScale::Full, &decoded).failed());
}
