/*
 * Checks how references to pictures and drawings build their views and content keys, and how two
 * caches of limited size choose what to drop. ComputeKey digests what the reference holds with MD5
 * and leaves the result in Key, so later lines compare against Key once the call has run. The
 * cache tests hang on the order of calls, since a lookup renews an entry's place in the queue for
 * dropping. Pictures are shared by pointer throughout, which lets the tests compare identity as
 * well as content.
 */
#include "document/images/ObjectCaches.h"

#include "base/archive/Md5.h"
#include "imaging/bitmap/Dib.h"
#include "imaging/design/Graphics.h"
#include "imaging/codecs/Metafile.h"

#include <gtest/gtest.h>

namespace {

// Each call makes a new Dib, so two calls with the same arguments give different pointers with
// equal pixels. The key tests need this to show that content counts and not the object.
std::shared_ptr<pmvImage::Dib> ObjectPicture(int w, int h, QRgb colour) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    auto dib = pmvImage::Dib::make();
    dib->attachBitmap(image);
    return dib;
}

// Only the first byte is set, so KeyOf(7) and KeyOf(42) differ there and nowhere else.
ContentKey KeyOf(std::uint8_t first) {
    ContentKey key{};
    key[0] = first;
    return key;
}

// The key is not initialised first because the digest overwrites it with its 16 bytes.
ContentKey Md5Of(const QByteArray& bytes) {
    ContentKey key;
    Md5Digest(key.data(), bytes.constData(), static_cast<std::size_t>(bytes.size()));
    return key;
}

// The key is left unset so that a test can see which record ComputeKey fills in.
GraphicInfo RecordOf(const QString& source) {
    return GraphicInfo(ImagingObjectRef(ObjectPicture(2, 2, qRgb(1, 2, 3)), ContentKey{}), source);
}

// The number is padded to two digits: 5 gives "G05" and 16 gives "G16".
QString Code(int i) {
    return QStringLiteral("G%1").arg(i, 2, 10, QLatin1Char('0'));
}

TEST(ObjectCachesTest, ReferencesMakeTheirPageObjects) {
    const auto bitmap = ObjectPicture(3, 2, qRgb(10, 20, 30));
    const auto mask = ObjectPicture(3, 2, qRgb(255, 255, 255));
    const ImagingObjectRef withMask(bitmap, mask, KeyOf(7));
    EXPECT_EQ(withMask.Kind, ImagingObjectRef::BitmapKind);
    EXPECT_EQ(withMask.Bitmap, bitmap);
    EXPECT_EQ(withMask.Mask, mask);
    // A mask picture leaves the mask colour at -1, the value that ComputeKey also digests.
    EXPECT_EQ(withMask.MaskColor, -1);
    EXPECT_EQ(withMask.Key, KeyOf(7));
    auto* view = pmvImage::query<pmvImage::BitmapGraphic>(withMask.View.get());
    // This must stop the test, as the next line dereferences the view.
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->bitmap(), bitmap);

    auto drawing = pmvImage::Metafile::make();
    const ImagingObjectRef vector(drawing, ContentKey{});
    EXPECT_EQ(vector.Kind, ImagingObjectRef::VectorKind);
    EXPECT_EQ(vector.Bitmap, nullptr);
    auto* vectorView = pmvImage::query<pmvImage::VectorGraphic>(vector.View.get());
    ASSERT_NE(vectorView, nullptr);
    EXPECT_EQ(vectorView->metafile(), drawing);

    const ImagingObjectRef empty;
    EXPECT_EQ(empty.Kind, ImagingObjectRef::NoGraphic);
    EXPECT_EQ(empty.View, nullptr);
    EXPECT_TRUE(ImagingObjectRef::IsZero(empty.Key));
}

