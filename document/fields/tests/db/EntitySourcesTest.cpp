// The subject, image, family, folder and collage sources over the seeded
// job: padded image numbers, detail fields found up the folder chain, names,
// counts, the retouch flag, creation dates in local time and collage lists.
#include "document/fields/CollageInfoSource.h"
#include "document/fields/FamilyInfoSource.h"
#include "document/fields/FieldExpander.h"
#include "document/fields/FolderInfoSource.h"
#include "document/fields/ImageInfoSource.h"
#include "document/fields/ItemInfoSource.h"
#include "document/fields/tests/db/FieldAsk.h"
#include "document/fields/tests/db/FieldsFixture.h"

namespace {

class EntitySourcesDb : public FieldsFixture {};

// The padding width is the number of digits in the group image count, not in the image's own
// number: a count of 42 has two digits and gives "07", a count of 100 has three and gives "007".
TEST_F(EntitySourcesDb, PaddedImageNumbersHaveTheDigitsOfTheGroupImageCount) {
    // Image 707 is the seventh of its type. Without group images the number
    // stands alone (there are no digits of a count of none).
    const struct {
        // The counts must rise from case to case, because rows are only added and never removed.
        int groupImages;
        const char* padded;
    } cases[] = {{0, "7"}, {7, "7"}, {42, "07"}, {100, "007"}};
    // Kept across the cases, so each one adds just the missing rows: going from 7 to 42 inserts
    // 35.
    int inserted = 0;
    for (const auto& c : cases) {
        for (; inserted < c.groupImages; ++inserted)
            Exec("INSERT INTO Images (JobID,Type,Number) VALUES ({J},-2," + QByteArray::number(inserted + 1) + ")");
        OpenJob(jobId); // the image lists are read again
        CItemInfoSource subject(&document, QStringLiteral("500"), QStringLiteral("707"));
        CFamilyInfoSource family(&document, QStringLiteral("600"), QStringLiteral("707"));
        EXPECT_EQ(Ask(subject, nullptr, "imageno0"), QString::fromUtf8(c.padded)) << c.groupImages;
        EXPECT_EQ(Ask(family, nullptr, "imageno0"), QString::fromUtf8(c.padded)) << c.groupImages;
        // The unpadded field must stay "7" whatever the count, which shows that the padding
        // belongs to "imageno0" alone.
        EXPECT_EQ(Ask(subject, nullptr, "imageno"), QStringLiteral("7"));
    }
}

// Anna and Tom share a home folder and a family, so a difference between their answers comes from
// the subject. "Teacher" shows it: Tom has a value of his own, while Anna takes the folder's.
TEST_F(EntitySourcesDb, ASubjectsFieldsComeFromItselfThenItsFoldersThenItsFamilyAndTheJob) {
    CItemInfoSource anna(&document, QStringLiteral("500"));
    CItemInfoSource tom(&document, QStringLiteral("501"));
    const struct {
        // A reference, so the cases share the two sources above, and asking through it is allowed
        // although the array is const.
        CInfoSource& source;
        const char* text;
        const char* expanded;
    } cases[] = {
            {anna, "@School", "Hill School District"}, // the home folder's parent
            {anna, "@Teacher", "Ms Folder"},           // the home folder
            {tom, "@Teacher", "Mr Own"},               // the subject's own value wins
            {anna, "@name, @folder, @family", "Anna Miller, 3B, Miller (Anna, Tom)"},
            {anna, "@key @folderkey @familykey @jobkey", "S100 F3B FAM600 FIXTURE2"},
            {anna, "@folder:Teacher", "Ms Folder"},
            {anna, "@folder:School", ""},         // the home folder's record has the field, without a value
            {anna, "@folder:subjectscount", "3"}, // a field no folder record has goes to the folder's source
            {anna, "@folder:folder", "3B"},
            {anna, "@family:familyname", "Miller"},
            {anna, "@jobname", "Fixture job"}, // the document ends the chain
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExpandFields(c.source, QString::fromUtf8(c.text)), QString::fromUtf8(c.expanded)) << c.text;

    // An image source is expanded the same way; three fields in one text show that each is
    // answered separately.
    CImageInfoSource image(&document, QStringLiteral("705"));
    EXPECT_EQ(ExpandFields(image, QStringLiteral("@no @tag @corrections")),
              QStringLiteral("5 IMG_0005 I+5/C0/R0/G0/B0/S0"));
}

// "family" adds the member names in brackets where "familyname" is the bare name. Family 601 gives
// "Other" for both, so the brackets are not a fixed part of the text.
TEST_F(EntitySourcesDb, FamilyNamesAndFolderCounts) {
    CFamilyInfoSource miller(&document, QStringLiteral("600"));
    CFamilyInfoSource other(&document, QStringLiteral("601"));
    EXPECT_EQ(Ask(miller, nullptr, "family"), QStringLiteral("Miller (Anna, Tom)"));
    EXPECT_EQ(Ask(miller, nullptr, "familyname"), QStringLiteral("Miller"));
    EXPECT_EQ(Ask(other, nullptr, "family"), QStringLiteral("Other"));
    EXPECT_EQ(Ask(other, nullptr, "familyname"), QStringLiteral("Other"));
    // A family reaches its home folder's fields both through the "folder" object and, for a field
    // such as "School", by walking up to the parent folder without naming one.
    EXPECT_EQ(Ask(miller, nullptr, "folder"), QStringLiteral("3B"));
    EXPECT_EQ(Ask(miller, "folder", "Teacher"), QStringLiteral("Ms Folder"));
    EXPECT_EQ(Ask(miller, nullptr, "School"), QStringLiteral("Hill School District"));

    // 3B: Anna and Tom at home, 502 linked; the Millers at home there, and
    // "Other" through its member 502.
    CFolderInfoSource folder(&document, QStringLiteral("301"));
    // Folder 300 is the parent of 301.
    CFolderInfoSource school(&document, QStringLiteral("300"));
    // Three subjects are the two at home plus the linked 502, and two families are the Millers
    // plus "Other"; the home counts leave out 502 and "Other", which gives 2 and 1.
    EXPECT_EQ(
            ExpandFields(folder, QStringLiteral("@subjectscount @homesubjectscount @familiescount @homefamiliescount")),
            QStringLiteral("3 2 2 1"));
    // The parent reports zero for both although its subfolder has members, so the counts cover a
    // folder's direct content only.
    EXPECT_EQ(ExpandFields(school, QStringLiteral("@subjectscount @familiescount")), QStringLiteral("0 0"));
    EXPECT_EQ(Ask(folder, nullptr, "folder"), QStringLiteral("3B"));
    // The key is asked for as a holder value here, and the answer is the same as for text.
    EXPECT_EQ(Ask(folder, nullptr, "key", 0, FieldKindHolder), QStringLiteral("F3B"));
    EXPECT_EQ(Ask(folder, nullptr, "School"), QStringLiteral("Hill School District"));
    // A folder source does not answer to the object name "folder", even for a field its own record
    // has. Subjects and families do, as the cases above show.
    EXPECT_EQ(Ask(folder, "folder", "Teacher"), QStringLiteral("<none>"));
}

// With 300 placed under 301, each folder is the other's parent. "School" is still found one step
// up, but a field that no folder has would send an unguarded walk round for ever, so the second
// question is the one that tests the guard.
TEST_F(EntitySourcesDb, AFolderLoopEndsTheWalkUpTheFolders) {
    Exec("UPDATE Folders SET ParentID=301 WHERE FolderID=300");
    // The job is opened again so that the document sees the changed parent, which was written
    // straight to the table.
    OpenJob(jobId);
    CItemInfoSource anna(&document, QStringLiteral("500"));
    EXPECT_EQ(Ask(anna, nullptr, "School"), QStringLiteral("Hill School District"));
    EXPECT_EQ(Ask(anna, nullptr, "nosuchfield"), QStringLiteral("<none>"));
}

// Only subject 500 is marked. Asking 501 as well shows that the flag is kept per subject and that
// an unmarked one answers "0", not nothing.
TEST_F(EntitySourcesDb, RetouchFollowsThePendingFlag) {
    document.Backend().Orders().SetRetouchPending(ObjectRef(ObjectKindSubject, QStringLiteral("500")), true, false);
    CItemInfoSource anna(&document, QStringLiteral("500"));
    CItemInfoSource tom(&document, QStringLiteral("501"));
    EXPECT_EQ(Ask(anna, nullptr, "retouch"), QStringLiteral("1"));
    EXPECT_EQ(Ask(tom, nullptr, "retouch"), QStringLiteral("0"));
}

TEST_F(EntitySourcesDb, CreationDatesShowTheUtcStampInLocalTime) {
    // The locale is fixed because the expected texts depend on its month/day/year order.
    ScopedLocale english("en_US");
    // Stored 2024-03-05 02:30 UTC: still the 4th in New York, the 5th in Tokyo.
    const struct {
        // New York is five hours behind UTC on that date, so 02:30 becomes 21:30 on the 4th; Tokyo
        // is nine ahead, so it becomes 11:30 on the 5th.
        const char* zone;
        const char* date;
    } cases[] = {{"America/New_York", "3/4/2024"}, {"Asia/Tokyo", "3/5/2024"}};
    for (const auto& c : cases) {
        // Set before the sources are made and in force for one turn of the loop, so the zones do
        // not mix.
        ScopedTimeZone zone(c.zone);
        CItemInfoSource anna(&document, QStringLiteral("500"));
        CFolderInfoSource folder(&document, QStringLiteral("301"));
        EXPECT_EQ(Ask(anna, nullptr, "createdat"), QString::fromUtf8(c.date)) << c.zone;
        EXPECT_EQ(Ask(folder, nullptr, "createdat"), QString::fromUtf8(c.date)) << c.zone;
    }
    CItemInfoSource anna(&document, QStringLiteral("500"));
    CItemInfoSource tom(&document, QStringLiteral("501"));
    EXPECT_EQ(Ask(anna, nullptr, "createdby"), QStringLiteral("ann@desk"));
    EXPECT_EQ(Ask(tom, nullptr, "createdat"), QString()); // no stamp: answered, empty
}

// The numbers and tags follow the order of the keys, joined by a comma and a space. An empty key
// leaves no separator behind: the second collage gives "7", not ", 7".
TEST_F(EntitySourcesDb, CollageListsSkipEmptyKeys) {
    CCollageInfoSource three(&document, {QStringLiteral("704"), QStringLiteral("705"), QStringLiteral("709")});
    CCollageInfoSource gap(&document, {QString(), QStringLiteral("707")});
    EXPECT_EQ(Ask(three, nullptr, "imageno"), QStringLiteral("4, 5, 9"));
    EXPECT_EQ(Ask(three, nullptr, "imagetag"), QStringLiteral("IMG_0004, IMG_0005, IMG_0009"));
    EXPECT_EQ(Ask(gap, nullptr, "imageno"), QStringLiteral("7"));
    // A field that is not about single images is answered once, not once for each key.
    EXPECT_EQ(Ask(three, nullptr, "jobname"), QStringLiteral("Fixture job"));
}

TEST_F(EntitySourcesDb, DisplayNamesAndSortTextsComeFromTheEntitysFieldSource) {
    // Each pattern names fields the entity's detail values alone do not
    // have, so the plain pattern expander gives another text.
    enum Setting { SubjectName, SubjectSort, FamilyName, FolderSort };
    // Each case sets one pattern, reads the text the document shows for the entity and compares it
    // with the expected text and with the plain expander's.
    const struct {
        Setting setting;
        const char* id;
        const char* pattern;
        const char* expected;
    } cases[] = {
            {SubjectName, "500", "@name (@folder)", "Anna Miller (3B)"},
            {SubjectName, "501", "@Teacher/@family", "Mr Own/Miller (Anna, Tom)"},
            {SubjectSort, "500", "@folderkey @key", "F3B S100"},
            {FamilyName, "600", "@familyname in @folder", "Miller in 3B"},
            {FolderSort, "301", "@subjectscount @School", "3 Hill School District"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        const QString id = QString::fromUtf8(c.id);
        const QString pattern = QString::fromUtf8(c.pattern);
        const QString expected = QString::fromUtf8(c.expected);
        // Made anew for each case, so the sorting case does not carry over the name pattern of the
        // subject case before it.
        AsTagsSettings tags;
        QString shown, plain;
        switch (c.setting) {
        case SubjectName:
        case SubjectSort:
            (c.setting == SubjectName ? tags.Code : tags.CodeSorting).Value = pattern;
            document.Backend().Details().SetItemTagSettings(tags);
            // The plain expander gets the detail values, name and key directly and has no source
            // to ask for things like the folder or a count.
            plain = ExpandFieldPatternWith(pattern, document.GetItemDetailFields(), document.GetSubjectDetails(id),
                                           QString(), document.GetSubjectKey(id));
            // The caption is cut at slashes and its second part is the sort text, so a sorting
            // pattern here must not expand to a text with a slash. The display name is compared
            // whole, which is why "Mr Own/Miller (Anna, Tom)" can have one.
            shown = c.setting == SubjectName ? document.GetSubjectDisplayName(id)
                                             : document.FormatSubjectCaption(id, 0).section(QLatin1Char('/'), 1, 1);
            break;
        case FamilyName:
            tags.Code.Value = pattern;
            document.Backend().Details().SetFamilyTagSettings(tags);
            plain = ExpandFieldPatternWith(pattern, document.GetFamilyDetailFields(), document.GetFamilyDetails(id),
                                           document.GetFamilyName(id), document.GetFamilyKey(id));
            shown = document.GetFamilyDisplayName(id);
            break;
        case FolderSort:
            tags.CodeSorting.Value = pattern;
            document.Backend().Details().SetFolderTagSettings(tags);
            plain = ExpandFieldPatternWith(pattern, document.GetFolderDetailFields(), document.GetFolderDetails(id),
                                           document.GetFolderName(id), document.GetFolderKey(id));
            // The sort text is the second part here too, so the expected text must be free of
            // slashes.
            shown = document.GetFolderSortText(id, false).section(QLatin1Char('/'), 1, 1);
            break;
        }
        EXPECT_EQ(shown, expected);
        // Guards the cases themselves: if the plain expander gave the same text, the check above
        // would pass without the field source being used.
        EXPECT_NE(plain, expected);
    }
}

} // namespace
