/*
 * Checks the operations that change or read the colours of a Dib: row processors, lookup tables,
 * saturation, the keyers that make parts transparent, and the key computed from the pixels.
 * Expected values come from plain per-pixel arithmetic or from QImage, so they do not depend on
 * the code under test. Two small processors defined here stand in for real ones, one complete and
 * one without row access. The last test reaches the same operations through interface queries, as
 * a caller does who holds only an Object.
 */
#include "Fixtures.h"
#include "imaging/bitmap/KeyProfile.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace pmvImage;
using namespace fixtures;

namespace {

// Mirrors each row left to right, as the program's flip processor does.
class FlipProcessor : public IBitmapProcess, public IBitmapProcessRaster {
public:
    QString name() override { return QString(); }
    Variant property(int id) override {
        return id == 0 ? Variant::FromI2(1) : id == 1 ? Variant::FromI2(5) : Variant();
    }
    // begin and end are counted so that the test can tell that each was called once per pass.
    void begin() override { ++begins; }
    void end() override { ++ends; }
    int flags() override { return 0; }
    std::array<int, 3> channelMap() override { return map; }
    int reserved() override { return 0; }
    // Notes which row arrived and its size, then changes the bytes in place. The bitmap takes its
    // result from this same span.
    void row(int y, RowSpan span) override {
        rows.push_back(y);
        sizes.push_back(span.size);
        const std::size_t n = span.size / 3;
        // Swaps pixels from both ends towards the middle. With 5 pixels, n / 2 is 2, so 0 changes
        // with 4 and 1 with 3, while the middle one stays.
        for (std::size_t i = 0; i < n / 2; ++i)
            std::swap_ranges(span.data + i * 3, span.data + i * 3 + 3, span.data + (n - 1 - i) * 3);
    }
    // The one order Dib::process is shown to accept. The protocol test overwrites it to provoke a
    // refusal.
    std::array<int, 3> map{2, 1, 0};
    std::vector<int> rows;
    std::vector<std::size_t> sizes;
    int begins = 0, ends = 0;
};

// Implements the basic interface alone. The missing IBitmapProcessRaster is what process has to
// detect.
class NoRaster : public IBitmapProcess {
public:
    QString name() override { return QString(); }
    Variant property(int id) override { return id == 0 ? Variant::FromI2(1) : Variant::FromI2(5); }
    void begin() override {}
    void end() override {}
};

} // namespace

TEST(DibColour, ProcessorGetsEveryRowTopDownAndWritesBack) {
    // An even and an odd width. At 5 pixels a row is 15 bytes, which a 24-bit DIB pads to 16; the
    // processor must be given 15.
    for (int width : {4, 5}) {
        const QImage source = colourPicture(width, 3);
        auto dib = dibOf(source);
        FlipProcessor flip;
        dib->process(flip, 1);
        EXPECT_EQ(flip.rows, (std::vector<int>{0, 1, 2}));
        EXPECT_EQ(flip.sizes, std::vector<std::size_t>(3, std::size_t(width) * 3));
        EXPECT_EQ(flip.begins, 1);
        EXPECT_EQ(flip.ends, 1);
        EXPECT_TRUE(samePixels(dib->image(), source.mirrored(true, false))) << width;
    }
    // A grey bitmap stays grey and mirrors the same way.
    auto grey = dibOf(greyPicture());
    // A new processor, so the rows recorded above do not mix with these.
    FlipProcessor flip;
    grey->process(flip, 1);
    // The processor still works on three bytes a pixel, so the grey rows are widened for it and
    // narrowed again afterwards.
    EXPECT_EQ(grey->bitsPerPixel(), 8);
    EXPECT_TRUE(samePixels(grey->image(), greyPicture().mirrored(true, false)));
    // Alpha survives the pass.
    auto alpha = dibOf(alphaPicture());
    FlipProcessor again;
    alpha->process(again, 1);
    // Alpha is compared at its old position and not at the mirrored one: the processor sees three
    // colour bytes a pixel and cannot move it.
    EXPECT_EQ(qAlpha(alpha->image().pixel(0, 0)), qAlpha(alphaPicture().pixel(0, 0)));
}

TEST(DibColour, ProcessorProtocolIsChecked) {
    auto dib = dibOf(colourPicture());
    FlipProcessor flip;
    // The same processor passes with 1 as the second argument, so the refusal is due to the 2.
    EXPECT_THROW(dib->process(flip, 2), Error);
    flip.map = {0, 1, 2};
    EXPECT_THROW(dib->process(flip, 1), Error);
    NoRaster none;
    try {
        dib->process(none, 1);
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.hr(), E_NOINTERFACE);
    }
    // None of the three refused calls may have changed a pixel.
    EXPECT_TRUE(samePixels(dib->image(), colourPicture()));
}

