#include "document/composites/CompositeRecords.h"

#include <algorithm>
#include <tuple>

CompositeVersion::CompositeVersion() {
    Sort.keys[0].type = ObjectsSortSubjectField;
}

void CompositeVersion::SetRowType(int rowType) {
    rowType = std::clamp(rowType, 0, kMaxCompositeRowType);
    LayoutFlags = static_cast<std::uint16_t>((LayoutFlags & ~CompositeRowTypeMask) | (rowType + 1));
}

void CompositeVersion::SetGroupType(int groupType) {
    if (groupType == 1)
        LayoutFlags |= CompositeGroupTypeFlag;
    else
        LayoutFlags &= static_cast<std::uint16_t>(~CompositeGroupTypeFlag);
}

void CompositeVersion::SetSameSizeText(bool on) {
    if (on)
        LayoutFlags |= CompositeSameSizeTextFlag;
    else
        LayoutFlags &= static_cast<std::uint16_t>(~CompositeSameSizeTextFlag);
}

bool CompositeVersion::operator==(const CompositeVersion& o) const {
    const auto texts = [](const CompositeVersion& v) {
        return std::tie(v.Code, v.Description, v.ImagePose, v.ImageView, v.ImagePoseMain, v.ImageViewMain, v.PageLayout,
                        v.PageResize, v.BlockLayout, v.MainBlockLayout, v.BoardLayout, v.TopRowImagePose,
                        v.TopRowImageView, v.TopRowImageGroup, v.BottomRowImagePose, v.BottomRowImageView,
                        v.BottomRowImageGroup);
    };
    const auto values = [](const CompositeVersion& v) {
        return std::tie(v.ExcludeOnline, v.UnmatchedWhat, v.UnmatchedGetCopy, v.BoardPlace, v.ForceNonRotated,
                        v.KeepRotatedWithRest, v.PlaceBottomUp, v.NoImageBackground, v.RelativeHeights, v.Randomize,
                        v.PlaceHead, v.PlaceFeet, v.RandomizeMaxX, v.RandomizeMaxY, v.OverlapX, v.OverlapY,
                        v.RandomizeSeed, v.LayoutFlags);
    };
    return texts(*this) == texts(o) && values(*this) == values(o) && Sort == o.Sort;
}

void CompositeVersions::Append(const QString& key, const CompositeVersion& version) {
    m_keys.append(key);
    m_versions[key] = version;
}

CompositeVersion CompositeVersions::GetVersion(const QString& key) const {
    if (key.isEmpty())
        return Default;
    const auto found = m_versions.find(key);
    return found == m_versions.end() ? CompositeVersion() : found->second;
}

QString CompositeVersions::FindKeyByCode(const QString& code) const {
    if (code.isEmpty())
        return QString();
    for (const QString& key : m_keys) {
        const auto found = m_versions.find(key);
        const QString versionCode = found == m_versions.end() ? QString() : found->second.Code;
        if (QString::compare(versionCode, code, Qt::CaseInsensitive) == 0)
            return key;
    }
    return QString();
}

bool CompositeVersions::operator==(const CompositeVersions& o) const {
    return Default == o.Default && m_keys == o.m_keys && m_versions == o.m_versions;
}
