// The image record's value rules (crop rounding and clamping, colour
// correction, the per-type list), the chroma texts, the landmark document
// and which events are image events.
#include "base/archive/Base64.h"
#include "document/images/records/ChromaText.h"
#include "document/images/FaceLandmarks.h"
#include "document/images/ImageEvents.h"
#include "document/images/ImageRecord.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

TEST(ImageRecordTest, CropScaleRoundsOrClampsAsAWhole) {
    struct Case {
        double x, y, scale;
        double wantX, wantY, wantScale;
    };
    // X and Y may run from -1.5 to 1.5 and the scale from 0.15 to 5. If all three are in range
    // they are rounded to two decimals, with halves away from zero: -0.125 gives -0.13. If one is
    // out of range, the values are only clamped: in the fifth case the scale of 0.1 becomes 0.15,
    // and X stays 1.499 instead of being rounded to 1.5.
    const Case cases[] = {
            {0.123, 0.0, 1.0, 0.12, 0.0, 1.0}, {-0.125, 0.0, 1.0, -0.13, 0.0, 1.0}, {2.0, 0.0, 1.0, 1.5, 0.0, 1.0},
            {2.0, 0.0, 0.1, 1.5, 0.0, 0.15},   {1.499, 0.0, 0.1, 1.499, 0.0, 0.15}, {0.0, -9.0, 7.0, 0.0, -1.5, 5.0},
    };
    for (const Case& c : cases) {
        ImageCropScale crop;
        // Set beforehand to show that Normalise clears it, whether it rounds or clamps.
        crop.HasTrim = true;
        crop.Normalise(c.x, c.y, c.scale);
        EXPECT_DOUBLE_EQ(crop.X, c.wantX) << c.x;
        EXPECT_DOUBLE_EQ(crop.Y, c.wantY) << c.y;
        EXPECT_DOUBLE_EQ(crop.Scale, c.wantScale) << c.scale;
        EXPECT_FALSE(crop.HasTrim);
    }
    ImageCropScale kept;
    // Unlike Normalise, this refuses a value out of range and leaves the record as it was.
    EXPECT_FALSE(kept.SetIfValid(2.0, 0.0, 1.0));
    EXPECT_EQ(kept, ImageCropScale());
}

TEST(ImageRecordTest, ColorCorrectionKeepsOrClampsEveryValue) {
    const ImageColorCorrection inRange(40, -40, 0, 5, -20, 40);
    EXPECT_EQ(inRange.Saturation, 40);
    // The fifth argument is the contrast and the sixth the saturation. The limits for saturation
    // are uneven: 40 was kept above, while -30 is raised to -20 here. The contrast of 25 is cut to
    // 20.
    const ImageColorCorrection clamped(50, 3, 0, 0, 25, -30);
    EXPECT_EQ(clamped.Red, 40);
    EXPECT_EQ(clamped.Green, 3);
    EXPECT_EQ(clamped.Contrast, 20);
    EXPECT_EQ(clamped.Saturation, -20);
}

TEST(ImageRecordTest, KeyIndexKeepsPositionsInStep) {
    KeyIndex index;
    index.Add("10");
    index.Add("20");
    index.Add("10");         // present: ignored
    index.InsertAt(2, "30"); // at the count: appended
    index.InsertAt(0, "5");
    index.InsertAt(1, "20"); // present: nothing changes
    EXPECT_EQ(index.References(), (QStringList{"5", "10", "20", "30"}));
    // PositionOf must be the exact inverse of At. Inserting "5" at the front moved every later key
    // by one, so a stored position that was not updated would show here.
    for (int i = 0; i < index.Count(); ++i)
        EXPECT_EQ(index.PositionOf(index.At(i)), i);
    index.Remove("10");
    // The list is now 5, 20, 30, so "30" has moved down from position 3.
    EXPECT_EQ(index.PositionOf("30"), 2);
    EXPECT_EQ(index.PositionOf("10"), -1);
    EXPECT_THROW(index.At(3), std::out_of_range);
    // Inserting at the count appends, but with three keys left position 9 is beyond it and throws.
    EXPECT_THROW(index.InsertAt(9, "40"), std::out_of_range);
}

// An id of key length is kept; any other is the key of its text, as read
// from UTF-8 (which ends at a NUL).
TEST(ImageRecordTest, ImageGidsTakeTheKeyOfTheirText) {
    // The explicit length of 5 keeps the NUL and the letters after it in the test input; a plain
    // literal would end at the NUL. The byte ff is not valid UTF-8, so the last case expects the
    // key of a text with a replacement character in it.
    const struct {
        QByteArray gid;
        QString text;
    } cases[] = {
            {"GID17", "GID17"},
            {"", ""},
            {QByteArray::fromHex("4dc3bc6c6c6572"), QString::fromUtf8("M\u00fcller")},
            {QByteArray("AB\0CD", 5), "AB"},
            {QByteArray::fromHex("41ff42"), QString::fromUtf8(QByteArray::fromHex("41ff42"))},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NormaliseImageGid(c.gid), KeyFromText(c.text).toLatin1()) << c.gid.toHex().constData();
    // This id has 22 characters, the length of a key, and is returned unchanged.
    EXPECT_EQ(NormaliseImageGid("ABCDEFGHIJKLMNOPQRSTUV"), QByteArray("ABCDEFGHIJKLMNOPQRSTUV"));
}

