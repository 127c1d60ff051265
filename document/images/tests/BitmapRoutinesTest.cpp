/*
 * Checks the free bitmap routines by feeding them generated pictures and comparing the results
 * with Qt's own operations or with sizes worked out by hand. RoutinePicture and DibOf supply
 * sources with telling pixels, Blank supplies sources where only the size counts, and SamePixels
 * does the comparing. The temporary file tests send their output through Collected, read it back
 * as a bitmap and then look for leftover files, so they depend on the private temporary folder
 * holding no matching file from elsewhere.
 */
#include "document/images/BitmapRoutines.h"

#include "base/errors/Exception.h"
#include "base/FileUtils.h"
#include "platform/Stream.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QTransform>

#include <gtest/gtest.h>

namespace {

// Every pixel differs, so turns and mirrors show.
QImage RoutinePicture(int w = 7, int h = 5, QImage::Format format = QImage::Format_RGB32) {
    // Pixel (1, 2) gets red 42, green 85, blue 29 and alpha 43. Alpha runs from 40 to 239, so an
    // ARGB32 picture has no fully opaque pixel and a lost alpha channel shows up; in RGB32 the
    // alpha is ignored and reads as 255.
    QImage image(w, h, format);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y,
                           qRgba((x * 37 + 5) % 256, (y * 41 + 3) % 256, (x * 7 + y * 11) % 256, 40 + (x + y) % 200));
    return image;
}

BitmapPtr DibOf(const QImage& image) {
    auto dib = pmvImage::Dib::make();
    dib->attachBitmap(image);
    return dib;
}

BitmapPtr Blank(int w, int h) {
    auto dib = pmvImage::Dib::make();
    dib->create(w, h, 24);
    return dib;
}

bool SamePixels(const QImage& a, const QImage& b) {
    // Both sides are converted to ARGB32, so pictures of different depth can still be equal. A
    // test that cares about depth has to check bitsPerPixel itself. Alpha is part of the
    // comparison.
    return a.size() == b.size() && a.convertToFormat(QImage::Format_ARGB32) == b.convertToFormat(QImage::Format_ARGB32);
}

// Collects what a writer receives.
struct Collected {
    QByteArray bytes;
    int blocks = 0;
    int largestBlock = 0;
    // The returned function captures this, so the Collected object must outlive it and stay where
    // it is. Bytes and counts add up over calls, which is why each picture that is read back needs
    // a fresh object.
    BlockWriter Writer() {
        return [this](const char* data, int length) {
            bytes.append(data, length);
            ++blocks;
            largestBlock = std::max(largestBlock, length);
            return true;
        };
    }
};

QStringList LeftoverTempFiles() {
    return QDir(GetPrivateTempFolder()).entryList({QStringLiteral("~qj*")}, QDir::Files);
}

} // namespace

TEST(ShrinkBitmapToBytes, SizesForBudgets) {
    struct Case {
        int w, h;
        std::int64_t budget;
        int expectedW, expectedH;
    };
    // The expected sides follow from x, the square root of budget / (width * height * 3), with
    // fractions cut off. For 4000 x 3000 that is the root of 3000000 / 36000000 = 0.2887, giving
    // 1154.7 and 866.03. For 1001 x 1000, x is 0.5 and both sides would come to 500, so the width
    // is raised to 501. That result takes 751500 bytes, a little over 750750, so the budget is a
    // target and no hard ceiling.
    const Case cases[] = {
            {4000, 3000, 3000000, 1154, 866}, // x = 0.2887
            {1001, 1000, 750750, 501, 500},   // both sides would be 500: stays non-square
            {1000, 1000, 300000, 316, 316},   // a square stays square
            {3000, 4000, 3000000, 866, 1154},
    };
    for (const Case& c : cases) {
        const BitmapPtr source = Blank(c.w, c.h);
        const BitmapPtr shrunk = ShrinkColourBitmap(source, c.budget, false);
        ASSERT_TRUE(shrunk) << c.w << "x" << c.h;
        EXPECT_NE(shrunk, source);
        EXPECT_EQ(shrunk->width(), c.expectedW) << c.w << "x" << c.h;
        EXPECT_EQ(shrunk->height(), c.expectedH) << c.w << "x" << c.h;
        EXPECT_EQ(shrunk->bitsPerPixel(), 24);
        EXPECT_EQ(source->width(), c.w); // the source is left alone
    }
}

