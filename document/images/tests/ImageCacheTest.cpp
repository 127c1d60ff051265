/*
 * Tests a cache that keeps source bitmaps with their correction, keying and rotation settings and
 * makes processed bitmaps when GetImage asks for them. A request with false may return the keyed
 * bitmap, one with true the unkeyed one, and both can be the same object. Changing a setting drops
 * the processed bitmaps but keeps the source, from which the next request starts again. Many
 * checks compare pointers to tell sharing from copying, and Used() to show which bitmaps the cache
 * holds at that moment.
 */
#include "document/images/ImageCache.h"

#include "imaging/bitmap/Dib.h"

#include <gtest/gtest.h>

namespace {

// Pure green has a hue of 120 degrees, the value the keying tests aim at, so changing this colour
// changes which of their cases key.
const QRgb kGreen = qRgb(0, 255, 0);
const QRgb kRed = qRgb(255, 0, 0);

DibPtr CachePicture(int w, int h, QRgb colour = kGreen) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    auto dib = pmvImage::Dib::make();
    dib->attachBitmap(image);
    return dib;
}

// Every pixel different, so that turns show.
DibPtr Gradient(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(x * 40, y * 60, 100));
    auto dib = pmvImage::Dib::make();
    dib->attachBitmap(image);
    return dib;
}

// Method keeps its default here, which selects keying by hue; the profile test sets it to 1
// instead.
ImageCacheParams HueKey(int keyColor, int hue) {
    ImageCacheParams p;
    p.IsOn = 1;
    p.KeyColor = keyColor;
    p.Hue = static_cast<std::int16_t>(hue);
    return p;
}

void PutPlain(ImageCache& cache, const QString& key, DibPtr source) {
    cache.Put(key, std::move(source), ColorCorrection{}, ImageCacheParams{}, 0);
}

TEST(ImageCacheTest, EstimateBytes) {
    EXPECT_EQ(ImageCache::EstimateBytes(nullptr), 0u);
    // 10 x 4 pixels at 3 bytes are 120, although the QImage behind the bitmap was made with 32
    // bits a pixel. The unused fourth byte of RGB32 is not counted.
    EXPECT_EQ(ImageCache::EstimateBytes(CachePicture(10, 4).get()), 120u);
    auto withAlpha = pmvImage::Dib::make();
    withAlpha->create(10, 4, 32);
    EXPECT_EQ(ImageCache::EstimateBytes(withAlpha.get()), 160u); // one more byte per pixel
}

TEST(ImageCacheTest, NeutralSettingsShareTheSource) {
    ImageCache cache(kImageCacheEntries);
    EXPECT_EQ(cache.Budget(), 32u * 1024 * 1024);
    const DibPtr source = CachePicture(10, 10);
    PutPlain(cache, "7", source);
    EXPECT_EQ(cache.GetImage("7", false), source);
    EXPECT_EQ(cache.GetImage("7", true), source);
    EXPECT_EQ(cache.GetSource("7"), source);
    // 10 x 10 x 3 bytes. The same bitmap serves as source, plain and keyed result, and is counted
    // once.
    EXPECT_EQ(cache.Used(), 300u); // the source's estimate only

    // A keying flag with another high byte counts as off.
    ImageCacheParams highByteOnly;
    // The value is not zero as a whole, but its low byte is, and only that byte decides.
    highByteOnly.IsOn = 0x100;
    cache.SetChromaKey("7", highByteOnly);
    EXPECT_EQ(cache.GetImage("7", false), source);
}