TEST(DibColour, PixelKeyIsMd5OfBgrRowsTopDown) {
    const QImage source = colourPicture();
    // The expected digest is built here pixel by pixel, as blue, green, red, with no row padding
    // and no alpha. Keys stored elsewhere would stop matching if that order changed.
    QCryptographicHash md5(QCryptographicHash::Md5);
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x) {
            const QRgb c = source.pixel(x, y);
            const char bgr[3] = {char(qBlue(c)), char(qGreen(c)), char(qRed(c))};
            md5.addData(bgr, 3);
        }
    EXPECT_EQ(dibOf(source)->pixelKey(), md5.result());
    // The same pixels give the same key whatever the stored format or file.
    Dib fromPng;
    ASSERT_TRUE(fromPng.loadBytes(dibOf(source)->saveBytes(FormatPng)).isOk());
    EXPECT_EQ(fromPng.pixelKey(), md5.result());
    // The same picture held as packed 24-bit RGB, a different memory layout and channel order.
    EXPECT_EQ(dibOf(source.convertToFormat(QImage::Format_RGB888))->pixelKey(), md5.result());
    EXPECT_NE(dibOf(source.mirrored(false, true))->pixelKey(), md5.result()); // row order matters
}

TEST(DibColour, LutAppliesChannelCurveThenMaster) {
    auto dib = dibOf(colourPicture());
    // Identity curves must leave each pixel exactly as it was.
    dib->applyLut(LutValues::identity());
    EXPECT_TRUE(samePixels(dib->image(), colourPicture()));

    LutValues lut = LutValues::identity();
    for (int i = 0; i < 256; ++i) {
        // Curve 0 is the master and curve 1 is red. The order of the two steps shows in red: 200
        // becomes 55 and then 27, while halving first would give 100 and then 155.
        lut.curves[1][i] = static_cast<std::uint8_t>(255 - i); // red inverted
        lut.curves[0][i] = static_cast<std::uint8_t>(i / 2);   // master halves
    }
    dib->applyLut(lut);
    const QRgb before = colourPicture().pixel(3, 2);
    const QRgb after = dib->image().pixel(3, 2);
    EXPECT_EQ(qRed(after), (255 - qRed(before)) / 2);
    EXPECT_EQ(qGreen(after), qGreen(before) / 2);
    EXPECT_EQ(qBlue(after), qBlue(before) / 2);
}

TEST(DibColour, Saturation) {
    QImage one(1, 1, QImage::Format_RGB32);
    one.setPixel(0, 0, qRgb(200, 100, 50));
    auto grey = dibOf(one);
    grey->applySaturation(-1.0); // L + 0 * (in - L): the luma
    // 59.8 + 58.7 + 5.7 = 124.2, rounded to 124.
    const int l = static_cast<int>(std::lround(0.299 * 200 + 0.587 * 100 + 0.114 * 50));
    EXPECT_EQ(grey->image().pixel(0, 0), qRgb(l, l, l));
    auto same = dibOf(one);
    // Zero is the neutral setting, a factor of 1.
    same->applySaturation(0.0);
    EXPECT_EQ(same->image().pixel(0, 0), qRgb(200, 100, 50));
    auto more = dibOf(one);
    // The factor is 2, so each channel moves to twice its distance from the luma of 124.2: 200
    // gives 275.8, held at 255, 100 gives 75.8, rounded to 76, and 50 gives -24.2, held at 0.
    more->applySaturation(1.0); // clamps
    EXPECT_EQ(more->image().pixel(0, 0), qRgb(255, 76, 0));
}