TEST(ShrinkBitmapToBytes, KeepsOrCopiesWhatNeedNotShrink) {
    const BitmapPtr small = DibOf(RoutinePicture(40, 30));
    // Under the budget, and a budget of 0: the bitmap itself, or a copy when asked.
    for (std::int64_t budget : {std::int64_t(40 * 30 * 3), std::int64_t(0)}) {
        // 40 x 30 at 3 bytes a pixel is 3600, exactly the first budget, so meeting the budget does
        // not trigger a resize. The comparison is of pointers: without the copy flag the caller
        // shares the source, and changes to the result show in both.
        EXPECT_EQ(ShrinkColourBitmap(small, budget, false), small) << budget;
        const BitmapPtr copy = ShrinkColourBitmap(small, budget, true);
        ASSERT_TRUE(copy);
        EXPECT_NE(copy, small);
        EXPECT_TRUE(SamePixels(copy->image(), small->image()));
    }
    // Nothing to shrink, an empty bitmap or a negative budget: none, never a throw.
    EXPECT_FALSE(ShrinkColourBitmap(nullptr, 100, true));
    EXPECT_FALSE(ShrinkColourBitmap(pmvImage::Dib::make(), 100, true));
    EXPECT_FALSE(ShrinkColourBitmap(small, -1, true));
}

TEST(ShrinkBitmapToBytes, GreyAndDraftResize) {
    // Grey counts one byte a pixel: 30000 / 120000 is a quarter, so each side is halved to 200 x
    // 150. Counting three bytes would give a width of 115.
    const BitmapPtr grey = ShrinkGreyBitmap(DibOf(RoutinePicture(400, 300)), 400 * 300 / 4, false);
    ASSERT_TRUE(grey);
    EXPECT_EQ(grey->width(), 200);
    EXPECT_EQ(grey->height(), 150);
    EXPECT_EQ(grey->bitsPerPixel(), 8);

    SetResizeDraftOnly(true);
    const BitmapPtr draft = ShrinkColourBitmap(DibOf(RoutinePicture(400, 300)), 100 * 75 * 3, false);
    // The draft setting outlasts the call, so it is switched back before the first ASSERT. A
    // failing assertion leaves the test at once and would otherwise leave draft resizing on for
    // later tests.
    SetResizeDraftOnly(false);
    ASSERT_TRUE(draft);
    EXPECT_EQ(draft->width(), 100);
    EXPECT_EQ(draft->height(), 75);
}

TEST(ImageFlagsForSize, IndividualImagesGetTheLargerBudget) {
    EXPECT_EQ(ImageFlagsForSize(-1), 0x80000u);
    // -2 belongs with the ordinary types, so the larger value depends on the type being -1 and not
    // on its sign.
    for (int type : {-2, 0, 1, 7})
        EXPECT_EQ(ImageFlagsForSize(type), 0x10000u) << type;
}

TEST(ApplyImageAdjustments, AllMirrorsAndQuarterTurnsMatchQt) {
    const QImage source = RoutinePicture();
    // All 16 combinations are tried; bit 0 of mirrors is the horizontal flag and bit 1 the
    // vertical one. The adjustments change the bitmap in place, so each round starts from a new
    // one. The 7 x 5 source becomes 5 x 7 on odd turns, so a missed turn already fails on size. Qt
    // turns clockwise for positive angles, hence the negative angle in the expected picture.
    for (int rotation = 0; rotation < 4; ++rotation) {
        for (int mirrors = 0; mirrors < 4; ++mirrors) {
            ImageAdjustments adjustments;
            adjustments.Rotation = rotation;
            adjustments.MirrorHorizontally = mirrors & 1;
            adjustments.MirrorVertically = mirrors & 2;
            const BitmapPtr dib = DibOf(source);
            ASSERT_TRUE(ApplyImageAdjustments(dib.get(), adjustments));
            // Mirrors first, then counter-clockwise quarter turns.
            const QImage expected =
                    source.mirrored(mirrors & 1, mirrors & 2).transformed(QTransform().rotate(-90.0 * rotation));
            EXPECT_TRUE(SamePixels(dib->image(), expected)) << "rotation " << rotation << " mirrors " << mirrors;
        }
    }
}

