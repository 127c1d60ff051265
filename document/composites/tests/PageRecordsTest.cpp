// The page records: version look-ups by key and code, the layout word of a
// composite version, and the shared, copy-on-write name rows of a group page.
#include "base/Exception.h"
#include "document/composites/CompositeRecords.h"
#include "document/composites/GroupNames.h"
#include "document/composites/GroupPageRecords.h"

#include <gtest/gtest.h>

TEST(CompositeRecords, VersionsAreFoundByKeyAndCode) {
    CompositeVersions versions;
    versions.Default.Description = QStringLiteral("page default");
    CompositeVersion a;
    a.Code = QStringLiteral("B2");
    versions.Append(QStringLiteral("A"), a);
    versions.Append(QStringLiteral("B"), CompositeVersion());
    CompositeVersion again;
    again.Code = QStringLiteral("later");
    versions.Append(QStringLiteral("A"), again);

    EXPECT_EQ(versions.Keys(), (QStringList{"A", "B", "A"}));
    EXPECT_EQ(versions.GetVersion(QString()).Description, QStringLiteral("page default"));
    EXPECT_EQ(versions.GetVersion(QStringLiteral("A")).Code, QStringLiteral("later"));
    EXPECT_TRUE(versions.GetVersion(QStringLiteral("missing")) == CompositeVersion()); // factory defaults
    EXPECT_EQ(versions.FindKeyByCode(QStringLiteral("LATER")), QStringLiteral("A"));
    EXPECT_TRUE(versions.FindKeyByCode(QString()).isEmpty());
    EXPECT_TRUE(versions.IsVersionModified(QStringLiteral("missing")));
}

TEST(CompositeRecords, TheLayoutWordHoldsTheRowSettings) {
    CompositeVersion version;
    EXPECT_EQ(version.LayoutFlags, 1);
    EXPECT_EQ(version.Sort.keys[0].type, ObjectsSortSubjectField);
    const struct { int set, read; } rowTypes[] = {{-3, 0}, {0, 0}, {2, 2}, {4, 4}, {9, 4}};
    for (const auto& c : rowTypes) {
        version.SetRowType(c.set);
        EXPECT_EQ(version.RowType(), c.read) << c.set;
    }
    version.SetGroupType(2);
    EXPECT_EQ(version.GroupType(), 0);
    version.SetGroupType(1);
    version.SetSameSizeText(true);
    version.MarkStored();
    EXPECT_EQ(version.LayoutFlags, 0x1000 | 0x100 | 0x10 | 5);
}

TEST(GroupNames, CopiesShareUntilOneChanges) {
    CGroupNames names;
    EXPECT_EQ(names.GetRowCount(), 0);
    EXPECT_TRUE(names.GetRow(kGroupHeadRow).Entries.empty());
    names.AddRow(QStringLiteral("Front"), 1);
    GroupNameEntry entry;
    entry.Type = GroupNameWritten;
    entry.Text = QStringLiteral("Ms Lee");
    names.AddEntry(kGroupHeadRow, entry);
    names.AddEntry(0, entry);

    CGroupNames copy = names;
    EXPECT_EQ(copy.Share(), names.Share());
    entry.Text = QStringLiteral("Mr Poe");
    copy.SetEntry(0, 0, entry);
    EXPECT_EQ(names.GetEntry(0, 0).Text, QStringLiteral("Ms Lee"));
    EXPECT_EQ(copy.GetEntry(0, 0).Text, QStringLiteral("Mr Poe"));
    const CGroupNames::DATA* before = copy.Share().get();
    copy.AddRow(QString(), 0); // the only handle: no copy
    EXPECT_EQ(copy.Share().get(), before);

    EXPECT_THROW(names.SetEntry(kGroupHeadRow, 0, entry), CMyException);
    EXPECT_THROW(names.SetRow(kGroupHeadRow, QString(), 0), CMyException);
    EXPECT_THROW(names.GetEntry(0, 1), CMyException);
    EXPECT_THROW(names.GetRow(1), CMyException);
    EXPECT_THROW(names.AddEntry(-2, entry), CMyException);
}

TEST(GroupPageRecords, VersionsByPositionIdAndCode) {
    GroupPageVersions versions;
    EXPECT_EQ(versions.PositionCount(), 0);
    GroupPageVersion b2;
    b2.Code = QStringLiteral("B2");
    EXPECT_EQ(versions.Append(b2), 1);
    GroupPageVersion twin = b2;
    twin.PageLayout = QStringLiteral("other");
    EXPECT_EQ(versions.Append(twin), 2);
    EXPECT_EQ(versions.PositionCount(), 3); // the empty base version still has position 0
    EXPECT_EQ(versions.FindByCode(QStringLiteral("b2")), 1);
    EXPECT_EQ(versions.FindByCode(QString()), 0);
    EXPECT_TRUE(versions.GetById(7) == GroupPageVersion());
    EXPECT_TRUE(versions.AtPosition(2) == twin);
    EXPECT_FALSE(versions.HasContent(QStringLiteral("none"))); // the empty base version
    versions.Base.NameFormat = QStringLiteral("@FirstName");
    EXPECT_TRUE(versions.HasContent(QStringLiteral("none")));
}