TEST(ObjectCachesTest, ComputeKeyDigestsTheEncodedBitmapAndMaskColour) {
    const auto bitmap = ObjectPicture(4, 3, qRgb(200, 100, 50));
    ImagingObjectRef ref(bitmap, ContentKey{});
    // The JPEG bytes (quality code 2), then the mask colour -1 low byte first.
    const QByteArray expected = bitmap->saveBytes(pmvImage::FormatJpeg, 0, 2) + QByteArray(4, '\xFF');
    // The call also stores the digest in ref.Key, which the comparisons below read.
    EXPECT_EQ(ref.ComputeKey(), Md5Of(expected));

    // Equal content gives equal keys; another mask gives another key.
    ImagingObjectRef twin(ObjectPicture(4, 3, qRgb(200, 100, 50)), ContentKey{});
    EXPECT_EQ(twin.ComputeKey(), ref.Key);
    ImagingObjectRef masked(ObjectPicture(4, 3, qRgb(200, 100, 50)), ObjectPicture(4, 3, qRgb(0, 0, 0)), ContentKey{});
    ImagingObjectRef maskedTwin(ObjectPicture(4, 3, qRgb(200, 100, 50)), ObjectPicture(4, 3, qRgb(0, 0, 0)),
                                ContentKey{});
    // masked.Key is filled by this call, so it has to come before the comparison with the twin.
    EXPECT_NE(masked.ComputeKey(), ref.Key);
    EXPECT_EQ(maskedTwin.ComputeKey(), masked.Key);
    // Both masks have the same size and differ only in colour, so the mask's pixels must enter the
    // digest, not just its presence.
    ImagingObjectRef otherMask(ObjectPicture(4, 3, qRgb(200, 100, 50)), ObjectPicture(4, 3, qRgb(9, 9, 9)),
                               ContentKey{});
    EXPECT_NE(otherMask.ComputeKey(), masked.Key);
}

TEST(ObjectCachesTest, ComputeKeyKeepsGivenKeysAndZeroForNothingToWrite) {
    // A given key is answered as it is, whatever the objects.
    ImagingObjectRef given(ObjectPicture(2, 2, qRgb(1, 1, 1)), KeyOf(42));
    EXPECT_EQ(given.ComputeKey(), KeyOf(42));

    ImagingObjectRef empty;
    EXPECT_TRUE(ImagingObjectRef::IsZero(empty.ComputeKey()));

    // The bitmap is still there, but without a view no key is made from it.
    ImagingObjectRef noView(ObjectPicture(2, 2, qRgb(1, 1, 1)), ContentKey{});
    noView.View.reset();
    EXPECT_TRUE(ImagingObjectRef::IsZero(noView.ComputeKey()));

    // The typed null pointer selects the bitmap constructor, giving a reference made for a bitmap
    // that has none.
    ImagingObjectRef noPixels(std::shared_ptr<pmvImage::Dib>(), ContentKey{});
    EXPECT_TRUE(ImagingObjectRef::IsZero(noPixels.ComputeKey()));
}

TEST(ObjectCachesTest, ComputeKeyOfAVectorDigestsItsSavedBytes) {
    auto drawing = pmvImage::Metafile::make();
    ASSERT_TRUE(drawing->loadBytes("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\"/>").isOk());
    ImagingObjectRef ref(drawing, ContentKey{});
    // Unlike a bitmap, a drawing is digested as saved, with no mask colour after it.
    EXPECT_EQ(ref.ComputeKey(), Md5Of(drawing->save()));
}

TEST(ObjectCachesTest, CopiesShareObjectsAndKeepTheirOwnKeys) {
    const GraphicInfo original = RecordOf("logo.png");
    GraphicInfo copy = original;
    EXPECT_EQ(copy.Bitmap, original.Bitmap);
    EXPECT_EQ(copy.View, original.View);
    EXPECT_EQ(copy.Source, QStringLiteral("logo.png"));
    // Called for its effect on copy.Key. The original keeps its unset key although both share one
    // bitmap and one view.
    copy.ComputeKey();
    EXPECT_FALSE(ImagingObjectRef::IsZero(copy.Key));
    EXPECT_TRUE(ImagingObjectRef::IsZero(original.Key));
}