TEST(ApplyImageAdjustments, LookUpTableAndSharpening) {
    const QImage source = RoutinePicture(16, 12, QImage::Format_RGB32);

    ImageAdjustments invert;
    invert.LookUpTable.Object = pmv::Lut::make();
    // Only curve 0 is reversed and the others stay at identity, yet red, green and blue must all
    // come out inverted: curve 0 acts on every colour channel. A red of 5 becomes 250.
    pmvImage::LutValues values = pmvImage::LutValues::identity();
    for (int i = 0; i < 256; ++i)
        values.curves[0][i] = static_cast<std::uint8_t>(255 - i);
    invert.LookUpTable.Object->setValues(values);
    const BitmapPtr inverted = DibOf(source);
    ASSERT_TRUE(ApplyImageAdjustments(inverted.get(), invert));
    QImage expected = source;
    expected.invertPixels();
    EXPECT_TRUE(SamePixels(inverted->image(), expected));

    ImageAdjustments sharpen;
    sharpen.Sharpen.Enabled = true;
    const BitmapPtr sharpened = DibOf(source);
    ASSERT_TRUE(ApplyImageAdjustments(sharpened.get(), sharpen));
    const BitmapPtr reference = DibOf(source);
    // Only Enabled was set above, so this pins the default sharpening to the result of sharpen(3,
    // 100). Changing the defaults in ImageAdjustments means changing these numbers too.
    reference->sharpen(3, 100);
    EXPECT_TRUE(SamePixels(sharpened->image(), reference->image()));
    // Guards against both bitmaps matching merely because sharpening did nothing.
    EXPECT_FALSE(SamePixels(sharpened->image(), source));

    // No adjustments leave the pixels alone.
    const BitmapPtr plain = DibOf(source);
    ASSERT_TRUE(ApplyImageAdjustments(plain.get(), ImageAdjustments()));
    EXPECT_TRUE(SamePixels(plain->image(), source));
}

TEST(ApplyImageAdjustments, FailuresReportOrThrow) {
    ImageAdjustments turn;
    turn.Rotation = 1;
    EXPECT_FALSE(ApplyImageAdjustments(nullptr, turn));
    EXPECT_FALSE(ApplyImageAdjustments(pmvImage::Dib::make().get(), turn)); // empty bitmap

    ImageAdjustments badSharpen;
    badSharpen.Sharpen.Enabled = true;
    badSharpen.Sharpen.Kernel = 0;
    // Unlike a missing or empty bitmap, a kernel of 0 throws, so callers have to deal with both a
    // false result and an exception. The temporary bitmap lives until the end of the full
    // expression, which keeps the raw pointer valid during the call.
    EXPECT_THROW(ApplyImageAdjustments(DibOf(RoutinePicture()).get(), badSharpen), pmvImage::Error);
}

TEST(FlipImageVertically, FlipsTopToBottomWithAlphaAndMask) {
    const QImage source = RoutinePicture(6, 4, QImage::Format_ARGB32);
    const BitmapPtr dib = DibOf(source);
    QImage mask(6, 4, QImage::Format_Grayscale8);
    for (int y = 0; y < 4; ++y)
        std::fill_n(mask.scanLine(y), 6, static_cast<uchar>(y * 60));
    // The mask is held apart from the picture's alpha, so it has to be flipped as well or it would
    // cover the wrong rows. Its rows hold 0, 60, 120 and 180, and after the flip the top row must
    // hold 180.
    dib->setMaskImage(mask);

    ASSERT_TRUE(FlipImageVertically(dib.get()));
    EXPECT_TRUE(SamePixels(dib->image(), source.mirrored(false, true)));
    EXPECT_EQ(dib->maskImage(), mask.mirrored(false, true));

    EXPECT_FALSE(FlipImageVertically(nullptr));
    EXPECT_FALSE(FlipImageVertically(pmvImage::Dib::make().get()));
}

