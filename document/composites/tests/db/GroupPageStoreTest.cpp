// The group page store on the real server: adding pages with the job's
// default name format, images under a failure, name rows with faces that
// round-trip and shrink, the pages of a subject, and removed folders and
// subjects.
#include "document/tests/db/JobFixture.h"

#include "base/sql/MySql.h"
#include "base/sql/Result.h"
#include "base/sql/Value.h"
#include "document/composites/GroupPageEvents.h"
#include "document/composites/GroupPageOps.h"

#include <functional>

namespace {

// Runs the group page operations against a MySQL database and compares three views of the result:
// the rows by direct SQL, the answers of the back-end that wrote them, and those of a fresh
// back-end that has to load them. Events collect in events and are cleared before the call under
// test. Names() builds the same rows on each call with the same arguments, which lets a test hand
// over equal content in a separate object. Failures come from a trigger, and states the setters do
// not produce, such as a folder loop or a name without its row, are written by SQL.
class GroupPageStoreDb : public JobFixture {
protected:
    GroupPageStoreDb() : JobFixture(QStringLiteral("grouppages")) {}

    // The images the pages show (a page's image rows name images of the job).
    void SetUp() override {
        // The base set-up goes first, since the inserts below use the connection and the job id.
        JobFixture::SetUp();
        // These are the ids the tests use for images that must be accepted; 666, the one meant to
        // fail, is left out.
        for (int id : {1, 2, 3, 4, 9, 17})
            connection->Execute("INSERT INTO Images (ImageID,JobID,Number) VALUES (" + QByteArray::number(id) + "," +
                                QByteArray::number(jobId) + "," + QByteArray::number(id) + ")");
    }

    QByteArray Page(const QString& id) { return "GroupPageID=" + id.toLatin1(); }

    // Rows of names, each entry a written name; faces on every second one.
    static CGroupNames Names(int rows, int perRow, const QString& subjectId = QString()) {
        // Rows are "Row 1", "Row 2" and so on, while the entry texts count from 0: the first is
        // "Name 0.0". With a subject id every entry refers to that subject; without one they are
        // plain written names.
        CGroupNames names;
        for (int r = 0; r < rows; ++r) {
            names.AddRow(QStringLiteral("Row %1").arg(r + 1), r % 2);
            for (int j = 0; j < perRow; ++j) {
                GroupNameEntry entry;
                entry.Type = subjectId.isEmpty() ? GroupNameWritten : GroupNameSubject;
                entry.Text = QStringLiteral("Name %1.%2").arg(r).arg(j);
                entry.SubjectID = subjectId;
                entry.Prefix = QStringLiteral("Dr ");
                if (j % 2 == 0) {
                    entry.Face.FaceID = QStringLiteral("face-%1-%2").arg(r).arg(j);
                    // Faces sit at entries 0, 2 and so on, so with four entries per row the values
                    // are 0 and 0.5.
                    entry.Face.CaptureX = 0.25 * j;
                    entry.Face.CaptureCY = 0.5;
                    entry.Face.TemplateType = 3;
                    // The length must be given because the data starts with a zero byte, where a
                    // plain C string would end. The 13 bytes are the 12 written ones and the
                    // literal's closing zero.
                    entry.Face.TemplateValue = QByteArray("\x00\x01\xff template", 13);
                    entry.Face.SubjectID = subjectId;
                }
                names.AddEntry(r, entry);
            }
        }
        return names;
    }