TEST(ImageCacheTest, EntryLimitDropsTheLeastRecentlyUsed) {
    ImageCache cache(3);
    PutPlain(cache, "1", CachePicture(2, 2));
    PutPlain(cache, "2", CachePicture(2, 2));
    PutPlain(cache, "3", CachePicture(2, 2));
    cache.GetImage("1", false); // "2" is now the oldest

    PutPlain(cache, "3", CachePicture(3, 3)); // re-put: nothing dropped
    EXPECT_TRUE(cache.Contains("1") && cache.Contains("2") && cache.Contains("3"));

    // From oldest to newest the order is now 2, 1, 3, so "2" goes. The Contains calls above do not
    // count as uses; otherwise "1" would have become the oldest.
    PutPlain(cache, "4", CachePicture(2, 2));
    EXPECT_EQ(cache.Count(), 3);
    EXPECT_FALSE(cache.Contains("2"));
    EXPECT_TRUE(cache.Contains("1") && cache.Contains("3") && cache.Contains("4"));
    // The 2 x 2 pictures take 12 bytes each, and "3" counts with its new 3 x 3 size of 27, not
    // with the size it was first put with.
    EXPECT_EQ(cache.Used(), 12u + 27u + 12u);

    // A setter counts as a use too.
    cache.SetRotation("1", 0);
    PutPlain(cache, "5", CachePicture(2, 2));
    EXPECT_FALSE(cache.Contains("3"));
    EXPECT_TRUE(cache.Contains("1"));
}

TEST(ImageCacheTest, BudgetDropsOlderEntriesButKeepsTheNewest) {
    ImageCache cache(kImageCacheEntries, 500);
    PutPlain(cache, "a", CachePicture(10, 10)); // 300 bytes
    PutPlain(cache, "b", CachePicture(10, 10)); // 600 > 500: "a" goes
    EXPECT_FALSE(cache.Contains("a"));
    EXPECT_TRUE(cache.Contains("b"));
    EXPECT_EQ(cache.Used(), 300u);

    PutPlain(cache, "c", CachePicture(30, 30)); // 2700 alone: "b" goes, "c" stays
    EXPECT_FALSE(cache.Contains("b"));
    EXPECT_TRUE(cache.Contains("c"));
    EXPECT_EQ(cache.Used(), 2700u);

    // Processed bitmaps count as well: processing "d" pushes out "e".
    ImageCache processed(kImageCacheEntries, 800);
    processed.Put("d", CachePicture(10, 10), ColorCorrection{}, ImageCacheParams{}, 900);
    PutPlain(processed, "e", CachePicture(10, 10));
    EXPECT_EQ(processed.Used(), 600u);
    // The rotated copy brings the total to 900, over the budget of 800. The request has made "d"
    // the most recently used, so "e" is dropped although it was put later, and the bitmap being
    // handed out stays cached.
    ASSERT_NE(processed.GetImage("d", true), nullptr);
    EXPECT_FALSE(processed.Contains("e"));
    EXPECT_EQ(processed.Used(), 600u); // source and rotated copy of "d"
}

TEST(ImageCacheTest, RotationIsRedoneFromTheSourceAfterItChanges) {
    ImageCache cache(kImageCacheEntries);
    const DibPtr source = Gradient(4, 2);
    const QImage original = source->image();
    // Angles are in tenths of a degree, so 900 is 90 degrees.
    cache.Put("9", source, ColorCorrection{}, ImageCacheParams{}, 900); // a quarter turn

    const DibPtr quarter = cache.GetImage("9", true);
    ASSERT_NE(quarter, nullptr);
    EXPECT_NE(quarter, source);
    EXPECT_EQ(quarter->width(), 2);
    EXPECT_EQ(quarter->height(), 4);
    EXPECT_EQ(cache.GetImage("9", false), quarter); // cached, not redone
    // The 4 x 2 source and its 2 x 4 turned copy take 24 bytes each.
    EXPECT_EQ(cache.Used(), 24u + 24u);

    cache.SetRotation("9", 1800);
    EXPECT_EQ(cache.Used(), 24u); // processed bitmaps dropped
    const DibPtr half = cache.GetImage("9", true);
    ASSERT_NE(half, nullptr);
    // Turning the earlier quarter-turned copy by 180 degrees would give a width of 2; a width of 4
    // shows that the work began from the source again.
    EXPECT_EQ(half->width(), 4);
    EXPECT_EQ(half->image().pixel(0, 0), original.pixel(3, 1));
    EXPECT_EQ(half->image().pixel(3, 1), original.pixel(0, 0));

    EXPECT_EQ(cache.GetSource("9"), source);
    EXPECT_EQ(source->image(), original);
}