TEST(ImageRecordTest, ChromaTextsRoundTripAsPlainZlibStreams) {
    const QByteArray text("key profile 1 2 3");
    const QByteArray stored = EncodeChromaText(text);
    EXPECT_EQ(DecodeChromaText(stored), text);
    QByteArray compressed;
    compressed = QByteArray::fromBase64(stored, QByteArray::Base64UrlEncoding);
    // qCompress puts a four-byte length before the stream. For these 17 bytes it would start with
    // 0, so finding 0x78 first proves that the prefix is gone.
    EXPECT_EQ(static_cast<unsigned char>(compressed[0]), 0x78); // a zlib header, no length prefix
    EXPECT_EQ(EncodeChromaText(QByteArray()), QByteArray());
    EXPECT_EQ(DecodeChromaText("not base64!"), QByteArray("not base64!")); // taken as it is

    // Spaces, tabs and line ends all separate numbers, which are taken in fives: 0 1 2 3 4, then 1
    // 5 6 7 8. The remaining 0 9 9 is dropped without an error.
    const auto regions = ParseChromaRegions(" 0 1 2 3 4\r\n1\t5 6 7 8 0 9 9");
    ASSERT_EQ(regions.size(), 2u); // the last group is incomplete
    EXPECT_EQ(regions[1][4], 8);
    // The second group would be valid by itself, but reading ends at the first bad kind and does
    // not skip over it.
    EXPECT_TRUE(ParseChromaRegions(" 2 1 2 3 4 0 1 1 1 1").empty()); // a kind above 1 stops
}

TEST(ImageRecordTest, LandmarksReadWhatTheyCanAndNaNForTheRest) {
    FaceLandmarks landmarks = EmptyLandmarks();
    // X and Y are tested apart: a missing Y has to come back as NaN without taking the known X
    // with it.
    landmarks[3] = {1.5, std::nan("")};
    const FaceLandmarks back = ReadLandmarks(EncodeLandmarks(landmarks));
    EXPECT_DOUBLE_EQ(back[3].X, 1.5);
    EXPECT_TRUE(std::isnan(back[3].Y));
    EXPECT_TRUE(std::isnan(ReadLandmarks(QByteArray())[0].X));
    EXPECT_TRUE(std::isnan(ReadLandmarks("garbage")[20].X));

    // A point without "y" reads y as 0; a missing "c" is NaN.
    QJsonObject partial{{"lel", QJsonObject{{"x", 2.0}}}};
    // Qt marks toBinaryData as deprecated, so the warning is silenced for this one call. The test
    // needs it to build a partial document in the binary form that ReadLandmarks accepts.
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    const QByteArray stored = QJsonDocument(QJsonObject{{"Landmarks", partial}}).toBinaryData();
    QT_WARNING_POP
    const FaceLandmarks read = ReadLandmarks(stored);
    // The name "lel" belongs to index 12, so the order of the landmarks is tied to the stored
    // names.
    EXPECT_DOUBLE_EQ(read[12].X, 2.0);
    EXPECT_DOUBLE_EQ(read[12].Y, 0.0);
    EXPECT_TRUE(std::isnan(read[20].X));

    double stored08 = 0;
    ASSERT_TRUE((EyeEstimate{0, 0.8}).ToStored(stored08));
    // State 0 is stored as the negated value, so the sign carries the state and the size carries
    // the number.
    EXPECT_DOUBLE_EQ(stored08, -0.8);
    EXPECT_EQ(EyeEstimate::FromStored(false, 0.0).State, -1);
}

TEST(ImageRecordTest, ImageEventsAreTheOnesAListenerOfImageEventGets) {
    std::vector<std::unique_ptr<Event>> image;
    image.emplace_back(new ImageAddedEvent("1", 1, false));
    image.emplace_back(new ImageReplacedEvent("1", 1));
    image.emplace_back(new ImageChangedEvent("1", 1));
    image.emplace_back(new ImageRemovingEvent("1", 1));
    image.emplace_back(new ImageRemovedEvent("1", 1));
    image.emplace_back(new ImageRetouchedEvent("1", 1));
    image.emplace_back(new ImageStatusEvent("1", 1));
    image.emplace_back(new ImageCropScaleChangeEvent("1", -1, true, ""));
    image.emplace_back(new ImageViewChangeEvent("1", -1, true, "2"));
    image.emplace_back(new ImageColorCorrectChangeEvent("1", -1, true));
    image.emplace_back(new ImageChromaKeyChangeEvent("1", -1, true));
    image.emplace_back(new ImageRotationChangeEvent("1", -1, true));
    image.emplace_back(new ImageMarksChangeEvent("1", -1, true));
    image.emplace_back(new ImageFaceChangeEvent("1", -1, false));
    // dynamic_cast succeeds only for types derived from ImageEvent, so an event moved to another
    // base class fails here.
    for (const auto& event : image)
        EXPECT_TRUE(dynamic_cast<ImageEvent*>(event.get())) << typeid(*event).name();

    // Several of these have Image in their names but do not derive from ImageEvent, so the name
    // alone does not tell whether such a listener is called.
    std::vector<std::unique_ptr<Event>> others;
    others.emplace_back(new ImageViewsChangeEvent);
    others.emplace_back(new ImageFolderEvent("1", "F"));
    others.emplace_back(new ImageForFolderEvent("F", "1"));
    others.emplace_back(new ImageDraftSizeChanged);
    others.emplace_back(new ImageImportStartEvent);
    others.emplace_back(new ImageImportStopEvent(1));
    others.emplace_back(new MatchAddedEvent("1", ""));
    others.emplace_back(new MatchImageAddedEvent(1));
    others.emplace_back(new MonitorMismatchedChanged);
    for (const auto& event : others)
        EXPECT_FALSE(dynamic_cast<ImageEvent*>(event.get())) << typeid(*event).name();
    // Index 6 is the MatchAddedEvent; adding an event before it in the list shifts this number.
    EXPECT_TRUE(dynamic_cast<MatchEvent*>(others[6].get()));
}

} // namespace