    // Compares the contents and not the shared pointer, so rows built or loaded separately can be
    // equal.
    static bool SameNames(CGroupNames a, CGroupNames b) { return a.GetData()->SameStored(*b.GetData()); }
};

TEST_F(GroupPageStoreDb, AddsAPageWithTheDefaultNameFormatAndItsKey) {
    // The setting has to be in place before the page is added, since that is when the default name
    // format is filled in.
    connection->Execute("UPDATE Settings SET TextValue='@LastName, @FirstName' WHERE "
                        "KeyName='DefaultGroupNameFormat'");
    const QString folder = backend->Folders().AddFolder(QString(), QStringLiteral("Class 4"), {});
    events.Clear();
    GroupPageVersions versions;
    // The base version gets a layout but no name format, so the job's default should fill the gap.
    // The coded version brings its own format and must keep it.
    versions.Base.PageLayout = QStringLiteral("Base layout");
    GroupPageVersion coded;
    coded.Code = QStringLiteral("B2");
    coded.NameFormat = QStringLiteral("@FirstName");
    versions.Append(coded);
    const QString page =
            backend->GroupPages().AddGroupPage(folder, {QStringLiteral("Class photo"), QString()}, versions, {2, 1, 0},
                                               {{QStringLiteral("17"), QStringLiteral("Main")}});

    EXPECT_EQ(events.Names(), QStringList{"AddGroupEvent"});
    // The base version is stored at position 0 with a NULL Code and the filled-in format. The
    // separator is a bar because the name format itself contains a comma.
    EXPECT_EQ(Scalar("SELECT GROUP_CONCAT(CONCAT(Sequence,':',IFNULL(Code,'null'),':',NameFormat) ORDER BY "
                     "Sequence SEPARATOR '|') FROM GroupPageVersions WHERE " +
                     Page(page))
                      .ToQString(),
              QStringLiteral("0:null:@LastName, @FirstName|1:B2:@FirstName"));
    EXPECT_EQ(backend->GroupPages().GetGroupPageKey(page).size(), 8);
    EXPECT_EQ(backend->GroupPages().GetGroupPageFolder(page), folder);
    // The page is found from its folder as well as the folder from its page.
    EXPECT_EQ(backend->GroupPages().FindFolderGroupPage(folder), page);
    EXPECT_EQ(backend->GroupPages().GetGroupPageTitle(page), QStringLiteral("Class photo"));
    EXPECT_EQ(backend->GroupPages().GetGroupPageVersions(page).FindByCode(QStringLiteral("b2")), 1);
    EXPECT_EQ(backend->GroupPages().GetGroupPagesWithImage(QStringLiteral("17")), QStringList{page});
    auto fresh = FreshBackend();
    // The cached versions must contain the filled-in name format too; if only the row had it, the
    // two would differ.
    EXPECT_TRUE(fresh->GroupPages().GetGroupPageVersions(page) == backend->GroupPages().GetGroupPageVersions(page));
    EXPECT_EQ(fresh->GroupPages().GetGroupPageKey(page), backend->GroupPages().GetGroupPageKey(page));
    EXPECT_EQ(fresh->GroupPages().FindGroupPage(backend->GroupPages().GetGroupPageKey(page)), page);
    EXPECT_TRUE(fresh->GroupPages().GetGroupPageCopies(page) == (GroupPageCopies{2, 1, 0}));
}

TEST_F(GroupPageStoreDb, ImagesChangeTogetherOrNotAtAll) {
    const QString page = backend->GroupPages().AddGroupPage(QString(), {}, GroupPageVersions(), {},
                                                            {{"1", "a"}, {"2", "b"}, {"3", "c"}});
    // The trigger fires before the row is checked in, so the injected error appears although no
    // image 666 exists.
    connection->Execute("CREATE TRIGGER FailImage BEFORE INSERT ON GroupPageImages FOR EACH ROW "
                        "IF NEW.ImageID=666 THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT='injected'; END IF");
    events.Clear();
    // Image 9 comes first in the list and is fine; the failure follows on the second. The old
    // images and the absence of 9 must both be restored.
    EXPECT_ANY_THROW(backend->GroupPages().SetGroupPageImages(page, {{"9", "x"}, {"666", "fail"}}));
    EXPECT_TRUE(events.Names().isEmpty());
    // The cache is checked here and the rows right after it: images 1, 2 and 3 are still there in
    // both.
    EXPECT_EQ(backend->GroupPages().GetGroupPageImageIds(page), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM GroupPageImages WHERE ImageID IN (1,2,3)"), 3);

    // The list replaces the old one: 1 and 3 go, 2 stays and 4 is new, which leaves two rows.
    backend->GroupPages().SetGroupPageImages(page, {{"2", "b"}, {"4", "d"}});
    EXPECT_EQ(events.Names(), (QStringList{"GroupChangedEvent", "GroupImagesChangedEvent"}));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM GroupPageImages WHERE " + Page(page)), 2);
    events.Clear();
    // The call names no page; it takes the image out wherever it is shown. Image 4 on the same
    // page stays.
    backend->GroupPages().RemoveImageFromGroupPages(QStringLiteral("2"));
    EXPECT_EQ(FreshBackend()->GroupPages().GetGroupPageImageIds(page), QStringList{"4"});
    EXPECT_TRUE(backend->GroupPages().GetGroupPagesWithImage(QStringLiteral("2")).isEmpty());
}

TEST_F(GroupPageStoreDb, NameRowsWithFacesRoundTripAndShrink) {
    const QString subject = backend->Subjects().AddSubjectWithDetails(QString(), QStringLiteral("Ann"), {});
    const QString page = backend->GroupPages().AddGroupPage(QString(), {}, GroupPageVersions(), {}, {});
    CGroupNames names = Names(5, 4, subject);
    events.Clear();
    backend->GroupPages().SetGroupPageNames(page, names);
    // Names raise the specific event first and the general one second, the reverse of the images
    // and the other setters. Listeners may depend on it.
    EXPECT_EQ(events.Names(), (QStringList{"GroupNamesChangedEvent", "GroupChangedEvent"}));
    EXPECT_TRUE(SameNames(FreshBackend()->GroupPages().GetGroupPageNames(page), names));
    // The zero byte at the start and the one at the end must survive storing and loading.
    EXPECT_EQ(FreshBackend()->GroupPages().GetGroupPageNames(page).GetEntry(0, 0).Face.TemplateValue,
              QByteArray("\x00\x01\xff template", 13));

    // The same rows again: no statement, no event.
    events.Clear();
    const int executed = SessionCounter("Com_stmt_execute");
    // The rows are built anew, so they share no data with the stored ones, and only a comparison
    // of contents can find that there is nothing to do.
    backend->GroupPages().SetGroupPageNames(page, Names(5, 4, subject));
    EXPECT_EQ(SessionCounter("Com_stmt_execute"), executed);
    EXPECT_TRUE(events.Names().isEmpty());

    // Only a face's capture rectangle changes: it is stored.
    CGroupNames moved = Names(5, 4, subject);
    // Entry 2 is one of those with a face; its CaptureX goes from 0.5 to 0.75. A comparison that
    // looked only at names and ids would take the rows for unchanged and skip the write.
    GroupNameEntry entry = moved.GetEntry(1, 2);
    entry.Face.CaptureX = 0.75;
    moved.SetEntry(1, 2, entry);
    backend->GroupPages().SetGroupPageNames(page, moved);
    EXPECT_EQ(FreshBackend()->GroupPages().GetGroupPageNames(page).GetEntry(1, 2).Face.CaptureX, 0.75);

    // 5 -> 2 -> 0 rows: nothing of the old rows stays, and the page loads.
    for (int rows : {2, 0}) {
        // Two rows get two names each, so four name rows are expected; with no rows there are
        // none. Old rows left behind would make the counts too high.
        backend->GroupPages().SetGroupPageNames(page, Names(rows, rows == 0 ? 0 : 2));
        EXPECT_EQ(Count("SELECT COUNT(*) FROM GroupPageRows WHERE " + Page(page)), rows);
        EXPECT_EQ(Count("SELECT COUNT(*) FROM GroupPageRowNames WHERE " + Page(page)), rows * 2);
        CGroupNames loaded = FreshBackend()->GroupPages().GetGroupPageNames(page);
        EXPECT_EQ(loaded.GetRowCount(), rows);
        EXPECT_TRUE(SameNames(loaded, backend->GroupPages().GetGroupPageNames(page)));
    }

    // A stored name in a row the rows table lacks: the loader pads.
    connection->Execute("INSERT INTO GroupPageRowNames (GroupPageID,RowNumber,RowPosition,Type,Text) VALUES (" +
                        page.toLatin1() + ",3,2,1,'Orphan')");
    // Stored rows and positions count from 1, the object from 0: row 3, position 2 becomes entry
    // (2, 1). The page had no rows left, so the loader has to create rows 0 to 2 and an empty
    // entry (2, 0) in front of it.
    CGroupNames loaded = FreshBackend()->GroupPages().GetGroupPageNames(page);
    ASSERT_EQ(loaded.GetRowCount(), 3);
    EXPECT_EQ(loaded.GetEntry(2, 1).Text, QStringLiteral("Orphan"));
    EXPECT_EQ(loaded.GetEntry(2, 0).Type, GroupNameEmpty);
}

TEST_F(GroupPageStoreDb, FindsThePagesOfASubject) {
    const QString root = backend->Folders().AddFolder(QString(), QStringLiteral("School"), {});
    const QString home = backend->Folders().AddFolder(root, QStringLiteral("Class"), {});
    const QString linked = backend->Folders().AddFolder(QString(), QStringLiteral("Choir"), {});
    const QString subject = backend->Subjects().AddSubjectWithDetails(home, QStringLiteral("Ann"), {});
    connection->Execute("INSERT INTO SubjectFolders (SubjectID,FolderID,Type) VALUES (" + subject.toLatin1() + "," +
                        linked.toLatin1() + ",0)");
    // Each page reaches Ann by another way: a folder above her home, the home itself, a linked
    // folder, and on the last page only an entry in its name rows.
    const QString byRoot = backend->GroupPages().AddGroupPage(root, {}, GroupPageVersions(), {}, {});
    const QString byHome = backend->GroupPages().AddGroupPage(home, {QString(), QStringLiteral("O'Brien's")},
                                                              GroupPageVersions(), {}, {});
    const QString byLink = backend->GroupPages().AddGroupPage(linked, {}, GroupPageVersions(), {}, {});
    const QString byName = backend->GroupPages().AddGroupPage(QString(), {}, GroupPageVersions(), {}, {});
    CGroupNames names;
    names.AddRow(QString(), 0);
    GroupNameEntry entry;
    entry.Type = GroupNameSubject;
    entry.SubjectID = subject;
    names.AddEntry(0, entry);
    backend->GroupPages().SetGroupPageNames(byName, names);

    // The page that names her comes first although it was added last; the pages found through
    // folders follow. The one with a subtype is missing here and comes at the end when no subtype
    // is given.
    EXPECT_EQ(backend->GroupPages().GetGroupPagesFor(subject, QString()), (QStringList{byName, byRoot, byLink}));
    EXPECT_EQ(backend->GroupPages().GetGroupPagesFor(subject, QStringLiteral("O'Brien's")), QStringList{byHome});
    EXPECT_EQ(backend->GroupPages().GetGroupPagesFor(subject), (QStringList{byName, byRoot, byLink, byHome}));
    // The path runs from the outermost folder to the page's own, joined by a comma and a blank.
    // The document must give the same answer as the back-end.
    EXPECT_EQ(backend->GroupPages().GetGroupPageFolderPath(byHome), QStringLiteral("School, Class"));
    EXPECT_EQ(document.GetGroupPageFolderPath(byHome), QStringLiteral("School, Class"));

    // A folder loop ends the walk.
    connection->Execute("UPDATE Folders SET ParentID=" + home.toLatin1() + " WHERE FolderID=" + root.toLatin1());
    // School now lies inside Class, so walking up from Class leads back to it. The fresh back-end
    // must read this loop, stop and still find the same pages.
    EXPECT_EQ(FreshBackend()->GroupPages().GetGroupPagesFor(subject, QString()), (QStringList{byName, byRoot, byLink}));
}

TEST_F(GroupPageStoreDb, ForgetsRemovedFoldersAndSubjects) {
    const QString folder = backend->Folders().AddFolder(QString(), QStringLiteral("Class"), {});
    const QString subject = backend->Subjects().AddSubjectWithDetails(folder, QStringLiteral("Ann"), {});
    const QString page = backend->GroupPages().AddGroupPage(folder, {}, GroupPageVersions(), {}, {});
    // One row with two entries, both naming the subject; the first also has a face that carries
    // the subject's id a second time.
    backend->GroupPages().SetGroupPageNames(page, Names(1, 2, subject));
    ASSERT_TRUE(backend->GroupPages().HasFolderGroupPage(folder));

    backend->Subjects().RemoveSubject(subject);
    backend->Folders().RemoveFolder(folder);
    // The page itself outlives its folder and only loses the link to it, in both directions of the
    // look-up.
    EXPECT_TRUE(backend->GroupPages().GetGroupPageFolder(page).isEmpty());
    EXPECT_FALSE(backend->GroupPages().HasFolderGroupPage(folder));
    CGroupNames names = backend->GroupPages().GetGroupPageNames(page);
    // Both entries stay in their places. Only the subject's id is cleared, in the entry and in its
    // face.
    ASSERT_EQ(names.GetEntryCount(0), 2);
    EXPECT_TRUE(names.GetEntry(0, 0).SubjectID.isEmpty());
    EXPECT_TRUE(names.GetEntry(0, 0).Face.SubjectID.isEmpty());

    events.Clear();
    backend->GroupPages().RemoveGroupPage(page);
    EXPECT_EQ(events.Names(), QStringList{"RemoveGroupEvent"});
    EXPECT_TRUE(backend->GroupPages().GetGroupPages().isEmpty());
    // The name rows go with the page; a leftover row would still be counted here.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM GroupPageRowNames"), 0);
}

} // namespace

namespace {

TEST_F(GroupPageStoreDb, SettersWriteTheRowKeepTheCacheAndRaiseTheirEvents) {
    const QString folder = backend->Folders().AddFolder(QString(), QStringLiteral("Class 5"), {});
    const QString page = backend->GroupPages().AddGroupPage(folder, {QStringLiteral("Class photo"), QString()},
                                                            GroupPageVersions(), {1, 0, 0}, {});
    events.Clear();
    QStringList payloads;
    // Only the versions event adds to the list, with the page id and the number of positions it
    // carries.
    events.onEvent = [&](Event* event) {
        if (auto* versions = EventAs<GroupVersionsChangedEvent>(event))
            payloads << versions->pageId + ":" + QString::number(versions->versions.PositionCount());
    };
    // Each entry pairs a setter with its events in order. Setting the copies raises the general
    // event alone, as there is no specific one in its list.
    const struct {
        const char* what;
        std::function<void()> set;
        QStringList events;
    } setters[] = {
            {"description",
             [&] {
                 backend->GroupPages().SetGroupPageDescription(
                         page, {QStringLiteral("Class 5 outdoors"), QStringLiteral("Spring")});
             },
             {"GroupChangedEvent", "GroupNameChangedEvent"}},
            {"copies",
             [&] {
                 backend->GroupPages().SetGroupPageCopies(page, {9, 3, 2});
             },
             {"GroupChangedEvent"}},
            {"versions",
             [&] {
                 GroupPageVersions versions;
                 GroupPageVersion coded;
                 coded.Code = QStringLiteral("W");
                 coded.NameFormat = QStringLiteral("@FirstName");
                 versions.Append(coded);
                 backend->GroupPages().SetGroupPageVersions(page, versions);
             },
             {"GroupChangedEvent", "GroupVersionsChangedEvent"}},
    };
    for (const auto& s : setters) {
        events.Clear();
        s.set();
        EXPECT_EQ(events.Names(), s.events) << s.what;
    }
    // The 2 stands for the base version and the one coded version. A single entry in the list also
    // shows that the event came once over all three setters.
    EXPECT_EQ(payloads, QStringList{page + ":2"});

    auto fresh = FreshBackend();
    // The same checks run on the back-end that did the writing and on a fresh one, so the cache
    // must follow the read rules too: the 9 given for copies has to read as 0 in both.
    for (GroupPageOps* reader : {&backend->GroupPages(), &fresh->GroupPages()}) {
        const GroupPageDescription description = reader->GetGroupPageDescription(page);
        EXPECT_EQ(description.Description, QStringLiteral("Class 5 outdoors"));
        EXPECT_EQ(description.SubType, QStringLiteral("Spring"));
        // A "copies from" beyond the known sources reads as 0.
        EXPECT_TRUE(reader->GetGroupPageCopies(page) == (GroupPageCopies{0, 3, 2}));
        EXPECT_EQ(reader->GetGroupPageVersions(page).FindByCode(QStringLiteral("w")), 1);
    }

    // A new key replaces the old one for look-ups.
    const QString oldKey = backend->GroupPages().GetGroupPageKey(page);
    // The new key is made by the call and returned. The old one must stop leading to the page,
    // which only a look-up by the old key can show.
    const QString newKey = backend->GroupPages().SetGroupPageKey(page);
    EXPECT_EQ(newKey.size(), 8);
    EXPECT_NE(newKey, oldKey);
    EXPECT_EQ(backend->GroupPages().LookupGroupPageKey(page), newKey);
    EXPECT_EQ(FreshBackend()->GroupPages().FindGroupPage(newKey), page);
    EXPECT_TRUE(FreshBackend()->GroupPages().FindGroupPage(oldKey).isEmpty());
}

} // namespace
