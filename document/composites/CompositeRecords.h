#pragma once
// The records of a composite page as the store keeps them: one version's
// layout settings, the page's versions, its selection of folders and
// subjects with copy settings and labels, and the whole definition.
#include "base/CompositeObjects.h"
#include "base/archive/ObjectId.h"
#include "base/ObjectsSort.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>

// The row settings travel to the arrangement as one 16-bit word.
enum CompositeLayoutFlags : std::uint16_t {
    CompositeRowTypeMask = 0x000F,   // RowType + 1
    CompositeGroupTypeFlag = 0x0010, // GroupType 1
    CompositeStoredFlag = 0x0100,    // read from the store
    CompositeSameSizeTextFlag = 0x1000,
};

enum class CompositeUnmatched : int { KeepApart = 0, PlaceLikeOthers = 1, LeaveOut = 2 };

constexpr int kMaxCompositeRowType = 4;
constexpr int kMaxCompositeBoardPlace = 5;

class CompositeVersion {
public:
    CompositeVersion();

    QString Code;
    QString Description;
    QString ImagePose;
    QString ImageView;
    QString ImagePoseMain;
    QString ImageViewMain;
    bool ExcludeOnline = false;
    CItemsSort Sort; // key 1 of type 1, keys 2 to 4 none
    int UnmatchedWhat = static_cast<int>(CompositeUnmatched::PlaceLikeOthers);
    bool UnmatchedGetCopy = false;
    int BoardPlace = 0;
    QString PageLayout;
    QString PageResize;
    QString BlockLayout;
    QString MainBlockLayout;
    QString BoardLayout;
    bool ForceNonRotated = false;
    bool KeepRotatedWithRest = false;
    bool PlaceBottomUp = false;
    bool NoImageBackground = false;
    bool RelativeHeights = false;
    bool Randomize = false;
    double PlaceHead = 0;
    double PlaceFeet = 0;
    double RandomizeMaxX = 0;
    double RandomizeMaxY = 0;
    double OverlapX = 0;
    double OverlapY = 0;
    QString TopRowImagePose;
    QString TopRowImageView;
    QString TopRowImageGroup;
    QString BottomRowImagePose;
    QString BottomRowImageView;
    QString BottomRowImageGroup;
    std::int32_t RandomizeSeed = 0;
    // RowType, GroupType, SameSizeText and the stored mark (CompositeLayoutFlags).
    std::uint16_t LayoutFlags = 1;

    int RowType() const { return (LayoutFlags & CompositeRowTypeMask) - 1; }
    // Clamped to 0..4.
    void SetRowType(int rowType);
    int GroupType() const { return (LayoutFlags & CompositeGroupTypeFlag) ? 1 : 0; }
    void SetGroupType(int groupType); // 1 sets it, any other value clears it
    bool SameSizeText() const { return (LayoutFlags & CompositeSameSizeTextFlag) != 0; }
    void SetSameSizeText(bool on);
    bool IsStored() const { return (LayoutFlags & CompositeStoredFlag) != 0; }
    void MarkStored() { LayoutFlags |= CompositeStoredFlag; }

    // Every version counts as modified: the store writes each one it is given.
    bool IsModified() const { return true; }

    bool operator==(const CompositeVersion& other) const;
    bool operator!=(const CompositeVersion& other) const { return !(*this == other); }
};

// A page's versions: the default version (the empty key) and the versions
// of its keys, in sequence order.
class CompositeVersions {
public:
    CompositeVersion Default;

    const QStringList& Keys() const { return m_keys; }
    // Appends the key; a key seen before is listed again and takes the new
    // settings.
    void Append(const QString& key, const CompositeVersion& version);
    // The default version for the empty key, the key's version, or factory
    // defaults for a key not held.
    CompositeVersion GetVersion(const QString& key) const;
    bool IsVersionModified(const QString& key) const { return GetVersion(key).IsModified(); }
    // The first key whose version's Code equals code ignoring case; empty for
    // an empty code or none.
    QString FindKeyByCode(const QString& code) const;

    bool operator==(const CompositeVersions& other) const;
    bool operator!=(const CompositeVersions& other) const { return !(*this == other); }

private:
    QStringList m_keys;
    std::map<QString, CompositeVersion> m_versions; // case-sensitive keys
};

struct CompositeDescription {
    QString Description;
    QString SubType;
};

struct CompositeDefinition {
    QString Key;
    QString Description;
    QString SubType;
    CompositeObjects Objects;
    CompositeVersions Versions;
};

// The subjects of a page, resolved against the job's folders and subjects.
struct CompositeSubjects {
    ObjectIdSet Included;
    ObjectIdSet Unmatched; // included, without a matched image
    ObjectIdSet NoCopies;  // included, but given no copies
};