TEST(WriteBitmapToTempFile, FormatFollowsQualityAndAlpha) {
    const QImage opaque = RoutinePicture(30, 20, QImage::Format_RGB32);
    const QImage alpha = RoutinePicture(30, 20, QImage::Format_ARGB32);
    struct Case {
        QImage image;
        int quality;
        QByteArray signature;
        // JPEG is lossy, so for that case only the signature and the size can be compared.
        bool exact;
    };
    const Case cases[] = {
            {opaque, 0, QByteArray("\x89PNG", 4), true},
            {opaque, 5, QByteArray("\xFF\xD8", 2), false},
            {alpha, 5, QByteArray("\x89PNG", 4), true}, // alpha stays lossless, and kept
    };
    for (const Case& c : cases) {
        Collected out;
        ASSERT_TRUE(WriteBitmapToTempFile(DibOf(c.image), out.Writer(), c.quality)) << c.quality;
        EXPECT_TRUE(out.bytes.startsWith(c.signature)) << c.quality;
        const BitmapPtr back = CreateBitmapFromStream(out.bytes);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->image().size(), c.image.size());
        if (c.exact) {
            EXPECT_TRUE(SamePixels(back->image(), c.image)) << c.quality;
        }
    }
    EXPECT_TRUE(LeftoverTempFiles().isEmpty());
}

TEST(WriteBitmapToTempFile, HandsTheFileOverInBlocksAndCleansUp) {
    QImage noise(400, 300, QImage::Format_RGB32);
    // The fixed seed makes the picture repeatable. Noise hardly compresses, so the 360000 bytes of
    // pixels give a file well above one block; a plain picture might fit into a single one and
    // test nothing. The shift drops the low bits, which repeat quickly in this kind of generator.
    quint32 seed = 12345;
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, (seed = seed * 1664525u + 1013904223u) >> 8);
    Collected out;
    ASSERT_TRUE(WriteBitmapToTempFile(DibOf(noise), out.Writer(), 0));
    EXPECT_GT(out.blocks, 1);
    // 0x10000 is 65536 bytes: full blocks have exactly this size, and only the remainder may be
    // shorter.
    EXPECT_EQ(out.largestBlock, 0x10000);
    const BitmapPtr back = CreateBitmapFromStream(out.bytes);
    ASSERT_TRUE(back);
    EXPECT_TRUE(SamePixels(back->image(), noise));

    // A writer that refuses, or no bitmap: false, and no file stays behind.
    EXPECT_FALSE(WriteBitmapToTempFile(
            DibOf(noise), [](const char*, int) { return false; }, 0));
    EXPECT_FALSE(WriteBitmapToTempFile(nullptr, out.Writer(), 0));
    EXPECT_FALSE(WriteBitmapToTempFile(pmvImage::Dib::make(), out.Writer(), 0)); // empty bitmap cannot be saved
    EXPECT_TRUE(LeftoverTempFiles().isEmpty());
}

TEST(WriteImageToTempFile, RoundTripsInTheModuleFormat) {
    const QImage grey = RoutinePicture(9, 7).convertToFormat(QImage::Format_Grayscale8);
    Collected out;
    ASSERT_TRUE(WriteImageToTempFile(DibOf(grey), out.Writer()));
    const BitmapPtr back = CreateBitmapFromStream(out.bytes);
    ASSERT_TRUE(back);
    // Needed beside the pixel comparison, which would also accept the grey picture widened to 24
    // bits.
    EXPECT_EQ(back->bitsPerPixel(), 8); // depth kept
    EXPECT_TRUE(SamePixels(back->image(), grey));
    EXPECT_FALSE(WriteImageToTempFile(nullptr, out.Writer()));
    EXPECT_TRUE(LeftoverTempFiles().isEmpty());
}

TEST(CreateBitmap, FromBytesAndStreams) {
    EXPECT_FALSE(CreateBitmapFromStream(QByteArray()));
    EXPECT_FALSE(CreateBitmapFromStream(QByteArray("not a picture at all")));

    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(ExportBitmap(DibOf(RoutinePicture(20, 10)), buffer, 2));
    EXPECT_TRUE(jpeg.startsWith("\xFF\xD8"));
    EXPECT_FALSE(ExportBitmap(nullptr, buffer, 2));

    // The stream is read from its position on.
    QByteArray bytes = QByteArray("skip") + jpeg;
    CBytes_IStream stream(&bytes);
    // "skip" is four bytes long, so the stream now stands on the first JPEG byte. A reader that
    // rewound to the start would meet the text and find no picture.
    ASSERT_EQ(stream.Seek(4, STREAM_SEEK_SET, nullptr), S_OK);
    const BitmapPtr image = CreateImageFromBuffer(&stream);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width(), 20);
    EXPECT_EQ(image->height(), 10);
    EXPECT_FALSE(CreateImageFromBuffer(nullptr));
}