TEST(ObjectCachesTest, GraphicCacheDropsTheLeastRecentlyUsed) {
    DocumentCache cache;
    EXPECT_EQ(cache.MaxEntries(), 16);
    // Fills the cache to its limit with G00 to G15, oldest first.
    for (int i = 0; i < 16; ++i)
        cache.Insert(Code(i), RecordOf(Code(i)));
    cache.Find(Code(0)); // G01 is now the oldest

    cache.Insert(Code(5), RecordOf("replaced")); // present: replaced, nothing dropped
    EXPECT_EQ(cache.Count(), 16);
    EXPECT_EQ(cache.Find(Code(5)).Source, QStringLiteral("replaced"));

    // G16 is the seventeenth code, so one must go. G00 was renewed by Find, which leaves G01 as
    // the one dropped.
    cache.Insert(Code(16), RecordOf(Code(16)));
    EXPECT_EQ(cache.Count(), 16);
    EXPECT_FALSE(cache.Contains(Code(1)));
    EXPECT_TRUE(cache.Contains(Code(0)));
    EXPECT_TRUE(cache.Contains(Code(16)));

    // Codes differ by case.
    EXPECT_FALSE(cache.Contains(QStringLiteral("g00")));

    // A missing code answers an empty record and adds nothing.
    const GraphicInfo missing = cache.Find(QStringLiteral("nope"));
    EXPECT_EQ(missing.Kind, ImagingObjectRef::NoGraphic);
    EXPECT_EQ(missing.View, nullptr);
    EXPECT_TRUE(ImagingObjectRef::IsZero(missing.Key));
    EXPECT_TRUE(missing.Source.isEmpty() && missing.Path.isEmpty());
    EXPECT_EQ(cache.Count(), 16);

    cache.Purge();
    EXPECT_EQ(cache.Count(), 0);
}

TEST(ObjectCachesTest, ObjectCacheKeysByNameAndNumber) {
    // Room for three entries, which the three calls of Put below fill. Name and number together
    // form the key, and names differ by case.
    ObjectCache cache(3);
    const auto upright = ObjectPicture(2, 1, qRgb(0, 0, 0));
    const auto turned = ObjectPicture(1, 2, qRgb(0, 0, 0));
    cache.Put(QStringLiteral("mask"), 0, upright);
    cache.Put(QStringLiteral("mask"), 1, turned);
    cache.Put(QStringLiteral("Mask"), 0, nullptr); // could not be read: remembered as none
    EXPECT_EQ(cache.Count(), 3);
    EXPECT_EQ(cache.Get(QStringLiteral("mask"), 0), upright);
    EXPECT_EQ(cache.Get(QStringLiteral("mask"), 1), turned);
    // Get answers null both for a remembered null and for an absent entry, so only Contains can
    // tell them apart.
    EXPECT_TRUE(cache.Contains(QStringLiteral("Mask"), 0));
    EXPECT_EQ(cache.Get(QStringLiteral("Mask"), 0), nullptr);
    EXPECT_FALSE(cache.Contains(QStringLiteral("mask"), 2));

    // ("mask", 0) was used before ("mask", 1) and ("Mask", 0) last: the
    // full cache gives up ("mask", 0).
    cache.Put(QStringLiteral("other"), 0, upright);
    EXPECT_EQ(cache.Count(), 3);
    EXPECT_FALSE(cache.Contains(QStringLiteral("mask"), 0));
    EXPECT_TRUE(cache.Contains(QStringLiteral("mask"), 1));

    // The entry held the turned picture until now; replacing it needs no room, so the count stays
    // at 3.
    cache.Put(QStringLiteral("mask"), 1, upright); // present: replaced
    EXPECT_EQ(cache.Get(QStringLiteral("mask"), 1), upright);
    EXPECT_EQ(cache.Count(), 3);

    cache.Clear();
    EXPECT_EQ(cache.Count(), 0);
    // Before Clear the cache held this picture twice, under ("other", 0) and ("mask", 1). Only the
    // local pointer is left.
    EXPECT_EQ(upright.use_count(), 1); // the cache let go of its references
}

} // namespace
