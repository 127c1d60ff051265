// The page records: version look-ups by key and code, the layout word of a
// composite version, and the shared, copy-on-write name rows of a group page.
#include "base/errors/Exception.h"
#include "document/composites/CompositeRecords.h"
#include "document/composites/GroupNames.h"
#include "document/composites/GroupPageRecords.h"

#include <gtest/gtest.h>

#include <functional>

// Works on the page records in memory, with no database: each test builds values by hand, changes
// them and compares what the look-ups give back. Composite versions are addressed by a string key,
// group page versions by the number Append returns. Name rows add sharing, since copies of a
// CGroupNames hold one data block until one of them changes, so those tests compare the pointer
// from Share() as well as the contents. The range test expects exact source line numbers in the
// error text, so its table has to follow when lines move in the code it calls.
TEST(CompositeRecords, VersionsAreFoundByKeyAndCode) {
    CompositeVersions versions;
    versions.Default.Description = QStringLiteral("page default");
    CompositeVersion a;
    a.Code = QStringLiteral("B2");
    versions.Append(QStringLiteral("A"), a);
    versions.Append(QStringLiteral("B"), CompositeVersion());
    // A repeated key is appended, not merged: Keys() lists A, B, A, while GetVersion("A") answers
    // with the later entry.
    CompositeVersion again;
    again.Code = QStringLiteral("later");
    versions.Append(QStringLiteral("A"), again);

    EXPECT_EQ(versions.Keys(), (QStringList{"A", "B", "A"}));
    // The empty key means the page default. An unknown key does not fall back to it, or the next
    // check but one would see "page default".
    EXPECT_EQ(versions.GetVersion(QString()).Description, QStringLiteral("page default"));
    EXPECT_EQ(versions.GetVersion(QStringLiteral("A")).Code, QStringLiteral("later"));
    EXPECT_TRUE(versions.GetVersion(QStringLiteral("missing")) == CompositeVersion()); // factory defaults
    // The look-up by code ignores case, and an empty code finds no key at all.
    EXPECT_EQ(versions.FindKeyByCode(QStringLiteral("LATER")), QStringLiteral("A"));
    EXPECT_TRUE(versions.FindKeyByCode(QString()).isEmpty());
    EXPECT_TRUE(versions.IsVersionModified(QStringLiteral("missing")));
}

TEST(CompositeRecords, TheLayoutWordHoldsTheRowSettings) {
    CompositeVersion version;
    // The word starts at 1 with row type 0, which fits the end of the test, where row type 4
    // leaves 5 in the low digit.
    EXPECT_EQ(version.LayoutFlags, 1);
    EXPECT_EQ(version.Sort.keys[0].type, ObjectsSortSubjectField);
    // Row types are clamped to 0..4 when set: -3 reads back as 0 and 9 as 4.
    const struct { int set, read; } rowTypes[] = {{-3, 0}, {0, 0}, {2, 2}, {4, 4}, {9, 4}};
    for (const auto& c : rowTypes) {
        version.SetRowType(c.set);
        EXPECT_EQ(version.RowType(), c.read) << c.set;
    }
    // Group type is not clamped like the row type: 2 becomes 0, not the nearest accepted value 1.
    version.SetGroupType(2);
    EXPECT_EQ(version.GroupType(), 0);
    version.SetGroupType(1);
    version.SetSameSizeText(true);
    version.MarkStored();
    // The 5 comes from the last row type set, 9 clamped to 4; the other three bits come from the
    // three calls just above.
    EXPECT_EQ(version.LayoutFlags, 0x1000 | 0x100 | 0x10 | 5);
}

TEST(GroupNames, CopiesShareUntilOneChanges) {
    CGroupNames names;
    EXPECT_EQ(names.GetRowCount(), 0);
    // The head row can be read before anything has been added.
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
    // The write detaches the copy first, so names keeps "Ms Lee" while only the copy shows "Mr
    // Poe".
    copy.SetEntry(0, 0, entry);
    EXPECT_EQ(names.GetEntry(0, 0).Text, QStringLiteral("Ms Lee"));
    EXPECT_EQ(copy.GetEntry(0, 0).Text, QStringLiteral("Mr Poe"));
    // Keep the raw pointer only: a stored shared handle would count as a second owner and make
    // AddRow copy the data.
    const CGroupNames::DATA* before = copy.Share().get();
    copy.AddRow(QString(), 0); // the only handle: no copy
    EXPECT_EQ(copy.Share().get(), before);
}