TEST(DibColour, HueKeyerMakesTheKeyColourTransparent) {
    QImage screen(4, 1, QImage::Format_RGB32);
    screen.setPixel(0, 0, qRgb(0, 200, 0));     // green screen
    screen.setPixel(1, 0, qRgb(200, 40, 40));   // red shirt
    screen.setPixel(2, 0, qRgb(120, 128, 120)); // greyish green, below the threshold
    screen.setPixel(3, 0, qRgb(40, 200, 120));  // green with a blue tint, in the soft band
    auto dib = dibOf(screen);
    // The order is hue, range, soft range, threshold, soft threshold, with hue as a part of a full
    // turn, so 1/3 is green. The last pixel has hue (2 + 80 / 160) / 6 = 0.417, which is 0.083
    // away: outside the range of 0.05 but within the soft band, hence partly transparent.
    dib->keyHue(1.0 / 3, 0.05, 0.1, 0.2, 0.1);
    ASSERT_TRUE(dib->hasAlpha());
    EXPECT_EQ(qAlpha(dib->image().pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(dib->image().pixel(1, 0)), 255);
    EXPECT_EQ(qAlpha(dib->image().pixel(2, 0)), 255);
    const int soft = qAlpha(dib->image().pixel(3, 0));
    EXPECT_GT(soft, 0);
    EXPECT_LT(soft, 255);

    auto none = dibOf(screen);
    // A negative hue turns the keyer off, and no alpha channel is added.
    none->keyHue(-1, 0.05, 0.1, 0.2, 0.1);
    EXPECT_FALSE(none->hasAlpha());

    // The profile keyer keys with the profile's settings.
    auto byProfile = dibOf(screen);
    // The hue has seven decimals here, so it differs slightly from 1.0 / 3. That must not change
    // any pixel.
    byProfile->keyProfile(
            QStringLiteral("hue=0.3333333\nrange=0.05\nsoft-range=0.1\nthreshold=0.2\nsoft-threshold=0.1\n"));
    EXPECT_TRUE(samePixels(byProfile->image(), dib->image()));
    EXPECT_THROW(byProfile->keyProfile(QStringLiteral("hue=green")), Error);
}

TEST(DibColour, KeyProfileText) {
    KeyProfile profile;
    EXPECT_EQ(profile.fillColour(), 0xFFFFFFu); // white when none
    // Mixes both line endings and includes a comment line and an unknown key; none of them may
    // make the load fail.
    profile.load(QStringLiteral("# studio A\r\nhue=0.6\nfill=#102030\nfuture-key=7\n"));
    EXPECT_DOUBLE_EQ(profile.hue, 0.6);
    // The text has red first, a COLORREF has red in the low byte: 10, 20, 30 becomes 0x302010.
    EXPECT_EQ(profile.fillColour(), 0x302010u); // COLORREF
    KeyProfile again;
    again.load(profile.text());
    // Writing, loading and writing again must settle on the same text.
    EXPECT_EQ(again.text(), profile.text());
    EXPECT_THROW(profile.load(QStringLiteral("no equals sign")), Error);
    EXPECT_THROW(profile.load(QStringLiteral("fill=not-a-colour")), Error);
    EXPECT_DOUBLE_EQ(profile.hue, 0.6); // unchanged by a failed load
}

TEST(DibColour, RegionKeyer) {
    QImage plain(20, 10, QImage::Format_RGB32);
    plain.fill(Qt::gray);
    auto dib = dibOf(plain);
    // Garbage: the left half; opaque: a 4 x 4 square inside it. A group with
    // a kind above 1 ends the list.
    dib->keyRegions(QStringLiteral(" 0 2 2 6 6"), QStringLiteral(" 0 0 0 10 10 7 0 0 20 10"), 0);
    ASSERT_TRUE(dib->hasAlpha());
    EXPECT_EQ(qAlpha(dib->image().pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(dib->image().pixel(3, 3)), 255);
    EXPECT_EQ(qAlpha(dib->image().pixel(15, 5)), 255);

    // Regions given on the unturned picture follow a quarter turn: the left
    // half of a 20 x 10 picture becomes the bottom half of the 10 x 20 one.
    QImage wide(20, 10, QImage::Format_RGB32);
    wide.fill(Qt::gray);
    auto turned = dibOf(wide);
    turned->rotate(0.25);
    // 0.25 - 1 is -0.75, the same position as a quarter turn, so a negative turn has to be reduced
    // before the regions are mapped.
    turned->keyRegions(QString(), QStringLiteral(" 0 0 0 10 10"), 0.25 - 1);
    EXPECT_EQ(qAlpha(turned->image().pixel(5, 15)), 0);
    EXPECT_EQ(qAlpha(turned->image().pixel(5, 5)), 255);

    auto untouched = dibOf(plain);
    // Three numbers do not make a group of five. Nothing is keyed, and no alpha channel appears.
    untouched->keyRegions(QString(), QStringLiteral(" 0 1 2"), 0); // incomplete group
    EXPECT_FALSE(untouched->hasAlpha());
}

TEST(DibColour, CapabilitiesAreFoundByQuery) {
    // Held as the base type, so each interface has to be found at run time.
    std::shared_ptr<Object> object = dibOf(colourPicture());
    ASSERT_TRUE(query<IDibTransform>(object));
    ASSERT_TRUE(query<ILutTarget>(object));
    EXPECT_TRUE(query<IDibStream>(object));
    EXPECT_TRUE(query<IRotateWithFill>(object));
    EXPECT_TRUE(query<IProfileKeyer>(object));
    EXPECT_TRUE(query<IRegionKeyer>(object));
    EXPECT_TRUE(query<ISaturation>(object));
    EXPECT_TRUE(query<IImageResolution>(object));
    EXPECT_TRUE(query<IImageAlpha>(object));
    // A class the Dib does not implement gives an empty pointer and no exception.
    EXPECT_FALSE(query<KeyProfile>(object));

    // The LUT arrives as the 256 x 4 byte array the colour curves build.
    LutValues halve = LutValues::identity();
    for (int i = 0; i < 256; ++i)
        halve.curves[0][i] = static_cast<std::uint8_t>(i / 2);
    query<ILutTarget>(object)->setLutValues(bytesVariant(halve.toBytes(), 256, 4));
    const QRgb before = colourPicture().pixel(1, 1);
    // The query returns another view of the same object, so the change shows in the Dib itself.
    EXPECT_EQ(qRed(std::static_pointer_cast<Dib>(object)->image().pixel(1, 1)), qRed(before) / 2);
    // A plain number is not the byte array expected and is refused.
    EXPECT_THROW(query<ILutTarget>(object)->setLutValues(Variant::FromI4(1)), Error);
    // A Dib held in a VT_UNKNOWN variant is found again by identity.
    const Variant held = Variant::FromUnknown(object);
    EXPECT_EQ(std::dynamic_pointer_cast<Dib>(held.punkVal), object);
}
