// The answers about an object's matched images: status walk, primary image
// with either setting, poses and the image of a pose.
#include "document/images/ObjectImages.h"
#include "document/tests/TestBackend.h"

#include <gtest/gtest.h>

#include <QMap>

namespace {

// Images "1".."n" with their match and poses.
class ImagesBackend : public TestBackend {
public:
    // Both maps are keyed by image id. The getters read them with value(), so an unknown id
    // answers a default record and is not added.
    QMap<QString, MatchInfo> matches;
    QMap<QString, PoseSet> poses;

    MatchInfo GetMatchInfo(const QString& id) override { return matches.value(id); }
    // Answered from the same map as GetMatchInfo, so the two cannot disagree about an image.
    bool HasMatchSequenceKey(const QString& id) override { return !matches.value(id).SequenceKey.isEmpty(); }
    PoseSet GetImagePoses(const QString& id) override { return poses.value(id); }

    // Each character one image: '-' unmatched, 'm' matched, 'P' matched primary.
    IdList Set(const char* pattern) {
        // Only the matches start afresh; poses set earlier stay. "mPmP" gives ids "1" to "4" in
        // that order, with "2" and "4" primary.
        matches.clear();
        IdList list;
        for (int i = 0; pattern[i]; ++i) {
            const QString id = QString::number(i + 1);
            MatchInfo match;
            if (pattern[i] != '-') {
                match.Kind = ObjectKindSubject;
                // The image's own id serves as the key, so no two images share one.
                match.SequenceKey = id;
            }
            match.Flags = pattern[i] == 'P' ? MatchInfo::IsPrimary : 0;
            matches[id] = match;
            list << id;
        }
        return list;
    }
};

TEST(ObjectImages, PrimaryImageWithEitherSetting) {
    struct Case {
        const char* images;
        bool primaryFirst;
        const char* expected;
    } cases[] = {
            {"", true, ""},      {"", false, ""},
            {"mPmP", true, "2"}, {"mPmP", false, "4"}, // the first primary from the front / back
            {"mm-", true, "1"},  {"mm-", false, ""},   // no primary: the end image, if matched
            {"-mm", true, ""},   {"-mm", false, "3"},
    };
    // In "-mm" from the front there is no primary and image 1 is unmatched, so the answer is empty
    // although 2 and 3 are matched.
    for (const Case& test : cases) {
        ImagesBackend images;
        const IdList list = images.Set(test.images);
        EXPECT_EQ(GetPrimaryImageOf(images, list, test.primaryFirst), QString::fromLatin1(test.expected))
                << test.images << " primaryFirst " << test.primaryFirst;
    }
}

TEST(ObjectImages, StatusWalksFromTheBackAndStopsAtAPrimaryImage) {
    ImagesBackend images;
    // Image 4 is primary and ends the walk at once: one match is counted, and the unmatched image
    // 1 is never reached.
    ObjectImageStatus status = GetMatchedImageStatus(images, images.Set("-mmP"));
    EXPECT_EQ(status.MatchedCount, 1);
    EXPECT_TRUE(status.HasPrimary);
    EXPECT_FALSE(status.HasUnmatched);

    // With no primary image the walk covers all three, so the gap in the middle is seen.
    status = GetMatchedImageStatus(images, images.Set("m-m"));
    EXPECT_EQ(status.MatchedCount, 2);
    EXPECT_FALSE(status.HasPrimary);
    EXPECT_TRUE(status.HasUnmatched);

    EXPECT_FALSE(HasMatchedImage(images, images.Set("--")));
    EXPECT_TRUE(HasMatchedImage(images, images.Set("-m")));
}

TEST(ObjectImages, PosesJoinAndFindImagesInPoseOrder) {
    ImagesBackend images;
    const IdList list = images.Set("mm");
    images.poses["1"] = PoseSet{QStringLiteral("Side"), QStringLiteral("2")};
    images.poses["2"] = PoseSet{QStringLiteral("7"), QStringLiteral("SIDE")};

    const PoseSet all = GetPosesOf(images, list);
    // "Side" and "SIDE" count as one pose, shown in the first image's spelling, and numbers come
    // before words.
    EXPECT_EQ(QStringList(all.begin(), all.end()), (QStringList{"2", "7", "Side"}));
    // "007" matches the stored "7", so numeric poses are compared without their leading zeros.
    EXPECT_EQ(GetImageForPoseOf(images, list, QStringLiteral("007")), QStringLiteral("2"));
    // Both images have this pose in some spelling; the earlier one in the list is answered.
    EXPECT_EQ(GetImageForPoseOf(images, list, QStringLiteral("side")), QStringLiteral("1"));
    EXPECT_EQ(GetImageForPoseOf(images, list, QStringLiteral("Front")), QString());
}

} // namespace