// Each range test fails with E_INVALIDARG from "groupnames" at its own line
// and changes nothing; -1 (the head row) passes only the tests that accept it.
TEST(GroupNames, RangeErrorsNameTheirSourceAndLine) {
    CGroupNames names;
    names.AddRow(QStringLiteral("Front"), 0);
    GroupNameEntry entry;
    entry.Type = GroupNameWritten;
    names.AddEntry(kGroupHeadRow, entry);
    names.AddEntry(0, entry);
    const CGroupNames::DATA* data = names.Share().get();
    const struct {
        const char* what;
        std::function<void()> call;
        int line; // 0: accepted
    } cases[] = {
            {"AddEntry -1", [&] { CGroupNames(names).AddEntry(kGroupHeadRow, entry); }, 0},
            {"AddEntry -2", [&] { names.AddEntry(-2, entry); }, 59},
            {"AddEntry past the rows", [&] { names.AddEntry(1, entry); }, 59},
            {"SetRow -1", [&] { names.SetRow(kGroupHeadRow, QString(), 0); }, 78},
            {"SetRow -2", [&] { names.SetRow(-2, QString(), 0); }, 78},
            {"SetEntry -1 with head entries", [&] { names.SetEntry(kGroupHeadRow, 0, entry); }, 94},
            {"SetEntry past the entries", [&] { names.SetEntry(0, 1, entry); }, 96},
            {"SetEntry -2 entry", [&] { names.SetEntry(0, -2, entry); }, 96},
            {"GetRow -1", [&] { names.GetRow(kGroupHeadRow); }, 0},
            {"GetRow at the count", [&] { names.GetRow(1); }, 125},
            {"GetRow -2", [&] { names.GetRow(-2); }, 125},
            {"GetEntryCount -2", [&] { names.GetEntryCount(-2); }, 125},
            {"GetEntry at the count", [&] { names.GetEntry(0, 1); }, 133},
            {"GetEntry -1 -1", [&] { names.GetEntry(kGroupHeadRow, -1); }, 133},
            {"GetEntry of a row at the count", [&] { names.GetEntry(1, 0); }, 125},
    };
    for (const auto& c : cases) {
        if (c.line == 0) {
            EXPECT_NO_THROW(c.call()) << c.what;
            continue;
        }
        try {
            c.call();
            ADD_FAILURE() << c.what << " passed";
        } catch (const CMyException& error) {
            EXPECT_EQ(error.GetHResult(), E_INVALIDARG) << c.what;
            // Only the end of the text is compared, so whatever precedes the source name and line
            // may vary.
            EXPECT_TRUE(error.GetText().endsWith(QStringLiteral("groupnames(%1)").arg(c.line)))
                    << c.what << ": " << error.GetText().toStdString();
        }
    }
    EXPECT_EQ(names.Share().get(), data); // nothing was copied or changed
    EXPECT_EQ(names.GetEntryCount(kGroupHeadRow), 1);
    EXPECT_EQ(names.GetRowCount(), 1);
}

TEST(GroupPageRecords, VersionsByPositionIdAndCode) {
    GroupPageVersions versions;
    EXPECT_EQ(versions.PositionCount(), 0);
    GroupPageVersion b2;
    b2.Code = QStringLiteral("B2");
    EXPECT_EQ(versions.Append(b2), 1);
    // Same code, other layout: the look-up by code must then return the first of the two, id 1.
    GroupPageVersion twin = b2;
    twin.PageLayout = QStringLiteral("other");
    EXPECT_EQ(versions.Append(twin), 2);
    EXPECT_EQ(versions.PositionCount(), 3); // the empty base version still has position 0
    EXPECT_EQ(versions.FindByCode(QStringLiteral("b2")), 1);
    // An empty code leads to the base version, id 0.
    EXPECT_EQ(versions.FindByCode(QString()), 0);
    GroupPageVersion third;
    third.Code = QStringLiteral("C");
    EXPECT_EQ(versions.Append(third), 3);
    EXPECT_TRUE(versions.GetById(7) == GroupPageVersion()); // id 7 of three
    EXPECT_TRUE(versions.GetById(2) == twin);
    EXPECT_TRUE(versions.AtPosition(2) == twin);
    // An unknown code is judged by the base version, so the answer turns to true as soon as the
    // base gets a name format.
    EXPECT_FALSE(versions.HasContent(QStringLiteral("none"))); // the empty base version
    versions.Base.NameFormat = QStringLiteral("@FirstName");
    EXPECT_TRUE(versions.HasContent(QStringLiteral("none")));
}
