#include "Fixtures.h"
#include "JpegFixtures.h"
#include "RenderFixtures.h"
#include "imaging/bitmap/Dib.h"
#include "imaging/codecs/JpegCodec.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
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
    const Status garbage = decodeJpeg(QByteArray("\xFF\xD8\xFF\xE0 not a jpeg at all"), JpegScale::Full, &decoded);
    EXPECT_TRUE(garbage.failed());
    EXPECT_TRUE(garbage.text().startsWith(QStringLiteral("Cannot decode JPEG image")));
    EXPECT_TRUE(decodeJpeg(good.left(20), JpegScale::Full, &decoded).failed());
}

// A picture cut short (a half-copied memory card file) or with damaged data
// loses pixels: refused with a message. Warnings that lose none (bytes
// between the data and the end marker, the end marker alone missing,
// anything after it) are tolerated as before. Arithmetic codes give no
// warning where they run out: their stream is refused once the decoder asks
// for bytes after its end, which it does too when only the end marker is
// missing.
TEST(JpegCodec, AStreamThatLosesPixelsIsRefused) {
    const QImage picture = colourPicture(256, 192);
    const QByteArray good = encodeJpeg(picture, 0, 0, 90);
    ASSERT_TRUE(good.endsWith("\xFF\xD9"));
    const int end = good.size() - 2; // where the end marker starts
    QByteArray markerInData = good;
    markerInData.replace(good.size() / 2, 2, "\xFF\xD9");
    // The same picture in scans of growing detail, as cameras rarely but web
    // tools often write it, and in arithmetic codes (converted by
    // libjpeg-turbo's own jpegtran).
    const QString jpegtran = QStringLiteral("jpegtran");
    const QByteArray progressive = toolOutput(jpegtran, {QStringLiteral("-progressive")}, good);
    const QByteArray arithmetic = toolOutput(jpegtran, {QStringLiteral("-arithmetic")}, good);
    ASSERT_TRUE(progressive.startsWith("\xFF\xD8"));
    ASSERT_TRUE(arithmetic.endsWith("\xFF\xD9"));
    const int arithmeticEnd = arithmetic.size() - 2;
    const struct {
        const char* name;
        QByteArray bytes;
        const char* refusal; // empty: decoded whole
    } cases[] = {
            {"cut after 60 %", good.left(good.size() * 6 / 10), "the file ends before the picture does"},
            {"cut in its last bytes of data", good.left(end - 4), "the file ends before the picture does"},
            {"an end marker amid the data", markerInData, "the picture data is damaged"},
            {"progressive, cut after 60 %", progressive.left(progressive.size() * 6 / 10),
             "the file ends before the picture does"},
            {"progressive, whole", progressive, ""},
            {"only the end marker missing", good.left(end), ""},
            {"bytes before the end marker", good.left(end) + "xyz" + good.mid(end), ""},
            {"bytes after the end marker", good + "trailing", ""},
            {"arithmetic, cut after a third", arithmetic.left(arithmetic.size() / 3),
             "the file ends before the picture does"},
            {"arithmetic, cut in its last bytes of data", arithmetic.left(arithmeticEnd - 4),
             "the file ends before the picture does"},
            {"arithmetic, only the end marker missing", arithmetic.left(arithmeticEnd),
             "the file ends before the picture does"},
            {"arithmetic, whole", arithmetic, ""},
    };
    Decoded whole;
    ASSERT_TRUE(decodeJpeg(good, JpegScale::Full, &whole).isOk());
    for (const auto& c : cases) {
        for (JpegScale scale : {JpegScale::Full, JpegScale::Quarter}) {
            Decoded decoded;
            const Status status = decodeJpeg(c.bytes, scale, &decoded);
            if (*c.refusal) {
                EXPECT_TRUE(status.failed()) << c.name;
                EXPECT_TRUE(status.text().startsWith("Cannot decode JPEG image: ")) << c.name;
                EXPECT_TRUE(status.text().contains(QLatin1String(c.refusal)))
                        << c.name << ": " << status.text().toStdString();
            } else {
                ASSERT_TRUE(status.isOk()) << c.name << ": " << status.text().toStdString();
                if (scale == JpegScale::Full) {
                    EXPECT_TRUE(samePixels(decoded.image, whole.image)) << c.name;
                }
            }
        }
    }
}

