/*
 * Answers questions about a list of image ids by asking the match records and poses behind
 * ImageOps for one id after another. Nothing is kept between calls, and the order of the list
 * decides which image wins.
 */
#include "document/images/ObjectImages.h"

#include "document/images/ImageOps.h"

namespace {

// A primary mark counts only on a record that is matched as well.
bool IsPrimaryMatch(const MatchInfo& match) {
    return match.IsMatched() && match.IsPrimaryMatch();
}

} // namespace

bool HasMatchedImage(ImageOps& images, const IdList& list) {
    for (const QString& id : list)
        if (images.Matching().GetMatchInfo(id).IsMatched())
            return true;
    return false;
}

// The count covers the images from the back up to the primary one. For an unmatched A, a primary B
// and a matched C, the walk takes C and B and stops: MatchedCount is 2 and HasUnmatched stays
// false.
ObjectImageStatus GetMatchedImageStatus(ImageOps& images, const IdList& list) {
    ObjectImageStatus status;
    for (int i = list.size() - 1; i >= 0; --i) {
        const MatchInfo match = images.Matching().GetMatchInfo(list[i]);
        if (!match.IsMatched()) {
            status.HasUnmatched = true;
            continue;
        }
        ++status.MatchedCount;
        if (IsPrimaryMatch(match)) {
            status.HasPrimary = true;
            break;
        }
    }
    return status;
}

QString GetPrimaryImageOf(ImageOps& images, const IdList& list, bool primaryFirst) {
    if (list.isEmpty())
        return QString();
    const int count = list.size();
    for (int n = 0; n < count; ++n) {
        // From the back, a list of 3 is visited as 2, 1, 0.
        const QString& id = list[primaryFirst ? n : count - 1 - n];
        if (IsPrimaryMatch(images.Matching().GetMatchInfo(id)))
            return id;
    }
    const QString& fallback = primaryFirst ? list.first() : list.last();
    return images.Matching().HasMatchSequenceKey(fallback) ? fallback : QString();
}

PoseSet GetPosesOf(ImageOps& images, const IdList& list) {
    PoseSet poses;
    for (const QString& id : list) {
        const PoseSet own = images.Edits().GetImagePoses(id);
        // The set drops a pose that several images share.
        poses.insert(own.begin(), own.end());
    }
    return poses;
}

QString GetImageForPoseOf(ImageOps& images, const IdList& list, const QString& pose) {
    for (const QString& id : list)
        if (images.Edits().GetImagePoses(id).count(pose) != 0)
            return id;
    return QString();
}