TEST(ImageCacheTest, HueKeyingAndThePlainRequest) {
    const struct {
        int keyColor;
        int hue;
        bool keysGreen;
    } cases[] = {
            {1, 0, true},    // 0 + 120 degrees: green
            {2, 240, true},  // 240 + 240 = 480, i.e. 120 degrees
            {2, 0, false},   // 240 degrees: blue
            {3, 120, false}, // other key colours key with hue -1/360: nothing
    };
    for (const auto& c : cases) {
        ImageCache cache(kImageCacheEntries);
        cache.Put("1", CachePicture(3, 3), ColorCorrection{}, HueKey(c.keyColor, c.hue), 0);
        const DibPtr keyed = cache.GetImage("1", false);
        const DibPtr plain = cache.GetImage("1", true);
        ASSERT_TRUE(keyed && plain);
        // The keyed bitmap is a separate object even when no pixel matches the key colour, so
        // callers cannot take different pointers as a sign that something was keyed.
        EXPECT_NE(keyed, plain) << c.keyColor << "/" << c.hue;
        EXPECT_EQ(qAlpha(plain->image().pixel(1, 1)), 255);
        EXPECT_EQ(qAlpha(keyed->image().pixel(1, 1)), c.keysGreen ? 0 : 255) << c.keyColor << "/" << c.hue;
        // The source adds 3 x 3 x 3 = 27 bytes. The other two are asked for their estimates, since
        // an alpha channel adds a byte per pixel.
        EXPECT_EQ(cache.Used(), 27u + ImageCache::EstimateBytes(plain.get()) + ImageCache::EstimateBytes(keyed.get()));
    }

    // Switched on without a key colour: a processed copy and no keyed one.
    ImageCache cache(kImageCacheEntries);
    const DibPtr source = CachePicture(3, 3);
    cache.Put("1", source, ColorCorrection{}, HueKey(0, 0), 0);
    const DibPtr image = cache.GetImage("1", false);
    // Being switched on is enough to leave the path that shares the source, even with nothing to
    // key, and both kinds of request then share the one processed copy.
    EXPECT_NE(image, source);
    EXPECT_EQ(cache.GetImage("1", true), image);
}

TEST(ImageCacheTest, ProfileKeyingFillsTheTurnAndKeepsOpaqueRegions) {
    ImageCacheParams profile;
    profile.IsOn = 1;
    profile.Method = 1;
    // The profile gives its hue as a fraction of the full circle: 0.3333333 is 120 degrees, the
    // green of the picture.
    profile.Profile = "hue=0.3333333\nfill=#ff0000\n";
    profile.Opaque = {{0, 0, 0, 1, 1}}; // the top-left pixel

    ImageCache cache(kImageCacheEntries);
    cache.Put("1", CachePicture(4, 4), ColorCorrection{}, profile, 0);
    const DibPtr keyed = cache.GetImage("1", false);
    ASSERT_NE(keyed, nullptr);
    EXPECT_EQ(qAlpha(keyed->image().pixel(0, 0)), 255);
    EXPECT_EQ(qAlpha(keyed->image().pixel(2, 2)), 0);

    // Turned by 45 degrees, the uncovered corners take the profile's fill.
    cache.SetRotation("1", 450);
    const DibPtr turned = cache.GetImage("1", true);
    ASSERT_NE(turned, nullptr);
    // A 4 x 4 square turned by 45 degrees needs about 5.7 pixels each way, so its corner pixel
    // lies outside the turned picture. The fill applies to the unkeyed request too.
    EXPECT_GT(turned->width(), 4);
    EXPECT_EQ(turned->image().pixel(0, 0), kRed);

    // A profile that cannot be read: no bitmap, the entry stays and is
    // tried again on the next request.
    profile.Profile = "not a profile";
    cache.SetChromaKey("1", profile);
    EXPECT_EQ(cache.GetImage("1", false), nullptr);
    EXPECT_TRUE(cache.Contains("1"));
    // 4 x 4 x 3 bytes for the source alone: the bitmaps made before were dropped with the old
    // profile, and the failed attempt adds nothing.
    EXPECT_EQ(cache.Used(), 48u);
}