// The file as it lies on a memory card, cut by a copy that stopped.
TEST(JpegCodec, ACutFileIsNotLoaded) {
    QTemporaryDir dir;
    const QByteArray good = encodeJpeg(colourPicture(320, 240), 0, 0, 90);
    QFile file(dir.filePath(QStringLiteral("IMG_0001.JPG")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(good.left(good.size() * 6 / 10));
    file.close();
    Dib dib;
    dib.attachBitmap(greyPicture());
    const Status status = dib.loadFile(file.fileName());
    EXPECT_TRUE(status.failed());
    EXPECT_TRUE(status.text().contains(QLatin1String("ends before the picture does"))) << status.text().toStdString();
    EXPECT_TRUE(samePixels(dib.image(), greyPicture()));
}

// Each scan makes the decoder pass over every block of its components
// again: a picture of more scans than libjpeg-turbo's own limit is refused
// before any is decoded, at every scale.
TEST(JpegCodec, ScansBeyondTheLimitAreRefused) {
    for (JpegScale scale : {JpegScale::Full, JpegScale::Eighth}) {
        Decoded decoded;
        const Status most = decodeJpeg(greyProgressiveJpeg(64, 500), scale, &decoded);
        ASSERT_TRUE(most.isOk()) << most.text().toStdString();
        EXPECT_EQ(decoded.image.pixel(63 / int(scale), 0), qRgb(128, 128, 128));
        const Status over = decodeJpeg(greyProgressiveJpeg(64, 501), scale, &decoded);
        EXPECT_EQ(over.hr(), E_FAIL);
        EXPECT_EQ(over.text().toStdString(),
                  "Cannot decode JPEG image: it has more than the 500 scans a picture may have");
    }
}

namespace {

// A picture with detail in every block, so that each sampling and scan
// shows in the pixels.
QImage detailedPicture(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb((x * 7 + y * 3) % 256, (x * x + y * 5) % 256, (x * y) % 256));
    return image;
}

} // namespace

// The samplings libjpeg reads, in each of its encoders' codings: the
// sequential and progressive pictures of cjpeg, jpegtran's progressive and
// arithmetic copies. Each is read as djpeg reads it, at full size, and
// decoded at a quarter as the draft and covering loaders do.
TEST(JpegCodec, EveryCodingOfEverySamplingReadsAsDjpegReadsIt) {
    const QByteArray ppm = ppmOf(detailedPicture(97, 75));
    // The luma's sampling, and where it is given, the chroma's.
    const QStringList samplings = {"1x1", "2x1", "1x2",         "2x2",         "4x1",
                                   "1x4", "4x2", "2x2,1x2,1x1", "2x1,1x2,1x1", "grey"};
    for (const QString& sampling : samplings) {
        const QStringList picked = sampling == QLatin1String("grey") ? QStringList{QStringLiteral("-grayscale")}
                                                                     : QStringList{QStringLiteral("-sample"), sampling};
        const QByteArray sequential = toolOutput(QStringLiteral("cjpeg"), picked, ppm);
        ASSERT_FALSE(sequential.isEmpty()) << sampling.toStdString();
        const std::pair<const char*, QByteArray> codings[] = {
                {"sequential", sequential},
                {"progressive", toolOutput(QStringLiteral("cjpeg"), picked + QStringList{"-progressive"}, ppm)},
                {"jpegtran progressive", toolOutput(QStringLiteral("jpegtran"), {"-progressive"}, sequential)},
                {"arithmetic progressive",
                 toolOutput(QStringLiteral("jpegtran"), {"-arithmetic", "-progressive"}, sequential)},
        };
        for (const auto& coding : codings) {
            const std::string name = sampling.toStdString() + " " + coding.first;
            Decoded decoded;
            const Status status = decodeJpeg(coding.second, JpegScale::Full, &decoded);
            ASSERT_TRUE(status.isOk()) << name << ": " << status.text().toStdString();
            EXPECT_TRUE(samePixels(decoded.image, djpegPixels(coding.second))) << name;
            Decoded quarter;
            EXPECT_TRUE(decodeJpeg(coding.second, JpegScale::Quarter, &quarter).isOk()) << name;
            EXPECT_EQ(quarter.image.size(), QSize(25, 19)) << name;
        }
    }
}

// A progressive picture's decoder holds the coefficients of all its blocks,
// more than a fixed budget for the pictures whose data is checked first
// (every CMYK picture, and one whose few bytes claim many pixels): they are
// checked with the memory a good picture of their size needs.
TEST(JpegCodec, ProgressivePicturesCheckedBeforeTheDecodeReadWithTheMemoryTheyNeed) {
    // A flat 6000 x 4000 picture in arithmetic codes, a few hundred bytes in
    // scans that spread no coefficient over several (cjpeg's script less
    // its successive approximation, a bit a block).
    const QImage flat = [] {
        QImage image(6000, 4000, QImage::Format_RGB32);
        image.fill(qRgb(90, 140, 200));
        return image;
    }();
    QTemporaryDir dir;
    const QString scans = dir.filePath(QStringLiteral("scans.txt"));
    ASSERT_TRUE(writeFile(scans, "0,1,2: 0-0, 0, 0; 0: 1-5, 0, 0; 2: 1-63, 0, 0; 1: 1-63, 0, 0; 0: 6-63, 0, 0;"));
    const QByteArray arithmetic =
            toolOutput(QStringLiteral("jpegtran"), {"-arithmetic", "-scans", scans}, encodeJpeg(flat, 0, 0, 90));
    ASSERT_LT(arithmetic.size(), 1000);
    // An ImageMagick CMYK photograph of 7.5 megapixels in libjpeg's
    // progression: its coefficients alone take 60 MB. Qt's decoder, which
    // reads CMYK, turns it into RGB rounding down where djpeg rounds.
    const QByteArray cmyk =
            toolOutput(QStringLiteral("convert"), {"-size", "3000x2500", "gradient:red-blue", "-colorspace", "CMYK",
                                                   "-interlace", "JPEG", "jpg:-"});
    ASSERT_FALSE(cmyk.isEmpty());
    const struct {
        const char* name;
        QByteArray bytes;
        int levels; // by which a channel may differ from djpeg's
    } cases[] = {{"arithmetic", arithmetic, 0}, {"CMYK", cmyk, 1}};
    for (const auto& c : cases) {
        Decoded decoded;
        const Status status = decodeJpeg(c.bytes, JpegScale::Full, &decoded);
        ASSERT_TRUE(status.isOk()) << c.name << ": " << status.text().toStdString();
        EXPECT_EQ(shareOff(decoded.image, djpegPixels(c.bytes), c.levels), 0.0) << c.name;
    }
}

// A decode passes over every block of a scan's components once a scan. A
// picture whose scans pass over its blocks far more often than an encoder's
// progression does costs seconds a decode whatever its bytes: refused from
// its markers, before any decoder starts. A small picture's odd progression
// costs nothing much and is read.
TEST(JpegCodec, ScansThatPassOverTheBlocksFarMoreOftenThanEncodersDoAreRefused) {
    for (JpegScale scale : {JpegScale::Full, JpegScale::Eighth}) {
        Decoded decoded;
        const Status small = decodeJpeg(greyProgressiveJpeg(256, 500), scale, &decoded);
        ASSERT_TRUE(small.isOk()) << small.text().toStdString();
        const Status large = decodeJpeg(greyProgressiveJpeg(2048, 500), scale, &decoded);
        EXPECT_EQ(large.hr(), E_FAIL);
        EXPECT_EQ(large.text().toStdString(), "Cannot decode JPEG image: its scans pass over its blocks 500 times, "
                                              "more than the 20 a picture's scans may take");
    }
}
