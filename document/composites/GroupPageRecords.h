#pragma once
// The records of a group page as the store keeps them: its images, copy
// settings, versions and the whole definition with its name rows.
#include "document/composites/CompositeRecords.h"
#include "document/composites/GroupNames.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

struct GroupPageImage {
    QString ImageID;
    QString Description;

    bool operator==(const GroupPageImage& o) const { return ImageID == o.ImageID && Description == o.Description; }
};
using GroupPageImages = QList<GroupPageImage>;

// CopiesFrom is a code 0 to 3.
constexpr int kMaxGroupCopiesFrom = 3;

struct GroupPageCopies {
    int CopiesFrom = 0;
    std::int16_t ExplicitCopies = 0;
    std::int16_t ExtraCopies = 0;

    bool operator==(const GroupPageCopies& o) const {
        return CopiesFrom == o.CopiesFrom && ExplicitCopies == o.ExplicitCopies && ExtraCopies == o.ExtraCopies;
    }
};

struct GroupPageVersion {
    QString Code;
    QString Description;
    QString PageLayout;
    QString NameFormat; // empty: the built-in name patterns
    bool ExcludeOnline = false;

    bool HasContent() const;
    bool operator==(const GroupPageVersion& o) const;
};

// The base version (id 0) and the coded versions, each with an id handed out
// in the order they were added.
class GroupPageVersions {
public:
    GroupPageVersion Base;

    // The new version's id.
    int Append(const GroupPageVersion& version);
    // The version at a position of the order; an empty one when none.
    GroupPageVersion GetAt(int position) const;
    // 0 the base version; an unknown id an empty version.
    GroupPageVersion GetById(int id) const;
    // The first id whose Code equals code ignoring case; 0 for an empty code
    // or none.
    int FindByCode(const QString& code) const;
    // The version of the code (the base version when none) has content.
    bool HasContent(const QString& code) const;
    const std::vector<int>& Order() const { return m_order; }
    // Positions as stored: 0 when there is nothing, else 1 + the coded ones.
    int PositionCount() const;
    // The version stored at a position (0 the base version).
    GroupPageVersion AtPosition(int position) const { return position == 0 ? Base : GetAt(position - 1); }

    bool operator==(const GroupPageVersions& o) const;

private:
    std::vector<int> m_order;
    std::map<int, GroupPageVersion> m_versions;
    int m_lastId = 0;
};

using GroupPageDescription = CompositeDescription;

struct GroupPageDefinition {
    QString Key;
    QString Description;
    QString SubType;
    GroupPageImages Images;
    GroupPageVersions Versions;
    std::shared_ptr<CGroupNames::DATA> Names; // none until read or set
    GroupPageCopies Copies;
};