TEST(ImageCacheTest, CorrectionAppliesToProcessedAndKeyed) {
    ColorCorrection contrast;
    contrast.Contrast = 20; // levels below 51 become 0, above 204 become 255
    ImageCache cache(kImageCacheEntries);
    const DibPtr source = CachePicture(2, 2, qRgb(30, 220, 40));
    cache.Put("1", source, contrast, HueKey(1, 0), 0);

    const DibPtr plain = cache.GetImage("1", true);
    const DibPtr keyed = cache.GetImage("1", false);
    ASSERT_TRUE(plain && keyed);
    // 30 and 40 lie below 51 and become 0, while 220 lies above 204 and becomes 255.
    EXPECT_EQ(plain->image().pixel(0, 0), qRgb(0, 255, 0));
    // The colour is rebuilt without its alpha, because keying may have made this green pixel
    // transparent.
    EXPECT_EQ(qRgb(qRed(keyed->image().pixel(0, 0)), qGreen(keyed->image().pixel(0, 0)),
                   qBlue(keyed->image().pixel(0, 0))),
              qRgb(0, 255, 0));
    EXPECT_EQ(source->image().pixel(0, 0), qRgb(30, 220, 40)); // the source is never touched

    ColorCorrection desaturate;
    desaturate.Saturation = -20; // factor -0.4
    cache.SetColorCorrection("1", desaturate);
    const DibPtr grey = cache.GetImage("1", true);
    ASSERT_NE(grey, nullptr);
    // Less saturation draws the channels together, so green falls and red rises. The loose bounds
    // leave the exact grey formula open.
    EXPECT_LT(qGreen(grey->image().pixel(0, 0)), 220);
    EXPECT_GT(qRed(grey->image().pixel(0, 0)), 30);
}

TEST(ImageCacheTest, MissingKeysAndEmptying) {
    ImageCache cache(kImageCacheEntries);
    ColorCorrection cc;
    cc.Red = 10;
    // Settings for a key that was not put are ignored and do not create an entry, so they have no
    // effect on a later Put.
    cache.SetColorCorrection("1", cc);
    cache.SetChromaKey("1", HueKey(1, 0));
    cache.SetRotation("1", 900);
    cache.Remove("1");
    EXPECT_EQ(cache.Count(), 0);
    EXPECT_EQ(cache.GetImage("1", false), nullptr);
    EXPECT_EQ(cache.GetSource("1"), nullptr);

    cache.Put("1", CachePicture(2, 2), ColorCorrection{}, ImageCacheParams{}, 900);
    cache.Put("2", CachePicture(2, 2), ColorCorrection{}, ImageCacheParams{}, 900);
    cache.GetImage("1", false);
    cache.GetImage("2", false);
    // Two sources and two turned copies at 12 bytes each. Releasing the processed ones leaves 24
    // and both entries, so the images can be made again on request.
    EXPECT_EQ(cache.Used(), 48u);
    cache.ReleaseAllProcessed();
    EXPECT_EQ(cache.Used(), 24u);
    EXPECT_EQ(cache.Count(), 2);
    cache.Remove("1");
    EXPECT_EQ(cache.Used(), 12u);
    cache.RemoveAll();
    EXPECT_EQ(cache.Used(), 0u);
    EXPECT_EQ(cache.Count(), 0);
}

TEST(ImageCacheTest, FormatRects) {
    EXPECT_EQ(ImageCacheParams::FormatRects({}), QString());
    // Each number is preceded by a space, the first included, and nothing separates one rectangle
    // from the next; a reader has to count in fives.
    EXPECT_EQ(ImageCacheParams::FormatRects({{1, 2, 3, 4, 5}, {6, 7, 8, 9, 10}}),
              QStringLiteral(" 1 2 3 4 5 6 7 8 9 10"));
    EXPECT_EQ(ImageCacheParams::FormatRects({{0, -1, 20, 300, 4000}}), QStringLiteral(" 0 -1 20 300 4000"));
}

} // namespace
